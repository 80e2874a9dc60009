// libFuzzer target: the text conversions and the CSV line writer must never crash, and what
// they accept must read back the same.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/apperror.h"
#include "core/conversions.h"
#include "core/textforms.h"
#include "views/csvexport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const int value = conv::toInt(text);
        if (conv::toInt(QString::number(value)) != value) std::abort();
    } catch (const AppError&) {
    }
    try {
        const Decimal4 d = conv::toDecimal4(text);
        if (conv::toDecimal4(d.toText()).count() != d.count()) std::abort();
        (void)d.toWholeText();
        (void)d.toGroupedText2();
    } catch (const AppError&) {
    }
    try {
        const QDate date = conv::toDate(text);
        if (!date.isValid()) std::abort();
    } catch (const AppError&) {
    }
    // The export's own way: each field encoded, then quoted.
    csv::Cp932Writer writer;
    std::string line;
    for (const QString& field : text.split(u'|')) {
        if (!line.empty()) line += ',';
        const QByteArray bytes = writer.encode(field);
        csv::appendField(
            line, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    if (writer.replacedCharacters() > text.size()) std::abort();
    return 0;
}

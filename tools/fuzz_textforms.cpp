// libFuzzer target: the text conversions and the CSV line writer must never crash, and what
// they accept must read back the same.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "store/apperror.h"
#include "store/conversions.h"
#include "store/textforms.h"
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
    const QStringList fields = text.split(u'|');
    const QString line = csv::joinLine(fields);
    csv::Cp932Writer writer;
    const QByteArray bytes = writer.encodeLine(line);
    if (!bytes.endsWith("\r\n")) std::abort();
    if (writer.replacedCharacters() > line.size()) std::abort();
    return 0;
}

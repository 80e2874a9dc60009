#include "imports/formats.h"

#include <QFileInfo>
#include <set>

#include "core/apperror.h"
#include "imports/activitydatabase.h"

namespace imports {

Probe::Probe(const QString& path) : path_(path), fileName_(QFileInfo(path).fileName().toLower()) {
    // Opened as every reader opens it, so a file another program holds is said so.
    start_ = Input::file(path).open()->read(4096);
    const QByteArray text =
        start_.startsWith("\xEF\xBB\xBF") ? start_.mid(3).trimmed() : start_.trimmed();
    // A zip begins with its first entry, or, holding none, with its end record.
    if (start_.startsWith(QByteArray("PK\x03\x04", 4)) ||
        start_.startsWith(QByteArray("PK\x05\x06", 4)))
        kind_ = Kind::Zip;
    else if (activitydb::isSqliteHeader(start_))
        kind_ = Kind::Sqlite;
    else if (text.startsWith("<?xml") || fileName_.endsWith(u".xml"))
        kind_ = Kind::Xml;
    else if (text.startsWith('[') || text.startsWith('{'))
        kind_ = Kind::Json;
}

const QStringList& Probe::zipEntries() const {
    if (!zipEntries_) zipEntries_ = isZip() ? zipEntriesOf(path_) : QStringList();
    return *zipEntries_;
}

const CsvLayout* Probe::csvLayout() const {
    if (!csvLayout_) {
        try {
            csvLayout_.emplace(isText() ? std::optional(inspectCsv(Input::file(path_)))
                                        : std::nullopt);
        } catch (const AppError&) {
            csvLayout_.emplace(std::nullopt);
        }
    }
    return *csvLayout_ ? &**csvLayout_ : nullptr;
}

const Format* formatFor(const Probe& file) {
    for (const auto& format : formats())
        if (format->recognises(file)) return format.get();
    return nullptr;
}

QString formatNameList() {
    QStringList names;
    for (const auto& format : formats()) names << format->name();
    return names.join(QStringLiteral("、"));
}

QString openDialogFilter() {
    QStringList patterns;
    std::set<QString> seen;
    for (const auto& format : formats())
        for (const QString& p : format->patterns().split(u' ', Qt::SkipEmptyParts))
            if (seen.insert(p).second) patterns << p;
    return QStringLiteral("記録のファイル (%1);;すべてのファイル (*)").arg(patterns.join(u' '));
}

}  // namespace imports

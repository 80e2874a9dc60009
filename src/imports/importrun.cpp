/*
 * Takes an import from a file to stored records. readSource turns the file into days, planAgainst
 * decides each day against the store, and applyPlan copies the database and then writes what the
 * plan holds. applyPlan does not decide the days again, so a plan reflects the store as it was
 * when planned.
 */
#include "imports/importrun.h"

#include "core/apperror.h"
#include "imports/formats.h"
#include "store/backups.h"
#include "store/recordstore.h"

namespace imports {

CsvLayout csvLayout(const QString& path, const ReadOptions& options) {
    CsvLayout layout = inspectCsv(Input::file(path), options.encoding, options.headerLine);
    if (options.columns) {
        const CsvColumns& given = *options.columns;
        const CsvColumns& proposed = layout.columns;
        // Only these five columns are compared. When they match, the proposed layout stays whole,
        // with its time, source and registration columns; otherwise the given set replaces it
        // entirely, and whatever it leaves at -1 is not read.
        const bool asProposed = given.date == proposed.date && given.steps == proposed.steps &&
                                given.weight == proposed.weight &&
                                given.bodyFat == proposed.bodyFat && given.memo == proposed.memo;
        if (!asProposed) {
            layout.columns = given;
            layout.ownExport = false;
            layout.ambiguous.clear();  // the user has said which column is which
        }
    }
    return layout;
}

SourceRead readSource(const QString& path, const ReadOptions& options, const Progress& progress) {
    try {
        const Probe file(path);
        if (const Format* format = formatFor(file)) return format->read(file, options, progress);
        // Of no product read: the reader of its kind says what it found.
        if (file.isZip()) {
            // Nothing comes back for a zip holding XML but no format known there, which leaves it
            // to the Apple Health reader.
            if (auto read = readZipExport(path, progress, options.clock)) return *std::move(read);
            return readAppleHealth(path, progress);
        }
        return readJsonExport(Input::file(path), progress, options.clock);
    } catch (const std::bad_alloc&) {
        // Every reader keeps its memory bounded; this is the last guard, never an abort.
        throw AppError(
            QStringLiteral("メモリが足りないため、\"%1\" を読み込めませんでした").arg(path));
    }
}

ImportPlan planAgainst(RecordStore& store, const SourceRead& source, const QDateTime& now,
                       bool overwrite) {
    // Today and the registration time come from the same now, so they agree even when planning
    // runs past midnight.
    return planImport(source, store.storedDays(), store.currentProfile(), now.date(), now,
                      overwrite);
}

std::optional<QString> applyPlan(RecordStore& store, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress) {
    return applyPlan(store.database(), plan, now, progress);
}

std::optional<QString> applyPlan(Database& db, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress,
                                 std::vector<DayRows>* rows) {
    const std::vector<WalkRecordChange> writes = plan.writes();
    if (writes.empty()) return QString();  // nothing to write, so nothing to keep a copy for
    // Copied before the first write, so the copy holds the records as they were.
    const QString kept = backups::make(db.filePath(), now, backups::Kind::BeforeImport);
    const int total = static_cast<int>(writes.size());
    const bool stored = storeWalkRecords(
        db, writes,
        progress ? std::function<bool(int)>([&](int done) { return progress(done, total); })
                 : std::function<bool(int)>(),
        rows);
    if (!stored) return std::nullopt;
    return kept;
}

std::optional<CsvColumns> parseColumns(const QString& text) {
    CsvColumns c;
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(u'=');
        bool ok = false;
        // "steps=2" gives column 1. Without '=', value(1) is empty and the conversion fails;
        // "date=0" gives -1 and is refused.
        const int column = kv.value(1).trimmed().toInt(&ok) - 1;
        if (kv.size() != 2 || !ok || column < 0) return std::nullopt;
        const QString key = kv[0].trimmed();
        if (key == u"date")
            c.date = column;
        else if (key == u"steps")
            c.steps = column;
        else if (key == u"weight")
            c.weight = column;
        else if (key == u"bfp")
            c.bodyFat = column;
        else if (key == u"memo")
            c.memo = column;
        else
            return std::nullopt;
    }
    // Only the date is required; a key given twice keeps its last column.
    if (c.date < 0) return std::nullopt;
    return c;
}

}  // namespace imports

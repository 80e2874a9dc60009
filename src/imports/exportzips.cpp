// Zip exports, recognised by the entries they hold (an Apple Health export is read by its own
// reader):
// - Withings' data export: aggregates_steps.csv (date, value: the day's steps) and weight.csv
//   (Date, "Weight (kg)" or "Weight (lb)", …), read as CSV.
// - Google Takeout with Fitbit: Physical Activity_GoogleData/steps_*.csv (timestamp in UTC,
//   steps a minute) and Fitbit's steps-*.json and weight-*.json.
// - Garmin Connect's export: DI-Connect-Aggregator/UDSFile_*.json, the daily summaries.
// - Android Health Connect's export: health_connect_export.db, copied privately, then read.
// Entries of one kind are one source (their steps add up, file after file); where two kinds
// count the same day, the day takes the larger, as for a phone and a watch.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/apperror.h"
#include "imports/importsources.h"
#include "imports/ziparchive.h"
#include "platform/privatefiles.h"
#include "platform/runfolder.h"

namespace imports {

namespace {
constexpr int kMaxEntriesRead = 5000;
constexpr qint64 kMaxDatabaseBytes = qint64(4) << 30;

enum class EntryKind { None, WithingsSteps, Csv, Json, HealthConnect };

struct Entry {
    QString name;
    EntryKind kind = EntryKind::None;
    QString source;  // the kind's name, for the day's sources
    ZipProduct product = ZipProduct::None;
};

Entry recognised(const QString& name) {
    const QString file = name.section(u'/', -1);
    const QString lower = file.toLower();
    if (lower == u"aggregates_steps.csv")
        return {name, EntryKind::WithingsSteps, QStringLiteral("Withings"), ZipProduct::Withings};
    if (lower == u"weight.csv")
        return {name, EntryKind::Csv, QStringLiteral("Withings の体重"), ZipProduct::Withings};
    if (name.contains(u"Physical Activity_GoogleData/") && lower.startsWith(u"steps_") &&
        lower.endsWith(u".csv"))
        return {name, EntryKind::Csv, QStringLiteral("Google Takeout (Fitbit) の歩数 CSV"),
                ZipProduct::Fitbit};
    if (lower.startsWith(u"steps-") && lower.endsWith(u".json"))
        return {name, EntryKind::Json, QStringLiteral("Fitbit の歩数 JSON"), ZipProduct::Fitbit};
    if (lower.startsWith(u"weight-") && lower.endsWith(u".json"))
        return {name, EntryKind::Json, QStringLiteral("Fitbit の体重 JSON"), ZipProduct::Fitbit};
    if (lower.startsWith(u"udsfile_") && lower.endsWith(u".json"))
        return {name, EntryKind::Json, QStringLiteral("Garmin Connect"), ZipProduct::Garmin};
    if (isHealthConnectExport(lower))
        return {name, EntryKind::HealthConnect, QStringLiteral("Health Connect"),
                ZipProduct::HealthConnect};
    return {name, EntryKind::None, {}, ZipProduct::None};
}

Input entryInput(const QString& zipPath, const QString& entry) {
    const QString shown = QStringLiteral("\"%1\" の %2").arg(zipPath, entry);
    return Input{
        shown,
        [zipPath, entry, shown]() -> std::unique_ptr<QIODevice> {
            std::unique_ptr<ZipEntry> file = ZipEntry::open(zipPath, entry);
            if (!file) throw AppError(QStringLiteral("%1 を読めません").arg(shown));
            if (file->encrypted())
                throw AppError(QStringLiteral("%1 は暗号化されているため読めません").arg(shown));
            return file;
        },
        entry.section(u'/', -1)};
}

// The database entry copied into the run's private folder, whole and checked.
SourceRead healthConnectOf(const Input& input, const Progress& progress) {
    const std::unique_ptr<QTemporaryDir> scratch = runfolder::scratch(QStringLiteral("zip"));
    const auto notTakenOut = [&](const QString& why) {
        return AppError(QStringLiteral("%1 に %2 を取り出せません%3")
                            .arg(runfolder::namedTemporaryFolder(), input.name, why));
    };
    if (!scratch) throw notTakenOut(QString());
    const QString path = QDir(scratch->path()).filePath(QStringLiteral("health_connect.db"));
    {
        const std::unique_ptr<QIODevice> in = input.open();
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner))
            throw notTakenOut(QString());
        QByteArray block(1 << 20, Qt::Uninitialized);
        qint64 written = 0;
        for (;;) {
            const qint64 n = in->read(block.data(), block.size());
            if (n < 0)
                throw AppError(
                    QStringLiteral("%1 を読めません (%2)").arg(input.name, in->errorString()));
            if (n == 0) break;
            written += n;
            if (written > kMaxDatabaseBytes)
                throw AppError(QStringLiteral("%1 は大きすぎるため読めません (%2 GB まで)")
                                   .arg(input.name)
                                   .arg(kMaxDatabaseBytes >> 30));
            if (out.write(block.constData(), n) != n)
                throw notTakenOut(QStringLiteral(" (%1)").arg(out.errorString()));
            if (progress && !progress(0, 0)) throw Cancelled{};
        }
        requireWholeEnd(*in, input.name);
    }
    return readHealthConnect(path, input.name, progress);
}

SourceRead readEntry(const QString& zipPath, const Entry& entry, const Progress& progress,
                     std::optional<WrittenZone> clock) {
    const Input input = entryInput(zipPath, entry.name);
    switch (entry.kind) {
        case EntryKind::HealthConnect:
            return healthConnectOf(input, progress);
        case EntryKind::Json:
            return readJsonExport(input, progress, clock);
        case EntryKind::WithingsSteps:  // told by its name, as inspectCsv reads it
        case EntryKind::Csv:
        case EntryKind::None:
            break;
    }
    return readCsv(input, inspectCsv(input), progress);
}

// The entries' days as one source each kind: steps per kind, the larger kind a day.
void merge(SourceRead&& part, const QString& source,
           std::map<QDate, std::map<QString, qint64>>& steps, SourceRead& all) {
    for (auto& [day, d] : part.days) {
        SourceDay& into = all.days[day];
        if (d.steps) {
            qint64& total = steps[day][source];
            if (*d.steps > kMaxStoredCount - total)
                into.problem = QStringLiteral("歩数の合計が大きすぎます");
            else
                total += *d.steps;
        }
        if (d.weightKg) into.weightKg = d.weightKg;
        if (d.bodyFatPercent) into.bodyFatPercent = d.bodyFatPercent;
        if (!d.problem.isEmpty()) into.problem = d.problem;
        if (!d.origin.isEmpty()) into.origin = d.origin;
    }
    if (all.days.size() > kMaxDays)
        throw AppError(QStringLiteral("日数が多すぎるため読めません (%1 日まで)").arg(kMaxDays));
    for (const QString& note : part.notes)
        if (!all.notes.contains(note) && all.notes.size() < kKeptReasons) all.notes << note;
    all.rowsRead += part.rowsRead;
    if (part.chosenClock) all.chosenClock = part.chosenClock;
    for (const auto& [from, to] : {std::pair{&part.undatedRows, &all.undatedRows},
                                   std::pair{&part.replacedRows, &all.replacedRows}}) {
        for (const QString& reason : from->kept) to->add(reason);
        to->count += from->count - from->kept.size();
    }
}
}  // namespace

ZipProduct zipProductOf(const QString& entryName) { return recognised(entryName).product; }

QStringList zipEntriesOf(const QString& path) {
    ZipArchive zip(path);
    if (!zip.isOpen()) {
        QFile file(path);
        // Only an end record, and no comment: a zip of nothing.
        if (file.size() == 22 && file.open(QIODevice::ReadOnly) &&
            file.read(4) == QByteArray("PK\x05\x06", 4))
            throw AppError(QStringLiteral("\"%1\" は空の zip です (中身がありません)").arg(path));
        throw AppError(QStringLiteral("\"%1\" を zip として開けません").arg(path));
    }
    // Whatever it holds: an encrypted entry cannot be looked into, so nothing can say
    // what the zip is, and it is said as what it is.
    QStringList locked;
    const QStringList all = zip.names(&locked);
    if (!locked.isEmpty())
        throw AppError(QStringLiteral("\"%1\" は暗号化されているため読めません (%2 など)。"
                                      "パスワードなしで書き出し直してください")
                           .arg(path, quotedValue(locked.first())));
    // A spreadsheet's workbook is a zip too.
    if (all.contains(QStringLiteral("xl/workbook.xml")) ||
        (all.contains(QStringLiteral("content.xml")) && all.contains(QStringLiteral("mimetype"))))
        throw AppError(QStringLiteral("\"%1\" は表計算のブック (Excel の .xlsx、LibreOffice の "
                                      ".ods) のため読めません。表計算ソフトで「CSV (UTF-8)」"
                                      "として保存してから取り込んでください")
                           .arg(path));
    return all;
}

std::optional<SourceRead> readZipExport(const QString& path, const Progress& progress,
                                        std::optional<WrittenZone> clock) {
    const QStringList names = zipEntriesOf(path);
    std::vector<Entry> entries;
    bool xml = false;
    for (const QString& name : names) {
        xml = xml || name.endsWith(u".xml", Qt::CaseInsensitive);
        if (Entry e = recognised(name); e.kind != EntryKind::None) entries.push_back(e);
    }
    if (entries.empty()) {
        if (xml) return std::nullopt;  // Apple Health's reader says what it finds
        QStringList shown = names.mid(0, 5);
        if (names.size() > 5) shown << QStringLiteral("ほか %1 件").arg(names.size() - 5);
        throw AppError(
            QStringLiteral("\"%1\" は読める形式の zip ではありません (中身: %2)。%3")
                .arg(path,
                     names.isEmpty() ? QStringLiteral("なし") : shown.join(QStringLiteral("、")),
                     knownFormats()));
    }
    if (static_cast<int>(entries.size()) > kMaxEntriesRead)
        throw AppError(QStringLiteral("\"%1\" には読むファイルが多すぎます (%2 件。%3 件まで)")
                           .arg(path)
                           .arg(entries.size())
                           .arg(kMaxEntriesRead));
    SourceRead all;
    std::map<QDate, std::map<QString, qint64>> steps;
    QStringList kinds;
    for (const Entry& entry : entries) {
        merge(readEntry(path, entry, progress, clock), entry.source, steps, all);
        if (!kinds.contains(entry.source)) kinds << entry.source;
    }
    takeLargestSource(steps, all);
    // Garmin keeps weighings in userBioMetrics.json, a shape no public description gives: it is
    // left unread rather than read by a guess, and said so.
    for (const QString& name : names)
        if (name.endsWith(u"userBioMetrics.json", Qt::CaseInsensitive)) {
            all.notes << QStringLiteral(
                             "%1 (Garmin の体重など) は、形式の公開された説明が"
                             "ないため読みません")
                             .arg(quotedValue(name.section(u'/', -1)));
            break;
        }
    all.notes.prepend(QStringLiteral("形式: zip (%1、%2 件のファイル)")
                          .arg(kinds.join(QStringLiteral("、")))
                          .arg(entries.size()));
    return all;
}

}  // namespace imports

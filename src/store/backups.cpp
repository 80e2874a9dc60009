#include "store/backups.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/apperror.h"
#include "core/textforms.h"
#include "platform/filepaths.h"
#include "platform/privatefiles.h"
#include "platform/runfolder.h"
#include "platform/threadpriority.h"
#include "platform/wholechange.h"
#include "store/database.h"
#include "store/namedqueries.h"
#include "store/sqliteconnection.h"

namespace backups {

namespace {
const QString kStamp = QStringLiteral("yyyyMMdd-HHmmss");

Summary summaryOn(const SqliteConnection& c) {
    sqlite3_stmt* statement = nullptr;
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(statement); });
    if (sqlite3_prepare_v2(c.handle(), queries::fileSummary().text.toUtf8().constData(), -1,
                           &statement, nullptr) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_ROW)
        c.fail();
    Summary s;
    s.records = sqlite3_column_int64(statement, 0);
    if (const auto* last = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)))
        s.lastDay = textforms::textOf(FieldKind::DateTime, QVariant(QString::fromUtf8(last)));
    s.challenge = sqlite3_column_int64(statement, 2);
    s.usageRows = sqlite3_column_int64(statement, 3);
    s.routePoints = sqlite3_column_int64(statement, 4);
    return s;
}

// Only a regular file of ours is touched: a link planted in the folder is left alone, and so is
// whatever it leads to.
bool isOwnFile(const QString& path) {
    const QFileInfo file(path);
    return !file.isSymLink() && file.isFile();
}

void removeFile(const QString& path) {
    if (!isOwnFile(path)) return;
    // A checked copy is read-only; some systems refuse to remove such a file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
}

// A name not yet taken in the folder: a second copy within the same second gets "-2", ...
QString freePath(const QString& folder, const QDateTime& takenAt, Kind kind) {
    const QString name = fileName(takenAt, kind);
    QString path = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".partial"));
         ++n)
        path = QDir(folder).filePath(name.chopped(4) + QStringLiteral("-%1.nx1").arg(n));
    return path;
}

// The file's pages copied by SQLite's online backup into a new file of the user's alone (its
// journal takes the file's mode), with the summary of the same moment (both inside one read
// transaction, so no write comes between them).
Summary snapshot(const QString& databasePath, const QString& target) {
    const SqliteConnection source(databasePath, SQLITE_OPEN_READONLY);
    source.exec("BEGIN");
    const Summary summary = summaryOn(source);
    if (!privatefiles::createFile(target))
        throw CopyNotWritten(QStringLiteral("写しのファイル \"%1\" を作れません")
                                 .arg(QDir::toNativeSeparators(target)));
    {
        const SqliteConnection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Written unsynced while the run waits; finish() syncs it before it gets its name.
        copy.exec("PRAGMA synchronous=OFF");
        copy.copyPagesFrom(source);
    }
    source.exec("COMMIT");
    return summary;
}

// Checks a copy written beside its final name, puts it on the disk, then gives it that name and
// marks it read-only. A copy that fails is removed.
QString finish(const QString& partial, const Summary& expected) {
    const QString final = partial.chopped(QStringLiteral(".partial").size());
    try {
        if (const QString problem = integrityProblem(partial, Check::Full); !problem.isEmpty())
            throw AppError(problem);
        const Summary written = summaryOf(partial);
        if (!(written == expected))
            throw AppError(QStringLiteral("写しの記録数 (%1 件) が元のファイル (%2 件) と違います")
                               .arg(written.records)
                               .arg(expected.records));
        if (!privatefiles::syncToDisk(partial))
            throw AppError(QStringLiteral("写しをディスクに書き込めません"));
        wholechange::Step step(wholechange::Change::Backup);
        if (!QFile::rename(partial, final))
            throw AppError(QStringLiteral("写しに名前を付けられません"));
        step.made();
        QFile::setPermissions(final, QFile::ReadOwner);  // the user's alone, and read-only
        privatefiles::syncFolder(QFileInfo(final).absolutePath());
        return final;
    } catch (const AppError& e) {
        removeFile(partial);
        throw AppError(QStringLiteral("バックアップの確認に失敗したため、写しを削除しました: %1")
                           .arg(e.message()));
    }
}

QString startPartial(const QString& databasePath, const QDateTime& now, Kind kind) {
    const QString folder = folderOf(databasePath);
    if (!privatefiles::makeFolder(folder))
        throw AppError(QStringLiteral("バックアップのフォルダー \"%1\" を作れません")
                           .arg(QDir::toNativeSeparators(folder)));
    return freePath(folder, now, kind) + QStringLiteral(".partial");
}

Summary takeSnapshot(const QString& databasePath, const QString& partial) {
    try {
        return snapshot(databasePath, partial);
    } catch (const AppError& e) {
        removeFile(partial);
        throw AppError(QStringLiteral("バックアップを作れませんでした: %1").arg(e.message()));
    }
}

// The copies in the folder, newest first, as their names and the file system tell them.
std::vector<Entry> copiesIn(const QString& databasePath) {
    std::vector<Entry> entries;
    const QDir folder(folderOf(databasePath));
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("qvzelta-*.nx1")}, QDir::Files | QDir::NoSymLinks)) {
        const auto parsed = parseFileName(file.fileName());
        if (!parsed || !isOwnFile(file.filePath())) continue;
        Entry e;
        e.path = file.absoluteFilePath();
        e.takenAt = parsed->first;
        e.kind = parsed->second;
        e.bytes = file.size();
        e.verified = !(file.permissions() & QFile::WriteOwner);  // the mode, whoever reads it
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.takenAt > b.takenAt; });
    return entries;
}

// Only a copy's own name tells its kind; bucket keys compare days, weeks and months. The copies
// come newest first.
QStringList thinEntries(const std::vector<Entry>& automatic, const QString& justMade) {
    struct Rule {
        int left;
        std::function<qint64(const QDate&)> bucket;
        std::optional<qint64> last = std::nullopt;
    };
    Rule rules[] = {
        {7, [](const QDate& d) { return d.toJulianDay(); }},
        {4,
         [](const QDate& d) {
             int year = 0;
             const int week = d.weekNumber(&year);
             return qint64{year} * 100 + week;
         }},
        {12, [](const QDate& d) { return qint64{d.year()} * 100 + d.month(); }},
    };
    QStringList removed;
    for (const Entry& e : automatic) {
        bool keep = false;
        for (Rule& rule : rules) {
            const qint64 bucket = rule.bucket(e.takenAt.date());
            if (rule.left > 0 && rule.last != bucket) {
                rule.last = bucket;
                --rule.left;
                keep = true;
            }
        }
        if (!keep && QFileInfo(e.path).fileName() != justMade) {
            removeFile(e.path);
            removed << e.path;
        }
    }
    return removed;
}
}  // namespace

QString folderOf(const QString& databasePath) {
    return QFileInfo(canonicalFile(databasePath)).absoluteDir().filePath(QStringLiteral("backups"));
}

QString fileName(const QDateTime& takenAt, Kind kind) {
    static const QString suffixes[] = {QString(), QStringLiteral("-manual"),
                                       QStringLiteral("-before-restore"),
                                       QStringLiteral("-before-import")};
    return QStringLiteral("qvzelta-") + takenAt.toString(kStamp) +
           suffixes[static_cast<int>(kind)] + QStringLiteral(".nx1");
}

std::optional<std::pair<QDateTime, Kind>> parseFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^qvzelta-(\d{8}-\d{6})(-manual|-before-restore|-before-import)?(?:-\d+)?\.nx1$)"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) return std::nullopt;
    const QDateTime at = QDateTime::fromString(m.captured(1), kStamp);
    if (!at.isValid()) return std::nullopt;
    const QString kind = m.captured(2);
    return std::pair{at, kind.isEmpty()               ? Kind::Automatic
                         : kind == u"-manual"         ? Kind::Manual
                         : kind == u"-before-restore" ? Kind::BeforeRestore
                                                      : Kind::BeforeImport};
}

QString kindText(Kind kind) {
    switch (kind) {
        case Kind::Automatic:
            return QStringLiteral("自動");
        case Kind::Manual:
            return QStringLiteral("手動");
        case Kind::BeforeRestore:
            return QStringLiteral("復元前");
        case Kind::BeforeImport:
            return QStringLiteral("取込前");
    }
    return {};
}

Summary summaryOf(const QString& databasePath) {
    const SqliteConnection c(databasePath, SQLITE_OPEN_READONLY);
    return summaryOn(c);
}

std::vector<Entry> list(const QString& databasePath) {
    std::vector<Entry> entries = copiesIn(databasePath);
    for (Entry& e : entries) {
        try {
            e.summary = summaryOf(e.path);
        } catch (const AppError& error) {
            e.problem = error.message();
        }
    }
    return entries;
}

bool dueOn(const QString& databasePath, const QDate& day) {
    const QDir folder(folderOf(databasePath));
    const QString today = QStringLiteral("qvzelta-") + day.toString(QStringLiteral("yyyyMMdd"));
    for (const QString& name : folder.entryList({today + QStringLiteral("-*.nx1")}, QDir::Files)) {
        const auto parsed = parseFileName(name);
        if (parsed && parsed->second == Kind::Automatic) return false;
    }
    return true;
}

QString make(const QString& databasePath, const QDateTime& now, Kind kind) {
    const QString partial = startPartial(databasePath, now, kind);
    return finish(partial, takeSnapshot(databasePath, partial));
}

QStringList thin(const QString& databasePath, const QDateTime& now, const QString& justMade) {
    std::vector<Entry> automatic = copiesIn(databasePath);
    // The copy just made always stays, and so does one dated after the clock: a clock set back
    // must not make the newest copies look like the oldest.
    std::erase_if(automatic,
                  [&](const Entry& e) { return e.kind != Kind::Automatic || e.takenAt > now; });
    return thinEntries(automatic, QFileInfo(justMade).fileName());
}

int countAfter(const std::vector<Entry>& entries, const QDateTime& now) {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const Entry& e) { return e.takenAt > now; }));
}

StartCopy::StartCopy(const QString& databasePath, const QDateTime& now)
    : snapshot_(snapshotPromise_.get_future().share()) {
    done_ = std::async(std::launch::async, [this, databasePath, now] {
        threadpriority::lowerThisThread();  // the window's first paint and input go first
        Outcome outcome;
        bool released = false;
        const auto release = qScopeGuard([&] {
            if (!released) snapshotPromise_.set_value();
        });
        try {
            const QString partial = startPartial(databasePath, now, Kind::Automatic);
            const Summary summary = takeSnapshot(databasePath, partial);
            snapshotPromise_.set_value();  // the run may write from here on
            released = true;
            outcome.path = finish(partial, summary);
            outcome.removed = thin(databasePath, now, outcome.path);
        } catch (const AppError& e) {
            outcome.error = e.message();
        } catch (const std::exception& e) {
            outcome.error = QString::fromLocal8Bit(e.what());
        }
        return outcome;
    });
}

StartCopy::~StartCopy() {
    if (done_.valid()) done_.wait();
}

const Outcome& StartCopy::outcome() {
    if (!outcome_) outcome_ = done_.get();
    return *outcome_;
}

namespace {
const QString kScratchPrefix = QStringLiteral(".restore-");
}  // namespace

ReadingCopy::ReadingCopy(const QString& databasePath)
    : scratch_(runfolder::scratch(QStringLiteral("reading"))), databasePath_(databasePath) {
    const auto notMade = [](const QString& why) {
        return AppError(QStringLiteral("%1 に読み取り用の写しを作れません%2")
                            .arg(runfolder::namedTemporaryFolder(), why));
    };
    if (!scratch_) throw notMade(QString());
    path_ = QDir(scratch_->path()).filePath(QFileInfo(databasePath).fileName());
    try {
        snapshot(databasePath, path_);
    } catch (const CopyNotWritten& e) {
        throw notMade(QStringLiteral(": ") + e.message());
    } catch (const AppError& e) {
        throw AppError(
            QStringLiteral("データベースを読み取れません: %1").arg(ofDatabase(e).message()));
    }
}

AppError ReadingCopy::ofDatabase(const AppError& failure) const {
    return AppError(
        QString(failure.message())
            .replace(path_, QDir::toNativeSeparators(databasePath_))
            .replace(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(databasePath_)));
}

Candidate::Candidate(const QString& path, const QString& databasePath)
    : scratch_(runfolder::scratch(QStringLiteral("restore"))), path_(path) {
    const QFileInfo chosen(path);
    auto refuse = [&](const QString& why) {
        return AppError(
            QStringLiteral("\"%1\" は復元できません: %2").arg(QDir::toNativeSeparators(path), why));
    };
    if (!chosen.exists()) throw refuse(QStringLiteral("ファイルが見つかりません"));
    if (!std::filesystem::is_regular_file(fileStatus(path)))
        throw refuse(QStringLiteral("通常のファイルではありません"));
    std::error_code same;
    if (std::filesystem::equivalent(nativePath(path), nativePath(databasePath), same))
        throw refuse(QStringLiteral("今使っているデータベースファイルそのものです"));
    if (!scratch_)
        throw refuse(
            QStringLiteral("%1 に確認用の写しを作れません").arg(runfolder::namedTemporaryFolder()));
    prepared_ = QDir(scratch_->path()).filePath(QFileInfo(databasePath).fileName());
    // Read through SQLite under a read transaction, so a file another program is writing
    // comes as one consistent state, never as bytes torn between two commits. A file SQLite
    // cannot read so (a journal or log left by a crash, which it would have to write to
    // apply) is copied with what lies beside it, and the start's checks apply them to the
    // private copy; anything else the checks then name.
    bool copied = false;
    try {
        snapshot(path, prepared_);
        copied = true;
    } catch (const AppError&) {
        QFile::remove(prepared_);  // not our database: the checks below say what it is
    }
    if (!copied) {
        int failure = privatefiles::copyFile(path, prepared_);
        for (const char* suffix : {"-journal", "-wal"}) {
            const QString companion = path + QString::fromLatin1(suffix);
            if (failure == 0 && QFileInfo::exists(companion))
                failure =
                    privatefiles::copyFile(companion, prepared_ + QString::fromLatin1(suffix));
        }
        if (failure != 0)
            throw refuse(
                QStringLiteral("%1 に確認用の写しを作れません (%2)")
                    .arg(runfolder::namedTemporaryFolder(), privatefiles::causeOf(failure)));
    }
    QFile::setPermissions(prepared_, QFile::ReadOwner | QFile::WriteOwner);
    try {
        // The same checks as a start makes, on the private copy; a log beside it is applied
        // there and the copy left in the one-file form. Then every index against its table:
        // what is put in place must be whole.
        {
            const std::unique_ptr<Database> checked = Database::openExisting(prepared_);
            checked->requireIntact();
            checked->verifyFields();
        }
        if (const QString problem = integrityProblem(prepared_, Check::Full); !problem.isEmpty())
            throw AppError(problem);
    } catch (const AppError& e) {
        // Said of the chosen file, not of the private copy.
        throw refuse(QString(e.message()).replace(prepared_, QDir::toNativeSeparators(path)));
    }
    summary_ = summaryOf(prepared_);
    const auto parsed = parseFileName(chosen.fileName());
    takenAt_ = parsed ? parsed->first : chosen.lastModified();
}

void removeLeftovers(const QString& databasePath) {
    const QDir folder(folderOf(databasePath));
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("qvzelta-*.nx1.partial"),
                               QStringLiteral("qvzelta-*.nx1.partial-journal")},
                              QDir::Files | QDir::NoSymLinks | QDir::Hidden))
        removeFile(file.filePath());
    for (const QFileInfo& dir : folder.entryInfoList({kScratchPrefix + QStringLiteral("*")},
                                                     QDir::Dirs | QDir::NoSymLinks | QDir::Hidden))
        if (!dir.isSymLink()) QDir(dir.filePath()).removeRecursively();
    removeFile(partialOf(canonicalFile(databasePath)));
}

void remove(const QString& path) {
    removeFile(path);
    if (QFileInfo::exists(path))
        throw AppError(
            QStringLiteral("\"%1\" を削除できませんでした").arg(QDir::toNativeSeparators(path)));
}

QString restoreClosed(const Candidate& candidate, const QString& databasePath,
                      const QDateTime& now) {
    DatabaseLock lock = holdDatabase(databasePath);
    QString kept;
    if (!QFileInfo::exists(databasePath)) {
        wholechange::Step step(wholechange::Change::Restore);
        putFileInPlace(candidate.preparedPath(), databasePath);  // nothing to keep
        step.made();
        return kept;
    }
    try {
        kept = make(databasePath, now, Kind::BeforeRestore);
    } catch (const AppError&) {
        // The current file does not read as a whole database: it is kept byte for byte, with
        // what lies beside it, and not marked as checked. Nothing writes it meanwhile: the lock
        // is held and no connection is open.
        kept = freePath(folderOf(databasePath), now, Kind::BeforeRestore);
        if (!privatefiles::makeFolder(folderOf(databasePath)) || !QFile::copy(databasePath, kept) ||
            !QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner))
            throw AppError(
                QStringLiteral("今のデータベースファイルの写しを作れないため、"
                               "復元しませんでした"));
        for (const char* suffix : {"-journal", "-wal"}) {
            const QString companion = databasePath + QString::fromLatin1(suffix);
            if (QFileInfo::exists(companion) &&
                QFile::copy(companion, kept + QString::fromLatin1(suffix)))
                QFile::setPermissions(kept + QString::fromLatin1(suffix),
                                      QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    wholechange::Step step(wholechange::Change::Restore);
    putFileInPlace(candidate.preparedPath(), databasePath, &lock.file);
    step.made();
    return kept;
}

}  // namespace backups

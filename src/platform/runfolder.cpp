#include "platform/runfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/filelock.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace runfolder {

namespace {
const QString kRunPrefix = QLatin1String(kFolderPrefix);
// The folders earlier versions made first and then renamed: one left behind is removed too.
const QString kNewPrefix = QStringLiteral("zeltamora-new-");
const QString kOutputsName = QStringLiteral("outputs");
// The folders of an earlier version's readings, each with a lock of its own.
const QString kReadingPrefix = QStringLiteral("zeltamora-reading-");
const QString kReadingLockName = QStringLiteral("reading.lock");
constexpr qint64 kMaxNotedBytes = 1 << 20;
// The folders left behind a start looks into at most.
constexpr int kMaxLookedAt = 64;

// Removes a run's folder, its lock last (or, withLock false, all but the lock and what else is
// kept): a removal cut short leaves a folder the next run still finds abandoned, never copies
// without the lock that marks them.
void removeFolder(const QString& folder, const QString& lockName, bool withLock = true,
                  const QString& kept = QString()) {
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == lockName || entry.fileName() == kept) continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    if (!withLock) return;
    QFile::remove(dir.filePath(lockName));
    QDir().rmdir(folder);
}

struct Run {
    // A folder in parent, made there when missing (private) if makeParent.
    explicit Run(const QString& parent, bool makeParent = false);
    ~Run() { remove(); }
    // Emptied while its lock is still in it, then the lock released (which removes it) and the
    // folder: a removal cut short leaves a folder with its lock, which the next run takes as
    // abandoned, or an empty one it removes. (Windows removes a file still open only once it is
    // closed: the lock goes after its release, or the folder would stay.)
    void remove() {
        if (folder.isEmpty()) return;
        removeFolder(folder, QLatin1String(kLockName), false);
        held = FileLock();
        removeFolder(folder, QLatin1String(kLockName));  // where release keeps the lock
    }
    QString folder;
    FileLock held;
};

Run::Run(const QString& parent, bool makeParent) {
    // Made under its final name in one step, with a name no one can guess before it exists: no
    // other user can take the name first and stop the run. Until its lock is in it, another
    // run's clean-up may take the empty folder for one left behind and remove it; the lock is
    // then not taken and another folder is made.
    for (int attempt = 0; attempt < 8 && folder.isEmpty(); ++attempt) {
        if (makeParent && QFileInfo(parent).isSymLink()) break;  // ours only where we made it
        if (makeParent && !QFileInfo(parent).isDir())
            QDir().mkdir(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir fresh(QDir(parent).filePath(kRunPrefix + QStringLiteral("XXXXXX")));
        if (!fresh.isValid()) continue;
        FileLock lock;
        if (!FileLock::tryTake(QDir(fresh.path()).filePath(QLatin1String(kLockName)), lock) ||
            !lock.held())
            continue;
        fresh.setAutoRemove(false);
        folder = fresh.path();
        held = std::move(lock);
    }
}

// Made at its first use; a run that never copies anything makes none.
Run& theRun() {
    static Run run(QDir::tempPath());
    return run;
}

QMutex& outputsMutex() {
    static QMutex mutex;
    return mutex;
}

// Where this run notes its outputs beside the database too (under outputsMutex): a next run
// whose temporary folder is another finds them there.
QString& besideFolder() {
    static QString folder;
    return folder;
}

// Made at the first output noted beside the database (under outputsMutex); the folder that
// holds the runs' goes with the last of them, so none stays beside the records for naught.
struct BesideRun {
    ~BesideRun() {
        if (!run) return;
        const QString parent = QFileInfo(run->folder).absolutePath();
        run.reset();
        QDir().rmdir(parent);
    }
    std::unique_ptr<Run> run;
};
std::unique_ptr<Run>& besideRun() {
    static BesideRun beside;
    return beside.run;
}

// Set, under outputsMutex, once the run's folder is being removed at an interruption: the work
// still going on meanwhile makes nothing more in it.
bool ending = false;

bool isOwnRegularFile(const QFileInfo& file) { return !file.isSymLink() && file.isFile(); }

// The partial outputs a run noted: only files of the partial outputs' name, never a link. False
// when one of them stays (on Windows, a file still open).
bool removeNotedOutputs(const QString& folder) {
    QFile noted(QDir(folder).filePath(kOutputsName));
    if (!isOwnRegularFile(QFileInfo(noted.fileName())) || !noted.open(QIODevice::ReadOnly))
        return true;
    bool removed = true;
    for (const QByteArray& line : noted.read(kMaxNotedBytes).split('\n')) {
        const QFileInfo partial(QString::fromUtf8(line));
        if (!line.isEmpty() && isPartialOutputName(partial.fileName()) && isOwnRegularFile(partial))
            removed = QFile::remove(partial.filePath()) && removed;
    }
    return removed;
}

// Another user's folder is theirs to clean: its notes are never followed (as root, say).
bool mine(const QFileInfo& file) {
#ifdef _WIN32
    Q_UNUSED(file);
    return true;  // each user has a temporary folder of their own
#else
    return file.ownerId() == ::geteuid();
#endif
}

void removeIfAbandoned(const QFileInfo& dir, const QString& lockName) {
    if (dir.isSymLink() || !dir.isDir() || !mine(dir)) return;
    const QString lockPath = QDir(dir.filePath()).filePath(lockName);
    if (!isOwnRegularFile(QFileInfo(lockPath))) {
        // Empty: being made (its lock comes first), or a removal cut short after its lock.
        if (QDir().rmdir(dir.filePath())) return;
        // Not empty and without its lock, it can only be a removal cut short (on Windows, by
        // files still open in it): abandoned, once its lock is ours.
    }
    FileLock abandoned;
    if (!FileLock::tryTake(lockPath, abandoned) || !abandoned.held()) return;  // alive
    removeNotedOutputs(dir.filePath());
    abandoned = FileLock();  // an open lock file would keep the folder on some systems
    removeFolder(dir.filePath(), lockName);
}
}  // namespace

QString path() { return theRun().folder; }

QString namedTemporaryFolder() {
    return QStringLiteral("一時フォルダー \"%1\"").arg(QDir::toNativeSeparators(QDir::tempPath()));
}

void noteOutputsBeside(const QString& databaseFolder) {
    const QMutexLocker locked(&outputsMutex());
    besideFolder() = QDir(databaseFolder).filePath(QLatin1String(kBesideFolderName));
}

bool removeOwnNow() {
    // Waits for a folder being made on another thread to be whole, so none is left half made.
    Run& run = theRun();
    Run* beside = nullptr;
    {
        const QMutexLocker locked(&outputsMutex());
        ending = true;
        beside = besideRun().get();
    }
    bool removed = true;
    for (Run* made : {&run, beside}) {
        if (!made || made->folder.isEmpty()) continue;
        const QString folder = made->folder;
        if (!removeNotedOutputs(folder)) {
            // An output still open stays noted, with the folder's lock, for the next start.
            removeFolder(folder, QLatin1String(kLockName), false, kOutputsName);
            removed = false;
            continue;
        }
        made->remove();
        // A file the work was making as the removal began may stand after one pass.
        for (int pass = 0; pass < 2 && QFileInfo::exists(folder); ++pass)
            removeFolder(folder, QLatin1String(kLockName));
        removed = removed && !QFileInfo::exists(folder);
    }
    if (beside) QDir().rmdir(QFileInfo(beside->folder).absolutePath());  // when empty
    return removed;
}

std::unique_ptr<QTemporaryDir> scratch(const QString& purpose) {
    const QString folder = path();
    const QMutexLocker locked(&outputsMutex());
    // Never a QTemporaryDir of an empty template: that one is made in the temporary folder
    // itself, outside the run's, and an interrupted run would leave it there.
    if (folder.isEmpty() || ending) return nullptr;
    auto made =
        std::make_unique<QTemporaryDir>(QDir(folder).filePath(purpose + QStringLiteral("-XXXXXX")));
    if (!made->isValid()) return nullptr;
    return made;
}

namespace {
bool appendNote(const QString& folder, const QByteArray& line) {
    if (folder.isEmpty()) return false;
    QFile noted(QDir(folder).filePath(kOutputsName));
    if (!noted.open(QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner)) return false;
    return noted.write(line) == line.size() && noted.flush();
}
}  // namespace

bool noteOutput(const QString& partialPath) {
    const QString folder = path();
    const QMutexLocker locked(&outputsMutex());
    if (ending) return false;
    const QByteArray line = QFileInfo(partialPath).absoluteFilePath().toUtf8() + '\n';
    bool noted = appendNote(folder, line);
    if (!besideFolder().isEmpty()) {
        // Beside the database, where a next run finds it whatever temporary folder it has; the
        // temporary folder's note stands in where the database's folder takes none.
        if (!besideRun()) besideRun() = std::make_unique<Run>(besideFolder(), true);
        noted = appendNote(besideRun()->folder, line) || noted;
    }
    return noted;
}

bool isPartialOutputName(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(R"(^.+\.zeltamora-[A-Za-z0-9]{6}$)"));
    return pattern.match(fileName).hasMatch();
}

namespace {
// The user's own folders of a prefix in parent that were left behind, but for own; false once
// the folders looked at reach the bound.
bool removeAbandonedIn(const QString& parent, const QString& prefix, const QString& lockName,
                       const QString& own, int& looked) {
    for (const QFileInfo& dir : QDir(parent).entryInfoList(
             {prefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        if (dir.fileName() == own || !mine(dir)) continue;
        if (++looked > kMaxLookedAt) return false;
        removeIfAbandoned(dir, lockName);
    }
    return true;
}
}  // namespace

void removeAbandoned() {
    // Only the user's own folders are looked into, and no more of them a start than a few runs
    // leave: folders another user makes under these names cost a start nothing beyond the
    // listing, and the rest of the user's are taken by the next starts.
    const QString own = QFileInfo(path()).fileName();
    int looked = 0;
    for (const auto& [prefix, lockName] : {std::pair{kRunPrefix, QString::fromLatin1(kLockName)},
                                           std::pair{kNewPrefix, QString::fromLatin1(kLockName)},
                                           std::pair{kReadingPrefix, kReadingLockName}})
        if (!removeAbandonedIn(QDir::tempPath(), prefix, lockName, own, looked)) break;
    QString beside;
    QString ownBeside;
    {
        const QMutexLocker locked(&outputsMutex());
        beside = besideFolder();
        if (besideRun()) ownBeside = QFileInfo(besideRun()->folder).fileName();
    }
    if (beside.isEmpty() || QFileInfo(beside).isSymLink()) return;
    looked = 0;
    removeAbandonedIn(beside, kRunPrefix, QString::fromLatin1(kLockName), ownBeside, looked);
    QDir().rmdir(beside);  // when nothing is left in it
}

}  // namespace runfolder

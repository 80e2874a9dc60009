#include "store/runfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "store/filelock.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace runfolder {

namespace {
const QString kRunPrefix = QLatin1String(kFolderPrefix);
// A folder being made: its lock is taken before it gets the run's name, so a folder of that name
// is always held while its run lives.
const QString kNewPrefix = QStringLiteral("zeltamora-new-");
const QString kOutputsName = QStringLiteral("outputs");
// The folders of an earlier version's readings, each with a lock of its own.
const QString kReadingPrefix = QStringLiteral("zeltamora-reading-");
const QString kReadingLockName = QStringLiteral("reading.lock");
constexpr qint64 kMaxNotedBytes = 1 << 20;

// Removes a run's folder, its lock last: a removal cut short leaves a folder the next run still
// finds abandoned, never copies without the lock that marks them.
void removeFolder(const QString& folder, const QString& lockName) {
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == lockName) continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    QFile::remove(dir.filePath(lockName));
    QDir().rmdir(folder);
}

struct Run {
    Run();
    ~Run() {
        held = FileLock();  // a removal cut short is then found abandoned
        if (!folder.isEmpty()) removeFolder(folder, QLatin1String(kLockName));
    }
    QString folder;
    FileLock held;
};

Run::Run() {
#ifdef Q_OS_WIN
    // A folder holding an open file cannot be renamed there: it is made under its final name
    // (another run's cleaning then may, in the instant before its lock, take it for abandoned).
    const QString& madeAs = kRunPrefix;
#else
    const QString& madeAs = kNewPrefix;
#endif
    for (int attempt = 0; attempt < 8 && folder.isEmpty(); ++attempt) {
        QTemporaryDir fresh(QDir::temp().filePath(madeAs + QStringLiteral("XXXXXX")));
        if (!fresh.isValid()) break;
        FileLock lock;
        if (!FileLock::tryTake(QDir(fresh.path()).filePath(QLatin1String(kLockName)), lock) ||
            !lock.held())
            continue;
        const QString named = QDir::temp().filePath(
            kRunPrefix + QFileInfo(fresh.path()).fileName().mid(madeAs.size()));
        if (named != fresh.path() && !QDir().rename(fresh.path(), named)) continue;
        fresh.setAutoRemove(false);
        folder = named;
        held = std::move(lock);
    }
}

// Made at its first use; a run that never copies anything makes none.
Run& theRun() {
    static Run run;
    return run;
}

QMutex& outputsMutex() {
    static QMutex mutex;
    return mutex;
}

// Set, under outputsMutex, once the run's folder is being removed at an interruption: the work
// still going on meanwhile makes nothing more in it.
bool ending = false;

bool isOwnRegularFile(const QFileInfo& file) { return !file.isSymLink() && file.isFile(); }

// The partial outputs a run noted: only files of the partial outputs' name, never a link.
void removeNotedOutputs(const QString& folder) {
    QFile noted(QDir(folder).filePath(kOutputsName));
    if (!isOwnRegularFile(QFileInfo(noted.fileName())) || !noted.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : noted.read(kMaxNotedBytes).split('\n')) {
        const QFileInfo partial(QString::fromUtf8(line));
        if (!line.isEmpty() && isPartialOutputName(partial.fileName()) && isOwnRegularFile(partial))
            QFile::remove(partial.filePath());
    }
}

// Another user's folder is theirs to clean: its notes are never followed (as root, say).
bool mine(const QFileInfo& file) {
#ifdef Q_OS_WIN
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
        // Being made, or a removal cut short after its lock: only an empty folder goes.
        QDir().rmdir(dir.filePath());
        return;
    }
    FileLock abandoned;
    if (!FileLock::tryTake(lockPath, abandoned) || !abandoned.held()) return;  // alive
    removeNotedOutputs(dir.filePath());
    abandoned = FileLock();  // an open lock file would keep the folder on some systems
    removeFolder(dir.filePath(), lockName);
}
}  // namespace

QString path() { return theRun().folder; }

void removeOwnNow() {
    // Waits for a folder being made on another thread to be whole, so none is left half made.
    const QString folder = theRun().folder;
    if (folder.isEmpty()) return;
    {
        const QMutexLocker locked(&outputsMutex());
        ending = true;
    }
    removeNotedOutputs(folder);
    // A file the work was making as the removal began may stand after one pass.
    for (int pass = 0; pass < 3 && QFileInfo::exists(folder); ++pass)
        removeFolder(folder, QLatin1String(kLockName));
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

bool noteOutput(const QString& partialPath) {
    const QString folder = path();
    if (folder.isEmpty()) return false;
    const QMutexLocker locked(&outputsMutex());
    if (ending) return false;
    QFile noted(QDir(folder).filePath(kOutputsName));
    if (!noted.open(QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner)) return false;
    const QByteArray line = QFileInfo(partialPath).absoluteFilePath().toUtf8() + '\n';
    return noted.write(line) == line.size() && noted.flush();
}

bool isPartialOutputName(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(R"(^.+\.zeltamora-[A-Za-z0-9]{6}$)"));
    return pattern.match(fileName).hasMatch();
}

void removeAbandoned() {
    const QString own = QFileInfo(path()).fileName();
    const QDir temp = QDir::temp();
    const auto folders = [&](const QString& prefix) {
        return temp.entryInfoList({prefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    };
    for (const QFileInfo& dir : folders(kRunPrefix))
        if (dir.fileName() != own) removeIfAbandoned(dir, QLatin1String(kLockName));
    for (const QFileInfo& dir : folders(kNewPrefix))
        removeIfAbandoned(dir, QLatin1String(kLockName));
    for (const QFileInfo& dir : folders(kReadingPrefix)) removeIfAbandoned(dir, kReadingLockName);
}

}  // namespace runfolder

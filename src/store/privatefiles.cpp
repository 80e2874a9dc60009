#include "store/privatefiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace privatefiles {

bool makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool createFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFile::ReadOwner | QFile::WriteOwner);
}

bool syncToDisk(QFile& file) {
    if (!file.flush()) return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool syncToDisk(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && syncToDisk(file);
}

void syncFolder(const QString& folder) {
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);  // the system keeps a folder's entries with the files themselves
#endif
}

QString writeFailureText(int systemError, const QString& fallback) {
    switch (systemError) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return QStringLiteral("ディスクの空き容量が足りません");
        case EACCES:
        case EPERM:
            return QStringLiteral("アクセスが拒否されました");
        case EROFS:
            return QStringLiteral("読み取り専用の場所です");
        case EIO:
            return QStringLiteral("ディスクのエラーが起きました");
        default:
            return fallback;
    }
}

}  // namespace privatefiles

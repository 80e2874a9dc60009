/*
 * The POSIX side of the private-file calls, where ownership is the effective user id and failures
 * are read from errno.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/privatefiles.h"
#include "platform/privatefiles_system.h"

namespace privatefiles {

void keepToOwner(const QString& path) {
    const QFileDevice::Permissions mode = QFile::permissions(path);
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // A mode of 0640 becomes 0600, while 0600 is left untouched; a file of another owner is
    // skipped.
    if ((mode & others) && QFileInfo(path).ownerId() == ::geteuid())
        QFile::setPermissions(path,
                              mode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

bool ownedByUser(const QString& path) { return QFileInfo(path).ownerId() == ::geteuid(); }

bool syncToDisk(QFile& file) {
    // fsync knows nothing of bytes still in Qt's buffer, so they are handed to the system first.
    if (!file.flush()) return false;
    return ::fsync(file.handle()) == 0;
}

int lastFailure() { return errno != 0 ? errno : EIO; }

int replaceFile(const QString& from, const QString& to) {
    // rename works only within one file system, so the new file has to be made on the same one as
    // its target.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Nothing is reported: the rename this follows has already taken place.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

QString systemCause(int) { return {}; }

}  // namespace privatefiles

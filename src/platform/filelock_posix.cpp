#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>

#include "platform/filelock.h"
#include "platform/filelock_system.h"

using filelock::kFarByte;

namespace {
bool sameFile(int fd, const QByteArray& name) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
}  // namespace

bool FileLock::tryTake(const QString& path, FileLock& lock) {
    lock = FileLock();
    const QByteArray name = QFile::encodeName(path);
    // A few rounds: another process may remove the file between our opening and locking it.
    for (int round = 0; round < 16; ++round) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EISDIR)  // a folder in its place locks as well as a file
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (fd < 0) {
            // A link, or a file left by another user that cannot be opened: not a lock anyone
            // can hold through this name, so it is taken away and the name used afresh.
            if ((errno == ELOOP || errno == EACCES || errno == EPERM) &&
                ::unlink(name.constData()) == 0)
                continue;
            return true;  // a folder that takes no file takes no journal either
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK) return false;
            return true;  // a file system without locks
        }
        if (!sameFile(fd, name)) {  // released and removed meanwhile: lock the name anew
            ::close(fd);
            continue;
        }
        lock.path_ = path;
        lock.fd_ = fd;
        lock.removeOnRelease_ = true;
        return true;
    }
    return false;
}

bool FileLock::tryTakeOnFile(const QString& path, FileLock& lock) {
    lock = FileLock();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    // An open-file-description lock: closing another descriptor of the file (SQLite's) leaves
    // it, and ours closing leaves SQLite's, unlike the process-wide record locks.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kFarByte;
    range.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        const int why = errno;
        ::close(fd);
        return why != EAGAIN && why != EACCES;  // else a file system without such locks
    }
    lock.path_ = path;
    lock.fd_ = fd;
    return true;
}

bool FileLock::held() const { return fd_ >= 0; }

void FileLock::release() noexcept {
    if (fd_ < 0) return;
    // Removed while still held, so that no one locks a file that is about to go.
    const QByteArray name = QFile::encodeName(path_);
    struct stat opened {};
    if (removeOnRelease_ && ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode) &&
        sameFile(fd_, name))
        ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)),
      removeOnRelease_(other.removeOnRelease_),
      fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        removeOnRelease_ = other.removeOnRelease_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

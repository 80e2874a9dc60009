#pragma once

#include <QString>

// A lock the system holds for a process on a file beside the database, and drops when the
// process ends however it ends: nothing written in the file is trusted, so a lock file left
// empty, garbled or by another user never blocks a later start.
class FileLock {
  public:
    // Takes the lock on path (created when missing) without waiting. False when another process
    // holds it. A name that cannot be locked (a folder that takes no file) gives an unheld lock.
    static bool tryTake(const QString& path, FileLock& lock);
    // Takes a lock on an existing file itself, whatever name it is reached by (a hard link, a
    // bind mount, another spelling): the system keys it by the file (device and inode; volume
    // and file index), and it lies far past any byte SQLite locks or reads. Neither creates nor
    // removes the file. False when another holder has it; a file that cannot be opened for
    // writing (missing, read-only: nothing writes it then) gives an unheld lock.
    static bool tryTakeOnFile(const QString& path, FileLock& lock);

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const;

  private:
    void release() noexcept;
    QString path_;
    bool removeOnRelease_ = false;  // a lock file of its own, not a file locked in place
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

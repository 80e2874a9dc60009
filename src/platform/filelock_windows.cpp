#include <windows.h>

#include <QFile>
#include <utility>

#include "platform/filelock.h"
#include "platform/filelock_system.h"

using filelock::kFarByte;

namespace {
// Takes an exclusive lock on one byte of the file (made when `disposition` allows), without
// waiting: false when another holder has it. `handle` holds the file when the lock is taken.
// `flags` FILE_FLAG_DELETE_ON_CLOSE makes a lock file of its own go with its last holder.
bool lockByte(const QString& path, DWORD disposition, DWORD flags, qint64 byte, void*& handle) {
    HANDLE h =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                    FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;  // nothing can be written there
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(byte & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(byte >> 32);
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD why = GetLastError();
        CloseHandle(h);
        return why != ERROR_LOCK_VIOLATION && why != ERROR_IO_PENDING;
    }
    handle = h;
    return true;
}
}  // namespace

bool FileLock::tryTake(const QString& path, FileLock& lock) {
    lock = FileLock();
    if (!lockByte(path, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, 0, lock.handle_)) return false;
    if (lock.handle_) lock.path_ = path;
    return true;
}

bool FileLock::tryTakeOnFile(const QString& path, FileLock& lock) {
    lock = FileLock();
    if (!lockByte(path, OPEN_EXISTING, 0, kFarByte, lock.handle_)) return false;
    if (lock.handle_) lock.path_ = path;
    return true;
}

bool FileLock::held() const { return handle_ != nullptr; }

void FileLock::release() noexcept {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));  // the system drops the lock
    handle_ = nullptr;
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)),
      removeOnRelease_(other.removeOnRelease_),
      handle_(std::exchange(other.handle_, nullptr)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        removeOnRelease_ = other.removeOnRelease_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

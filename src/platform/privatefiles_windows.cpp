/*
 * The Windows side of the private-file calls, where ownership is read from security descriptors
 * and Win32 error codes are translated by errnoOf(), so that callers and causeOf() see the same
 * errno numbers as elsewhere.
 */
#include <aclapi.h>
#include <io.h>
#include <windows.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "platform/privatefiles.h"
#include "platform/privatefiles_system.h"

namespace privatefiles {

void keepToOwner(const QString& path) {
    Q_UNUSED(path);  // a file there is private by lying in the user's profile folder
}

bool ownedByUser(const QString& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The owner returned points into the descriptor, which therefore must not be freed until both
    // comparisons below are done.
    if (GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(path.utf16()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    BOOL member = FALSE;
    bool own = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        // Asked with no buffer, this call only reports the size needed; the second one fills the
        // buffer.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<char> user(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size))
            own = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
        CloseHandle(token);
    }
    // A file may belong to a group such as Administrators instead of the user, so membership is
    // tried when the user's own SID does not match.
    if (!own && CheckTokenMembership(nullptr, owner, &member)) own = member;
    LocalFree(descriptor);
    return own;
}

bool syncToDisk(QFile& file) {
    if (!file.flush()) return false;
    return _commit(file.handle()) == 0;
}

// Windows' file functions say what failed through GetLastError, not errno: the same causes in
// the numbers the rest of the program names.
int errnoOf(DWORD error) {
    // A code not listed becomes EIO, so a failure never turns into 0, which callers take as
    // success.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        // Another program's open handle or lock gets its own number, which causeOf() words as the
        // file being in use.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return EINVAL;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        default:
            return EIO;
    }
}

int lastFailure() {
    // The C runtime's number wins over the Win32 code, so a caller must clear errno before the
    // call it asks about, and ask before another call overwrites either.
    if (errno != 0) return errno;
    return errnoOf(GetLastError());
}

int replaceFile(const QString& from, const QString& to) {
    // Write-through makes the call return only once the move is on the disk. Copying is not
    // allowed, so a move to another volume fails instead of becoming a copy that could stop
    // halfway.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                    reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
}

void syncFolder(const QString& folder) {
    Q_UNUSED(folder);  // the system keeps a folder's entries with the files themselves
}

QString systemCause(int systemError) {
    // errnoOf() gives EINVAL for a malformed name or path, and causeOf() has no case for it, so it
    // arrives here through the default branch.
    if (systemError == EINVAL)
        return QStringLiteral("ファイル名に使えない文字か、装置の名前が含まれています");
    return {};
}

}  // namespace privatefiles

#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_WIN
#include <aclapi.h>
#include <io.h>
#include <windows.h>

#include <vector>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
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

void keepToOwner(const QString& path) {
#ifndef Q_OS_WIN
    const QFileDevice::Permissions mode = QFile::permissions(path);
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if ((mode & others) && QFileInfo(path).ownerId() == ::geteuid())
        QFile::setPermissions(path,
                              mode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#else
    (void)path;
#endif
}

bool ownedByUser(const QString& path) {
#ifndef Q_OS_WIN
    return QFileInfo(path).ownerId() == ::geteuid();
#else
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(path.utf16()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    BOOL member = FALSE;
    bool own = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<char> user(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size))
            own = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
        CloseHandle(token);
    }
    if (!own && CheckTokenMembership(nullptr, owner, &member)) own = member;
    LocalFree(descriptor);
    return own;
#endif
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

#ifdef Q_OS_WIN
// Windows' file functions say what failed through GetLastError, not errno: the same causes in
// the numbers the rest of the program names.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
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
    if (errno != 0) return errno;
    return errnoOf(GetLastError());
}
#else
int lastFailure() { return errno != 0 ? errno : EIO; }
#endif

int copyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) return lastFailure();
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFile::ReadOwner | QFile::WriteOwner))
        return lastFailure();
    int failure = 0;
    while (failure == 0) {
        errno = 0;
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) failure = lastFailure();
            break;
        }
        errno = 0;
        if (out.write(chunk) != chunk.size()) failure = lastFailure();
    }
    out.close();
    if (failure != 0) QFile::remove(to);
    return failure;
}

int replaceFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                    reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
#endif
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

QString causeOf(int systemError, const QString& fallback) {
    switch (systemError) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return QStringLiteral("ディスクの空き容量が足りません");
        case EACCES:
        case EPERM:
            return QStringLiteral("その場所を使う許可がありません");
        case EROFS:
            return QStringLiteral("読み取り専用の場所です");
        case EISDIR:
            return QStringLiteral("フォルダーです。ファイル名を指定してください");
        case ENOENT:
            return QStringLiteral("ファイルまたはフォルダーが見つかりません");
        case ENOTDIR:
            return QStringLiteral("途中の名前がフォルダーではありません");
        case ENAMETOOLONG:
            return QStringLiteral("名前が長すぎます");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("開いているファイルが多すぎます");
        case EIO:
            return QStringLiteral("ディスクの読み書きでエラーが起きました");
        case EBUSY:
            return QStringLiteral("ほかのプログラムがそのファイルを開いています");
        case kPartialNotNoted:
            return QStringLiteral(
                "書きかけのファイルの名前を、一時フォルダーにもデータベースのフォルダーにも"
                "記録できません (どちらもいっぱいか、書き込めません)");
        case kAnotherUsersFile:
            return QStringLiteral(
                "ほかのユーザーのファイルのため、置き換えません。別の名前を"
                "指定してください");
#ifdef Q_OS_WIN
        case EINVAL:
            return QStringLiteral("ファイル名に使えない文字か、装置の名前が含まれています");
#endif
        default:
            return fallback.isEmpty() ? QStringLiteral("システムのエラー %1").arg(systemError)
                                      : fallback;
    }
}

}  // namespace privatefiles

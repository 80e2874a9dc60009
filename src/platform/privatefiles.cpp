/*
 * Holds what is the same on every system: making private folders and files, copying, and wording
 * failures. It leans on lastFailure(), syncToDisk(QFile&) and systemCause(), which each system
 * defines for itself. Failures travel as errno numbers, or the two constants above their range,
 * until causeOf() turns them into text.
 */
#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/privatefiles_system.h"

namespace privatefiles {

bool makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    // mkpath also succeeds for a folder already there, so its mode is set again on each call;
    // folders made above it keep the mode they were created with.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool createFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFile::ReadOwner | QFile::WriteOwner);
}

bool syncToDisk(const QString& path) {
    QFile file(path);
    // ReadWrite, because WriteOnly alone would empty the file before syncing it.
    return file.open(QIODevice::ReadWrite) && syncToDisk(file);
}

int copyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) return lastFailure();
    errno = 0;
    // With NewOnly an existing target makes the open fail, and the return here comes before the
    // removal below, so that file is left as it was.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFile::ReadOwner | QFile::WriteOwner))
        return lastFailure();
    int failure = 0;
    while (failure == 0) {
        errno = 0;
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk means either the end of the file or a failed read; only in.error() tells
        // them apart.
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
        default:
            // The system's own words come before the caller's fallback, and the bare number comes
            // last: EXDEV, 18 on Linux, reads as システムのエラー 18 when no fallback is given.
            if (const QString own = systemCause(systemError); !own.isEmpty()) return own;
            return fallback.isEmpty() ? QStringLiteral("システムのエラー %1").arg(systemError)
                                      : fallback;
    }
}

}  // namespace privatefiles

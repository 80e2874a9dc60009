#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <filesystem>

// What a path names on disk, followed through links: a regular file, a folder, a pipe, a
// device or nothing. Whoever reads or writes a file the user can name asks this first.
inline std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

inline std::filesystem::file_status fileStatus(const QString& path) {
    std::error_code error;  // a path that cannot be examined reads as not there
    return std::filesystem::status(nativePath(path), error);
}

// The file a path names once every link on the way is followed, also when that file does not
// exist yet (its folder's links followed then): two spellings of one file give one text.
inline QString canonicalFile(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {  // as many as the system follows
        const QFileInfo link(current);
        if (!link.isSymLink()) break;
        current = link.symLinkTarget();
    }
    const QFileInfo info(current);
    if (const QString whole = info.canonicalFilePath(); !whole.isEmpty()) return whole;
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? current : QDir(folder).filePath(info.fileName());
}

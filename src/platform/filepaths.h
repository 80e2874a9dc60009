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

#ifdef _WIN32
// Windows' device names (CON, NUL, COM1, LPT1…), with any extension and in any folder, open the
// device, not a file: they are said as such, never read or written.
inline bool isWindowsDeviceName(const QString& path) {
    const QString base = QFileInfo(path).fileName().section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList names{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                   QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (names.contains(base)) return true;
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
           base[3] >= u'1' && base[3] <= u'9';
}
#endif

inline std::filesystem::file_status fileStatus(const QString& path) {
#ifdef _WIN32
    if (isWindowsDeviceName(path))
        return std::filesystem::file_status(std::filesystem::file_type::character);
#endif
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

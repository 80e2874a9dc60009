#pragma once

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

/*
 * Lists the entries of a zip and streams single ones through minizip, whose file access all goes
 * through callbacks over QFile. A ZipArchive keeps one handle for walking the table of contents.
 * ZipEntry::open opens the zip again for itself, so an entry has its own position and does not
 * depend on an archive object. Reading then runs from QIODevice through readData, and close()
 * settles the checksum before the destructor gives up the handle.
 */
#include "imports/ziparchive.h"

#include <unzip.h>

#include <QFile>

namespace imports {

namespace {
QFile* fileOf(voidpf stream) { return static_cast<QFile*>(stream); }

// On success the QFile is released to minizip as its stream and closeFile deletes it; on failure
// it is destroyed here and null reports the error.
voidpf openFile(voidpf, const void* name, int mode) {
    auto file = std::make_unique<QFile>(*static_cast<const QString*>(name));
    // As minizip's own stdio functions read the mode.
    const QIODevice::OpenMode how =
        (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? QIODevice::ReadOnly
        : (mode & ZLIB_FILEFUNC_MODE_EXISTING) ? QIODevice::ReadWrite
                                               : QIODevice::WriteOnly | QIODevice::Truncate;
    return file->open(how) ? file.release() : nullptr;
}
// The result is unsigned, so a failed read becomes 0 bytes and errorOf is what tells it from the
// end of the file.
uLong readFile(voidpf, voidpf stream, void* buf, uLong size) {
    const qint64 n = fileOf(stream)->read(static_cast<char*>(buf), static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}
uLong writeFile(voidpf, voidpf stream, const void* buf, uLong size) {
    const qint64 n =
        fileOf(stream)->write(static_cast<const char*>(buf), static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}
ZPOS64_T tellFile(voidpf, voidpf stream) { return static_cast<ZPOS64_T>(fileOf(stream)->pos()); }
// An offset from the start is used as it is; the other origins add the position or the size. A
// target before the start is refused.
long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    QFile* file = fileOf(stream);
    qint64 to = static_cast<qint64>(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) to += file->pos();
    if (origin == ZLIB_FILEFUNC_SEEK_END) to += file->size();
    return to >= 0 && file->seek(to) ? 0 : -1;
}
int closeFile(voidpf, voidpf stream) {
    delete fileOf(stream);
    return 0;
}
int errorOf(voidpf, voidpf stream) { return fileOf(stream)->error() == QFile::NoError ? 0 : 1; }

// The path is passed by address, which is enough because the file is opened during this call.
unzFile openZip(const QString& path) {
    zlib_filefunc64_def functions = qtFileFunctions();
    return unzOpen2_64(&path, &functions);
}

// Asks twice: first for the header, which gives the name's length, then for exactly that many
// bytes. Any failure gives an empty name. A caller that passes info gets the header filled in as
// well.
QString nameOf(unzFile zip, unz_file_info64* info) {
    unz_file_info64 own;
    unz_file_info64& i = info ? *info : own;
    if (unzGetCurrentFileInfo64(zip, &i, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return {};
    QByteArray name(static_cast<qsizetype>(i.size_filename), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(zip, nullptr, name.data(), static_cast<uLong>(name.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK)
        return {};
    return QString::fromUtf8(name);
}
}  // namespace

zlib_filefunc64_def qtFileFunctions() {
    zlib_filefunc64_def f{};
    f.zopen64_file = openFile;
    f.zread_file = readFile;
    f.zwrite_file = writeFile;
    f.ztell64_file = tellFile;
    f.zseek64_file = seekFile;
    f.zclose_file = closeFile;
    f.zerror_file = errorOf;
    return f;
}

ZipArchive::ZipArchive(const QString& path) : handle_(openZip(path)) {}

ZipArchive::~ZipArchive() {
    if (handle_) unzClose(handle_);
}

// Encrypted names appear in both lists, and the encrypted list is appended to, not cleared first.
QStringList ZipArchive::names(QStringList* encrypted) {
    QStringList names;
    if (!handle_) return names;
    unz_file_info64 info;
    for (int at = unzGoToFirstFile(handle_); at == UNZ_OK; at = unzGoToNextFile(handle_)) {
        names << nameOf(handle_, &info);
        if (encrypted && (info.flag & 1) != 0) *encrypted << names.back();  // bit 0: encrypted
    }
    return names;
}

std::unique_ptr<ZipEntry> ZipEntry::open(const QString& zipPath, const QString& name) {
    unzFile zip = openZip(zipPath);
    if (!zip) return nullptr;
    unz_file_info64 info;
    // The walk compares names exactly and stops at the first match, so of duplicate names the
    // earlier entry is taken. The same nameOf call leaves that entry's header in info.
    int at = unzGoToFirstFile(zip);
    while (at == UNZ_OK && nameOf(zip, &info) != name) at = unzGoToNextFile(zip);
    if (at != UNZ_OK) {
        unzClose(zip);
        return nullptr;
    }
    // From here the entry owns the handle, so the returns below close the zip through its
    // destructor.
    std::unique_ptr<ZipEntry> entry(new ZipEntry(zip));
    entry->encrypted_ = (info.flag & 1) != 0;  // bit 0 of the general-purpose flags
    entry->size_ = static_cast<qint64>(info.uncompressed_size);
    if (entry->encrypted_) return entry;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return nullptr;
    entry->QIODevice::open(QIODevice::ReadOnly);
    return entry;
}

ZipEntry::ZipEntry(void* handle) : handle_(handle) {}

// The current entry must be closed before the zip it belongs to.
ZipEntry::~ZipEntry() {
    close();
    unzClose(handle_);
}

// A second call returns at once, so the checksum result of the first one stands.
void ZipEntry::close() {
    if (!isOpen()) return;
    // minizip compares the checksum only when the whole entry was read.
    checksumFailed_ = unzCloseCurrentFile(handle_) == UNZ_CRCERROR;
    QIODevice::close();
}

// Each request is capped at 2^30 bytes, which keeps the count within the int that minizip returns.
qint64 ZipEntry::readData(char* data, qint64 most) {
    const int n =
        unzReadCurrentFile(handle_, data, static_cast<unsigned>(std::min<qint64>(most, 1 << 30)));
    if (n < 0) setErrorString(QStringLiteral("zip のデータが壊れています (%1)").arg(n));
    return n < 0 ? -1 : n;
}

}  // namespace imports

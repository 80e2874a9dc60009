/*
 * Writes zip files for tests through minizip, one entry after another, and ends the process on any
 * failure it detects. A Writer holds the archive open for its lifetime, and begin() closes the
 * previous entry before handing out a device for the next. That device is therefore valid until
 * the next begin(), add() or endEntry(), or the end of the Writer.
 */
#include "support/zipwriter.h"

#include <zip.h>

#include "imports/ziparchive.h"

namespace testzip {

namespace {
class EntryDevice : public QIODevice {
  public:
    explicit EntryDevice(zipFile zip) : zip_(zip) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (zipWriteInFileInZip(zip_, data, static_cast<unsigned>(size)) != ZIP_OK)
            qFatal("cannot write the zip entry");
        // A failed write has already ended the process, so the full size is the true count.
        return size;
    }

  private:
    zipFile zip_;
};
}  // namespace

quint32 crcOf(const QByteArray& bytes) {
    // The inner call yields zlib's starting value, so empty bytes give 0.
    return static_cast<quint32>(crc32(crc32(0, nullptr, 0),
                                      reinterpret_cast<const Bytef*>(bytes.constData()),
                                      static_cast<uInt>(bytes.size())));
}

Writer::Writer(const QString& path) : path_(path) {
    zlib_filefunc64_def functions = imports::qtFileFunctions();
    // The open function receives the address of the QString member as its file name, not a string
    // of characters.
    handle_ = zipOpen2_64(&path_, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!handle_) qFatal("cannot write the zip %s", qPrintable(path));
}

Writer::~Writer() {
    // The last entry has to be closed before zipClose writes the archive's directory.
    endEntry();
    if (zipClose(handle_, nullptr) != ZIP_OK) qFatal("cannot finish the zip");
}

QIODevice& Writer::begin(const QString& name, const char* password, quint32 crc, int level) {
    endEntry();
    zip_fileinfo info{};
    // Bit 11: the name is UTF-8.
    if (zipOpenNewFileInZip4_64(handle_, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                nullptr, Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, password, crc, 0, 1 << 11, 0) != ZIP_OK)
        qFatal("cannot write the zip entry %s", qPrintable(name));
    entry_ = std::make_unique<EntryDevice>(handle_);
    return *entry_;
}

void Writer::add(const QString& name, const QByteArray& bytes) { begin(name).write(bytes); }

void Writer::endEntry() {
    // With no entry open there is nothing to finish, so begin() and the destructor can call this
    // unconditionally.
    if (!entry_) return;
    entry_.reset();
    if (zipCloseFileInZip(handle_) != ZIP_OK) qFatal("cannot finish the zip entry");
}

void write(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries) {
    // The archive is completed when zip goes out of scope, so the file is whole once this returns.
    Writer zip(path);
    for (const auto& [name, bytes] : entries) zip.add(name, bytes);
}

}  // namespace testzip

#pragma once
// Zip files read through zlib's minizip. Files are opened through QFile, so a path in any
// script opens the same way on every system.
#include <ioapi.h>

#include <QIODevice>
#include <QStringList>
#include <memory>

namespace imports {

// minizip's file functions over QFile; the file name handed to minizip is a const QString*.
zlib_filefunc64_def qtFileFunctions();

// A zip's table of contents. A file that is not a zip gives isOpen() false.
class ZipArchive {
  public:
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // Every entry's name, in the zip's order; with encrypted, the names of those that are
    // encrypted too, from the same walk through the table of contents.
    QStringList names(QStringList* encrypted = nullptr);

  private:
    void* handle_ = nullptr;
};

// One entry, read as a stream. close() compares what was read with the entry's checksum;
// checksumFailed() then says whether the bytes were damaged. An encrypted entry is found but
// left closed: nothing reads it.
class ZipEntry : public QIODevice {
    Q_OBJECT
  public:
    // Null when the zip or the entry cannot be opened.
    static std::unique_ptr<ZipEntry> open(const QString& zipPath, const QString& name);
    ~ZipEntry() override;
    void close() override;
    bool isSequential() const override { return true; }
    bool encrypted() const { return encrypted_; }
    qint64 uncompressedSize() const { return size_; }
    bool checksumFailed() const { return checksumFailed_; }

  protected:
    qint64 readData(char* data, qint64 most) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    explicit ZipEntry(void* handle);
    void* handle_;
    bool encrypted_ = false;
    qint64 size_ = 0;
    bool checksumFailed_ = false;
};

}  // namespace imports

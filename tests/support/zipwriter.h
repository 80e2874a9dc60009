#pragma once
// Zips made for tests with minizip, through the same QFile functions the reader uses.
#include <QIODevice>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace testzip {

quint32 crcOf(const QByteArray& bytes);

class Writer {
  public:
    explicit Writer(const QString& path);  // a zip that cannot be made ends the test program
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A new entry, written through the device until the next entry or the writer's end.
    // A password encrypts it the traditional way, which needs the bytes' CRC beforehand.
    QIODevice& begin(const QString& name, const char* password = nullptr, quint32 crc = 0,
                     int level = 1);
    void add(const QString& name, const QByteArray& bytes);

  private:
    void endEntry();
    QString path_;
    void* handle_;
    std::unique_ptr<QIODevice> entry_;
};

// A zip of these entries, in this order.
void write(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries);

}  // namespace testzip

#pragma once
// Text in UTF-8 or in code page 932 (Shift_JIS as Windows maps it: "～" is 81 60), streamed a
// block at a time. On Linux Qt's ICU converters do the work; Qt for Windows has no ICU, so
// there Windows' own code page functions do.
#include <QByteArray>
#include <QString>
#include <memory>

namespace codepage {

enum class Code { Utf8, Cp932 };

class Decoder {
  public:
    explicit Decoder(Code code);
    ~Decoder();
    // A character cut by the end of one block goes on in the next.
    QString decode(QByteArrayView block);
    // Some bytes were no character of the code (they read as U+FFFD or the code's own mark).
    bool hasError() const { return error_; }

  private:
    // Whole characters of code page 932, by the system's own converter.
    QString decodeCp932(QByteArrayView bytes);
    struct QtConverter;
    Code code_;
    std::unique_ptr<QtConverter> qt_;
    QByteArray pending_;
    bool error_ = false;
};

class Cp932Encoder {
  public:
    Cp932Encoder();
    ~Cp932Encoder();
    QByteArray encode(QStringView text);
    // Some character of the texts encoded so far has no code in the code page.
    bool hasError() const { return error_; }

  private:
    struct QtConverter;
    std::unique_ptr<QtConverter> qt_;
    bool error_ = false;
};

}  // namespace codepage

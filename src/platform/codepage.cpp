#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#ifdef _WIN32
#include <windows.h>
#endif

namespace codepage {

struct Decoder::QtConverter {
    QStringDecoder decoder;
};
struct Cp932Encoder::QtConverter {
    QStringEncoder encoder;
};

namespace {
bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// How many of the bytes end on a whole character: a lead byte at the very end waits.
qsizetype wholeCharacters(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype step = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > bytes.size()) break;
        i += step;
    }
    return i;
}

#ifdef _WIN32
constexpr UINT kCp932 = 932;

QString fromCp932(QByteArrayView bytes, bool& error) {
    if (bytes.isEmpty()) return {};
    const int size = static_cast<int>(bytes.size());
    int length = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    const DWORD flags = length > 0 ? MB_ERR_INVALID_CHARS : 0;
    if (length <= 0) {
        error = true;
        length = MultiByteToWideChar(kCp932, 0, bytes.data(), size, nullptr, 0);
    }
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(kCp932, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                        length);
    return text;
}
#endif
}  // namespace

Decoder::Decoder(Code code) : code_(code) {
#ifdef _WIN32
    if (code == Code::Utf8) qt_.reset(new QtConverter{QStringDecoder(QStringConverter::Utf8)});
#else
    qt_.reset(new QtConverter{code == Code::Utf8 ? QStringDecoder(QStringConverter::Utf8)
                                                 : QStringDecoder("windows-31j")});
#endif
}

Decoder::~Decoder() = default;

QString Decoder::decode(QByteArrayView block) {
    if (code_ == Code::Utf8) {
        QString text = qt_->decoder.decode(block);
        error_ = error_ || qt_->decoder.hasError();
        return text;
    }
    // Only whole characters go to the converter: ICU's does not keep a lead byte from one call
    // to the next, and Windows' has no state at all. An empty block is the end: a lead byte
    // left waiting is no character then.
    pending_.append(block.data(), block.size());
    const qsizetype whole = block.isEmpty() ? pending_.size() : wholeCharacters(pending_);
    const QByteArrayView bytes = QByteArrayView(pending_).first(whole);
#ifdef _WIN32
    QString text = fromCp932(bytes, error_);
#else
    QString text = qt_->decoder.decode(bytes);
    error_ = error_ || qt_->decoder.hasError() || !qt_->decoder.isValid();
#endif
    pending_.remove(0, whole);
    return text;
}

Cp932Encoder::Cp932Encoder() {
#ifndef _WIN32
    qt_.reset(new QtConverter{QStringEncoder("windows-31j")});
#endif
}

Cp932Encoder::~Cp932Encoder() = default;

QByteArray Cp932Encoder::encode(QStringView text) {
#ifdef _WIN32
    if (text.isEmpty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int size = static_cast<int>(text.size());
    // No best fit: a character without a code is reported, never written as a look-alike.
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0,
                                           nullptr, &defaulted);
    QByteArray bytes(length, Qt::Uninitialized);
    WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, size, bytes.data(), length, nullptr,
                        &defaulted);
    error_ = error_ || defaulted || length <= 0;
    return bytes;
#else
    QByteArray bytes = qt_->encoder.encode(text);
    error_ = error_ || qt_->encoder.hasError() || !qt_->encoder.isValid();
    return bytes;
#endif
}

}  // namespace codepage

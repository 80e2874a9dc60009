/*
 * Converts code page 932 with the Windows API, measuring the result first and then filling a
 * buffer of that size. Nothing is kept between calls, so decoding relies on receiving whole
 * characters; Qt's converter serves UTF-8 alone.
 */
#include <windows.h>

#include "platform/codepage_system.h"

namespace codepage {

namespace {
constexpr UINT kCp932 = 932;

QString fromCp932(QByteArrayView bytes, bool& error) {
    // The API reports a zero size as a failure, so empty input must leave before it would count as
    // an error.
    if (bytes.isEmpty()) return {};
    const int size = static_cast<int>(bytes.size());
    int length = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    // The final conversion must use the flags of the measuring pass that succeeded, or the length
    // would not match. Invalid bytes set error and are measured again leniently.
    const DWORD flags = length > 0 ? MB_ERR_INVALID_CHARS : 0;
    if (length <= 0) {
        error = true;
        length = MultiByteToWideChar(kCp932, 0, bytes.data(), size, nullptr, 0);
    }
    // QChar and Windows' wchar_t are both 16 bits wide, which allows the cast.
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(kCp932, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                        length);
    return text;
}
}  // namespace

Decoder::Decoder(Code code) : code_(code) {
    if (code == Code::Utf8) qt_.reset(new QtConverter{QStringDecoder(QStringConverter::Utf8)});
}

QString Decoder::decodeCp932(QByteArrayView bytes) { return fromCp932(bytes, error_); }

Cp932Encoder::Cp932Encoder() {}

QByteArray Cp932Encoder::encode(QStringView text) {
    // Without this, the length of 0 would set error_ below.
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
}

}  // namespace codepage

/*
 * Converts through Qt's own converters, UTF-8 or windows-31j, which keep their state in
 * QtConverter. Errors add up: once error_ is set, later good blocks do not clear it.
 */
#include "platform/codepage_system.h"

namespace codepage {

Decoder::Decoder(Code code) : code_(code) {
    qt_.reset(new QtConverter{code == Code::Utf8 ? QStringDecoder(QStringConverter::Utf8)
                                                 : QStringDecoder("windows-31j")});
}

QString Decoder::decodeCp932(QByteArrayView bytes) {
    QString text = qt_->decoder.decode(bytes);
    // isValid() is false when Qt has no converter of that name, which also counts as an error.
    error_ = error_ || qt_->decoder.hasError() || !qt_->decoder.isValid();
    return text;
}

Cp932Encoder::Cp932Encoder() { qt_.reset(new QtConverter{QStringEncoder("windows-31j")}); }

QByteArray Cp932Encoder::encode(QStringView text) {
    QByteArray bytes = qt_->encoder.encode(text);
    error_ = error_ || qt_->encoder.hasError() || !qt_->encoder.isValid();
    return bytes;
}

}  // namespace codepage

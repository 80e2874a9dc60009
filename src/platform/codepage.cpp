#include "platform/codepage.h"

#include "platform/codepage_system.h"

namespace codepage {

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

}  // namespace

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
    QString text = decodeCp932(bytes);
    pending_.remove(0, whole);
    return text;
}

Cp932Encoder::~Cp932Encoder() = default;

}  // namespace codepage

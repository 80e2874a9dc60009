#pragma once

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/codepage.h"

// Qt's converters, which each system's part uses where it has them (Qt for Windows has no ICU).
namespace codepage {
struct Decoder::QtConverter {
    QStringDecoder decoder;
};

struct Cp932Encoder::QtConverter {
    QStringEncoder encoder;
};
}  // namespace codepage

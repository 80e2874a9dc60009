#pragma once

#include <QDate>
#include <QString>

#include "core/decimal4.h"

// Text-to-value conversions used wherever a value travels as a control text. Each throws
// AppError with the conversion message naming the offending text.
namespace conv {
// "[-]digits" within the 32-bit signed range.
int toInt(const QString& text);
Decimal4 toDecimal4(const QString& text);
// "yyyy/M/d" with one- or two-digit month and day; the date must exist.
QDate toDate(const QString& text);
}  // namespace conv

#pragma once

#include <QString>

#include "core/decimal4.h"
#include "imports/importsources.h"

// What a day's values can be for a person, checked before an import plans anything: a value
// beyond these is a file misread (a column taken for another, a unit lost, a number split at
// its thousands separator), never a day to store.
namespace imports {

// A day's steps: nobody walks 150,000 in a day (a day's walking at a brisk pace, 24 hours long,
// comes to about that).
inline constexpr qint64 kMaxDaySteps = 150000;
// Body weight in kg: a small child to the heaviest people recorded standing on a scale.
inline constexpr Decimal4 kMinWeightKg = Decimal4::fromInteger(10);
inline constexpr Decimal4 kMaxWeightKg = Decimal4::fromInteger(300);
// Body fat in percent: essential fat alone is about 2-3 % (men), and no scale shows over 75.
inline constexpr Decimal4 kMinBodyFatPercent = Decimal4::fromInteger(2);
inline constexpr Decimal4 kMaxBodyFatPercent = Decimal4::fromInteger(75);

// Why the day's values cannot be a person's ("体重 777 kg は…"), naming the value and the range;
// empty when every value the day has is within its range.
QString implausibleValue(const SourceDay& day);

}  // namespace imports

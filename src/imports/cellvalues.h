#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

#include "core/decimal4.h"

// A value, a unit and a moment as files write them, read one way for every format: full-width
// digits, units, thousands separators, Japanese dates, times after the date, offsets, seconds
// or milliseconds since the epoch.
namespace imports {

// How a time written without an offset is read: the computer's local time, or UTC where a
// format writes its times so.
enum class WrittenZone { Local, Utc };

struct CellDay {
    QDate day;  // the computer's local calendar day
    QTime at;   // the local time of day; invalid where the cell gives no time
};

// 2026/11/03, 2026-11-04, 2026/1/5, 2026.11.04, 2026年11月2日, each optionally followed by a time
// ("2026-11-04 07:30", "2026-11-04T07:30:00.000", with an offset "Z", "+09:00", "+0900", "+09"
// converted to the computer's time zone); a number of 13 digits (milliseconds) or 10 digits
// (seconds) since the epoch: a UTC midnight is that day, any other moment the local day it
// falls on.
std::optional<CellDay> readCellDay(QStringView text, WrittenZone zone = WrittenZone::Local);
// A time of day alone ("07:01", "7:01:30"), for a file that gives it in a column of its own.
std::optional<QTime> readCellTime(QStringView text);
// The local day and time of a date and a time written in UTC.
std::optional<CellDay> utcDay(const QDate& day, const QTime& at);
// The day and time of a separate date and time, the time read in zone. Inline: a
// minute-by-minute file combines every row's time with its day.
inline std::optional<CellDay> combinedDay(const QDate& day, const QTime& at, WrittenZone zone) {
    if (zone == WrittenZone::Utc) return utcDay(day, at);
    if (!day.isValid() || !at.isValid()) return std::nullopt;
    return CellDay{day, at};
}

// A moment written in UTC ("2026-11-27 21:40:00.000") beside the UTC offset of the place it was
// taken ("UTC+0900", "+09:00"), as Samsung Health writes its measurements: the day and time the
// user's clock showed there. Nothing when either does not read.
std::optional<CellDay> dayAtOffset(QStringView utcText, QStringView offsetText);

// Blank, "null", "-", "--", "NaN", "N/A": the cell has no value (only that cell).
bool isNoValue(QStringView text);

// Whole steps: "8200", "8,200", "８２００", "8200歩", "8200.0". Nothing when not such a count.
std::optional<qint64> readCellSteps(QStringView text);

enum class Quantity { Weight, BodyFat };
// What a number of a quantity is counted in: value × factor / 10^scale gives kg or percent.
struct Unit {
    qint64 factor = 1;
    int scale = 0;
    bool operator==(const Unit&) const = default;
};
inline constexpr Unit kKilograms{1, 0};
inline constexpr Unit kPounds{45359237, 8};  // 1 lb = 0.45359237 kg exactly
inline constexpr Unit kGrams{1, 3};
inline constexpr Unit kPercent{1, 0};
inline constexpr Unit kFraction{100, 0};  // 0.215 is 21.5 %

// The unit a text names for the quantity ("kg", "lbs", "g", "%", "ｋｇ", "ポンド"); nothing when
// it names none this quantity may have.
std::optional<Unit> unitNamed(const QString& name, Quantity quantity);
// The unit in a header's name: "Weight (lb)", "体重[kg]", "Body Fat(%)", "weight_kg", "Weight lbs".
// A name without one gives byDefault; a name with one the quantity cannot have gives nothing and
// the unit's text in unknown.
std::optional<Unit> unitOfHeader(const QString& name, Quantity quantity, Unit byDefault,
                                 QString* unknown);

// A weight in kg or a body fat percentage, to four decimals rounded half to even: the number in
// unit, or in the unit written after it in the cell ("136.7 lb", "62.0kg", "23.0%").
// decimalComma: "62,5" is 62.5 (a file whose values are not separated by commas). Nothing when not
// such a value.
std::optional<Decimal4> readCellQuantity(QStringView text, Quantity quantity, bool decimalComma,
                                         Unit unit = kKilograms);

}  // namespace imports

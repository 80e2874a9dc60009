#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "core/decimal4.h"
#include "core/records.h"
#include "walk/progress.h"

// Where the walker is heading: the pace of the last four weeks, the day each remaining distance
// is walked at that pace, and the steps a day that reach the goal by a chosen day. Exact: every
// figure is formed from counts of ten-thousandths and whole days.
namespace forecast {

// The pace is taken over the days before today: today is not over yet.
inline constexpr int kPaceDays = 28;

// The kilometres of the days counted and their number. A challenge younger than the window
// counts from its first record to yesterday; days without a record count as 0 km.
struct Pace {
    Decimal4 km;
    int days = 0;
    // No day to count, or nothing walked in them: no arrival can be foretold.
    bool known() const { return days > 0 && km > Decimal4(); }
    // Kilometres a day, rounded half to even to four decimals (for showing; the arrival uses
    // the exact quotient).
    Decimal4 perDay() const;
};
Pace paceOf(const PaceRecords& records, const QDate& today);

// The first day still to walk: today while it has no record, tomorrow once it has one.
QDate firstWalkingDay(const PaceRecords& records, const QDate& today);

struct Arrival {
    enum class Kind {
        NoPace,      // nothing to go by
        Reached,     // nothing left to walk
        Dated,       // on date
        BeyondDates  // later than the last day a date can be written for
    };
    Kind kind = Kind::NoPace;
    QDate date;
    friend bool operator==(const Arrival&, const Arrival&) = default;
};
// The day the remaining kilometres are walked at the pace, the first walking day counting as
// the first: first + ⌈remaining ÷ pace⌉ − 1.
Arrival arrivalOf(Decimal4 remainingKm, const Pace& pace, const QDate& firstWalkingDay);

// The whole steps a day, from the first walking day to the chosen day both counted, that walk
// the remaining kilometres with the stride (cm): ⌈remaining ÷ (stride × days)⌉. Nothing when
// the chosen day lies before the first walking day or the stride is not positive; 0 when nothing
// remains.
std::optional<qint64> stepsPerDayNeeded(Decimal4 remainingKm, int stride,
                                        const QDate& firstWalkingDay, const QDate& by);

// The forecast of a progress: the pace, the next point's and the goal's arrival.
struct Forecast {
    Pace pace;
    QDate firstWalkingDay;
    Decimal4 nextPointKm;
    Decimal4 goalKm;  // kilometres to the goal; 0 or less once it is reached
    Arrival nextPoint;
    Arrival goal;
};
Forecast forecastOf(const progress::Progress& progress, const PaceRecords& records,
                    const QDate& today);

// The default day for what it takes: the last day of today's year.
QDate endOfYear(const QDate& today);

// The texts the window shows.
inline const QString kNoForecast = QStringLiteral("記録が増えると予測が出ます");
inline const QString kAtGoal = QStringLiteral("ゴールに着いています");
// "12.3456 km/日（直近28日）"
QString paceText(const Pace& pace);
// "2026/12/20", "到着済み", or the text for no date.
QString arrivalText(const Arrival& arrival);
// "1日 12,345 歩", or why there is no figure.
QString stepsNeededText(const std::optional<qint64>& steps, Decimal4 remainingKm);

}  // namespace forecast

#include "walk/forecast.h"

#include <algorithm>
#include <limits>

#include "core/textforms.h"

namespace forecast {

namespace {
constexpr qint64 kMaxCount = std::numeric_limits<qint64>::max();

// ⌈a × m ÷ b⌉ for a ≥ 0, m > 0, b > 0; nothing when it does not fit in 64 bits.
std::optional<qint64> ceilMulDiv(qint64 a, qint64 m, qint64 b) {
    const qint64 whole = a / b, rest = a % b;
    if (whole > kMaxCount / m) return std::nullopt;
    // rest < b, and b is a sum of a few stored values: rest × m stays far within 64 bits.
    if (rest > kMaxCount / m) return std::nullopt;
    const qint64 partProduct = rest * m;
    const qint64 part = partProduct / b + (partProduct % b != 0 ? 1 : 0);
    if (whole * m > kMaxCount - part) return std::nullopt;
    return whole * m + part;
}

const QDate kLastDay(9999, 12, 31);
}  // namespace

Decimal4 Pace::perDay() const {
    if (days <= 0) return {};
    return Decimal4::fromCount(divideRoundHalfEven(km.count(), days));
}

Pace paceOf(const PaceRecords& records, const QDate& today) {
    Pace pace;
    if (!records.firstDay) return pace;
    const qint64 sinceFirst = records.firstDay->daysTo(today);  // its first day to yesterday
    pace.days = static_cast<int>(std::clamp<qint64>(sinceFirst, 0, kPaceDays));
    if (pace.days > 0) pace.km = records.windowKm;
    return pace;
}

QDate firstWalkingDay(const PaceRecords& records, const QDate& today) {
    return records.todayRecorded ? today.addDays(1) : today;
}

Arrival arrivalOf(Decimal4 remainingKm, const Pace& pace, const QDate& firstWalkingDay) {
    if (remainingKm <= Decimal4()) return {Arrival::Kind::Reached, {}};
    if (!pace.known()) return {Arrival::Kind::NoPace, {}};
    const std::optional<qint64> days = ceilMulDiv(remainingKm.count(), pace.days, pace.km.count());
    if (!days || *days - 1 > firstWalkingDay.daysTo(kLastDay))
        return {Arrival::Kind::BeyondDates, {}};
    return {Arrival::Kind::Dated, firstWalkingDay.addDays(*days - 1)};
}

std::optional<qint64> stepsPerDayNeeded(Decimal4 remainingKm, int stride,
                                        const QDate& firstWalkingDay, const QDate& by) {
    const qint64 days = firstWalkingDay.daysTo(by) + 1;
    if (days <= 0 || stride <= 0) return std::nullopt;
    if (remainingKm <= Decimal4()) return 0;
    // A count of ten-thousandths of a kilometre is 10 cm.
    const qint64 perDayCm = static_cast<qint64>(stride) * days;
    return ceilMulDiv(remainingKm.count(), 10, perDayCm);
}

Forecast forecastOf(const progress::Progress& progress, const PaceRecords& records,
                    const QDate& today) {
    Forecast f;
    f.pace = paceOf(records, today);
    f.firstWalkingDay = firstWalkingDay(records, today);
    f.nextPointKm = progress.nextPointKm;
    f.goalKm = progress.restKm;
    f.nextPoint = arrivalOf(f.nextPointKm, f.pace, f.firstWalkingDay);
    // The goal is reached when the window says so, even with a few metres left by a stride
    // changed within the challenge.
    f.goal = progress.goalReached ? Arrival{Arrival::Kind::Reached, {}}
                                  : arrivalOf(f.goalKm, f.pace, f.firstWalkingDay);
    return f;
}

QDate endOfYear(const QDate& today) { return QDate(today.year(), 12, 31); }

QString paceText(const Pace& pace) {
    if (pace.days <= 0) return kNoForecast;
    return QStringLiteral("%1 km/日（直近%2日）").arg(pace.perDay().toText()).arg(pace.days);
}

QString arrivalText(const Arrival& arrival) {
    switch (arrival.kind) {
        case Arrival::Kind::Reached:
            return QStringLiteral("到着済み");
        case Arrival::Kind::Dated:
            return textforms::dateText(arrival.date);
        case Arrival::Kind::BeyondDates:
            return QStringLiteral("9999/12/31 より後");
        case Arrival::Kind::NoPace:
            break;
    }
    return kNoForecast;
}

QString stepsNeededText(const std::optional<qint64>& steps, Decimal4 remainingKm) {
    if (remainingKm <= Decimal4()) return kAtGoal;
    if (!steps) return QStringLiteral("計算できません");
    return QStringLiteral("1日 %1 歩").arg(textforms::groupedText(*steps));
}

}  // namespace forecast

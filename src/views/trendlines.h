#pragma once

#include <QDate>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

// What a chart draws besides its rows: the period it shows and a moving average. Rows come in
// the order of their days, as the display queries give them.
enum class ChartPeriod { Month, Quarter, Year, All };

// A chart keeps its rows compact, a few bytes each whatever their number: a day as its Julian
// day number (kNoDay: none), a value as a double (NaN: none).
constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
inline qint32 dayNumber(const std::optional<QDate>& day) {
    return day ? static_cast<qint32>(day->toJulianDay()) : kNoDay;
}
// The Sunday that starts a day's week (Julian day 0 was a Monday).
inline qint32 sundayOf(qint32 day) { return day - (day + 1) % 7; }
inline double valueNumber(const std::optional<double>& value) {
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}
inline std::optional<double> valueOrNone(double value) {
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

// The first row whose day lies within the period that ends on the last row's day (a month: the
// days after the same day a month before); 0 for the whole period or rows without days.
int firstRowInPeriod(const std::vector<qint32>& days, ChartPeriod period);

// For each row, the mean of the values of the rows whose days lie within the `windowDays` days
// ending on its own day, its own included; a day without a record is left out, not counted as 0.
// Nothing for a row without a day or without any value in its window.
std::vector<double> movingAverage(const std::vector<qint32>& days,
                                  const std::vector<double>& values, int windowDays);
std::vector<std::optional<double>> movingAverage(const std::vector<std::optional<QDate>>& days,
                                                 const std::vector<std::optional<double>>& values,
                                                 int windowDays);

// Rows of days as weeks from Sunday, in the order of the days: each week's first day and the mean
// of its days' values. A week without any value is left out, and so are rows without a day.
void toWeekMeans(std::vector<qint32>& days, std::vector<double>& values);

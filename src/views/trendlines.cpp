#include "views/trendlines.h"

#include <algorithm>

namespace {
std::vector<qint32> dayNumbers(const std::vector<std::optional<QDate>>& days) {
    std::vector<qint32> numbers(days.size());
    std::transform(days.begin(), days.end(), numbers.begin(),
                   [](const auto& d) { return dayNumber(d); });
    return numbers;
}
}  // namespace

int firstRowInPeriod(const std::vector<qint32>& days, ChartPeriod period) {
    if (period == ChartPeriod::All || days.empty() || days.back() == kNoDay) return 0;
    const QDate last = QDate::fromJulianDay(days.back());
    const QDate before = period == ChartPeriod::Month     ? last.addMonths(-1)
                         : period == ChartPeriod::Quarter ? last.addMonths(-3)
                                                          : last.addYears(-1);
    const auto after = static_cast<qint32>(before.toJulianDay());
    for (std::size_t row = 0; row < days.size(); ++row)
        if (days[row] != kNoDay && days[row] > after) return static_cast<int>(row);
    return 0;
}

std::vector<double> movingAverage(const std::vector<qint32>& days,
                                  const std::vector<double>& values, int windowDays) {
    std::vector<double> averages(values.size(), std::numeric_limits<double>::quiet_NaN());
    // The window's rows run from `first` to the row itself; its sum is kept as rows enter and
    // leave, so the whole line costs one pass.
    std::size_t first = 0;
    long double sum = 0;
    int counted = 0;
    for (std::size_t row = 0; row < values.size(); ++row) {
        if (days[row] == kNoDay) continue;
        if (!std::isnan(values[row])) {
            sum += values[row];
            ++counted;
        }
        const qint32 start = days[row] + 1 - windowDays;
        while (first < row && (days[first] == kNoDay || days[first] < start)) {
            if (days[first] != kNoDay && !std::isnan(values[first])) {
                sum -= values[first];
                --counted;
            }
            ++first;
        }
        if (counted > 0) averages[row] = static_cast<double>(sum / counted);
    }
    return averages;
}

std::vector<std::optional<double>> movingAverage(const std::vector<std::optional<QDate>>& days,
                                                 const std::vector<std::optional<double>>& values,
                                                 int windowDays) {
    std::vector<double> numbers(values.size());
    std::transform(values.begin(), values.end(), numbers.begin(),
                   [](const auto& v) { return valueNumber(v); });
    const std::vector<double> averages = movingAverage(dayNumbers(days), numbers, windowDays);
    std::vector<std::optional<double>> result(averages.size());
    std::transform(averages.begin(), averages.end(), result.begin(), valueOrNone);
    return result;
}

void toWeekMeans(std::vector<qint32>& days, std::vector<double>& values) {
    std::vector<qint32> weeks;
    std::vector<double> means;
    long double sum = 0;
    int counted = 0;
    auto endWeek = [&] {
        if (counted > 0)
            means.push_back(static_cast<double>(sum / counted));
        else if (!weeks.empty())
            weeks.pop_back();
        sum = 0;
        counted = 0;
    };
    for (std::size_t row = 0; row < days.size(); ++row) {
        if (days[row] == kNoDay) continue;
        const qint32 sunday = sundayOf(days[row]);
        if (weeks.empty() || weeks.back() != sunday) {
            if (!weeks.empty()) endWeek();
            weeks.push_back(sunday);
        }
        if (!std::isnan(values[row])) {
            sum += values[row];
            ++counted;
        }
    }
    if (!weeks.empty()) endWeek();
    days = std::move(weeks);
    values = std::move(means);
}

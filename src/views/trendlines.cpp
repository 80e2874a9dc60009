#include "views/trendlines.h"

int firstRowInPeriod(const std::vector<std::optional<QDate>>& days, ChartPeriod period) {
    if (period == ChartPeriod::All || days.empty() || !days.back()) return 0;
    const QDate last = *days.back();
    const QDate before = period == ChartPeriod::Month     ? last.addMonths(-1)
                         : period == ChartPeriod::Quarter ? last.addMonths(-3)
                                                          : last.addYears(-1);
    for (std::size_t row = 0; row < days.size(); ++row)
        if (days[row] && *days[row] > before) return static_cast<int>(row);
    return 0;
}

std::vector<std::optional<double>> movingAverage(const std::vector<std::optional<QDate>>& days,
                                                 const std::vector<std::optional<double>>& values,
                                                 int windowDays) {
    std::vector<std::optional<double>> averages(values.size());
    // The window's rows run from `first` to the row itself; its sum is kept as rows enter and
    // leave, so the whole line costs one pass.
    std::size_t first = 0;
    long double sum = 0;
    int counted = 0;
    for (std::size_t row = 0; row < values.size(); ++row) {
        if (!days[row]) continue;
        if (values[row]) {
            sum += *values[row];
            ++counted;
        }
        const QDate start = days[row]->addDays(1 - windowDays);
        while (first < row && (!days[first] || *days[first] < start)) {
            if (days[first] && values[first]) {
                sum -= *values[first];
                --counted;
            }
            ++first;
        }
        if (counted > 0) averages[row] = static_cast<double>(sum / counted);
    }
    return averages;
}

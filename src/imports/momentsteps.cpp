#include "imports/momentsteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>

#include "core/apperror.h"

namespace imports {

namespace {
constexpr qint64 kDayMs = 86'400'000;

qint64 dayNumber(qint64 localMs) {
    return localMs >= 0 ? localMs / kDayMs : -((-localMs + kDayMs - 1) / kDayMs);
}

QDate dateOf(qint64 dayNo) { return QDate(1970, 1, 1).addDays(dayNo); }

// A sum of shares of steps, rounded to a whole count; nothing beyond what a count can hold.
std::optional<qint64> wholeSteps(double steps) {
    if (!(steps >= 0 && steps <= static_cast<double>(kMaxStoredCount))) return std::nullopt;
    return std::llround(steps);
}
}  // namespace

int StepsByMoment::source(const QString& name) {
    if (const auto known = numbers_.constFind(name); known != numbers_.cend()) return *known;
    if (names_.size() >= kMaxStepSources)
        throw AppError(
            QStringLiteral("歩数の記録元が多すぎるため読めません (%1 まで)").arg(kMaxStepSources));
    names_ << name;
    numbers_.insert(name, static_cast<int>(names_.size() - 1));
    return static_cast<int>(names_.size() - 1);
}

bool StepsByMoment::add(qint64 localStartMs, qint64 localEndMs, qint64 count, int source) {
    if (samples_.size() >= kMaxStepSamples)
        throw AppError(
            QStringLiteral("歩数の記録が多すぎるため読めません (%1 件まで)").arg(kMaxStepSamples));
    // An instant is a moment of its own: a millisecond long, so it is counted whole.
    const qint64 length = std::max<qint64>(1, localEndMs - localStartMs);
    // Longer than a 32-bit length holds (24 days): no step count any device keeps.
    if (length > INT32_MAX || count < 0) return false;
    samples_.push_back(Sample{localStartMs, static_cast<qint32>(length), source, count});
    return true;
}

void StepsByMoment::countOnce(const std::vector<int>& rank, SourceRead& read) {
    auto rankOf = [&](const Sample& s) {
        return s.source < static_cast<int>(rank.size()) ? rank[s.source] : -1;
    };
    std::vector<qint64> unranked(names_.size(), 0);
    std::erase_if(samples_, [&](const Sample& s) {
        if (rankOf(s) >= 0) return false;
        qint64& total = unranked[s.source];  // only said, so a sum beyond any count stops there
        total = s.count > kMaxStoredCount - total ? kMaxStoredCount : total + s.count;
        return true;
    });
    std::sort(samples_.begin(), samples_.end(),
              [](const Sample& a, const Sample& b) { return a.start < b.start; });

    // Steps a day and source, in fractions of a step until the day is summed.
    std::map<qint64, std::map<int, double>> given;
    // The samples open at a moment, the one counted first; and when each of them ends.
    using Open = std::tuple<int, qint64, std::size_t>;  // rank, start, index
    std::set<Open> open;
    using Ending = std::pair<qint64, std::size_t>;
    std::priority_queue<Ending, std::vector<Ending>, std::greater<>> endings;
    std::size_t next = 0;
    qint64 at = samples_.empty() ? 0 : samples_.front().start;
    while (next < samples_.size() || !endings.empty()) {
        qint64 until = next < samples_.size() ? samples_[next].start : INT64_MAX;
        if (!endings.empty()) until = std::min(until, endings.top().first);
        if (!open.empty() && until > at) {
            const Sample& counted = samples_[std::get<2>(*open.begin())];
            // The part of [at, until) on each day it touches.
            for (qint64 from = at; from < until;) {
                const qint64 day = dayNumber(from);
                const qint64 to = std::min(until, (day + 1) * kDayMs);
                given[day][counted.source] += static_cast<double>(counted.count) *
                                              static_cast<double>(to - from) / counted.length;
                from = to;
            }
            if (given.size() > kMaxDays)
                throw AppError(
                    QStringLiteral("日数が多すぎるため読めません (%1 日まで)").arg(kMaxDays));
        }
        at = until;
        while (!endings.empty() && endings.top().first <= at) {
            const std::size_t i = endings.top().second;
            open.erase({rankOf(samples_[i]), samples_[i].start, i});
            endings.pop();
        }
        while (next < samples_.size() && samples_[next].start <= at) {
            const Sample& s = samples_[next];
            open.insert({rankOf(s), s.start, next});
            given[dayNumber(s.start)].try_emplace(s.source, 0.0);  // named even where covered
            endings.push({s.start + s.length, next});
            ++next;
        }
    }

    int multiSourceDays = 0;
    for (const auto& [day, bySource] : given) {
        double total = 0;
        QStringList parts;
        for (const auto& [source, steps] : bySource) {
            total += steps;
            parts << QStringLiteral("%1 %2 歩")
                         .arg(quotedValue(names_[source]))
                         .arg(wholeSteps(steps).value_or(-1));
        }
        const QDate date = dateOf(day);
        if (const auto whole = wholeSteps(total))
            read.days[date].steps = *whole;
        else
            read.days[date].problem = QStringLiteral("歩数の合計が大きすぎます");
        if (parts.size() > 1 && ++multiSourceDays <= kKeptReasons)
            read.notes << QStringLiteral(
                              "%1: 複数の記録元が同じ時間を数えているため、その時間は優先される"
                              "記録元の歩数だけを数えます (%2)")
                              .arg(date.toString(QStringLiteral("yyyy/MM/dd")),
                                   parts.mid(0, 10).join(QStringLiteral("、")));
    }
    if (multiSourceDays > kKeptReasons)
        read.notes << QStringLiteral("ほかの %1 日も、複数の記録元を同じように合わせます")
                          .arg(multiSourceDays - kKeptReasons);
    for (int s = 0; s < static_cast<int>(unranked.size()); ++s)
        if (unranked[s] > 0)
            read.notes << QStringLiteral(
                              "%1 の歩数 (合わせて %2 歩) は、データの優先順位に入っていないため"
                              "数えません")
                              .arg(quotedValue(names_[s]))
                              .arg(unranked[s]);
    samples_.clear();
    samples_.shrink_to_fit();
}

}  // namespace imports

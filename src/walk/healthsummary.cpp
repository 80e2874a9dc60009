#include "walk/healthsummary.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

#include "core/apperror.h"
#include "core/textforms.h"
#include "walk/dates.h"

namespace health {

std::pair<QDate, QDate> periodOf(Period period, const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
        case Period::ThisMonth:
            return {monthStart, today};
        case Period::LastMonth:
            return {monthStart.addMonths(-1), monthStart.addDays(-1)};
        case Period::LastThreeMonths:
            return {today.addMonths(-3).addDays(1), today};
        case Period::ThisYear:
            break;
    }
    return {QDate(today.year(), 1, 1), today};
}

QString periodProblem(const QDate& first, const QDate& last) {
    if (!first.isValid() || !last.isValid())
        return QStringLiteral("期間の日付を読めません (年-月-日、例 2026-11-01)");
    if (first > last)
        return QStringLiteral("期間の始まり (%1) が終わり (%2) より後です")
            .arg(DateText(first), DateText(last));
    if (last >= first.addYears(kMostYears))
        return QStringLiteral("期間は %1 年以内にしてください").arg(kMostYears);
    return {};
}

Decimal4 Readings::change() const { return last.value - first.value; }

namespace {
qint64 checkedSum(qint64 total, qint64 more) {
    if ((more > 0 && total > std::numeric_limits<qint64>::max() - more) ||
        (more < 0 && total < std::numeric_limits<qint64>::min() - more))
        throw AppError(QStringLiteral("歩数の合計が大きすぎて計算できません"));
    return total + more;
}

void take(std::optional<Readings>& readings, const std::optional<Decimal4>& value,
          const QDate& day) {
    if (!value) return;
    const DayValue now{*value, day};
    if (!readings) {
        readings = Readings{now, now, now, now};
        return;
    }
    readings->last = now;
    if (*value < readings->lowest.value) readings->lowest = now;
    if (*value > readings->highest.value) readings->highest = now;
}
}  // namespace

Summary summarize(const std::vector<HealthDay>& days, const QDate& first, const QDate& last,
                  const QDate& today) {
    Summary s;
    s.first = first;
    s.last = last;
    s.daysInPeriod = static_cast<int>(first.daysTo(last) + 1);
    s.endsAfterToday = last > today;
    s.daysSoFar = static_cast<int>(std::max<qint64>(0, first.daysTo(std::min(last, today)) + 1));
    for (const HealthDay& d : days) {
        ++s.daysRecorded;
        s.totalSteps = checkedSum(s.totalSteps, d.steps);
        s.km = s.km + d.km;
        if (!s.best || d.steps > s.best->steps) s.best = StepDay{d.steps, d.date};
        if (!s.worst || d.steps < s.worst->steps) s.worst = StepDay{d.steps, d.date};
        if (d.steps >= d.targetSteps) ++s.daysAtTarget;
        take(s.weight, d.weight, d.date);
        take(s.bmi, d.bmi, d.date);
        take(s.bfp, d.bfp, d.date);
        s.lastTarget = d.targetSteps;
    }
    if (s.daysRecorded > 0) {
        // Half up: the remainder's double reaches the divisor.
        qint64 average = s.totalSteps / s.daysRecorded;
        const qint64 rest = s.totalSteps % s.daysRecorded;
        if (rest * 2 >= s.daysRecorded) ++average;
        if (rest * 2 <= -s.daysRecorded) --average;
        s.averageSteps = average;
    }
    return s;
}

QString periodText(const QDate& first, const QDate& last) {
    return QStringLiteral("%1 – %2").arg(DateText(first), DateText(last));
}

QString noRecordsText(const QDate& first, const QDate& last) {
    return QStringLiteral("この期間 (%1) の記録はありません。").arg(periodText(first, last));
}

namespace {
const QString kNone = QStringLiteral("記録なし");

QString withDay(const QString& value, const QDate& day) {
    return QStringLiteral("%1（%2）").arg(value, DateText(day));
}

QString stepsText(qint64 steps) { return textforms::groupedText(steps) + QStringLiteral(" 歩"); }

QString signedText(Decimal4 change) {
    if (change == Decimal4()) return QStringLiteral("±0");
    return (change > Decimal4() ? QStringLiteral("+") : QString()) + change.toText();
}

// The lines of a value recorded on some days: each with its unit, days beside the values.
void addReadings(std::vector<Line>& lines, const QString& name, const std::optional<Readings>& r,
                 const QString& unit, const QString& changeUnit, bool withExtremes) {
    auto value = [&](const DayValue& v) { return withDay(v.value.toText() + unit, v.day); };
    lines.push_back({name + QStringLiteral("（最初）"), r ? value(r->first) : kNone});
    lines.push_back({name + QStringLiteral("（最後）"), r ? value(r->last) : kNone});
    if (!changeUnit.isEmpty())
        lines.push_back(
            {name + QStringLiteral("の増減"), r ? signedText(r->change()) + changeUnit : kNone});
    if (withExtremes) {
        lines.push_back({name + QStringLiteral("（最小）"), r ? value(r->lowest) : kNone});
        lines.push_back({name + QStringLiteral("（最大）"), r ? value(r->highest) : kNone});
    }
}
}  // namespace

std::vector<Line> summaryLines(const Summary& s) {
    std::vector<Line> lines = {
        {QStringLiteral("記録した日"),
         QStringLiteral("%1 日 / %2 日%3")
             .arg(textforms::groupedText(s.daysRecorded), textforms::groupedText(s.daysSoFar),
                  s.endsAfterToday ? QStringLiteral("（今日まで）") : QString())},
        {QStringLiteral("歩数の合計"), stepsText(s.totalSteps)},
        {QStringLiteral("1日平均歩数"), s.averageSteps ? stepsText(*s.averageSteps) : kNone},
        {QStringLiteral("歩数の最も多い日"),
         s.best ? withDay(stepsText(s.best->steps), s.best->day) : kNone},
        {QStringLiteral("歩数の最も少ない日"),
         s.worst ? withDay(stepsText(s.worst->steps), s.worst->day) : kNone},
        {QStringLiteral("歩いた距離"), s.km.toText() + QStringLiteral(" km")},
        {QStringLiteral("目標歩数を達成した日"),
         QStringLiteral("%1 日 / %2 日")
             .arg(textforms::groupedText(s.daysAtTarget), textforms::groupedText(s.daysRecorded))},
    };
    addReadings(lines, QStringLiteral("体重"), s.weight, QStringLiteral(" kg"),
                QStringLiteral(" kg"), true);
    addReadings(lines, QStringLiteral("BMI"), s.bmi, QString(), QString(), false);
    addReadings(lines, QStringLiteral("体脂肪率"), s.bfp, QStringLiteral(" %"),
                QStringLiteral(" ポイント"), false);
    return lines;
}

std::vector<QString> footnotes() {
    return {
        QStringLiteral(
            "1日平均歩数は、歩数の合計を記録した日数で割り、小数点以下を四捨五入した値です。"),
        QStringLiteral(
            "歩いた距離・体重・BMI・体脂肪率は、登録された値そのままです (丸めていません)。"
            "増減は「最後 − 最初」です。"),
        QStringLiteral("最初・最後は、その値を記録した期間内の最初と最後の日の値です。"
                       "最も多い日・少ない日などが複数あるときは、早い日を示します。"),
        QStringLiteral("目標歩数を達成した日は、歩数がその日の目標歩数以上の日です。"
                       "グラフの目標歩数の線は、期間の最後の記録の目標歩数です。"),
        QStringLiteral("7日移動平均は、その日までの7日間 (期間内) に記録された値の平均です。"
                       "記録のない日は数えません。"),
        QStringLiteral("メモは1日 %1 文字までを載せています。").arg(kMemoCharacters),
    };
}

QString printedMemo(const QString& memo) {
    QString text = textforms::wellFormed(memo);
    int breaks = 0;
    for (QChar& c : text) {
        const bool lineBreak = c == u'\n' && ++breaks <= kMemoLineBreaks;
        if (!lineBreak && (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                           c == QChar::ParagraphSeparator))
            c = u' ';
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int counted = 0;
    while (characters.toNextBoundary() >= 0) {
        if (++counted == kMemoCharacters && characters.position() < text.size())
            return text.left(characters.position()) + QStringLiteral("…");
    }
    return text;
}

}  // namespace health

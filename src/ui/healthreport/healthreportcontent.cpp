/*
 * Turns the stored records of a period into the finished texts and rows of the health report. The
 * profile and the days are read from the store once, and the summary is computed from those same
 * days, so figures and table agree. Heading, footer and chart range are filled in every case; a
 * period without days then gets only a notice in place of figures and table.
 */
#include "ui/healthreport/healthreportcontent.h"

#include <algorithm>

#include "core/textforms.h"
#include "store/recordstore.h"
#include "walk/dates.h"
#include "walk/healthsummary.h"

namespace {
// A value not recorded becomes an empty cell, not a 0 that would read as a measurement.
QString valueText(const std::optional<Decimal4>& value) {
    return value ? value->toText() : QString();
}

// A blank name is shown as (未登録). The age is the one on the day today, not at the period's end,
// and is left out without a birthday.
QString personLine(const Profile& profile, const QDate& today) {
    QStringList parts = {QStringLiteral("氏名 %1").arg(
        profile.name.trimmed().isEmpty() ? QStringLiteral("(未登録)") : profile.name.trimmed())};
    if (profile.birthday)
        parts << QStringLiteral("年令 %1 才")
                     .arg(CalcAge(DateText(*profile.birthday), DateText(today)));
    parts << QStringLiteral("身長 %1 cm").arg(profile.heigh.toText());
    return parts.join(QStringLiteral("　"));
}
}  // namespace

HealthReportContent healthReportContent(RecordStore& store, const QDate& first, const QDate& last,
                                        const QDate& today) {
    const Profile profile = store.currentProfile();
    const std::vector<HealthDay> days = store.healthDays(first, last);
    const health::Summary summary = health::summarize(days, first, last, today);
    const QString period = health::periodText(first, last);

    HealthReportContent c;
    c.title = QStringLiteral("健康レポート");
    c.heading = {personLine(profile, today),
                 QStringLiteral("期間 %1（%2日間）")
                     .arg(period, textforms::groupedText(summary.daysInPeriod)),
                 QStringLiteral("作成日 %1").arg(DateText(today))};
    QStringList footer = {c.title, profile.name.trimmed(), period};
    // Drops a blank name, so the footer does not show two separators in a row.
    footer.removeAll(QString());
    c.footer = footer.join(QStringLiteral("　"));
    c.first = first;
    c.last = last;
    // Charts stop at today but never before the first day. For April 1 to 30, a today of April 10
    // gives April 10, May 5 gives April 30 and March 20 gives April 1.
    c.chartsUpTo = std::max(first, std::min(last, today));
    if (days.empty()) {
        c.emptyNotice = health::noRecordsText(first, last);
        return c;
    }
    for (const auto& line : health::summaryLines(summary)) c.summary.push_back(line);
    for (const QString& note : health::footnotes()) c.notes << note;
    c.targetSteps = summary.lastTarget;
    c.weightRecorded = summary.weight.has_value();
    c.bodyFatRecorded = summary.bfp.has_value();
    // The order here must match the values of each row below; nothing else ties a heading to its
    // column.
    c.dayColumns = {QStringLiteral("日付"),      QStringLiteral("歩数"),
                    QStringLiteral("距離 (km)"), QStringLiteral("体重 (kg)"),
                    QStringLiteral("BMI"),       QStringLiteral("体脂肪率 (%)"),
                    QStringLiteral("メモ")};
    c.dayRows.reserve(days.size());
    for (const HealthDay& d : days)
        c.dayRows.push_back({QStringLiteral("%1（%2）").arg(DateText(d.date), WeekdayText(d.date)),
                             textforms::groupedText(d.steps), d.km.toText(), valueText(d.weight),
                             valueText(d.bmi), valueText(d.bfp), health::printedMemo(d.memo)});
    return c;
}

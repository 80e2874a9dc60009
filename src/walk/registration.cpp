#include "walk/registration.h"

#include "core/apperror.h"
#include "core/conversions.h"
#include "core/textforms.h"
#include "walk/computations.h"
#include "walk/dates.h"
#include "walk/selectedday.h"

ParsedDayEntry parseDayEntry(const DayEntryTexts& texts, bool useWeight, bool useBfp) {
    ParsedDayEntry parsed;
    if (texts.footstep.isEmpty()) {
        parsed.message = QStringLiteral("歩数が入力されていません。");
        return parsed;
    }
    if (useWeight && texts.weight.isEmpty()) {
        parsed.message = QStringLiteral("体重が入力されていません。");
        return parsed;
    }
    if (useBfp && texts.bfp.isEmpty()) {
        parsed.message = QStringLiteral("体脂肪率が入力されていません。");
        return parsed;
    }
    DayEntry& e = parsed.entry;
    e.footstep = conv::toInt(texts.footstep);
    if (e.footstep < 0) throw errors::negative(QStringLiteral("歩数"));
    e.targetFootstep = conv::toInt(texts.targetFootstep);
    e.pace = conv::toInt(texts.pace);
    e.heigh = conv::toDecimal4(texts.heigh);
    e.diary = texts.diary;
    // With its switch off, a value stays absent even if its box holds text, and that text is never
    // converted, so it cannot fail the entry.
    if (useWeight) {
        e.weight = conv::toDecimal4(texts.weight);
        if (*e.weight < Decimal4()) throw errors::negative(QStringLiteral("体重"));
    }
    if (useBfp) {
        e.bfp = conv::toDecimal4(texts.bfp);
        if (*e.bfp < Decimal4()) throw errors::negative(QStringLiteral("体脂肪率"));
    }
    return parsed;
}

RegistrationPlan planRegistration(const DayEntry& e, const QDate& day, const Profile& profile,
                                  const std::optional<DayRecord>& stored, const QDateTime& now) {
    // The window's boxes refuse these when converting; other sources meet the same refusal.
    if (e.footstep < 0) throw errors::negative(QStringLiteral("歩数"));
    if (e.weight && *e.weight < Decimal4()) throw errors::negative(QStringLiteral("体重"));
    if (e.bfp && *e.bfp < Decimal4()) throw errors::negative(QStringLiteral("体脂肪率"));
    RegistrationPlan plan;
    const int dateKey = dateKeyOf(day);
    // The stored record is the selected day's: it is replaced, else a new one is added.
    plan.update = stored && stored->dateKey == dateKey;
    WalkRecordWrite& r = plan.record;
    if (!plan.update) {
        r.chaCount = profile.chaCount;
        r.date = day;
    }
    r.dateInt = dateKey;
    r.youbi = WeekdayText(day);
    r.ym = YearMonthText(DateText(day));
    r.footstep = e.footstep;
    r.targetFootstep = e.targetFootstep;
    r.footstepRate = walkcalc::footstepRate(Steps(r.footstep), StepTarget(r.targetFootstep)).value;
    r.pace = e.pace;
    r.km = walkcalc::distanceKm(Steps(r.footstep), Stride(r.pace)).value;
    r.heigh = e.heigh;
    r.age = ageOn(profile.birthday, day);
    r.diary = textforms::wellFormed(e.diary);
    // An empty memo is an empty text, not a missing one, whoever gave it (an import's day
    // without a memo column too).
    if (r.diary.isNull()) r.diary = QStringLiteral("");
    r.registeredAt = now;
    r.weight = e.weight;
    if (r.weight) r.bmi = walkcalc::bmi(Kilograms(*r.weight), Centimetres(r.heigh)).value;
    r.bfp = e.bfp;
    // Values no walker reaches would make the totals overflow; they are refused, not stored.
    requireStorable(r.footstepRate, QStringLiteral("目標達成率"));
    requireStorable(r.km, QStringLiteral("歩行距離"));
    requireStorable(r.heigh, QStringLiteral("身長"));
    for (const auto& [value, what] :
         {std::pair{r.weight, QStringLiteral("体重")}, std::pair{r.bmi, QStringLiteral("BMI")},
          std::pair{r.bfp, QStringLiteral("体脂肪率")}})
        if (value) requireStorable(*value, what);
    return plan;
}

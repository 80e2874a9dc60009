#include "walk/registration.h"

#include "store/apperror.h"
#include "store/conversions.h"
#include "store/textforms.h"
#include "walk/computations.h"
#include "walk/dates.h"

namespace {
WalkRecordWrite buildWalkRecord(const RegistrationInputs& in, bool update, bool useWeight,
                                bool useBfp) {
    WalkRecordWrite r;
    if (!update) {
        r.chaCount = conv::toInt(in.profileChaCount);
        r.date = conv::toDate(in.dateText);
    }
    r.dateInt = conv::toInt(update ? in.loadedDateInt : in.dateInt);
    // A record's date and its key must describe the same day.
    if (!update && CalcDateInt(in.dateText) != r.dateInt)
        throw AppError(QStringLiteral("登録日 '%1' と日付キー '%2' が一致しません")
                           .arg(in.dateText, in.dateInt));
    r.youbi = in.youbi;
    r.ym = in.ym;
    r.footstep = conv::toInt(in.footstep);
    if (r.footstep < 0) throw errors::negative(QStringLiteral("歩数"));
    r.targetFootstep = conv::toInt(in.targetFootstep);
    r.footstepRate = walkcalc::footstepRate(r.footstep, r.targetFootstep);
    r.pace = conv::toInt(in.pace);
    r.km = walkcalc::distanceKm(r.footstep, r.pace);
    r.heigh = conv::toDecimal4(in.heigh);
    r.age = conv::toInt(in.age);
    r.diary = textforms::wellFormed(in.diary);
    r.registeredAt = in.now;
    if (useWeight) {
        r.weight = conv::toDecimal4(in.weight);
        if (*r.weight < Decimal4()) throw errors::negative(QStringLiteral("体重"));
        r.bmi = walkcalc::bmi(*r.weight, r.heigh);
    }
    if (useBfp) {
        r.bfp = conv::toDecimal4(in.bfp);
        if (*r.bfp < Decimal4()) throw errors::negative(QStringLiteral("体脂肪率"));
    }
    // Values no walker reaches would make the totals overflow; they are refused, not stored.
    requireStorable(r.footstepRate, QStringLiteral("目標達成率"));
    requireStorable(r.km, QStringLiteral("歩行距離"));
    requireStorable(r.heigh, QStringLiteral("身長"));
    for (const auto& [value, what] :
         {std::pair{r.weight, QStringLiteral("体重")}, std::pair{r.bmi, QStringLiteral("BMI")},
          std::pair{r.bfp, QStringLiteral("体脂肪率")}})
        if (value) requireStorable(*value, what);
    return r;
}
}  // namespace

RegistrationPlan planRegistration(const RegistrationInputs& in) {
    RegistrationPlan plan;
    if (in.footstep.isEmpty()) {
        plan.message = QStringLiteral("歩数が入力されていません。");
        return plan;
    }
    const bool useWeight = conv::toInt(in.useWeight) == 1;
    if (useWeight && in.weight.isEmpty()) {
        plan.message = QStringLiteral("体重が入力されていません。");
        return plan;
    }
    const bool useBfp = conv::toInt(in.useBfp) == 1;
    if (useBfp && in.bfp.isEmpty()) {
        plan.message = QStringLiteral("体脂肪率が入力されていません。");
        return plan;
    }
    // The loaded record is the selected day's: it is replaced, else a new one is added.
    plan.update = in.loadedDateInt == in.dateInt;
    plan.record = buildWalkRecord(in, plan.update, useWeight, useBfp);
    return plan;
}

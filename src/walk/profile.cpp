/*
 * Turns the profile editors' texts into the values a save stores: each number is converted and
 * refused if negative, then the target distance and the whole-route steps are computed from the
 * converted stride.
 */
#include "walk/profile.h"

#include "core/apperror.h"
#include "core/conversions.h"
#include "core/textforms.h"
#include "walk/computations.h"

ProfileWrite profileToSave(const ProfileInputs& in) {
    ProfileWrite p;
    p.useWeight = in.useWeight ? 1 : 0;
    p.useBfp = in.useBfp ? 1 : 0;
    p.name = textforms::wellFormed(in.name);
    // The three boxes become one text, such as 1980/2/9, so the date is converted as a whole.
    p.birthday = conv::toDate(in.year + u'/' + in.month + u'/' + in.day);
    p.heigh = conv::toDecimal4(in.heigh);
    if (p.heigh < Decimal4()) throw errors::negative(QStringLiteral("身長"));
    p.weight = conv::toDecimal4(in.weight);
    if (p.weight < Decimal4()) throw errors::negative(QStringLiteral("体重"));
    p.pace = conv::toInt(in.pace);
    if (p.pace < 0) throw errors::negative(QStringLiteral("歩幅"));
    p.targetFootstep = conv::toInt(in.targetFootstep);
    if (p.targetFootstep < 0) throw errors::negative(QStringLiteral("１日の目標歩数"));
    p.savedAt = in.now;
    // Both derived values need the stride, so it must already be converted and found not negative.
    p.targetKm = walkcalc::targetKm(Stride(p.pace), StepTarget(p.targetFootstep)).value;
    p.challengeFootstep = walkcalc::wholeRouteSteps(Stride(p.pace));
    // Height and targets are copied into every day's record; they obey the same limit.
    requireStorable(p.heigh, QStringLiteral("身長"));
    requireStorable(p.weight, QStringLiteral("体重"));
    requireStorable(p.targetKm, QStringLiteral("目標距離"));
    requireStorable(p.challengeFootstep, QStringLiteral("全行程の歩数"));
    return p;
}

#include "walk/profile.h"

#include "store/conversions.h"
#include "walk/computations.h"

ProfileWrite buildProfile(const ProfileInputs& in) {
    ProfileWrite p;
    p.useWeight = in.useWeight ? 1 : 0;
    p.useBfp = in.useBfp ? 1 : 0;
    p.name = in.name;
    p.birthday = conv::toDate(in.year + u'/' + in.month + u'/' + in.day);
    p.heigh = conv::toDecimal4(in.heigh);
    p.weight = conv::toDecimal4(in.weight);
    p.pace = conv::toInt(in.pace);
    p.targetFootstep = conv::toInt(in.targetFootstep);
    p.savedAt = in.now;
    p.targetKm = walkcalc::targetKm(p.pace, p.targetFootstep);
    p.challengeFootstep = walkcalc::wholeRouteSteps(p.pace);
    return p;
}

// Built by the quantities_* tests, once as written and once for each swap: as written it must
// compile, and with a swap it must not, since a value of one kind cannot stand for another. (The
// build as written shows that a failing swap fails for the swap, not for a missing header.)
#include "walk/computations.h"

Bmi probeBmi() {
    const Kilograms weight(Decimal4::fromInteger(65));
    const Centimetres height(Decimal4::fromInteger(170));
#ifdef ZELTAMORA_SWAP_BMI
    return walkcalc::bmi(height, weight);
#else
    return walkcalc::bmi(weight, height);
#endif
}

Percent probeFootstepRate() {
    const Steps walked(9000);
    const StepTarget target(8000);
#ifdef ZELTAMORA_SWAP_FOOTSTEPRATE
    return walkcalc::footstepRate(target, walked);
#else
    return walkcalc::footstepRate(walked, target);
#endif
}

Kilometres probeDistance() {
    const Steps walked(9000);
    const Stride stride(70);
#ifdef ZELTAMORA_SWAP_DISTANCE
    return walkcalc::distanceKm(stride, walked);
#else
    return walkcalc::distanceKm(walked, stride);
#endif
}

Kilometres probeResult() {
    const Kilograms weight(Decimal4::fromInteger(65));
    const Centimetres height(Decimal4::fromInteger(170));
    const Steps walked(9000);
    const Stride stride(70);
#ifdef ZELTAMORA_SWAP_RESULT
    return walkcalc::bmi(weight, height);  // a BMI is no distance
#else
    (void)walkcalc::bmi(weight, height);
    return walkcalc::distanceKm(walked, stride);
#endif
}

#include "walk/computations.h"

#include "core/apperror.h"

namespace walkcalc {

namespace {
using Ext = long double;

Ext divide(Ext dividend, Ext divisor) {
    if (divisor == 0) throw dividend == 0 ? errors::invalidOperation() : errors::divisionByZero();
    return dividend / divisor;
}
}  // namespace

Percent footstepRate(Steps walked, StepTarget target) {
    const std::int64_t product = std::int64_t{walked.value} * 100;
    return Percent(
        Decimal4::fromExtendedCount(divide(static_cast<Ext>(product), target.value) * 10000));
}

Kilometres distanceKm(Steps walked, Stride stride) {
    const std::int64_t product = std::int64_t{walked.value} * stride.value;
    return Kilometres(
        Decimal4::fromExtendedCount(divide(static_cast<Ext>(product), 100000) * 10000));
}

Bmi bmi(Kilograms weight, Centimetres height) {
    const Ext w = static_cast<Ext>(weight.value.count()) * 10000;
    const Ext h = static_cast<Ext>(height.value.count());
    return Bmi(Decimal4::fromExtendedCount(divide(divide(w, h), h) * 100000000));
}

Kilometres targetKm(Stride stride, StepTarget target) {
    const std::int64_t product = std::int64_t{stride.value} * target.value;
    return Kilometres(
        Decimal4::fromExtendedCount(divide(static_cast<Ext>(product), 100000) * 10000));
}

Decimal4 wholeRouteSteps(Stride stride) {
    return Decimal4::fromExtendedCount(divide(kRouteLengthCm, stride.value) * 10000);
}

Decimal4 remainingSteps(Stride stride, Decimal4 walkedSteps) {
    const Ext whole = divide(kRouteLengthCm, stride.value) * 10000;
    return Decimal4::fromExtendedCount(whole - static_cast<Ext>(walkedSteps.count()));
}

Percent progressPercent(Kilometres walked, Kilometres routeLength) {
    const Ext scaled = static_cast<Ext>(walked.value.count()) * 100;
    return Percent(Decimal4::fromExtendedCount(
        divide(scaled, static_cast<Ext>(routeLength.value.count())) * 10000));
}

}  // namespace walkcalc

#pragma once

#include "core/decimal4.h"
#include "core/quantities.h"

// The computed values. Each is formed from its operands in extended precision in a fixed
// order and rounded once, half to even, to a count of ten-thousandths. Products of integers are
// taken in 64 bits, so large step counts cannot wrap. Division by zero throws AppError.
namespace walkcalc {

inline constexpr std::int64_t kRouteLengthCount = 5360000;  // 536 km
inline constexpr std::int64_t kRouteLengthCm = 53600000;

// steps × 100 ÷ target, in per cent.
Percent footstepRate(Steps walked, StepTarget target);
// steps × stride (cm) ÷ 100000, in km.
Kilometres distanceKm(Steps walked, Stride stride);
// weight (kg) × 10000 ÷ height (cm)², from the counts of weight and height.
Bmi bmi(Kilograms weight, Centimetres height);
// stride × target ÷ 100000: the daily target distance in km.
Kilometres targetKm(Stride stride, StepTarget target);
// 53,600,000 ÷ stride: the steps of the whole route.
Decimal4 wholeRouteSteps(Stride stride);
// Whole-route steps less the walked steps, rounded once.
Decimal4 remainingSteps(Stride stride, Decimal4 walkedSteps);
// walked km × 100 ÷ route length, in per cent.
Percent progressPercent(Kilometres walked, Kilometres routeLength);

}  // namespace walkcalc

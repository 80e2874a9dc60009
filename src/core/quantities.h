#pragma once
// A quantity of one kind over the exact value it is measured in. Each kind is a type of its own,
// made explicitly, so a value of one kind cannot stand where another is asked for: a height for
// the weight, a target for the steps walked. The computations take and give these; the records
// still hold the plain values, which the computations' callers wrap and unwrap at their edge.
#include "core/decimal4.h"

template <typename Kind, typename Value>
struct Quantity {
    constexpr explicit Quantity(Value measured) : value(measured) {}
    Value value;
};

// A body weight, in kilograms to four places.
using Kilograms = Quantity<struct KilogramsKind, Decimal4>;
// A body height, in centimetres to four places.
using Centimetres = Quantity<struct CentimetresKind, Decimal4>;
// A count of steps walked.
using Steps = Quantity<struct StepsKind, int>;
// The steps a day is meant to reach.
using StepTarget = Quantity<struct StepTargetKind, int>;
// The length of one step, in whole centimetres.
using Stride = Quantity<struct StrideKind, int>;
// What the computations give: a distance in kilometres, a share in per cent, a body mass index
// (kilograms over metres squared), each to four places.
using Kilometres = Quantity<struct KilometresKind, Decimal4>;
using Percent = Quantity<struct PercentKind, Decimal4>;
using Bmi = Quantity<struct BmiKind, Decimal4>;

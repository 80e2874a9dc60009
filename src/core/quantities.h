#pragma once
// A quantity of one kind over the exact value it is measured in. Each kind is a type of its own,
// made explicitly, so a value of one kind cannot stand where another is asked for: a height for
// the weight, a target for the steps walked. The computations take these; the records still hold
// the plain values, which the computations' callers wrap as they hand them over.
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

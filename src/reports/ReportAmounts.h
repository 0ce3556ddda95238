// Amounts in the report builders. Stored amounts have two decimals, so the builders add
// them up as whole cents: a sum of many amounts stays exact instead of drifting by the
// binary rounding of each addition.
#pragma once

#include "data/Locale.h"
#include "data/xbase/Code4.h"

#include <string>

namespace plr {

// The amount field of the current record in whole cents. Decimals beyond two (a field of
// another program) round half away from zero, as the amount would be printed.
long long AmountCents(const xbase::Field4& amount);

// The amount written with "%13.2n": a sum that is zero prints 0.00, never -0.00.
std::string AmountText(long long cents, const Locale& locale);

} // namespace plr

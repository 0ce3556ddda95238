// The first day of a fiscal year, from the start month and day kept in the settings record.
#pragma once

#include "data/DateTime.h"
#include "data/Tables.h"

namespace plr {

// The latest day on or before date with the fiscal-year start month and day of the
// settings. Throws ConversionError naming the month and day when they make no date in
// that year (a settings record never set up, or 29 February outside a leap year).
DateTime FiscalYearStart(const SetupRecord& setup, DateTime date);

} // namespace plr

// The first day of a fiscal year, from the start month and day kept in the settings record.
#pragma once

#include "data/DateTime.h"
#include "data/Tables.h"

namespace plr {

// FiscalYearStart: the latest day on or before date that has the settings' start month and
// day (FyMonth, FyDay). Throws ConversionError "Invalid argument to date encode" when the
// settings hold no such day (a settings record that was never set up).
DateTime FiscalYearStart(DateTime date, const SetupRecord& setup);

} // namespace plr

// The first day of the fiscal year as the Program Setup page accepts it: the rules run
// when the start month or start day field is left.
#pragma once

#include "data/Messages.h"
#include "data/Tables.h"

#include <string_view>

namespace plr {

// Days of the month for a fiscal-year start, January to December. February has 28: a
// fiscal year cannot start on 29 February.
//
// A month outside 1 to 12 comes only from a settings record that was never set up. It
// counts as 31 days, the longest month, so that any day from 1 to 31 is taken: refusing
// every day would hold the user in the day field with no way to reach the month field,
// and the day is brought into range by the month rule as soon as a month is entered.
int FiscalMonthDays(int month);

// The start month field was left with text. A month from 1 to 12 is taken into setup, and
// a start day beyond the new month's days is brought back to its last day; true is
// returned and setup must be stored. A month outside 1 to 12 shows "Month must be between
// 1 and 12" and returns false with setup unchanged. A blank or non-numeric text throws
// ConversionError ("'text' is not a valid integer value"), setup unchanged.
bool AcceptFiscalMonth(SetupRecord& setup, std::string_view text, MessageSink& messages);

// The start day field was left with text. A day from 1 to the days of the start month is
// taken into setup and true returned; any other shows "Invalid Day for Specified Month" and
// returns false. Throws as AcceptFiscalMonth.
bool AcceptFiscalDay(SetupRecord& setup, std::string_view text, MessageSink& messages);

} // namespace plr

/*
 * Finds the first day of the fiscal year that a date falls in, from the start month and day in the
 * settings record.
 */
#include "data/FiscalYear.h"

#include "data/Messages.h"

#include <string>

namespace plr {

DateTime FiscalYearStart(const SetupRecord& setup, DateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    // A date before this year's start belongs to the year that began last year: with a start of 1
    // July, 15 March 2024 gives 1 July 2023 and 1 July 2024 gives itself.
    if (month < setup.FyMonth || (month == setup.FyMonth && day < setup.FyDay))
        --year;
    // Checked here so that the error names the settings, rather than the bare encode error.
    if (!IsValidDate(year, setup.FyMonth, setup.FyDay))
        throw ConversionError("The fiscal year start (month " + std::to_string(setup.FyMonth) +
                              ", day " + std::to_string(setup.FyDay) + ") is not a date in " +
                              std::to_string(year) +
                              ". Set it on the Program Setup page and try again.");
    return EncodeDate(year, setup.FyMonth, setup.FyDay);
}

} // namespace plr

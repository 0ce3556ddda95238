#include "data/FiscalYear.h"

namespace plr {

DateTime FiscalYearStart(DateTime date, const SetupRecord& setup) {
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(date, year, month, day);
    if (month < setup.FyMonth || (month == setup.FyMonth && day < setup.FyDay))
        --year;
    return EncodeDate(year, setup.FyMonth, setup.FyDay);
}

} // namespace plr

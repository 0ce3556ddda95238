/*
 * Checks the fiscal-year start month and day typed into the Program Setup fields and writes them
 * into the shared SetupRecord. Each check trims blanks, converts with StrToInt and shows a message
 * on a value out of range. The day rule measures against setup.FyMonth as it stands, so a month
 * accepted first sets the limit for the day.
 */
#include "app/FiscalYear.h"

#include "data/Convert.h"

#include <array>

namespace plr {

namespace {

constexpr std::array<int, 12> monthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int longestMonth = 31;

// Strips spaces only, not tabs, from both ends; "  7 " gives "7" (first 2, last 2, length 1), and
// an all-blank or empty text gives "".
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

int FiscalMonthDays(int month) {
    if (month < 1 || month > 12)
        return longestMonth;
    return monthDays[month - 1];
}

bool AcceptFiscalMonth(SetupRecord& setup, std::string_view text, MessageSink& messages) {
    const int month = StrToInt(TrimBlanks(text));
    if (month < 1 || month > 12) {
        messages.show(MsgType::Information, "Month must be between 1 and 12", MsgButtons::Ok);
        return false;
    }
    setup.FyMonth = month;
    // Keeps the stored day valid for the new month: month 2 with FyDay 30 leaves FyDay at 28.
    if (FiscalMonthDays(month) < setup.FyDay)
        setup.FyDay = FiscalMonthDays(month);
    return true;
}

bool AcceptFiscalDay(SetupRecord& setup, std::string_view text, MessageSink& messages) {
    const int day = StrToInt(TrimBlanks(text));
    if (day < 1 || day > FiscalMonthDays(setup.FyMonth)) {
        messages.show(MsgType::Information, "Invalid Day for Specified Month", MsgButtons::Ok);
        return false;
    }
    setup.FyDay = day;
    return true;
}

} // namespace plr

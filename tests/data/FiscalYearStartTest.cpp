// The first day of the fiscal year a date falls in.
#include "data/Convert.h"
#include "data/FiscalYear.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

// Each case's start is the latest day with the settings' month and day that is not after the date.
// For example, with a start of 7/15, the date 7/14/26 comes before 7/15/26, so the answer is
// 7/15/25. The case on 7/1/26 carries a time of day of 0.75, and that date still counts as its own
// start day.
TEST(FiscalYearStartTest, IsTheLatestStartDayOnOrBeforeTheDate) {
    struct Case {
        int month, day; // the settings' start
        DateTime date;
        const char* expected;
    };
    const Case cases[] = {
        {7, 1, EncodeDate(2026, 6, 30), "7/1/25"},
        {7, 1, EncodeDate(2026, 7, 1) + 0.75, "7/1/26"},
        {7, 15, EncodeDate(2026, 7, 14), "7/15/25"},
        {7, 15, EncodeDate(2026, 8, 1), "7/15/26"},
        {1, 1, EncodeDate(2026, 1, 1), "1/1/26"},
        {12, 31, EncodeDate(2026, 12, 30), "12/31/25"},
    };
    for (const Case& c : cases) {
        SetupRecord setup;
        setup.FyMonth = c.month;
        setup.FyDay = c.day;
        EXPECT_EQ(ShortDateText(FiscalYearStart(setup, c.date), Locale::Default()), c.expected)
            << c.month << "/" << c.day;
    }
}

// A default SetupRecord has no month or day filled in, so no start can be formed. FiscalYearStart
// must throw ConversionError rather than return a date.
TEST(FiscalYearStartTest, SettingsThatWereNeverSetUpHoldNoStartDay) {
    EXPECT_THROW(FiscalYearStart(SetupRecord{}, EncodeDate(2026, 3, 15)), ConversionError);
}

} // namespace
} // namespace plr

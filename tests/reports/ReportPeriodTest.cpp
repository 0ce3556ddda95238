/*
 * Checks that DefaultPeriod makes the period the whole calendar month of the given moment, and
 * that MonthOf gives a date's month number.
 */
#include "reports/ReportRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace plr {
namespace {

TEST(DefaultPeriod, IsTheMonthOfTodayWhateverItsLength) {
    struct Case {
        int year, month, day, lastDay;
    };
    for (const Case& c : std::vector<Case>{
             {2026, 2, 10, 28}, {2024, 2, 29, 29}, {2026, 12, 15, 31}, {2026, 4, 1, 30}}) {
        ReportPeriod period;
        // The added half day is midday, yet the period still starts and ends on whole dates, such
        // as 1 through 29 February 2024.
        DefaultPeriod(period, EncodeDate(c.year, c.month, c.day) + 0.5);
        EXPECT_EQ(period.PeriodFrom, EncodeDate(c.year, c.month, 1));
        EXPECT_EQ(period.PeriodThrough, EncodeDate(c.year, c.month, c.lastDay));
    }
}

TEST(MonthOf, IsTheCalendarMonth) {
    EXPECT_EQ(MonthOf(EncodeDate(1997, 1, 31)), 1);
    EXPECT_EQ(MonthOf(EncodeDate(1997, 12, 1)), 12);
    EXPECT_EQ(MonthOf(EncodeDate(2024, 2, 29) + 0.75), 2);
}

} // namespace
} // namespace plr

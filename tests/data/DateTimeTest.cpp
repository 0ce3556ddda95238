/*
 * Checks the date serials: whole days counted from 30 December 1899 with the time of day as the
 * fraction, years 1 to 9999 with ConversionError outside them, a clock that tests can replace, a
 * century window around the current year, and the eight-digit DTOS text in both directions. The
 * FixedClock fixture pins the clock to kNow for every test that depends on the current year.
 */
#include "data/DateTime.h"
#include "data/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace plr {
namespace {

// 15 March 2026, 14:24.
const DateTime kNow = 46096.6;

class FixedClock : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockForTesting([] { return kNow; });
    }
    // The clock is process-wide, so it must be handed back here or the fixed time would leak into
    // tests that run later.
    void TearDown() override { SetClockForTesting(nullptr); }
};

// Passes only if convert throws ConversionError with exactly the encode message; a normal return
// fails the test, and any other exception escapes into the test body.
void ExpectDateEncodeError(DateTime (*convert)(DateTime), DateTime date) {
    try {
        convert(date);
        FAIL() << "no error for " << date;
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
}

struct Ymd {
    int year, month, day;
};

// Serial 0 is 30 December 1899, so 1 January 1900 is 2; the first and last cases are the two ends
// of the supported range.
TEST(EncodeDate, CountsDaysFromTheLastDaysOf1899) {
    const struct {
        Ymd date;
        DateTime serial;
    } cases[] = {
        {{1899, 12, 30}, 0},       {{1900, 1, 1}, 2},      {{1996, 3, 5}, 35129},
        {{2000, 2, 29}, 36585},    {{2026, 3, 15}, 46096}, {{1, 1, 1}, -693593},
        {{9999, 12, 31}, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.date.year, c.date.month, c.date.day), c.serial) << c.serial;
    }
}

TEST(EncodeDate, RejectsDaysThatDoNotExist) {
    // 1900 and 2100 are century years not divisible by 400 and so not leap years, unlike 2024
    // below; years 0 and 10000 lie outside 1 to 9999.
    const Ymd cases[] = {{2026, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2026, 4, 31},
                         {2026, 13, 1}, {2026, 0, 1},  {2026, 1, 0},  {2026, 1, 32},
                         {0, 1, 1},     {10000, 1, 1}, {-1, 1, 1},    {2026, -3, 5}};
    for (const auto& c : cases) {
        EXPECT_FALSE(IsValidDate(c.year, c.month, c.day))
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_THROW(EncodeDate(c.year, c.month, c.day), ConversionError);
    }
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
}

TEST(DecodeDate, IsTheInverseOfEncodeOverTheWholeRange) {
    int year = 1, month = 1, day = 1;
    // Walks every serial of the range, keeping the previous decoded day in year, month and day;
    // ASSERT stops at the first mismatch rather than reporting millions of failures.
    for (DateTime serial = -693593; serial <= 2958465; ++serial) {
        int y, m, d;
        DecodeDate(serial, y, m, d);
        ASSERT_EQ(EncodeDate(y, m, d), serial);
        // Consecutive serials are consecutive days.
        const bool sameMonth = d == day + 1 && m == month && y == year;
        const bool nextMonth = d == 1 && (m == month + 1 || (m == 1 && y == year + 1));
        ASSERT_TRUE(serial == -693593 || sameMonth || nextMonth) << serial;
        year = y, month = m, day = d;
    }
}

TEST(DecodeDate, IgnoresTheTimeOfDay) {
    int y, m, d;
    // 35129 is 1996-03-05 from the encode table; a fraction this close to a whole day must still
    // not move it on.
    DecodeDate(35129.999, y, m, d);
    EXPECT_EQ(d, 5);
    // Before 1899-12-30 the whole days still count towards zero: -1.25 is 29 December.
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(y, 1899);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 29);
}

TEST(DecodeDate, RejectsValuesOutsideTheCalendar) {
    int y, m, d;
    // 2958465 and -693593 are the last and first serials, so both values lie outside the calendar;
    // NaN names no day at all.
    EXPECT_THROW(DecodeDate(1e300, y, m, d), ConversionError);
    EXPECT_THROW(DecodeDate(-700000, y, m, d), ConversionError);
    EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), ConversionError);
}

TEST_F(FixedClock, NowAndCurrentYearReadTheReplacedClock) {
    EXPECT_EQ(Now(), kNow);
    EXPECT_EQ(CurrentYear(), 2026);
}

TEST(Clock, NullptrPutsTheSystemClockBack) {
    SetClockForTesting([] { return 0.0; });
    SetClockForTesting(nullptr);
    const DateTime now = Now();
    EXPECT_GE(CurrentYear(), 2025);
    EXPECT_GE(now - std::floor(now), 0.0); // a time of day
    EXPECT_LT(now - std::floor(now), 1.0);
}

TEST_F(FixedClock, CenturyWindowKeepsYearsFrom40YearsBackTo59Ahead) {
    const struct {
        int year;
        int windowed;
    } cases[] = {
        {1995, 1995}, {2030, 2030}, {2085, 2085}, {2086, 1986}, {1986, 1986},
        {1985, 2085}, {1926, 2026}, {2095, 1995}, {2026, 2026}, {2130, 2030},
    };
    for (const auto& c : cases) {
        // With the current year 2026 the window is 1986 to 2085; other years move by whole
        // centuries into it, so 2086 becomes 1986 and 2130 becomes 2030, with month and day kept.
        EXPECT_EQ(CenturyWindow(EncodeDate(c.year, 7, 4)), EncodeDate(c.windowed, 7, 4)) << c.year;
    }
}

TEST_F(FixedClock, CenturyWindowDropsTheTimeOfDay) {
    EXPECT_EQ(CenturyWindow(EncodeDate(2096, 3, 5) + 0.75), EncodeDate(1996, 3, 5));
}

TEST_F(FixedClock, CenturyWindowRejectsA29FebruaryMovedIntoACommonYear) {
    ExpectDateEncodeError(CenturyWindow, EncodeDate(1600, 2, 29)); // 1700 is no leap year
    SetClockForTesting([] { return EncodeDate(2141, 1, 1); });     // window 2101..2200
    // 2000 moved by whole centuries into 2101..2200 lands on 2200, which is not divisible by 400,
    // so its 29 February cannot be kept.
    ExpectDateEncodeError(CenturyWindow, EncodeDate(2000, 2, 29));
}

TEST_F(FixedClock, DateToDTOSWritesTheWindowedDateAsEightDigits) {
    EXPECT_EQ(DateToDTOS(EncodeDate(1996, 3, 5)), "19960305");
    // The window is applied before writing, so 2096 comes out as 1996 and the half day is dropped.
    EXPECT_EQ(DateToDTOS(EncodeDate(2096, 3, 5) + 0.5), "19960305");
    EXPECT_EQ(DateToDTOS(EncodeDate(2030, 12, 31)), "20301231");
    EXPECT_EQ(DateToDTOS(EncodeDate(2085, 1, 1)), "20850101");
}

TEST_F(FixedClock, DTOSToDateReadsTheDateAtMidnight) {
    EXPECT_EQ(DTOSToDate("19960305"), EncodeDate(1996, 3, 5));
    EXPECT_EQ(DTOSToDate(DateToDTOS(EncodeDate(2030, 2, 28))), EncodeDate(2030, 2, 28));
}

TEST_F(FixedClock, DTOSToDateOfBlankTextIsNowWithTheTimeOfDay) {
    // Blank, empty and all-NUL text give Now itself, fraction included, whereas parsed text gives
    // midnight.
    EXPECT_EQ(DTOSToDate("        "), kNow);
    EXPECT_EQ(DTOSToDate(""), kNow);
    EXPECT_EQ(DTOSToDate(std::string(8, '\0')), kNow);
}

TEST_F(FixedClock, DTOSToDateRejectsDigitsThatMakeNoDate) {
    // Each text parses as three integers but names no real day, so the error comes from the date
    // encode and not from the integer parse.
    for (const char* text : {"19961305", "19960230", "19960005", "19960332", "00000101"}) {
        try {
            DTOSToDate(text);
            ADD_FAILURE() << text;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to date encode") << text;
        }
    }
}

TEST_F(FixedClock, DTOSToDateNamesThePartThatIsNoNumber) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1996ab05", "'ab' is not a valid integer value"},
        {"199603", "'' is not a valid integer value"},
        {"x9960305", "'x996' is not a valid integer value"},
        {"19963 05", "'3 ' is not a valid integer value"},
    };
    // Parts are read at fixed places, characters 0-3, 4-5 and 6-7, and the message quotes the part
    // that failed; "199603" leaves the day empty, and "3 " fails on its trailing blank.
    for (const auto& c : cases) {
        try {
            DTOSToDate(c.text);
            ADD_FAILURE() << c.text;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST_F(FixedClock, DTOSToDateReadsPartsAsIntegers) {
    // Blanks in front of a part are allowed, as in any integer text.
    EXPECT_EQ(DTOSToDate("1996 3 5"), EncodeDate(1996, 3, 5));
    EXPECT_EQ(DTOSToDate("19960305x"), EncodeDate(1996, 3, 5)); // past the eighth character
}

TEST(DTOSToYMD, GivesTheDigitsWithoutCheckingTheDate) {
    // Splitting and parsing only: false on blank, non-numeric or short text, but 13 and 32 come
    // back without any calendar check.
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(DTOSToYMD("19961332", y, m, d));
    EXPECT_EQ(y, 1996);
    EXPECT_EQ(m, 13);
    EXPECT_EQ(d, 32);
    EXPECT_FALSE(DTOSToYMD("        ", y, m, d));
    EXPECT_FALSE(DTOSToYMD("1996ab05", y, m, d));
    EXPECT_FALSE(DTOSToYMD("1996", y, m, d));
}

} // namespace
} // namespace plr

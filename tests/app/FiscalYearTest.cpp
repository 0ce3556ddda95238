/*
 * Tests the fiscal-year start setting: the day count of each month, and the two entry functions
 * that take typed month or day text into a SetupRecord, show refusals through RecordedMessages and
 * throw ConversionError on text that is not a number. Each EntryCase gives the record before, the
 * typed text, the record expected after and the one message expected. Both parameterised suites
 * check the return value, the whole record and the messages together. The font fields that
 * Settings carries show that entry changes only month and day.
 */
#include "app/FiscalYear.h"

#include "RecordedMessages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace plr {
namespace {

using test::RecordedMessages;

// Exact texts a refused month or day must show; they are compared character for character.
const std::string badMonth = "Month must be between 1 and 12";
const std::string badDay = "Invalid Day for Specified Month";

// Out-of-range months 0 and 13 count 31 days, the longest month, so an unset month never narrows
// the days allowed; February is always 28, with no leap year.
TEST(FiscalMonthDays, FebruaryHas28AndAnUnsetMonthCountsAsTheLongest) {
    const int expected[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(FiscalMonthDays(month), expected[month - 1]) << "month " << month;
    EXPECT_EQ(FiscalMonthDays(0), 31);
    EXPECT_EQ(FiscalMonthDays(13), 31);
}

struct MonthDay {
    int month;
    int day;
};

// One table row shared by both entry suites; an empty message means the entry must be taken
// silently, which also fixes the return value expected from the call.
struct EntryCase {
    const char* name;
    MonthDay before;
    const char* text;
    MonthDay after;
    std::string message; // empty: taken without a message
};

// gtest prints a parameter through PrintTo; printing only the name keeps failure output short.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

// gtest allows only letters, digits and underscores in test names, so every other character
// becomes '_': "13 refused" becomes "13_refused".
std::string CaseName(const ::testing::TestParamInfo<EntryCase>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The font settings ride along to show that only month and day change.
SetupRecord Settings(MonthDay monthDay) {
    return {monthDay.month, monthDay.day, "Arial", 10};
}

class FiscalMonthEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(FiscalMonthEntry, TakesAMonthAndKeepsTheDayInsideIt) {
    const EntryCase& c = GetParam();
    SetupRecord setup = Settings(c.before);
    RecordedMessages messages;
    // The call must return true exactly when no message is expected.
    EXPECT_EQ(AcceptFiscalMonth(setup, c.text, messages), c.message.empty());
    // Comparing the whole record, font included, means a refused entry must leave the record
    // exactly as it was.
    EXPECT_EQ(setup, Settings(c.after));
    if (c.message.empty()) {
        EXPECT_TRUE(messages.shown.empty());
    } else {
        // ASSERT stops the test before shown[0] is read when the count is wrong.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        // A refusal is an information box with only an OK button.
        EXPECT_EQ(messages.shown[0].type, MsgType::Information);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    }
}

// In the first two cases the day is pulled down to the new month's length: day 31 with April gives
// 30, with February 28. An unset day 0 stays 0 when the month is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, FiscalMonthEntry,
    ::testing::Values(
        EntryCase{"day 31 of January, then April gives 30", {1, 31}, "4", {4, 30}, ""},
        EntryCase{"day 31, then February gives 28", {1, 31}, "2", {2, 28}, ""},
        EntryCase{"a day that fits stays", {3, 15}, "12", {12, 15}, ""},
        EntryCase{"blanks around the number", {5, 10}, " 7 ", {7, 10}, ""},
        EntryCase{"an unset month is set", {0, 0}, "7", {7, 0}, ""},
        EntryCase{"13 refused", {5, 10}, "13", {5, 10}, badMonth},
        EntryCase{"0 refused", {5, 10}, "0", {5, 10}, badMonth},
        EntryCase{"a negative month refused", {5, 10}, "-1", {5, 10}, badMonth}),
    CaseName);

class FiscalDayEntry : public ::testing::TestWithParam<EntryCase> {};

// The day is checked against FiscalMonthDays of the month already in the record, so with month 0
// it may go up to 31, and 32 is refused.
TEST_P(FiscalDayEntry, TakesOnlyADayOfTheStartMonth) {
    const EntryCase& c = GetParam();
    SetupRecord setup = Settings(c.before);
    RecordedMessages messages;
    EXPECT_EQ(AcceptFiscalDay(setup, c.text, messages), c.message.empty());
    EXPECT_EQ(setup, Settings(c.after));
    // texts() lists the shown messages, so the expectation is either no message or exactly the one
    // in the case.
    EXPECT_EQ(messages.texts(),
              c.message.empty() ? std::vector<std::string>{} : std::vector{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FiscalDayEntry,
    ::testing::Values(EntryCase{"29 February refused", {2, 1}, "29", {2, 1}, badDay},
                      EntryCase{"28 February taken", {2, 1}, "28", {2, 28}, ""},
                      EntryCase{"31 April refused", {4, 1}, "31", {4, 1}, badDay},
                      EntryCase{"30 April taken", {4, 1}, "30", {4, 30}, ""},
                      EntryCase{"31 December taken", {12, 1}, " 31", {12, 31}, ""},
                      EntryCase{"day 0 refused", {1, 5}, "0", {1, 5}, badDay},
                      EntryCase{"unset month takes 31", {0, 0}, "31", {0, 31}, ""},
                      EntryCase{"unset month refuses 32", {0, 0}, "32", {0, 0}, badDay}),
    CaseName);

// Blank or non-numeric text throws before any range check, shows no message and leaves the record
// unchanged; the thrown text quotes the input trimmed.
TEST(FiscalYearEntry, ABlankOrNonNumericFieldIsAConversionErrorAndChangesNothing) {
    for (const char* text : {"", "  ", "1a"}) {
        SetupRecord setup = Settings({3, 15});
        RecordedMessages messages;
        try {
            AcceptFiscalMonth(setup, text, messages);
            ADD_FAILURE() << "month '" << text << "' taken";
        } catch (const ConversionError& e) {
            // "" and "  " both trim to nothing, so both are quoted as ''; "1a" is quoted as it is.
            const std::string trimmed = std::string(text) == "1a" ? "1a" : "";
            EXPECT_EQ(std::string(e.what()), "'" + trimmed + "' is not a valid integer value");
        }
        // Day entry throws the same error for the same texts.
        EXPECT_THROW(AcceptFiscalDay(setup, text, messages), ConversionError);
        EXPECT_EQ(setup, Settings({3, 15}));
        EXPECT_TRUE(messages.shown.empty());
    }
}

} // namespace
} // namespace plr

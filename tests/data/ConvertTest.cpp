/*
 * Checks the conversions between text and numbers, dates and keys against fixed expected results.
 * It covers locales taken from desktop settings, number formatting with half-away-from-zero
 * rounding and locale separators, and the reading of integers, floats and typed amounts. It also
 * covers date formatting and parsing under a pinned clock, and the key and list helpers. Tests
 * that depend on the current year run in the Conversions fixture. Failures are read through
 * ErrorOf. RecordedMessages keeps CheckDateText's warnings so they can be counted.
 */
#include "data/Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace plr {
namespace {

// 15 March 2026, 14:24.
const DateTime kNow = 46096.6;

// A comma for decimals and a dot for both thousands and dates, so every separator differs from the
// default.
Locale German() {
    Locale locale;
    locale.shortDateFormat = "d.m.yyyy";
    locale.dateSeparator = '.';
    locale.decimalSeparator = ',';
    locale.thousandsSeparator = '.';
    return locale;
}

// Only the date format and its separator are set; the number separators stay as a
// default-constructed Locale has them.
Locale Iso() {
    Locale locale;
    locale.shortDateFormat = "yyyy-mm-dd";
    locale.dateSeparator = '-';
    return locale;
}

class Conversions : public ::testing::Test {
  protected:
    // Pins the clock so that a date typed without a year, and the century given to a two-digit
    // year, come out the same on any day. TearDown passes nullptr back so later tests see the real
    // clock again.
    void SetUp() override {
        SetClockForTesting([] { return kNow; });
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    const Locale us = Locale::Default();
    const Locale de = German();
};

struct Shown {
    MsgType type;
    std::string text;
    MsgButtons buttons;
};

// Keeps each message it is asked to show and answers Ok at once, so CheckDateText runs without a
// user and the test can count and inspect what it would have shown.
class RecordedMessages : public MessageSink {
  public:
    MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) override {
        // The text is copied because the string_view passed in need not outlive the call.
        shown.push_back({type, std::string(text), buttons});
        return MsgResult::Ok;
    }
    std::vector<Shown> shown;
};

struct Ymd {
    int year, month, day;
};

// Runs f and gives the message of the ConversionError it throws, or "no error" when f returns
// normally; any other exception leaves ErrorOf and fails the test.
template <typename F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const ConversionError& e) {
        return e.what();
    }
    return "no error";
}

// ---- Locale

TEST(Locale, DefaultIsMonthDayYearWithDotAndComma) {
    const Locale locale = Locale::Default();
    EXPECT_EQ(locale.shortDateFormat, "m/d/yy");
    EXPECT_EQ(locale.dateSeparator, '/');
    EXPECT_EQ(locale.decimalSeparator, '.');
    EXPECT_EQ(locale.thousandsSeparator, ',');
}

TEST(Locale, TakesDesktopSettingsMadeOfDayMonthAndYear) {
    const struct {
        const char* format;
        const char* decimal;
        const char* thousands;
        const char* shortDateFormat;
        char dateSeparator;
        char decimalSeparator;
        char thousandsSeparator;
    } cases[] = {
        {"M/d/yy", ".", ",", "m/d/yy", '/', '.', ','},
        {"dd.MM.yyyy", ",", ".", "dd.mm.yyyy", '.', ',', '.'},
        {"dd/MM/yyyy", ".", ",", "dd/mm/yyyy", '/', '.', ','},
        {"yyyy-MM-dd", ",", "\xc2\xa0", "yyyy-mm-dd", '-', ',', ' '}, // no-break space
        {"d.M.yy", ",", "'", "d.m.yy", '.', ',', '\''},
    };
    for (const auto& c : cases) {
        // Desktop formats write the month as a capital M. The result keeps the same parts in lower
        // case, and the separator found between them becomes dateSeparator.
        const Locale locale = LocaleFromDesktop(c.format, c.decimal, c.thousands);
        EXPECT_EQ(locale.shortDateFormat, c.shortDateFormat) << c.format;
        EXPECT_EQ(locale.dateSeparator, c.dateSeparator) << c.format;
        EXPECT_EQ(locale.decimalSeparator, c.decimalSeparator) << c.format;
        EXPECT_EQ(locale.thousandsSeparator, c.thousandsSeparator) << c.format;
    }
}

TEST(Locale, FallsBackToTheDefaultForSettingsItCannotUse) {
    const struct {
        const char* format;
        const char* decimal;
        const char* thousands;
    } cases[] = {
        {"d MMM yyyy", ".", ","},    // month name, blank separator
        {"dd/MM-yyyy", ".", ","},    // two separators
        {"yyyy. MM. dd.", ",", " "}, // extra blanks and a trailing dot
        {"M/d/y", ".", ","},         // one-digit year
        {"ddd/MM/yy", ".", ","},     // weekday
        {"M/M/yy", ".", ","},        // no day
        {"M/d/yy/d", ".", ","},      // four parts
        {"Md/yy", ".", ","},         // parts run together
        {"", ".", ","},
        {"dd.MM.yyyy", "", "."},         // no decimal separator
        {"dd.MM.yyyy", "\xd9\xab", "."}, // decimal separator of two bytes
        {"dd.MM.yyyy", ",", ","},        // decimal and thousands the same
        {"dd.MM.yyyy", ",", "1"},
    };
    // One unusable setting discards all three. A bad decimal separator next to a usable date
    // format still gives the default m/d/yy, as the last four cases show.
    for (const auto& c : cases) {
        const Locale locale = LocaleFromDesktop(c.format, c.decimal, c.thousands);
        EXPECT_EQ(locale.shortDateFormat, "m/d/yy") << c.format << " " << c.decimal;
        EXPECT_EQ(locale.dateSeparator, '/');
        EXPECT_EQ(locale.decimalSeparator, '.');
        EXPECT_EQ(locale.thousandsSeparator, ',');
    }
}

// ---- Numbers

TEST(FormatNumber, RoundsHalfAwayFromZeroOnTheWrittenValue) {
    const Locale us;
    // Half-way cases round away from zero on the value as written in decimal, not as stored. The
    // double nearest 1.005 lies just below it, yet the text is 1.01, and -1.005 gives -1.01. A
    // result that rounds to zero loses its sign, and a value wider than the field is written in
    // full. %n groups thousands and takes two decimals when no precision is given: %6n with 1234.5
    // gives 1,234.50.
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%9.2f", 12.5, "    12.50"},
        {"%9.2f", 12.345, "    12.35"},
        {"%9.2f", 1.005, "     1.01"},
        {"%9.2f", -1.005, "    -1.01"},
        {"%9.2f", 2.675, "     2.68"},
        {"%9.2f", 0.125, "     0.13"},
        {"%9.2f", 1.0049, "     1.00"},
        {"%9.2f", 0.1 + 0.2, "     0.30"},
        {"%9.2f", 99.995, "   100.00"},
        {"%9.2f", 0.005, "     0.01"},
        {"%9.2f", 0.0049, "     0.00"},
        {"%9.2f", 0, "     0.00"},
        {"%9.2f", -0.0, "     0.00"},
        {"%9.2f", -0.001, "     0.00"},       // rounds to zero: no sign
        {"%9.2f", 1234567.891, "1234567.89"}, // wider than the field: written whole
        {"%10.4f", 1, "    1.0000"},
        {"%10.4f", 0.58500, "    0.5850"},
        {"%10.4f", 1.23455, "    1.2346"},
        {"%12.2n", 1234567.891, "1,234,567.89"},
        {"%12.2n", 999.995, "    1,000.00"},
        {"%12.2n", 999.99, "      999.99"},
        {"%12.2n", -1234.5, "   -1,234.50"},
        {"%12.2n", 100000, "  100,000.00"},
        {"%13.2n", -999999.999, "-1,000,000.00"},
        {"%13.2n", 123456789012.34, "123,456,789,012.34"},
        {"%13.2n", 0.5, "         0.50"},
        {"%d", 42, "42"},
        {"%d", -7, "-7"},
        {"%d", 2147483647, "2147483647"},
        {"%d", 0, "0"},
        {"%5d", 12, "   12"},
        {"%.1f", 0.25, "0.3"},
        {"%6n", 1234.5, "1,234.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.format, c.value, us), c.text) << c.format << " " << c.value;
    }
}

TEST(FormatNumber, UsesTheLocaleSeparators) {
    const Locale de = German();
    // The locale changes only the separators. %d is written without grouping in every case here,
    // so 1234 stays ungrouped.
    EXPECT_EQ(FormatNumber("%13.2n", 1234567.5, de), " 1.234.567,50");
    EXPECT_EQ(FormatNumber("%13.2n", -1234.5, de), "    -1.234,50");
    EXPECT_EQ(FormatNumber("%9.2f", 1234.5, de), "  1234,50");
    EXPECT_EQ(FormatNumber("%d", 1234, de), "1234");
}

TEST(FormatNumber, WritesValuesThatAreNoNumbersWithoutFailing) {
    const Locale us;
    // NaN and the infinities are written in capitals, right-aligned to the field width, instead of
    // throwing.
    EXPECT_EQ(FormatNumber("%9.2f", std::nan(""), us), "      NAN");
    EXPECT_EQ(FormatNumber("%9.2f", std::numeric_limits<double>::infinity(), us), "      INF");
    EXPECT_EQ(FormatNumber("%9.2f", -std::numeric_limits<double>::infinity(), us), "     -INF");
}

TEST(FormatNumber, RejectsFormatsItDoesNotKnow) {
    const Locale us;
    // Each of these throws std::invalid_argument: a trailing blank, a left-align flag, text before
    // the percent sign, a precision on %d and a width as large as 9999.
    for (const char* format :
         {"", "%", "9.2f", "%9.2x", "%9.2", "%9.f", "%.2d", "%9.2f ", "%-9.2f", "x%d", "%9999d"}) {
        EXPECT_THROW(FormatNumber(format, 1, us), std::invalid_argument) << format;
    }
}

TEST(StrToInt, ReadsWholeNumbersWithBlanksInFront) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {"   7", 7},
                 {"-5", -5},
                 {"+5", 5},
                 {"0", 0},
                 {" -0", 0},
                 {"0012", 12},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1}};
    // Blanks count only in front. A leading sign and leading zeros are read, and the range from
    // -2147483648 to 2147483647 is accepted.
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(StrToInt, RejectsWithThePlatformMessage) {
    for (const char* text : {"", "    ", "12 ", "1 2", "abc", "12a", "+-5", "-", "1.5",
                             "2147483648", "-2147483649", "99999999999999999999999"}) {
        // Trailing or inner blanks, a lone sign, a decimal point and anything past the int range
        // are all refused. The message quotes the text exactly as given, blanks included.
        EXPECT_EQ(ErrorOf([&] { StrToInt(text); }),
                  "'" + std::string(text) + "' is not a valid integer value");
    }
}

TEST(StrToFloat, ReadsTheLocaleDecimalSeparator) {
    const Locale us;
    const Locale de = German();
    const struct {
        const char* text;
        const Locale& locale;
        double value;
    } cases[] = {
        {"12.5", us, 12.5}, {"  12.5  ", us, 12.5}, {"-12.30", us, -12.3}, {"+3", us, 3},
        {"5.", us, 5},      {".5", us, 0.5},        {".", us, 0},          {"-.", us, 0},
        {"1e3", us, 1000},  {"1.5E-2", us, 0.015},  {"12,5", de, 12.5},    {",", de, 0},
        {"1e+2", us, 100},
    };
    // Unlike StrToInt, blanks are allowed on both sides, and only the locale's decimal separator
    // counts. A separator with no digits reads as zero, and '-.' gives a negative zero. The
    // signbit check after the loop catches that case, because EXPECT_EQ cannot tell -0 from 0.
    for (const auto& c : cases) {
        EXPECT_EQ(StrToFloat(c.text, c.locale), c.value) << c.text;
    }
    EXPECT_TRUE(std::signbit(StrToFloat("-.", us)));
}

TEST(StrToFloat, RejectsWithThePlatformMessage) {
    const Locale us;
    const Locale de = German();
    const struct {
        const char* text;
        const Locale& locale;
    } cases[] = {
        {"", us},     {"   ", us},   {"-", us},       {"abc", us}, {"1.2.3", us}, {"1,5", us},
        {"12.5", de}, {"1e", us},    {"1e+", us},     {".e5", us}, {"1 2", us},   {"nan", us},
        {"inf", us},  {"1e999", us}, {"1,234.5", us}, {"--1", us}, {"0x10", us},
    };
    // The US locale refuses a comma and the German one a dot, so no thousands separator is ever
    // read. nan, inf, hexadecimal and an exponent past the double range are refused too.
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { StrToFloat(c.text, c.locale); }),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

TEST(NormalizeAmount, ReformatsTheTypedAmount) {
    const Locale us;
    const Locale de = German();
    // Text that reads as a negative zero keeps its minus and is right-aligned to the typed length,
    // not the format width. '-.' gives the five characters '-0.00', and an 11-character entry
    // gives 11. Any other value is written by the format, so '12' widens to nine characters, and
    // '-0.001' loses its sign after rounding.
    const struct {
        const char* text;
        const char* format;
        const Locale& locale;
        const char* result;
    } cases[] = {
        {"   12.5  ", "%9.2f", us, "    12.50"},
        {"    -0.00", "%9.2f", us, "    -0.00"}, // the minus typed in front of zero is kept
        {"  -12.30", "%9.2f", us, "   -12.30"},
        {"     .   ", "%9.2f", us, "     0.00"},
        {"12", "%9.2f", us, "    12.00"},
        {"  - 1 2 .", "%9.2f", us, "   -12.00"},
        {"-.", "%9.2f", us, "-0.00"},
        {"   -  .  ", "%9.2f", us, "    -0.00"},
        {"   -  .    ", "%9.2f", us, "      -0.00"}, // padded to the typed length
        {"-0.001", "%9.2f", us, "     0.00"},        // a negative number that rounds to zero
        {"1e3", "%9.2f", us, "  1000.00"},
        {"12.345", "%9.2f", us, "    12.35"},
        {"    1", "%10.4f", us, "    1.0000"},
        {"  1.23456", "%10.4f", us, "    1.2346"},
        {"   12,5  ", "%9.2f", de, "    12,50"},
        {"    -,   ", "%9.2f", de, "    -0,00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeAmount(c.text, c.format, c.locale), c.result) << "'" << c.text << "'";
    }
}

// Unlike StrToFloat, the message quotes the text with its blanks trimmed, so an all-blank entry is
// reported as ''.
TEST(NormalizeAmount, RejectsTextThatIsNoNumber) {
    const Locale us;
    const Locale de = German();
    EXPECT_EQ(ErrorOf([&] { NormalizeAmount("", "%9.2f", us); }),
              "'' is not a valid floating point value");
    EXPECT_EQ(ErrorOf([&] { NormalizeAmount("         ", "%9.2f", us); }),
              "'' is not a valid floating point value");
    EXPECT_EQ(ErrorOf([&] { NormalizeAmount("  12a ", "%9.2f", us); }),
              "'12a' is not a valid floating point value");
    EXPECT_EQ(ErrorOf([&] { NormalizeAmount(" 1.2.3", "%9.2f", us); }),
              "'1.2.3' is not a valid floating point value");
    EXPECT_EQ(ErrorOf([&] { NormalizeAmount("   12.50", "%9.2f", de); }),
              "'12.50' is not a valid floating point value");
}

TEST(PadLeft, PutsBlanksInFrontUpToTheWidth) {
    const struct {
        int n;
        int width;
        const char* text;
    } cases[] = {{7, 4, "   7"},      {-1, 4, "  -1"},
                 {12345, 4, "12345"}, {0, 8, "       0"},
                 {1234, 4, "1234"},   {5, 0, "5"},
                 {5, -3, "5"},        {-2147483647 - 1, 4, "-2147483648"}};
    // Numbers wider than the width are kept whole, and a zero or negative width adds nothing. The
    // smallest int keeps its sign and all ten digits.
    for (const auto& c : cases) {
        EXPECT_EQ(PadLeft(c.n, c.width), c.text) << c.n << " " << c.width;
    }
}

// ---- Dates

TEST_F(Conversions, FormatDateWritesEachPartOfTheFormat) {
    // The 0.75 of a day added here checks that the time part never reaches the date text.
    const DateTime march5 = EncodeDate(2026, 3, 5) + 0.75;
    const DateTime dec31 = EncodeDate(1999, 12, 31);
    const struct {
        DateTime date;
        const char* format;
        const Locale& locale;
        const char* text;
    } cases[] = {
        {march5, "m/d/yy", us, "3/5/26"},         {march5, "MM/DD/YY", us, "03/05/26"},
        {dec31, "m/d/yy", us, "12/31/99"},        {march5, "d.m.yyyy", de, "5.3.2026"},
        {march5, "DD.MM.YYYY", de, "05.03.2026"}, {march5, "yyyy-mm-dd", us, "2026-03-05"},
        {march5, "m/d/yy", de, "3.5.26"}, // '/' stands for the date separator
        {EncodeDate(2005, 1, 9), "yy", us, "05"}, {EncodeDate(987, 1, 9), "yyyy", us, "0987"},
    };
    // A single lower-case letter writes the number without padding, while doubled or upper-case
    // letters pad to two digits. yyyy pads the year to four digits, so 987 gives 0987, and yy
    // keeps the last two.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDate(c.date, c.format, c.locale), c.text) << c.format;
    }
    // ShortDateText uses the locale's own shortDateFormat, which is why the German locale gives a
    // four-digit year.
    EXPECT_EQ(ShortDateText(march5, us), "3/5/26");
    EXPECT_EQ(ShortDateText(march5, de), "5.3.2026");
}

TEST_F(Conversions, TryParseShortDateReadsTypedDates) {
    const Locale iso = Iso();
    const struct {
        const char* text;
        const Locale& locale;
        Ymd date;
    } cases[] = {
        {" 3/ 5/96", us, {2096, 3, 5}}, // two-digit years fall in the current century
        {"3/5/96", us, {2096, 3, 5}},       {"03/05/1996", us, {1996, 3, 5}},
        {"12/31/00", us, {2000, 12, 31}},   {"2/29/96", us, {2096, 2, 29}},
        {" 3 / 5 / 30 ", us, {2030, 3, 5}}, {"3/5", us, {2026, 3, 5}}, // no year: the current year
        {"5.3.96", de, {2096, 3, 5}},       {"05.03.1996", de, {1996, 3, 5}},
        {"5.3", de, {2026, 3, 5}},          {"1996-3-5", iso, {1996, 3, 5}},
        {"3-5", iso, {2026, 3, 5}},
    };
    // Parts are read in the locale's order with its separator, and blanks around any part are
    // skipped. A missing year takes the pinned clock's year, and a two-digit year lands in the
    // clock's century, so 96 becomes 2096.
    for (const auto& c : cases) {
        DateTime date = 0;
        ASSERT_TRUE(TryParseShortDate(c.text, c.locale, date)) << c.text;
        EXPECT_EQ(date, EncodeDate(c.date.year, c.date.month, c.date.day)) << c.text;
    }
}

TEST_F(Conversions, TryParseShortDateRefusesWhatIsNoDate) {
    const struct {
        const char* text;
        const Locale& locale;
    } cases[] = {
        {"  /  /  ", us}, {" 3/ 5/  ", us}, {"", us},          {"3", us},       {"13/5/96", us},
        {"2/29/97", us},  {"2/30/96", us},  {"0/5/96", us},    {"3/0/96", us},  {"3-5-96", us},
        {"3/5/96x", us},  {"3/5/96/1", us}, {"3/5/12345", us}, {"-3/5/96", us}, {"3.5.96", us},
        {"3/5/96", de},   {"31.2.96", de},
    };
    // On failure the out value must stay as it was, hence the -1 start. StrToDate must refuse the
    // same texts with a message. The cases refused are: blank parts, a month or day out of range,
    // the other locale's separator, trailing text, a fourth part, a five-digit year, a leading
    // minus, and a day past the month's end such as 2/29/97.
    for (const auto& c : cases) {
        DateTime date = -1;
        EXPECT_FALSE(TryParseShortDate(c.text, c.locale, date)) << c.text;
        EXPECT_EQ(date, -1) << c.text;
        EXPECT_EQ(ErrorOf([&] { StrToDate(c.text, c.locale); }),
                  "'" + std::string(c.text) + "' is not a valid date");
    }
}

TEST_F(Conversions, TypedTwoDigitYearsAreStoredInTheCenturyWindow) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"3/5/95", "19950305"},
                 {"3/5/30", "20300305"},
                 {"3/5/85", "20850305"},
                 {"3/5/86", "19860305"},
                 {"2/29/96", "19960229"}};
    // The stored text shows a window rather than the plain current century: 85 and below go to
    // 20xx, 86 and above to 19xx. So 2/29/96, which TryParseShortDate alone puts in 2096, is
    // stored as 19960229.
    for (const auto& c : cases) {
        EXPECT_EQ(DateToDTOS(StrToDate(c.typed, us)), c.stored) << c.typed;
    }
}

TEST_F(Conversions, CheckDateTextRewritesAGoodDateInTheShortFormat) {
    const struct {
        const char* typed;
        const Locale& locale;
        const char* rewritten;
    } cases[] = {
        {" 3/ 5/96", us, "3/5/96"},
        {"12/31/99", us, "12/31/99"},
        {"3/5", us, "3/5/26"},
        {"5.3.96", de, "5.3.2096"},
    };
    // A date that parses is written back in place in the locale's short format. Blanks are
    // dropped, a missing year is filled in, and no message is shown.
    for (const auto& c : cases) {
        RecordedMessages messages;
        std::string text = c.typed;
        EXPECT_TRUE(CheckDateText(text, c.locale, messages)) << c.typed;
        EXPECT_EQ(text, c.rewritten);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(Conversions, CheckDateTextWarnsAndKeepsABadDate) {
    // Each bad entry gives false and exactly one Ok-only warning. The typed text is left untouched
    // so it can still be corrected.
    for (const char* typed : {"  /  /  ", "13/ 5/96", " 2/30/26"}) {
        RecordedMessages messages;
        std::string text = typed;
        EXPECT_FALSE(CheckDateText(text, us, messages));
        EXPECT_EQ(text, typed);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
        EXPECT_EQ(messages.shown[0].text, "Invalid Date Entered");
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    }
}

TEST(ReportDateFormat, DoublesOneLetterPartsInUpperCase) {
    const struct {
        const char* shortDateFormat;
        const char* report;
    } cases[] = {
        {"m/d/yy", "MM/DD/YY"},     {"d.m.yyyy", "DD.MM.YYYY"}, {"dd/mm/yyyy", "DD/MM/YYYY"},
        {"yyyy-m-d", "YYYY-MM-DD"}, {"mm/d/yy", "MM/DD/YY"},    {"M/DD/YY", "MM/DD/YY"},
    };
    // Each one- or two-letter part becomes two upper-case letters, four-letter years stay four,
    // and the separators are kept as they are.
    for (const auto& c : cases) {
        Locale locale;
        locale.shortDateFormat = c.shortDateFormat;
        EXPECT_EQ(ReportDateFormat(locale), c.report) << c.shortDateFormat;
    }
}

TEST_F(Conversions, ReportDateFormatGivesDatesOfOneWidth) {
    // Every part is padded, so one-digit and two-digit months and days give texts of the same
    // width.
    const std::string format = ReportDateFormat(us);
    EXPECT_EQ(FormatDate(EncodeDate(2026, 1, 2), format, us), "01/02/26");
    EXPECT_EQ(FormatDate(EncodeDate(2026, 12, 31), format, us), "12/31/26");
}

// ---- Keys and lists

TEST(KeyText, KeepsAtMostSixtyCharacters) {
    // Text up to 60 characters, the empty string included, comes back unchanged; longer text keeps
    // its first 60.
    EXPECT_EQ(KeyText("19960305   7"), "19960305   7");
    EXPECT_EQ(KeyText(""), "");
    EXPECT_EQ(KeyText(std::string(60, 'k')), std::string(60, 'k'));
    EXPECT_EQ(KeyText(std::string(70, 'k')), std::string(60, 'k'));
}

TEST(IndexOfText, GivesTheFirstMatchOrMinusOne) {
    // Feb appears twice so the test can see that the first index, 1, is the one returned.
    const std::vector<std::string> list{"Jan", "Feb", "Mar", "Feb"};
    EXPECT_EQ(IndexOfText(list, "Jan"), 0);
    EXPECT_EQ(IndexOfText(list, "Feb"), 1);
    EXPECT_EQ(IndexOfText(list, "Apr"), -1);
    EXPECT_EQ(IndexOfText(list, "feb"), -1); // case counts
    EXPECT_EQ(IndexOfText({}, "Jan"), -1);
}

} // namespace
} // namespace plr

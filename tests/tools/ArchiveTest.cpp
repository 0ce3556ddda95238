// Archive and de-archive on a small EXP5 and INC5: the records of the range flagged in both
// tables, both ends included, whatever their flag was; the rest untouched; the progress over
// both tables; the default range, the last complete fiscal year.
#include "../data/OtherProgram.h"
#include "Books.h"

#include "data/Convert.h"
#include "tools/Archive.h"

namespace plr {

// Lets GoogleTest print an ArchiveCounts as its three counts when a comparison fails.
void PrintTo(const ArchiveCounts& c, std::ostream* out) {
    *out << "{" << c.expenses << " expenses, " << c.income << " income, " << c.changed
         << " changed}";
}

namespace {

using test::Expense;
using test::Income;

const Locale locale = Locale::Default();

// The fields are date, account and amount, then optionally folder, archive flag and deleted flag.
// The fourth record is already archived but lies after the range, the fifth is already archived
// inside it, and the sixth is deleted.
const std::vector<Expense> expenses = {
    {"20250101", 5, "1.00"},          {"20251231", 5, "2.00"},
    {"20241231", 5, "3.00"},          {"20260101", 5, "4.00", 1, true},
    {"20250615", 7, "5.00", 2, true}, {"20250301", 5, "6.00", 1, false, true},
};
// The fields are date, account, amount and description, then the imported flag and folder; the
// third record is imported and filed in folder 2.
const std::vector<Income> income = {
    {"20250201", 3, "7.00", "Sale"},
    {"20260102", 3, "8.00", "Sale"},
    {"20250505", 4, "9.00", "Payment on Invoice #1", true, 2},
};

const DateRange year2025{EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)};

// Reads the flags in stored order with deleted records included, so index 5 is the deleted
// expense.
std::vector<bool> expenseFlags(const std::filesystem::path& dir) {
    std::vector<bool> flags;
    for (const Expense& e : test::ReadExpenses(dir))
        flags.push_back(e.archive);
    return flags;
}

std::vector<bool> incomeFlags(const std::filesystem::path& dir) {
    std::vector<bool> flags;
    for (const Income& i : test::ReadIncome(dir))
        flags.push_back(i.archive);
    return flags;
}

class ArchiveTest : public test::BooksTest {
  protected:
    // Opens a fresh Database on each call and clears the recorded steps, so each expectation sees
    // only this run's progress.
    ArchiveCounts run(const ArchiveModeRow& mode, const DateRange& range) {
        Database db(dir.path());
        progress.steps.clear();
        return ArchiveRecords(db, mode, range, progress);
    }

    test::ProgressRecorder progress;
};

TEST_F(ArchiveTest, ArchiveFlagsTheRecordsOfTheRangeInBothTables) {
    test::AddExpenses(dir.path(), expenses);
    test::AddIncome(dir.path(), income);
    // For 2025, the expenses dated 0101, 0615 and 1231 give 3 and the income dated 0201 and 0505
    // gives 2. Changed is 4 because the 0615 expense was already flagged.
    EXPECT_EQ(run(ArchiveMode, year2025), (ArchiveCounts{3, 2, 4}));
    EXPECT_EQ(expenseFlags(dir.path()), (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_EQ(incomeFlags(dir.path()), (std::vector<bool>{true, false, true}));
    // Nine records counted, eight visited: the deleted expense is in no tag.
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"show Archiving Data", "11", "22", "33",
                                                        "44", "55", "66", "77", "88", "hide "}));
    EXPECT_EQ(test::Problems(dir.path()), "");
}

TEST_F(ArchiveTest, DeArchivingTheRangeClearsEveryFlagOfItIncludingEarlierOnes) {
    test::AddExpenses(dir.path(), expenses);
    test::AddIncome(dir.path(), income);
    run(ArchiveMode, year2025);
    // After the archive run all five in-range records are flagged, so de-archiving changes all
    // five; the 2026 expense outside the range keeps its flag.
    EXPECT_EQ(run(DeArchiveMode, year2025), (ArchiveCounts{3, 2, 5}));
    EXPECT_EQ(expenseFlags(dir.path()),
              (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(incomeFlags(dir.path()), (std::vector<bool>{false, false, false}));
    // Amounts, dates and the rest of the records are as they were.
    std::vector<Expense> unflagged = expenses;
    // The only record whose flag ends up different from how it was added is the June expense that
    // started out archived.
    unflagged[4].archive = false;
    EXPECT_EQ(test::ReadExpenses(dir.path()), unflagged);
    EXPECT_EQ(test::ReadIncome(dir.path()), income);
}

TEST_F(ArchiveTest, CountingFindsWhatArchivingFlagsAndWritesNothing) {
    test::AddExpenses(dir.path(), expenses);
    test::AddIncome(dir.path(), income);
    const test::FileBytes before = test::ReadFiles(dir.path());
    Database db(dir.path());
    EXPECT_EQ(CountArchiveRecords(db, ArchiveMode, year2025), (ArchiveCounts{3, 2, 4}));
    // De-archiving counts the same in-range records, but only one would change: the expense that
    // was flagged before any run.
    EXPECT_EQ(CountArchiveRecords(db, DeArchiveMode, year2025), (ArchiveCounts{3, 2, 1}));
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
}

TEST_F(ArchiveTest, AReversedRangeFlagsNothing) {
    test::AddExpenses(dir.path(), expenses);
    test::AddIncome(dir.path(), income);
    const test::FileBytes before = test::ReadFiles(dir.path());
    // A from date after the through date matches no date, so nothing is counted and no file byte
    // changes.
    EXPECT_EQ(run(ArchiveMode, {year2025.through, year2025.from}), (ArchiveCounts{0, 0, 0}));
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
}

TEST_F(ArchiveTest, EmptyTablesShowAndHideTheProgressBox) {
    EXPECT_EQ(run(DeArchiveMode, year2025), (ArchiveCounts{0, 0, 0}));
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"show Archiving Data", "hide "}));
}

TEST_F(ArchiveTest, TheRangeIsPutIntoTheCenturyWindow) {
    test::AddExpenses(dir.path(), {{"19950601", 5, "1.00"}});
    // "1/1/95" reads as 2095; stored dates lie from 1986 to 2085.
    const DateRange typed{*ReadArchiveDate("1/1/95", locale, messages),
                          *ReadArchiveDate("12/31/95", locale, messages)};
    EXPECT_EQ(typed.from, EncodeDate(2095, 1, 1));
    // The run matches the expense stored as 1995 although the typed range reads as 2095, so the
    // range is brought into the stored window before matching.
    EXPECT_EQ(run(ArchiveMode, typed), (ArchiveCounts{1, 0, 1}));
}

TEST_F(ArchiveTest, ADateFieldThatHoldsNoDateIsRefusedWithTheDateCheck) {
    EXPECT_EQ(ReadArchiveDate("2/30/26", locale, messages), std::nullopt);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid Date Entered");
    // Spaces padding the day and month are accepted.
    EXPECT_EQ(ReadArchiveDate(" 1/ 5/26", locale, messages), EncodeDate(2026, 1, 5));
}

TEST_F(ArchiveTest, ATableAnotherProgramHoldsStopsItBeforeAnythingChanges) {
    test::AddExpenses(dir.path(), expenses);
    test::AddIncome(dir.path(), income);
    const test::FileBytes before = test::ReadFiles(dir.path());
    {
        test::OtherProgram other(dir.path(), "INC5", 1);
        try {
            run(ArchiveMode, year2025);
            ADD_FAILURE() << "archived";
        } catch (const FatalError& failure) {
            EXPECT_STREQ(failure.what(),
                         "Unable to open file INC5.DBF\r\nProgram will now terminate.");
        }
    }
    // EXP5 is unchanged as well, so every table is opened before any record is written.
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
}

TEST(ArchiveRangeTest, TheDefaultRangeIsTheLastCompleteFiscalYear) {
    struct Case {
        int month, day; // the fiscal year's start
        DateTime today;
        DateRange expected;
    };
    // With a July 1 start and today March 15, 2026, the current fiscal year began July 1, 2025 and
    // is incomplete, so the range is the year before it. On July 1, 2026 itself, the year ending
    // June 30, 2026 is complete. A March 1 start ending in a leap year ends on February 29.
    const Case cases[] = {
        {1, 1, EncodeDate(2026, 3, 15), {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)}},
        {7, 1, EncodeDate(2026, 3, 15), {EncodeDate(2024, 7, 1), EncodeDate(2025, 6, 30)}},
        {7, 1, EncodeDate(2026, 7, 1), {EncodeDate(2025, 7, 1), EncodeDate(2026, 6, 30)}},
        {7, 15, EncodeDate(2026, 7, 14), {EncodeDate(2024, 7, 15), EncodeDate(2025, 7, 14)}},
        {3, 1, EncodeDate(2024, 3, 1), {EncodeDate(2023, 3, 1), EncodeDate(2024, 2, 29)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day));
        SetupRecord setup;
        setup.FyMonth = c.month;
        setup.FyDay = c.day;
        const DateRange range = DefaultArchiveRange(c.today, setup);
        EXPECT_EQ(ShortDateText(range.from, locale), ShortDateText(c.expected.from, locale));
        EXPECT_EQ(ShortDateText(range.through, locale), ShortDateText(c.expected.through, locale));
    }
}

} // namespace
} // namespace plr

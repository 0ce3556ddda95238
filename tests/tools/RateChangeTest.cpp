// The rate change on a small EXP5: Apply's checks in their order, which expenses the walk
// scales (the account's, dated within the range, both ends included), the new amounts in
// cents rounded half away from zero, and a new amount too large for its field refused
// before anything is written.
#include "Books.h"

#include "data/Convert.h"
#include "ledger/LedgerTexts.h"
#include "tools/RateChange.h"

#include <optional>

namespace plr {
namespace {

using test::Expense;

// One locale serves every read and apply in these tests, so each typed rate and date below is read
// the same way every time.
const Locale locale = Locale::Default();

// The fixture runs a rate change from its typed fields through to what reached disk, and keeps the
// count Apply returned in changed.
class RateChangeTest : public test::BooksTest {
  protected:
    // Apply with the fields as typed; the expenses afterwards.
    std::vector<Expense> apply(const RateChangeFields& fields) { return apply(dir.path(), fields); }
    // This overload takes the books directory so that each rounding case can use books of its own.
    std::vector<Expense> apply(const std::filesystem::path& books, const RateChangeFields& fields) {
        // A fresh Database on each call holds no state between calls, so a second apply sees only
        // what the first one wrote.
        Database db(books);
        OpenACC(db);
        OpenEXP5(db);
        // When the fields don't read, ApplyRateChange is never called and changed keeps whatever
        // it held before.
        if (const std::optional<RateChange> change = ReadRateChange(fields, locale, messages))
            changed = ApplyRateChange(db, *change, locale, messages);
        // The handles are closed before ReadExpenses reads the table back, so no handle of this
        // Database is still open on the files it reads.
        db.Code4Handle.closeAll();
        return test::ReadExpenses(books);
    }

    // This returns the texts of the shown messages in the order they came, so a test can compare
    // the whole list at once.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& message : messages.shown)
            texts.push_back(message.text);
        return texts;
    }

    // This holds what the last ApplyRateChange returned: the number of expenses it scaled, or
    // nullopt when it refused, as in the too-large case.
    std::optional<long> changed;
};

// Account 5 from 1 January through 30 June 2026, with old rate 0.5 and new rate 0.6, so each
// scaled amount is multiplied by 1.2.
RateChangeFields halfToSixTenths() {
    return {"    0.5000", "    0.6000", " 1/ 1/26", " 6/30/26", "   5 - Mileage"};
}

TEST_F(RateChangeTest, ScalesTheAccountsExpensesOfTheRangeAndNothingElse) {
    // Three of account 5's expenses lie in the range, two of them on its ends. The others are a
    // day after the range, a day before it, another account inside it, and two more of account 5
    // that carry extra values.
    test::AddExpenses(dir.path(), {
                                      {"20260101", 5, "100.00"},
                                      {"20260315", 5, "33.33"},
                                      {"20260630", 5, "10.05"},
                                      {"20260701", 5, "100.00"},
                                      {"20251231", 5, "100.00"},
                                      {"20260201", 7, "100.00"},
                                      {"20260202", 5, "50.00", 1, false, true},
                                      {"20260401", 5, "80.00", 2, true},
                                  });
    // Worked numbers: 100.00 x 1.2 = 120.00, 33.33 x 1.2 = 39.996 which rounds to 40.00, 10.05 x
    // 1.2 = 12.06 and 80.00 x 1.2 = 96.00. The record with the extra values 1, false, true is left
    // as it was.
    EXPECT_EQ(apply(halfToSixTenths()), (std::vector<Expense>{
                                            {"20260101", 5, "120.00"},
                                            {"20260315", 5, "40.00"},
                                            {"20260630", 5, "12.06"},
                                            {"20260701", 5, "100.00"},
                                            {"20251231", 5, "100.00"},
                                            {"20260201", 7, "100.00"},
                                            {"20260202", 5, "50.00", 1, false, true},
                                            {"20260401", 5, "96.00", 2, true},
                                        }));
    // Four were scaled: the records of 1 January, 15 March, 30 June and 1 April.
    EXPECT_EQ(changed, 4);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(test::Problems(dir.path()), "");
}

TEST_F(RateChangeTest, NewAmountsAreRoundedToCentsHalfAwayFromZero) {
    struct Case {
        const char* amount;
        const char* oldRate;
        const char* newRate;
        const char* expected;
    };
    // The two 0.015 cases show the direction of rounding: -0.015 becomes -0.02 and not -0.01, so
    // halves move away from zero on both signs.
    const Case cases[] = {
        {"0.01", "    1.0000", "    1.5000", "0.02"},      // 0.015
        {"-0.01", "    1.0000", "    1.5000", "-0.02"},    // -0.015
        {"-45.67", "    0.4000", "    0.5000", "-57.09"},  // -57.0875
        {"2.50", "    3.0000", "    1.0000", "0.83"},      // 0.8333...
        {"999.99", "    0.0001", "    0.0002", "1999.98"}, // the smallest rate the field takes
        {"12.34", "99999.9999", "    0.0001", "0.00"},     // 0.0000000123...
    };
    for (const Case& c : cases) {
        // The trace names the amount and both rates, so a failure shows which case broke.
        SCOPED_TRACE(c.amount + std::string(" x") + c.newRate + " /" + c.oldRate);
        // Each case gets its own books, so its single expense on 1 March is the only one in the
        // range.
        test::TestDir books;
        test::MakeBooks(books.path());
        test::AddExpenses(books.path(), {{"20260301", 5, c.amount}});
        // Only the rates change; the range and account 5 still hold the expense.
        RateChangeFields fields = halfToSixTenths();
        fields.oldRate = c.oldRate;
        fields.newRate = c.newRate;
        EXPECT_EQ(apply(books.path(), fields), (std::vector<Expense>{{"20260301", 5, c.expected}}));
    }
}

TEST_F(RateChangeTest, ApplyingTheSameChangeTwiceScalesTwice) {
    test::AddExpenses(dir.path(), {{"20260110", 5, "100.00"}});
    apply(halfToSixTenths());
    // 100.00 x 1.2 = 120.00 on the first run, then 120.00 x 1.2 = 144.00 on the second: Apply
    // keeps no record of a change it has already made.
    EXPECT_EQ(apply(halfToSixTenths()), (std::vector<Expense>{{"20260110", 5, "144.00"}}));
}

TEST_F(RateChangeTest, ARangeWithoutTheAccountsExpensesChangesNoByte) {
    // Account 7's expense lies in the range and account 5's expense lies in July, so no record
    // matches.
    test::AddExpenses(dir.path(), {{"20260110", 7, "100.00"}, {"20260710", 5, "100.00"}});
    // The bytes of every file are kept, so the check after Apply also covers headers and files
    // that are not tables.
    const test::FileBytes before = test::ReadFiles(dir.path());
    apply(halfToSixTenths());
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
}

// With rates 1 to 20, the first expense becomes 2000.00 and fits, while the second becomes
// 18000000.00 and does not.
TEST_F(RateChangeTest, ANewAmountTooLargeForItsFieldIsRefusedBeforeAnythingIsWritten) {
    test::AddExpenses(dir.path(), {{"20260110", 5, "100.00"}, {"20260301", 5, "900000.00"}});
    const test::FileBytes before = test::ReadFiles(dir.path());
    RateChangeFields fields = halfToSixTenths();
    fields.oldRate = "    1.0000";
    fields.newRate = "   20.0000";
    apply(fields);
    // A refusal leaves changed as nullopt even though the fields read.
    EXPECT_EQ(changed, std::nullopt);
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "The expense of 3/1/26 (record 2, amount 900000.00) would become "
                           "18000000.00, more than an amount can hold.\r\nNothing was changed."}));
    // Record 1 fits and comes before record 2, yet it is unchanged, so every new amount is checked
    // before the first one is written.
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
}

TEST_F(RateChangeTest, ApplysChecksRefuseInTheirOrderAndChangeNothing) {
    struct Case {
        const char* what;
        RateChangeFields fields;
        std::string_view message;
    };
    const std::string_view conversion = ConversionFailedMessage;
    // The cases show the order of the checks. A zero rate is reported before a reversed range, and
    // equal rates before a reversed range. A field that does not read is reported before any of
    // them, even with zero rates.
    const Case cases[] = {
        {"both rates 0",
         {"    0.0000", "    0.0000", "1/1/26", "6/30/26", "   5 - Mileage"},
         RatesZeroMessage},
        {"new rate 0",
         {"    0.5000", "    0.0000", "1/1/26", "6/30/26", "   5 - Mileage"},
         RatesZeroMessage},
        {"rate 0 and the range reversed",
         {"    0.0000", "    0.5000", "7/1/26", "6/30/26", "   5 - Mileage"},
         RatesZeroMessage},
        {"equal rates",
         {"    0.5000", "      .5  ", "1/1/26", "6/30/26", "   5 - Mileage"},
         RatesEqualMessage},
        {"equal rates and the range reversed",
         {"    0.5000", "    0.5000", "7/1/26", "6/30/26", "   5 - Mileage"},
         RatesEqualMessage},
        {"the range reversed",
         {"    0.5000", "    0.6000", "7/1/26", "6/30/26", "   5 - Mileage"},
         DatesReversedMessage},
        {"a rate that is no number",
         {"    0.5000", "   1 2.   ", "1/1/26", "6/30/26", "   5 - Mileage"},
         conversion},
        {"a date that is no date",
         {"    0.0000", "    0.0000", "13/1/26", "6/30/26", "   5 - Mileage"},
         conversion},
        {"no account selected", {"    0.5000", "    0.6000", "1/1/26", "6/30/26", ""}, conversion},
        {"an account typed into the box",
         {"    0.5000", "    0.6000", "1/1/26", "6/30/26", "Mileage"},
         conversion},
    };
    // The one expense lies in the range for account 5, so a case that got past the checks would
    // change bytes.
    test::AddExpenses(dir.path(), {{"20260110", 5, "100.00"}});
    const test::FileBytes before = test::ReadFiles(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared so that each case counts only its own.
        messages.shown.clear();
        apply(c.fields);
        // ASSERT stops this test before indexing an empty list when a case shows no message.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
        // This compares against the bytes taken before the loop, so no case may leave a change
        // behind for the next.
        EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
    }
}

TEST_F(RateChangeTest, BothDatesArePutIntoTheCenturyWindow) {
    const std::optional<RateChange> change = ReadRateChange(
        {"    0.5000", "    0.6000", "1/1/95", "12/31/95", "   5 - Mileage"}, locale, messages);
    ASSERT_TRUE(change);
    // The account number is read from the start of the chosen entry "   5 - Mileage".
    EXPECT_EQ(change->account, 5);
    // This is an exact double comparison, so the rate that was read must equal the literal.
    EXPECT_EQ(change->oldRate, 0.5);
    EXPECT_EQ(change->newRate, 0.6);
    EXPECT_EQ(change->range.from, EncodeDate(1995, 1, 1));
    EXPECT_EQ(change->range.through, EncodeDate(1995, 12, 31));
}

} // namespace
} // namespace plr

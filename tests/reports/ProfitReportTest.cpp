// The weekly and monthly profit report and the tax flags of accounts on a small data
// directory: every row written out by hand from the records below.
#include "TransactionReportFixture.h"

#include "reports/Profit.h"

#include <gtest/gtest.h>

namespace plr::test {

namespace {

using Rows = std::vector<std::string>;

const std::string kZeroAmounts =
    "|R29         0.00|R43         0.00|R57         0.00|R71         0.00"
    "|R85         0.00|R99         0.00";

class ProfitReportTest : public TransactionReportTest {
  protected:
    void SetUp() override {
        TransactionReportTest::SetUp();
        AddFolders({{1, "Main Office"}, {2, "Job Site"}});
        AddAccounts(
            "ACCI",
            {{1, "Sales", true}, {2, "Interest", false}, {3, "Old Sales", true, /*deleted*/ true}});
        AddAccounts(
            "ACC",
            {{5, "Supplies", true}, {9, "Old Rent", true, /*deleted*/ true}, {12, "Meals", false}});
        AddIncome({
            {"19970304", 1, 1, "Before", "50.00"},
            {"19970305", 1, 1, "Sale", "100.00"},
            {"19970311", 2, 1, "Interest", "20.00"},
            {"19970312", 3, 1, "Old sale", "7.50"},
            {"19970314", 1, 2, "Job sale", "60.00"},
            {"19970325", 1, 1, "Big sale", "1234.56"},
            {"19970326", 1, 1, "After", "999.00"},
        });
        AddExpenses({
            {"19970306", 1, 5, 1, "Paper", "40.00", ""},
            {"19970318", 2, 12, 1, "Lunch", "10.25", ""},
            {"19970319", 3, 9, 1, "Old rent", "3.00", ""},
            {"19970320", 4, 5, 1, "Pens", "2.00", ""},
            {"19970321", 5, 99, 1, "No account", "1.00", ""},
            {"19970322", 6, 5, 2, "Elsewhere", "8.00", ""},
        });
        OpenTables();
    }

    // The first cell of each row from the first bucket row on (nine header lines).
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const std::string& row : ShownRows(9))
            labels.push_back(row.substr(0, row.find('|')));
        return labels;
    }
};

TEST_F(ProfitReportTest, WeeksRunFromTheWeekdayOfTheFirstDay) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1997, 3, 5), EncodeDate(1997, 3, 25)); // Wednesday to Tuesday

    ProfitReport(Run(), true);

    // Income of the deleted account 3 is nontaxable; expenses of the deleted account 9
    // and of account 99, which never existed, are nondeductible. Folder 2 is left out.
    EXPECT_EQ(
        ShownRows(),
        (Rows{
            "L00Page 1|R994/15/26",
            "",
            "C49Main Office Profit Report|||||||B",
            "C49for 3/5/97 through 3/25/97|||||||B",
            "",
            "L00",
            "",
            "L00Week|R29Taxable|R43Deductible|R57Taxable|R71Nontaxable|R85Nondeductible|R99Net",
            "L00Ending|R29Income|R43Expenses|R57Profit|R71Income|R85Expenses|R99Profit|U",
            "L0003/11/97|R29       100.00|R43        40.00|R57        60.00|R71        20.00"
            "|R85         0.00|R99        80.00",
            "L0003/18/97|R29         0.00|R43         0.00|R57         0.00|R71         7.50"
            "|R85        10.25|R99        -2.75",
            "L0003/25/97|R29     1,234.56|R43         2.00|R57     1,232.56|R71         0.00"
            "|R85         4.00|R99     1,228.56|U",
            "L00Totals|R29     1,334.56|R43        42.00|R57     1,292.56|R71        27.50"
            "|R85        14.25|R99     1,305.81",
        }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].marks,
              (Rows{"9 data 1997-03-11", "10 data 1997-03-18", "11 data 1997-03-25", "12 data"}));
    EXPECT_EQ(
        shown[0].csvColumns,
        (Rows{"Week Ending | 0 Date", "Taxable Income | 1 Amount", "Deductible Expenses | 2 Amount",
              "Taxable Profit | 3 Amount", "Nontaxable Income | 4 Amount",
              "Nondeductible Expenses | 5 Amount", "Net Profit | 6 Amount"}));
    // 6, 12 and 18 of the 20 days.
    EXPECT_EQ(progress.steps, (Rows{"show Building Report", "30", "60", "90", "hide "}));
    EXPECT_TRUE(messages.texts.empty());
}

// Looking up an account for every record leaves in the buffers the last record read (of
// any folder) and the account the last lookup to find one loaded: for expenses account 5
// of 20 March, since account 99 of 21 March is found nowhere.
TEST_F(ProfitReportTest, BuffersHoldWhatTheLastLookupsLoaded) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1997, 3, 5), EncodeDate(1997, 3, 25));

    ProfitReport(Run(), true);

    EXPECT_EQ(db.IncBuf.IncDesc.substr(0, 8), "Big sale");
    EXPECT_EQ(db.ExpBuf.PayTo.substr(0, 9), "Elsewhere");
    EXPECT_EQ(db.AcciBuf.AccNo, 1);
    EXPECT_EQ(db.AccBuf.AccNo, 5);
}

TEST_F(ProfitReportTest, LastWeekEndsOnTheLastDayOfThePeriod) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 12));

    ProfitReport(Run(), true);

    EXPECT_EQ(ShownRows(9), (Rows{
                                "L0003/07/97|R29       150.00|R43        40.00|R57       110.00"
                                "|R71         0.00|R85         0.00|R99       110.00",
                                "L0003/12/97|R29         0.00|R43         0.00|R57         0.00"
                                "|R71        27.50|R85         0.00|R99        27.50|U",
                                "L00Totals|R29       150.00|R43        40.00|R57       110.00"
                                "|R71        27.50|R85         0.00|R99       137.50",
                            }));
}

TEST_F(ProfitReportTest, MonthsAreCalendarMonthsFromTheFirstOfTheFirstMonth) {
    folderChoice = std::vector<int>{1, 2};
    SetPeriod(EncodeDate(1997, 1, 15), EncodeDate(1997, 3, 10));

    ProfitReport(Run(), false);

    EXPECT_EQ(
        ShownRows(2),
        (Rows{
            "C49Profit Report|||||||B",
            "C49for 1/1/97 through 3/10/97|||||||B",
            "",
            "L00",
            "",
            "L00Month|R29Taxable|R43Deductible|R57Taxable|R71Nontaxable|R85Nondeductible|R99Net",
            "L00Ending|R29Income|R43Expenses|R57Profit|R71Income|R85Expenses|R99Profit|U",
            "L0001/31/97" + kZeroAmounts,
            "L0002/28/97" + kZeroAmounts,
            "L0003/10/97|R29       150.00|R43        40.00|R57       110.00|R71         0.00"
            "|R85         0.00|R99       110.00|U",
            "L00Totals|R29       150.00|R43        40.00|R57       110.00|R71         0.00"
            "|R85         0.00|R99       110.00",
            "",
            "",
            "L00Included Folders:|L18Main Office                   ",
            "|L18Job Site                      ",
        }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].csvColumns.front(), "Month Ending | 0 Date");
    // The moved start stays for the reports that follow.
    EXPECT_EQ(period.PeriodFrom, EncodeDate(1997, 1, 1));
    EXPECT_EQ(period.PeriodThrough, EncodeDate(1997, 3, 10));
    // 30, 57 and 66 of the 68 days.
    EXPECT_EQ(progress.steps, (Rows{"show Building Report", "44", "83", "97", "hide "}));
}

TEST_F(ProfitReportTest, BucketsOfLeapFebruaryAndOfASingleDay) {
    folderChoice = std::vector<int>{1};
    SetPeriod(EncodeDate(1996, 1, 20), EncodeDate(1996, 3, 15));
    ProfitReport(Run(), false);
    EXPECT_EQ(Labels(), (Rows{"L0001/31/96", "L0002/29/96", "L0003/15/96", "L00Totals"}));

    shown.clear();
    progress.steps.clear();
    SetPeriod(EncodeDate(1997, 3, 12), EncodeDate(1997, 3, 12));
    ProfitReport(Run(), true);
    EXPECT_EQ(ShownRows(9), (Rows{
                                "L0003/12/97|R29         0.00|R43         0.00|R57         0.00"
                                "|R71         7.50|R85         0.00|R99         7.50|U",
                                "L00Totals|R29         0.00|R43         0.00|R57         0.00"
                                "|R71         7.50|R85         0.00|R99         7.50",
                            }));
    // A single day counts as one day for the progress bar, of which none is done: the bar
    // stays at 0.
    EXPECT_EQ(progress.steps, (Rows{"show Building Report", "hide "}));

    shown.clear();
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 1));
    ProfitReport(Run(), false);
    EXPECT_EQ(Labels(), (Rows{"L0003/01/97", "L00Totals"}));
}

TEST_F(ProfitReportTest, PeriodStartingAfterItsEndHasNoBucket) {
    folderChoice = std::vector<int>{1};
    struct Case {
        bool weekly;
        DateTime from, through;
    };
    // The monthly report tests the start it has moved to the first of its month.
    const Case cases[] = {
        {true, EncodeDate(1997, 3, 25), EncodeDate(1997, 3, 5)},
        {false, EncodeDate(1997, 4, 2), EncodeDate(1997, 3, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weekly ? "weekly" : "monthly");
        messages.texts.clear();
        SetPeriod(c.from, c.through);
        ProfitReport(Run(), c.weekly);
        EXPECT_EQ(messages.texts, Rows{"Report contains no data."});
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProfitReportTest, NoFolderChosenMakesNoReportAndKeepsThePeriod) {
    SetPeriod(EncodeDate(1997, 1, 15), EncodeDate(1997, 3, 10));
    folderChoice.reset();
    ProfitReport(Run(), false);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(period.PeriodFrom, EncodeDate(1997, 1, 15));
}

// An account number the table lacks is neither taxable nor deductible; the account the
// seek lands on stays in the buffer, and none does when the seek runs off the end.
TEST_F(ProfitReportTest, TaxFlagsOfAccounts) {
    struct Case {
        bool (*flagOf)(Database&, int);
        int accNo;
        bool flag;
        int inBuffer; // -7: the buffer kept what it held
    };
    const Case cases[] = {
        {IsTaxable, 1, true, 1},       {IsTaxable, 2, false, 2},     {IsTaxable, 3, false, -7},
        {IsDeductible, 5, true, 5},    {IsDeductible, 9, false, 12}, {IsDeductible, 12, false, 12},
        {IsDeductible, 99, false, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accNo);
        db.AccBuf.AccNo = db.AcciBuf.AccNo = -7;
        EXPECT_EQ(c.flagOf(db, c.accNo), c.flag);
        EXPECT_EQ((c.flagOf == IsTaxable ? db.AcciBuf : db.AccBuf).AccNo, c.inBuffer);
    }
}

} // namespace

} // namespace plr::test

// The income, expense and account detail reports on a small data directory: every row
// written out by hand from the records below.
#include "TransactionReportFixture.h"

#include "reports/Detail.h"

#include <gtest/gtest.h>

namespace plr::test {

namespace {

using Rows = std::vector<std::string>;

class DetailReportTest : public TransactionReportTest {
  protected:
    void SetUp() override {
        TransactionReportTest::SetUp();
        AddFolders({{1, "Main Office"}, {2, "Job Site"}, {3, "Storage"}});
        AddAccounts("ACC",
                    {{5, "Office Supplies", true}, {7, "Travel", true}, {12, "Meals", false}});
        AddAccounts("ACCI", {{1, "Sales", true}, {2, "Interest", false}});
        // Record order differs from date order; the two of 5 March are ordered by account.
        AddExpenses({
            {"19970305", 101, 7, 1, "Air Lines", "250.00", "Trip to Denver"},
            {"19970305", 0, 5, 1, "Office Depot", "12.50", ""},
            {"19970310", 102, 12, 2, "   ", "30.25", "   "},
            {"19970312", 105, 5, 3, "Rent-A-Space", "7.00", ""},
            {"19970331", 103, 5, 1, "Paper Co", "1000.00", "  Reams  "},
            {"19970401", 104, 5, 1, "April Co", "5.00", ""},
            {"19970228", 99, 5, 1, "February Co", "1.00", ""},
        });
        // The two of 5 March keep their record order.
        AddIncome({
            {"19970320", 2, 1, "Bank interest", "3.10"},
            {"19970305", 2, 1, "Consulting fee", "500.00"},
            {"19970305", 1, 2, "Design work", "1250.00"},
            {"19970401", 1, 1, "April sale", "9.00"},
        });
        SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    }
};

TEST_F(DetailReportTest, ExpenseDetailListsThePeriodInDateOrderWithTotalAndFolders) {
    OpenTables();
    folderChoice = std::vector<int>{1, 2};

    ExpenseDetailReport(Run(), false);

    EXPECT_EQ(ShownRows(), (Rows{
                               "L00Page 1|R674/15/26",
                               "",
                               "C33Expense Detail Report|||||B",
                               "C33for 3/1/97 through 3/31/97|||||B",
                               "",
                               "L00",
                               "",
                               "L00Date|R19Check No|R24Acnt|L26Paid to / Memo|R67Amount|U",
                               "L0003/05/97|R190|R245|L26Office Depot|R67        12.50",
                               "L0003/05/97|R19101|R247|L26Air Lines|R67       250.00",
                               "|||L26Trip to Denver",
                               "L0003/10/97|R19102|R2412|L26|R67        30.25",
                               "L0003/31/97|R19103|R245|L26Paper Co|R67     1,000.00",
                               "|||L26Reams||U",
                               "L00TOTAL EXPENSES|R19|R24|L26|R67     1,292.75",
                               "",
                               "",
                               "L00Included Folders:|L18Main Office                   ",
                               "|L18Job Site                      ",
                           }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].marks,
              (Rows{"8 data 1997-03-05", "9 data 1997-03-05", "10 continuation",
                    "11 data 1997-03-10", "12 data 1997-03-31", "13 continuation", "14 data"}));
    EXPECT_EQ(shown[0].csvColumns,
              (Rows{"Date | 0 Date", "Check No | 1 Text", "Account | 2 Text", "Paid To | 3 Text",
                    "Memo | 3 Continuation", "Amount | 4 Amount"}));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(folderDialogs, 1);
    // Five records from 5 March to 31 March are read, the one of folder 3 included.
    EXPECT_EQ(progress.steps,
              (Rows{"show Building Report", "20", "40", "60", "80", "100", "hide "}));
    EXPECT_EQ(db.ExpBuf.PayTo.substr(0, 8), "Paper Co");
    EXPECT_EQ(doc.LastRow, -1) << "the document is freed";
}

TEST_F(DetailReportTest, IncomeDetailKeepsDescriptionsAsStored) {
    OpenTables();
    folderChoice = std::vector<int>{1, 2};

    IncomeDetailReport(Run(), false);

    EXPECT_EQ(ShownRows(),
              (Rows{
                  "L00Page 1|R724/15/26",
                  "",
                  "C36Income Detail Report||||B",
                  "C36for 3/1/97 through 3/31/97||||B",
                  "",
                  "L00",
                  "",
                  "L00Date|R18Account|L21Description|R72Amount|U",
                  "L0003/05/97|R182|L21Consulting fee                |R72       500.00",
                  "L0003/05/97|R181|L21Design work                   |R72     1,250.00",
                  "L0003/20/97|R182|L21Bank interest                 |R72         3.10|U",
                  "L00Total|R18|L21|R72     1,753.10",
                  "",
                  "",
                  "L00Included Folders:|L18Main Office                   ",
                  "|L18Job Site                      ",
              }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].marks,
              (Rows{"8 data 1997-03-05", "9 data 1997-03-05", "10 data 1997-03-20", "11 data"}));
    EXPECT_EQ(shown[0].csvColumns, (Rows{"Date | 0 Date", "Account | 1 Text",
                                         "Description | 2 Text", "Amount | 3 Amount"}));
}

TEST_F(DetailReportTest, ExpenseRowsAskForRoomForTheMemoLineAtEveryPageCheck) {
    OpenTables();
    folderChoice = std::vector<int>{1};
    // Eight header lines, then room for four lines. The third record would fit on line 12
    // without its memo line, but every record asks for two.
    linesPerPage = 12;

    ExpenseDetailReport(Run(), false);

    EXPECT_EQ(ShownRows(), (Rows{
                               "L00Page 1|R674/15/26",
                               "",
                               "C33Main Office Expense Detail Report|||||B",
                               "C33for 3/1/97 through 3/31/97|||||B",
                               "",
                               "L00",
                               "",
                               "L00Date|R19Check No|R24Acnt|L26Paid to / Memo|R67Amount|U",
                               "L0003/05/97|R190|R245|L26Office Depot|R67        12.50",
                               "L0003/05/97|R19101|R247|L26Air Lines|R67       250.00",
                               "|||L26Trip to Denver||U",
                               "EJECT",
                               "L00Page 2|R674/15/26",
                               "",
                               "C33Main Office Expense Detail Report|||||B",
                               "C33for 3/1/97 through 3/31/97|||||B",
                               "",
                               "L00",
                               "",
                               "L00Date|R19Check No|R24Acnt|L26Paid to / Memo|R67Amount|U",
                               "L0003/31/97|R19103|R245|L26Paper Co|R67     1,000.00",
                               "|||L26Reams||U",
                               "L00TOTAL EXPENSES|R19|R24|L26|R67     1,262.50",
                           }));
}

TEST_F(DetailReportTest, ExpenseAccountReportListsTheAccountInTheChosenFoldersOnly) {
    OpenTables();
    accountChoice = 1; // account 5, Office Supplies
    folderChoice = std::vector<int>{1, 2};

    ExpenseDetailReport(Run(), true);

    EXPECT_EQ(accountLists, Rows{"E"});
    // The record of account 5 in folder 3 is left out.
    EXPECT_EQ(ShownRows(2), (Rows{
                                "C33Office Supplies Expense Detail Report|||||B",
                                "C33for 3/1/97 through 3/31/97|||||B",
                                "",
                                "L00",
                                "",
                                "L00Date|R19Check No|R24Acnt|L26Paid to / Memo|R67Amount|U",
                                "L0003/05/97|R190|R245|L26Office Depot|R67        12.50",
                                "L0003/31/97|R19103|R245|L26Paper Co|R67     1,000.00",
                                "|||L26Reams||U",
                                "L00TOTAL EXPENSES|R19|R24|L26|R67     1,012.50",
                                "",
                                "",
                                "L00Included Folders:|L18Main Office                   ",
                                "|L18Job Site                      ",
                            }));
    EXPECT_EQ(db.AccBuf.AccNo, 5);
}

TEST_F(DetailReportTest, IncomeAccountReportOfOneFolderNamesFolderAndAccount) {
    OpenTables();
    accountChoice = 2; // account 2, Interest
    folderChoice = std::vector<int>{1};

    IncomeDetailReport(Run(), true);

    EXPECT_EQ(accountLists, Rows{"I"});
    EXPECT_EQ(ShownRows(2),
              (Rows{
                  "C36Main Office Interest Income Detail Report||||B",
                  "C36for 3/1/97 through 3/31/97||||B",
                  "",
                  "L00",
                  "",
                  "L00Date|R18Account|L21Description|R72Amount|U",
                  "L0003/05/97|R182|L21Consulting fee                |R72       500.00",
                  "L0003/20/97|R182|L21Bank interest                 |R72         3.10|U",
                  "L00Total|R18|L21|R72       503.10",
              }));
    EXPECT_EQ(db.AcciBuf.AccNo, 2);
}

// Exit (-1) and New (0) in the account list, and a record number the table does not have:
// no folder choice, no report, no message.
TEST_F(DetailReportTest, AccountReportWithoutAnAccountMakesNoReport) {
    OpenTables();
    folderChoice = std::vector<int>{1, 2};
    for (long choice : {-1L, 0L, 99L}) {
        for (auto report : {ExpenseDetailReport, IncomeDetailReport}) {
            SCOPED_TRACE(choice);
            accountChoice = choice;
            report(Run(), true);
        }
    }
    EXPECT_EQ(accountLists, (Rows{"E", "I", "E", "I", "E", "I"}));
    EXPECT_EQ(folderDialogs, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(progress.steps.empty());
}

TEST_F(DetailReportTest, ReportWithoutRecordsSaysSo) {
    OpenTables();
    folderChoice = std::vector<int>{1, 2};
    struct Case {
        const char* what;
        void (*report)(ReportRun&, bool);
        DateTime from, through;
    };
    const Case cases[] = {
        {"after the last record", ExpenseDetailReport, EncodeDate(1998, 1, 1),
         EncodeDate(1998, 1, 31)},
        {"only a record of a folder not chosen", ExpenseDetailReport, EncodeDate(1997, 3, 12),
         EncodeDate(1997, 3, 12)},
        {"between records", IncomeDetailReport, EncodeDate(1997, 3, 6), EncodeDate(1997, 3, 19)},
        {"reversed period", IncomeDetailReport, EncodeDate(1997, 3, 31), EncodeDate(1997, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.texts.clear();
        progress.steps.clear();
        SetPeriod(c.from, c.through);
        c.report(Run(), false);
        EXPECT_EQ(messages.texts, Rows{"Report contains no data."});
        EXPECT_EQ(progress.steps.front(), "show Building Report");
        EXPECT_EQ(progress.steps.back(), "hide ");
    }
    EXPECT_TRUE(shown.empty());
}

// The end of the period is found by comparing stored date texts: a record whose date text
// is no date is not read when its text lies after the end, and stops the report, as its
// load does, when it lies inside.
TEST_F(DetailReportTest, PeriodEndIsComparedOnTheStoredText) {
    AddExpenses({{"19970332", 106, 5, 1, "Not a date", "2.00", ""}});
    OpenTables();
    folderChoice = std::vector<int>{1, 2};

    ExpenseDetailReport(Run(), false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rows[14], "L00TOTAL EXPENSES|R19|R24|L26|R67     1,292.75");

    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 4, 30));
    progress.steps.clear();
    EXPECT_THROW(ExpenseDetailReport(Run(), false), ConversionError);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(progress.steps.back(), "hide ");
}

} // namespace

} // namespace plr::test

// The income, expense and account detail reports on a small data directory: every row
// written out by hand from the records below.
#include "TransactionReportFixture.h"

#include "reports/Detail.h"

#include <gtest/gtest.h>

namespace plr::test {

namespace {

using Rows = std::vector<std::string>;

// Fixture shared by the detail tests: three folders, three expense and two income accounts, seven
// expenses and four income records, some of them before or after the chosen period.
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
        // Limits every report to one month, so the February and April records are read by no test
        // that keeps this period.
        SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    }
};

TEST_F(DetailReportTest, ExpenseDetailListsThePeriodInDateOrderWithTotalAndFolders) {
    OpenTables();
    // The list the folder dialog returns; folder 3 is left out, so its 7.00 expense is dropped.
    folderChoice = std::vector<int>{1, 2};

    // The second argument false asks for the plain detail report, with no account list shown.
    ExpenseDetailReport(Run(), false);

    // The two of 5 March in account order; check number 0 shown; the blank payee and memo
    // of 10 March give nothing; folder 3 is left out.
    EXPECT_EQ(ShownLines(),
              (Rows{
                  "Page 1                                                      4/15/26",
                  "",
                  "                       Expense Detail Report",
                  "                    for 3/1/97 through 3/31/97",
                  "",
                  "",
                  "",
                  "Date       Check No Acnt  Paid to / Memo                     Amount",
                  "03/05/97          0    5  Office Depot                        12.50",
                  "03/05/97        101    7  Air Lines                          250.00",
                  "                          Trip to Denver",
                  "03/10/97        102   12                                      30.25",
                  "03/31/97        103    5  Paper Co                         1,000.00",
                  "                          Reams",
                  "TOTAL EXPENSES                                             1,292.75",
                  "",
                  "",
                  "Included Folders: Main Office                   ",
                  "                  Job Site                      ",
              }));
    // Total: 12.50 + 250.00 + 30.25 + 1,000.00 = 1,292.75; the shown layout lists rows 2 and 3
    // (title and period) with B and rows 7 (headings) and 13 (the Reams memo, the last data line)
    // with U.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].layout, (Rows{"2 B", "3 B", "7 U", "13 U"}));
    // Cells that hold only their column code still separate the tab-delimited texts.
    EXPECT_EQ(shown[0].tabLines[11], "03/10/97\t102\t12\t\t        30.25");
    // Row 14 is the total; its label and amount are separated by the four empty middle columns.
    EXPECT_EQ(shown[0].tabLines[14], "TOTAL EXPENSES\t\t\t\t     1,292.75");
    // CSV rows put the memo in its own column, write amounts without thousands separators, and
    // trim the stored blanks around Reams.
    EXPECT_EQ(shown[0].csv, (Rows{
                                "Date,Check No,Account,Paid To,Memo,Amount",
                                "1997-03-05,0,5,Office Depot,,12.50",
                                "1997-03-05,101,7,Air Lines,Trip to Denver,250.00",
                                "1997-03-10,102,12,,,30.25",
                                "1997-03-31,103,5,Paper Co,Reams,1000.00",
                                "TOTAL EXPENSES,,,,,1292.75",
                            }));
    EXPECT_TRUE(messages.texts.empty());
    // Exactly one folder dialog was asked for.
    EXPECT_EQ(folderDialogs, 1);
    // Five records from 5 March to 31 March are read, the one of folder 3 included.
    EXPECT_EQ(progress.steps,
              (Rows{"show Building Report", "20", "40", "60", "80", "100", "hide "}));
    // The expense buffer still holds the last record inside the period, so the April record past
    // the end was not loaded into it.
    EXPECT_EQ(db.ExpBuf.PayTo.substr(0, 8), "Paper Co");
    EXPECT_EQ(doc.LastRow, -1) << "the document is freed";
}

TEST_F(DetailReportTest, IncomeDetailKeepsDescriptionsAsStored) {
    // Both records of the 5th are in folders 1 and 2, so all three records in the period appear.
    OpenTables();
    folderChoice = std::vector<int>{1, 2};

    // Total: 500.00 + 1,250.00 + 3.10 = 1,753.10; the April sale lies outside the period.
    IncomeDetailReport(Run(), false);

    // The two of 5 March in record order; descriptions keep their trailing blanks, which
    // the amounts' leading blanks follow.
    EXPECT_EQ(ShownLines(),
              (Rows{
                  "Page 1                                                           4/15/26",
                  "",
                  "                          Income Detail Report",
                  "                       for 3/1/97 through 3/31/97",
                  "",
                  "",
                  "",
                  "Date       Account   Description                                  Amount",
                  "03/05/97         2   Consulting fee                               500.00",
                  "03/05/97         1   Design work                                1,250.00",
                  "03/20/97         2   Bank interest                                  3.10",
                  "Total                                                           1,753.10",
                  "",
                  "",
                  "Included Folders: Main Office                   ",
                  "                  Job Site                      ",
              }));
    ASSERT_EQ(shown.size(), 1u);
    // Row 10, Bank interest, is the last data row and carries U.
    EXPECT_EQ(shown[0].layout, (Rows{"2 B", "3 B", "7 U", "10 U"}));
    // The description cell keeps its stored trailing blanks, unlike the expense cells above.
    EXPECT_EQ(shown[0].tabLines[8], "03/05/97\t2\tConsulting fee                \t       500.00");
    EXPECT_EQ(shown[0].csv, (Rows{
                                "Date,Account,Description,Amount",
                                "1997-03-05,2,Consulting fee,500.00",
                                "1997-03-05,1,Design work,1250.00",
                                "1997-03-20,2,Bank interest,3.10",
                                "Total,,,1753.10",
                            }));
}

TEST_F(DetailReportTest, ExpenseRowsAskForRoomForTheMemoLineAtEveryPageCheck) {
    OpenTables();
    // With one folder chosen the title names it and no Included Folders list follows the total.
    folderChoice = std::vector<int>{1};
    // Eight header lines, then room for four lines. The third record would fit on line 12
    // without its memo line, but every record asks for two; the total then fills line 12.
    linesPerPage = 12;

    // Only folder 1 records count: 12.50 + 250.00 + 1,000.00 = 1,262.50.
    ExpenseDetailReport(Run(), false);

    EXPECT_EQ(ShownLines(),
              (Rows{
                  "Page 1                                                      4/15/26",
                  "",
                  "                 Main Office Expense Detail Report",
                  "                    for 3/1/97 through 3/31/97",
                  "",
                  "",
                  "",
                  "Date       Check No Acnt  Paid to / Memo                     Amount",
                  "03/05/97          0    5  Office Depot                        12.50",
                  "03/05/97        101    7  Air Lines                          250.00",
                  "                          Trip to Denver",
                  "",
                  "Page 2                                                      4/15/26",
                  "",
                  "                 Main Office Expense Detail Report",
                  "                    for 3/1/97 through 3/31/97",
                  "",
                  "",
                  "",
                  "Date       Check No Acnt  Paid to / Memo                     Amount",
                  "03/31/97        103    5  Paper Co                         1,000.00",
                  "                          Reams",
                  "TOTAL EXPENSES                                             1,262.50",
              }));
    ASSERT_EQ(shown.size(), 1u);
    // Row 10 is page 1's last line; row 11, the blank line, carries EJECT, and page 2's title,
    // period, headings and Reams rows are shifted by twelve.
    EXPECT_EQ(shown[0].layout,
              (Rows{"2 B", "3 B", "7 U", "10 U", "11 EJECT", "14 B", "15 B", "19 U", "21 U"}));
}

TEST_F(DetailReportTest, ExpenseAccountReportListsTheAccountInTheChosenFoldersOnly) {
    OpenTables();
    // The record number the account list returns, not the account number.
    accountChoice = 1; // account 5, Office Supplies
    folderChoice = std::vector<int>{1, 2};

    ExpenseDetailReport(Run(), true);

    // The account list was asked for once, for the expense kind, given as "E".
    EXPECT_EQ(accountLists, Rows{"E"});
    // The record of account 5 in folder 3 is left out.
    EXPECT_EQ(ShownLines(2),
              (Rows{
                  "               Office Supplies Expense Detail Report",
                  "                    for 3/1/97 through 3/31/97",
                  "",
                  "",
                  "",
                  "Date       Check No Acnt  Paid to / Memo                     Amount",
                  "03/05/97          0    5  Office Depot                        12.50",
                  "03/31/97        103    5  Paper Co                         1,000.00",
                  "                          Reams",
                  "TOTAL EXPENSES                                             1,012.50",
                  "",
                  "",
                  "Included Folders: Main Office                   ",
                  "                  Job Site                      ",
              }));
    // The account buffer is left on the chosen account after the report.
    EXPECT_EQ(db.AccBuf.AccNo, 5);
}

TEST_F(DetailReportTest, IncomeAccountReportOfOneFolderNamesFolderAndAccount) {
    OpenTables();
    // Record 2 of the income accounts is Interest, account 2.
    accountChoice = 2; // account 2, Interest
    folderChoice = std::vector<int>{1};

    IncomeDetailReport(Run(), true);

    // Income account reports ask for the list with "I"; the title names the folder and then the
    // account.
    EXPECT_EQ(accountLists, Rows{"I"});
    // Both interest records are in folder 1: 500.00 + 3.10 = 503.10.
    EXPECT_EQ(ShownLines(2),
              (Rows{
                  "                Main Office Interest Income Detail Report",
                  "                       for 3/1/97 through 3/31/97",
                  "",
                  "",
                  "",
                  "Date       Account   Description                                  Amount",
                  "03/05/97         2   Consulting fee                               500.00",
                  "03/20/97         2   Bank interest                                  3.10",
                  "Total                                                             503.10",
              }));
    EXPECT_EQ(db.AcciBuf.AccNo, 2);
}

// Exit (-1) and New (0) in the account list, and a record number the table does not have:
// no folder choice, no report, no message.
TEST_F(DetailReportTest, AccountReportWithoutAnAccountMakesNoReport) {
    OpenTables();
    folderChoice = std::vector<int>{1, 2};
    // Each choice is tried with both reports, so the account list is asked six times, alternating
    // E and I.
    for (long choice : {-1L, 0L, 99L}) {
        for (auto report : {ExpenseDetailReport, IncomeDetailReport}) {
            SCOPED_TRACE(choice);
            accountChoice = choice;
            report(Run(), true);
        }
    }
    EXPECT_EQ(accountLists, (Rows{"E", "I", "E", "I", "E", "I"}));
    // No run got as far as the folder dialog, the progress window or any message.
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
    // A reversed period also counts as no data rather than an error.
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
        // Cleared for each case so its checks see only that case's message and steps.
        messages.texts.clear();
        progress.steps.clear();
        SetPeriod(c.from, c.through);
        c.report(Run(), false);
        EXPECT_EQ(messages.texts, Rows{"Report contains no data."});
        // Even without data the progress window is shown and then hidden.
        EXPECT_EQ(progress.steps.front(), "show Building Report");
        EXPECT_EQ(progress.steps.back(), "hide ");
    }
    EXPECT_TRUE(shown.empty());
}

// The end of the period is found by comparing stored date texts: a record whose date text
// is no date is not read when its text lies after the end, and stops the report, as its
// load does, when it lies inside.
TEST_F(DetailReportTest, PeriodEndIsComparedOnTheStoredText) {
    // Appended last, with a date text that is no date; as text it sorts after the fixture's last
    // day of the period.
    AddExpenses({{"19970332", 106, 5, 1, "Not a date", "2.00", ""}});
    OpenTables();
    folderChoice = std::vector<int>{1, 2};

    // With the period ending on the 31st the bad text compares as past the end, so it is never
    // loaded and the total is unchanged.
    ExpenseDetailReport(Run(), false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].lines[14],
              "TOTAL EXPENSES                                             1,292.75");

    // Ending the period at the end of April puts the bad text inside it, so its load throws
    // ConversionError.
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 4, 30));
    progress.steps.clear();
    EXPECT_THROW(ExpenseDetailReport(Run(), false), ConversionError);
    // The failing run shows no report; only the first run's report is recorded.
    EXPECT_EQ(shown.size(), 1u);
    // The progress window is hidden even when the report stops on the exception.
    EXPECT_EQ(progress.steps.back(), "hide ");
}

} // namespace

} // namespace plr::test

/*
 * Tests the general ledger built by Run("ledger") on the PeriodReportTest fixture. Folders and
 * income and expense postings are put in, a period is set, and the rendered lines, with the row
 * attributes shown as <B> or <U> suffixes, are compared whole. The rows are a Prior Year Totals
 * and a Fiscal YTD Totals opening pair, then the period's records merged in date order with a
 * running balance, then a closing Fiscal YTD Totals row. Where two folders are chosen, an Included
 * Folders trailer follows. Other cases check cells and CSV dates through the inspect hook, the
 * progress steps and a cancelled folder choice.
 */
#include "SummaryLedgerFixture.h"

#include "data/Convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plr::test {
namespace {

using Lines = std::vector<std::string>;

class LedgerReportTest : public PeriodReportTest {
  protected:
    // Three folders, of which 1 and 2 are chosen; a fiscal year from 1 July, so that
    // March 1997 has income and expenses of earlier years, of the fiscal year before the
    // period, in it, and after it.
    void AddLedgerFixture() {
        AddFolders(dir.path(), {{1, "Main Office"}, {2, "Rental"}, {3, "Side Job"}});
        // Folders 1 and 2 are chosen, so every posting of folder 3 (Other job, Side work, Other)
        // stays out of the report.
        chooserAnswer = std::vector<int>{1, 2};
        // Each posting holds a yyyymmdd date, a number, the folder, the description and the
        // amount; a trailing true marks a deleted record in later cases.
        AddPostings("INC5", {
                                {"19960115", 10, 1, "Old sale", "1000.00"},
                                {"19960630", 10, 1, "June sale", "200.00"},
                                {"19960701", 10, 1, "July sale", "300.00"},
                                {"19970228", 10, 2, "Feb sale", "50.00"},
                                {"19970210", 10, 3, "Other job", "999.00"},
                                {"19970305", 10, 1, "Consulting", "400.00"},
                                {"19970310", 10, 1, "Adjustment", "0.00"},
                                {"19970315", 10, 3, "Side work", "123.00"},
                                {"19970320", 10, 2, "Royalties", "75.25"},
                                {"19970401", 10, 1, "April sale", "500.00"},
                            });
        AddPostings("EXP5", {
                                {"19960301", 100, 1, "Old rent", "600.00"},
                                {"19961015", 100, 2, "Printer", "150.00"},
                                {"19970301", 100, 1, "Rent", "500.00"},
                                {"19970312", 100, 3, "Other", "60.00"},
                                {"19970320", 100, 1, "Power Co", "80.25"},
                                {"19970331", 100, 2, "Phone", "40.00"},
                                {"19970402", 100, 1, "Later", "10.00"},
                            });
        fyMonth = 7;
        fyDay = 1;
    }

    // One folder, a fiscal year from 1 January and nothing before it.
    void AddNewYearFixture() {
        AddFolders(dir.path(), {{1, "Main Office"}});
        AddPostings("INC5", {{"19970101", 10, 1, "New Year sale", "100.00"},
                             {"19970201", 10, 1, "Later", "5.00"}});
        AddPostings("EXP5", {{"19970102", 100, 1, "Supplies", "30.00"}});
        SetPeriod(EncodeDate(1997, 1, 1), EncodeDate(1997, 1, 31));
    }
};

// Credits shown at column 50 stand right of the blank-padded description, which already
// ends at column 40: the aligned text puts them straight after it.
TEST_F(LedgerReportTest, ListsThePeriodAfterTheOpeningTotalsWithARunningBalance) {
    AddLedgerFixture();
    // On the same day Royalties, an income row, is listed before Power Co. The 0.00 Adjustment
    // shows neither amount, and the April records fall after the period.
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    Run("ledger");
    // Prior Year Totals adds up folders 1 and 2 before the fiscal start: 1000 + 200 = 1,200.00
    // against 600.00, a balance of 600.00. The opening Fiscal YTD row adds 300 + 50 = 350.00 and
    // 150.00, giving 800.00. The closing row counts the prior year as well: 1,200 + 350 + 400 +
    // 75.25 = 2,025.25 and 600 + 150 + 500 + 80.25 + 40 = 1,370.25, a balance of 655.00.
    const Lines expected = {
        "Page 1                                                             3/9/26",
        "",
        "                             General Ledger <B>",
        "                       for 3/1/97 through 3/31/97 <B>",
        "",
        "",
        "",
        "Date      Description                       Credit      Debit     Balance <U>",
        "          Prior Year Totals               1,200.00       600.00       600.00",
        "          Fiscal YTD Totals                 350.00       150.00       800.00 <U>",
        "03/01/97  Rent                                         500.00       300.00",
        "03/05/97  Consulting                           400.00              700.00",
        "03/10/97  Adjustment                                               700.00",
        "03/20/97  Royalties                             75.25              775.25",
        "03/20/97  Power Co                                      80.25       695.00",
        "03/31/97  Phone                                         40.00       655.00 <U>",
        "          Fiscal YTD Totals               2,025.25     1,370.25       655.00",
        "",
        "",
        "Included Folders: Main Office                   ",
        "                  Rental                        ",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(messages.shown.empty());
}

// Everything before the period goes into the opening rows; the merge adds nothing.
TEST_F(LedgerReportTest, AReversedPeriodGivesTheOpeningAndClosingRowsOnly) {
    AddLedgerFixture();
    // With the start after the end, the opening Fiscal YTD row takes everything before the start:
    // 350 + 400 + 0 + 75.25 = 825.25 and 150 + 500 + 80.25 = 730.25, a balance of 695.00. Phone,
    // dated on the start day, lies in neither the opening rows nor the merge, so the closing debit
    // is 1,330.25.
    SetPeriod(EncodeDate(1997, 3, 31), EncodeDate(1997, 3, 1));
    Run("ledger");
    const Lines expected = {
        "Page 1                                                             3/9/26",
        "",
        "                             General Ledger <B>",
        "                       for 3/31/97 through 3/1/97 <B>",
        "",
        "",
        "",
        "Date      Description                       Credit      Debit     Balance <U>",
        "          Prior Year Totals               1,200.00       600.00       600.00",
        "          Fiscal YTD Totals                 825.25       730.25       695.00 <U>",
        "          Fiscal YTD Totals               2,025.25     1,330.25       695.00",
        "",
        "",
        "Included Folders: Main Office                   ",
        "                  Rental                        ",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(LedgerReportTest, NothingBeforeAPeriodFromTheFiscalStartLeavesTheOpeningRowsEmpty) {
    AddNewYearFixture();
    Run("ledger");
    // With a single folder the title carries its name and no folders trailer follows. The opening
    // rows show no amounts and a balance of 0.00, and the February sale falls outside the period.
    const Lines expected = {
        "Page 1                                                             3/9/26",
        "",
        "                       Main Office General Ledger <B>",
        "                       for 1/1/97 through 1/31/97 <B>",
        "",
        "",
        "",
        "Date      Description                       Credit      Debit     Balance <U>",
        "          Prior Year Totals                                          0.00",
        "          Fiscal YTD Totals                                          0.00 <U>",
        "01/01/97  New Year sale                        100.00              100.00",
        "01/02/97  Supplies                                      30.00        70.00 <U>",
        "          Fiscal YTD Totals                 100.00        30.00        70.00",
    };
    EXPECT_EQ(lines, expected);
}

// Records entered out of date order: the opening sums take every record before the period
// but the deleted one, and the income buffer is left with the last income record before
// the period in date order (entered first), the expense buffer with the last one listed.
TEST_F(LedgerReportTest, RecordsBeforeThePeriodInAnyOrderOfEntry) {
    AddFolders(dir.path(), {{1, "Main Office"}});
    AddPostings("INC5", {{"19970210", 10, 1, "Entered first", "1.00"},
                         {"19970120", 10, 1, "Back-dated", "2.00"},
                         {"19970225", 10, 1, "Deleted", "9.00", true}});
    AddPostings("EXP5", {{"19970305", 100, 1, "In March", "3.00"},
                         {"19970220", 100, 1, "Back-dated pay", "4.00"}});
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    Run("ledger");
    // The opening row takes 1.00 + 2.00 = 3.00 without the deleted 9.00 and 4.00 of expenses, a
    // balance of -1.00. The March expense then brings the balance to -4.00, and the closing row
    // shows 3.00 and 4.00 + 3.00 = 7.00.
    const Lines expected = {
        "Page 1                                                             3/9/26",
        "",
        "                       Main Office General Ledger <B>",
        "                       for 3/1/97 through 3/31/97 <B>",
        "",
        "",
        "",
        "Date      Description                       Credit      Debit     Balance <U>",
        "          Prior Year Totals                                          0.00",
        "          Fiscal YTD Totals                   3.00         4.00        -1.00 <U>",
        "03/05/97  In March                                       3.00        -4.00 <U>",
        "          Fiscal YTD Totals                   3.00         7.00        -4.00",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(db.IncBuf.IncDesc.substr(0, 13), "Entered first");
    EXPECT_EQ(db.ExpBuf.PayTo.substr(0, 8), "In March");
}

// A zero credit or debit has no cell at all, not even its code; transaction rows carry
// their date for the CSV export, the totals rows none.
TEST_F(LedgerReportTest, CellsAndCsvRows) {
    AddNewYearFixture();
    Lines dataRows;
    Lines emptyAmountCells;
    // The hook is given the built document, so its rows and CSV columns can be checked directly.
    inspect = [&](const ReportDocument& doc) {
        for (int row = 0; row <= doc.LastRow; ++row) {
            if (doc.Kind(row) != RowKind::Data)
                continue;
            const DateTime date = doc.RowDate(row);
            // A row without a date gives "-"; DateToDTOS gives the date as eight digits. Cell
            // returns the stored text with its L10 code and its blank padding.
            dataRows.push_back((date == 0 ? std::string("-") : DateToDTOS(date)) + " " +
                               std::string(doc.Cell(1, row)));
            for (int c = 2; c <= 3; ++c) {
                if (doc.Cell(c, row).empty())
                    emptyAmountCells.push_back(std::to_string(row) + "," + std::to_string(c));
            }
        }
        EXPECT_EQ(doc.CsvColumns.size(), 5u);
        EXPECT_EQ(doc.CsvColumns[0].heading, "Date");
        EXPECT_EQ(doc.CsvColumns[0].type, CsvColumn::Type::Date);
        EXPECT_EQ(doc.CsvColumns[4].heading, "Balance");
        EXPECT_EQ(doc.CsvColumns[4].type, CsvColumn::Type::Amount);
    };
    Run("ledger");
    EXPECT_EQ(dataRows,
              (Lines{"- L10Prior Year Totals", "- L10Fiscal YTD Totals",
                     "19970101 L10New Year sale                 ",
                     "19970102 L10Supplies                      ", "- L10Fiscal YTD Totals"}));
    // Rows 8 and 9 are the opening rows, with neither amount. Row 10, the sale, has no debit, and
    // row 11, Supplies, has no credit.
    EXPECT_EQ(emptyAmountCells, (Lines{"8,2", "8,3", "9,2", "9,3", "10,3", "11,2"}));
}

// The deleted expense is not in the date tag but is in the record count.
TEST_F(LedgerReportTest, ProgressCountsEveryRecordOfBothTables) {
    AddFolders(dir.path(), {{1, "Main Office"}});
    AddPostings("INC5", {{"19970305", 10, 1, "A", "1.00"}});
    AddPostings("EXP5",
                {{"19970306", 100, 1, "B", "2.00"}, {"19970307", 100, 1, "C", "3.00", true}});
    SetPeriod(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31));
    Run("ledger");
    // Three records are counted, the deleted one included, so the steps are 1/3 and 2/3, shown as
    // 33 and 66.
    EXPECT_EQ(progress.steps, (Lines{"show Building Report", "33", "66", "hide "}));
    // The 13 lines are eight header lines, the two opening rows, records A and B and the closing
    // row; the deleted C is not listed.
    EXPECT_EQ(lines.size(), 13u);
}

TEST_F(LedgerReportTest, CancelledFolderChoiceBuildsNothing) {
    AddLedgerFixture();
    // Clearing the answer makes the folder chooser act as if it were cancelled.
    chooserAnswer.reset();
    Run("ledger");
    EXPECT_FALSE(shown);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(progress.steps.empty());
}

} // namespace
} // namespace plr::test

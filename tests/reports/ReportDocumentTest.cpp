/*
 * Exercises ReportDocument, which holds a report as rows of cells. Each cell text is led by a
 * three-character alignment and position code, and the last column holds the row's attribute. A
 * builder calls StartReport, sets titles, codes and headings, and then, for each line, asks
 * CheckPage for room before calling NewLine and WriteCell or SetCell. CheckPage writes each page's
 * header and puts an EJECT row between pages. The tests compare whole rows with layouts written by
 * hand, and also check row storage, locale dates and the errors for misuse.
 */
#include "reports/ReportDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace plr {
namespace {

using Row = std::vector<std::string>;

// 15 March 2026: the page line shows 3/15/26 in the default locale.
ReportSetup MarchSetup(int linesPerPage = ReportDocument::kDefaultLinesPerPage) {
    ReportSetup setup;
    setup.linesPerPage = linesPerPage;
    setup.today = EncodeDate(2026, 3, 15);
    return setup;
}

// Reads every column including the attribute, so the comparisons also catch underline and bold
// marks.
Row Cells(const ReportDocument& doc, int row) {
    Row cells;
    for (int column = 0; column < doc.ColumnCount; ++column)
        cells.emplace_back(doc.Cell(column, row));
    return cells;
}

std::vector<Row> AllRows(const ReportDocument& doc) {
    std::vector<Row> rows;
    for (int row = 0; row < doc.RowCount(); ++row)
        rows.push_back(Cells(doc, row));
    return rows;
}

// The expense chart of accounts: one title, a subheading, one heading row.
class ChartDocument : public ::testing::Test {
  protected:
    // StartReport resets the codes to ColumnCount-1 empty strings and the headings to one empty
    // row, so they are filled afterwards, and HeadingRows[0] exists only through that reset. A
    // width of 40 puts the page date at R40 and a title's centre at C20.
    void Start(int linesPerPage = ReportDocument::kDefaultLinesPerPage) {
        doc.ReportWidth = 40;
        doc.ColumnCount = 3;
        doc.StartReport(MarchSetup(linesPerPage));
        doc.Titles = {"Expense Accounts"};
        doc.Subheading = "Deductible Accounts";
        doc.ColumnCodes = {"R05", "L10"};
        doc.HeadingRows[0] = {"R05Acnt.", "L10Account Name", "U"};
    }

    // Asking for PageLine+1 lines with headings either fits or starts the next page, so the row
    // never lands past the page's last line. WriteCell adds the column code, turning 10 into
    // R0510.
    void AddAccountRow(const std::string& number, const std::string& name) {
        doc.CheckPage(doc.PageLine + 1, true);
        doc.NewLine();
        doc.WriteCell(0, number);
        doc.WriteCell(1, name);
    }

    // The page header of the chart, rows of one page.
    static std::vector<Row> Header(const std::string& page) {
        // Seven lines: the page line, a blank, the bold title, a blank, the subheading, a blank
        // and the underlined heading row.
        return {{"L00Page " + page, "R403/15/26", ""}, {"", "", ""},
                {"C20Expense Accounts", "", "B"},      {"", "", ""},
                {"L00Deductible Accounts", "", ""},    {"", "", ""},
                {"R05Acnt.", "L10Account Name", "U"}};
    }

    ReportDocument doc;
};

TEST_F(ChartDocument, FirstRowsOfTheChartOfAccounts) {
    Start();
    AddAccountRow("10", "Advertising");

    const std::vector<Row> expected = {
        {"L00Page 1", "R403/15/26", ""},      {"", "", ""},
        {"C20Expense Accounts", "", "B"},     {"", "", ""},
        {"L00Deductible Accounts", "", ""},   {"", "", ""},
        {"R05Acnt.", "L10Account Name", "U"}, {"R0510", "L10Advertising", ""},
    };
    EXPECT_EQ(AllRows(doc), expected);
    // LastRow is the zero-based index of the last row, and PageLine counts the lines used on the
    // page, so eight rows give 7 and 8.
    EXPECT_EQ(doc.LastRow, 7);
    EXPECT_EQ(doc.PageLine, 8);
    EXPECT_EQ(doc.PageNumber, 1);
}

TEST_F(ChartDocument, StartsEmptyWithoutAnyPage) {
    Start();
    EXPECT_EQ(doc.LastRow, -1);
    EXPECT_EQ(doc.PageLine, -1);
    EXPECT_EQ(doc.PageNumber, 0);
    EXPECT_EQ(doc.RowCount(), 0);
    EXPECT_EQ(doc.HeadingRows, (std::vector<Row>{{"R05Acnt.", "L10Account Name", "U"}}));
}

TEST_F(ChartDocument, APageFilledExactlyStartsNoSecondPage) {
    Start(10); // seven header lines and three accounts
    AddAccountRow("10", "Advertising");
    AddAccountRow("20", "Bank Charges");
    AddAccountRow("30", "Insurance");

    std::vector<Row> expected = Header("1");
    expected.push_back({"R0510", "L10Advertising", ""});
    expected.push_back({"R0520", "L10Bank Charges", ""});
    expected.push_back({"R0530", "L10Insurance", ""});
    EXPECT_EQ(AllRows(doc), expected);
    // Ten lines used out of ten: a row that ends exactly on the last line still fits.
    EXPECT_EQ(doc.PageLine, 10);
    EXPECT_EQ(doc.PageNumber, 1);
}

TEST_F(ChartDocument, OneMoreLineBeginsTheNextPageAfterAnEjectRow) {
    Start(10);
    AddAccountRow("10", "Advertising");
    AddAccountRow("20", "Bank Charges");
    AddAccountRow("30", "Insurance");
    AddAccountRow("40", "Travel");

    std::vector<Row> expected = Header("1");
    expected.push_back({"R0510", "L10Advertising", ""});
    expected.push_back({"R0520", "L10Bank Charges", ""});
    expected.push_back({"R0530", "L10Insurance", "U"});
    expected.push_back({"EJECT", "", ""});
    for (const Row& row : Header("2"))
        expected.push_back(row);
    expected.push_back({"R0540", "L10Travel", ""});
    EXPECT_EQ(AllRows(doc), expected);
    EXPECT_EQ(doc.PageLine, 8);
    EXPECT_EQ(doc.PageNumber, 2);
}

TEST_F(ChartDocument, ARecordThatDoesNotFitInFullGoesToTheNextPage) {
    Start(10);
    AddAccountRow("10", "Advertising");
    AddAccountRow("20", "Bank Charges");

    // CheckPage returns true when it started a page. Here row 8 gets the underline, row 9 is EJECT
    // and page 2 begins at row 10.
    EXPECT_TRUE(doc.CheckPage(doc.PageLine + 2, true)); // one line left, two asked for
    EXPECT_EQ(doc.Attribute(8), "U");
    EXPECT_EQ(doc.Cell(0, 9), "EJECT");
    EXPECT_EQ(doc.Cell(0, 10), "L00Page 2");
}

TEST_F(ChartDocument, NoPrinterGivesSixtyLinesAPage) {
    EXPECT_EQ(ReportSetup{}.linesPerPage, 60);
    Start();
    EXPECT_EQ(doc.LinesPerPage, 60);
    for (int account = 1; account <= 53; ++account) // 7 header lines + 53 = 60
        AddAccountRow(std::to_string(account), "Account");
    EXPECT_EQ(doc.PageNumber, 1);
    EXPECT_EQ(doc.RowCount(), 60);

    AddAccountRow("54", "Account");
    EXPECT_EQ(doc.PageNumber, 2);
    EXPECT_EQ(doc.Cell(0, 60), "EJECT");
    EXPECT_EQ(doc.Cell(0, 61), "L00Page 2");
}

TEST_F(ChartDocument, ABreakWithoutHeadingsKeepsTheAttributeAndAddsNoHeadings) {
    Start(10);
    doc.Subheading.clear(); // as the period reports leave it
    AddAccountRow("10", "Advertising");
    // The included-folders trailer: two blank lines, then one page check per folder.
    doc.NewLine();
    doc.NewLine();
    const std::vector<std::string> folders = {"Folder One", "Folder Two"};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // With headings off, a break leaves the row before it without an underline. Page 2 then
        // stops after the subheading line, with neither the blank that follows it nor the heading
        // row, and an empty Subheading still gives an L00 line.
        doc.CheckPage(doc.PageLine + 1, false);
        doc.NewLine();
        if (i == 0)
            doc.SetCell(0, "L00Included Folders:");
        doc.SetCell(1, "L18" + folders[i]);
    }

    const std::vector<Row> expected = {
        {"L00Page 1", "R403/15/26", ""},
        {"", "", ""},
        {"C20Expense Accounts", "", "B"},
        {"", "", ""},
        {"L00", "", ""},
        {"", "", ""},
        {"R05Acnt.", "L10Account Name", "U"},
        {"R0510", "L10Advertising", ""},
        {"", "", ""},
        {"", "", ""},
        {"EJECT", "", ""},
        {"L00Page 2", "R403/15/26", ""},
        {"", "", ""},
        {"C20Expense Accounts", "", "B"},
        {"", "", ""},
        {"L00", "", ""},
        {"L00Included Folders:", "L18Folder One", ""},
        {"", "L18Folder Two", ""},
    };
    EXPECT_EQ(AllRows(doc), expected);
}

TEST_F(ChartDocument, PageNumbersArePlainDecimal) {
    Start(10);
    std::vector<std::string> pageLines;
    // Asking for more lines than a page holds starts a new page on every call, so ten calls number
    // pages 1 to 10.
    for (int page = 1; page <= 10; ++page)
        doc.CheckPage(doc.LinesPerPage + 1, false);
    for (int row = 0; row < doc.RowCount(); ++row) {
        const std::string cell(doc.Cell(0, row));
        if (cell.starts_with("L00Page"))
            pageLines.push_back(cell);
    }
    const std::vector<std::string> expected = {"L00Page 1", "L00Page 2", "L00Page 3", "L00Page 4",
                                               "L00Page 5", "L00Page 6", "L00Page 7", "L00Page 8",
                                               "L00Page 9", "L00Page 10"};
    EXPECT_EQ(pageLines, expected);
}

TEST_F(ChartDocument, SubheadingOutlivesStartReport) {
    doc.Subheading = "Non-Taxable Accounts";
    doc.ReportWidth = 40;
    doc.ColumnCount = 3;
    // StartReport keeps a Subheading set before it. With no titles, the page line, its blank and
    // the blank after the titles put the subheading at row 3.
    doc.StartReport(MarchSetup());
    EXPECT_EQ(doc.Subheading, "Non-Taxable Accounts");

    doc.CheckPage(doc.PageLine + 1, false);
    EXPECT_EQ(doc.Cell(0, 3), "L00Non-Taxable Accounts");
}

TEST_F(ChartDocument, ASecondReportStartsClean) {
    Start(10);
    for (int account = 1; account <= 5; ++account)
        AddAccountRow(std::to_string(account), "Account");
    // Calling FreeReport and then StartReport with a new width and column count resets the
    // counters, codes and headings, sized to six columns; the page date's code follows the new
    // width, R73.
    doc.FreeReport();

    doc.ReportWidth = 73;
    doc.ColumnCount = 6;
    doc.StartReport(MarchSetup());
    EXPECT_EQ(doc.LastRow, -1);
    EXPECT_EQ(doc.PageLine, -1);
    EXPECT_EQ(doc.PageNumber, 0);
    EXPECT_EQ(doc.ColumnCodes, std::vector<std::string>(5));
    EXPECT_EQ(doc.HeadingRows, std::vector<Row>{Row(6)});

    doc.Titles = {"General Ledger"};
    doc.CheckPage(doc.PageLine + 1, true);
    EXPECT_EQ(Cells(doc, 0), (Row{"L00Page 1", "R733/15/26", "", "", "", ""}));
}

struct CentredTitle {
    int width;
    std::string title;
    std::string titleCell;
    std::string dateCell;
};

class TitleCentring : public ::testing::TestWithParam<CentredTitle> {};

TEST_P(TitleCentring, TitlesAreCentredOnHalfTheWidth) {
    ReportDocument doc;
    doc.ReportWidth = GetParam().width;
    doc.ColumnCount = 3;
    doc.StartReport(MarchSetup());
    doc.Titles = {GetParam().title};
    doc.CheckPage(doc.PageLine + 1, false);
    EXPECT_EQ(doc.Cell(1, 0), GetParam().dateCell);
    EXPECT_EQ(doc.Cell(0, 2), GetParam().titleCell);
    EXPECT_EQ(doc.Attribute(2), "B");
}

// The title code is C plus half the width rounded down, so 99 gives C49 and 67 gives C33.
// Positions below ten are padded with a blank, as C 4 and R 9 show, and the title row's attribute
// is B.
INSTANTIATE_TEST_SUITE_P(
    Widths, TitleCentring,
    ::testing::Values(
        CentredTitle{99, "Profit Report", "C49Profit Report", "R993/15/26"},
        CentredTitle{73, "General Ledger", "C36General Ledger", "R733/15/26"},
        CentredTitle{76, "Income Summary Report", "C38Income Summary Report", "R763/15/26"},
        CentredTitle{67, "Expense Detail Report", "C33Expense Detail Report", "R673/15/26"},
        CentredTitle{9, "Tiny", "C 4Tiny", "R 93/15/26"}));

TEST(SummaryDocument, TwoTitlesAndTwoHeadingRowsMakeNineHeaderLines) {
    ReportDocument doc;
    doc.ReportWidth = 76;
    doc.ColumnCount = 6;
    doc.StartReport(MarchSetup());
    doc.Titles = {"Expense Summary Report", "for 3/1/26 through 3/31/26"};
    doc.Subheading = "Deductible Expenses";
    doc.ColumnCodes = {"R05", "L07", "R50", "R63", "R76"};
    doc.HeadingRows[0][2] = "R50Period";
    doc.HeadingRows[0][3] = "R63Prior";
    doc.HeadingRows[0][4] = "R76Year";
    doc.HeadingRows.push_back(
        {"R05Acnt.", "L07Account Name", "R50Totals", "R63Totals", "R76To Date", "U"});

    EXPECT_TRUE(doc.CheckPage(doc.PageLine + 1, true));

    // Page line and blank, two titles, a blank, subheading and blank, then two heading rows make
    // nine lines. The first heading row has no attribute and the second is underlined.
    const std::vector<Row> expected = {
        {"L00Page 1", "R763/15/26", "", "", "", ""},
        {"", "", "", "", "", ""},
        {"C38Expense Summary Report", "", "", "", "", "B"},
        {"C38for 3/1/26 through 3/31/26", "", "", "", "", "B"},
        {"", "", "", "", "", ""},
        {"L00Deductible Expenses", "", "", "", "", ""},
        {"", "", "", "", "", ""},
        {"", "", "R50Period", "R63Prior", "R76Year", ""},
        {"R05Acnt.", "L07Account Name", "R50Totals", "R63Totals", "R76To Date", "U"},
    };
    EXPECT_EQ(AllRows(doc), expected);
    EXPECT_EQ(doc.PageLine, 9);
}

TEST(LocaleDocument, PageDateAndRowDatesFollowTheLocale) {
    ReportSetup setup = MarchSetup();
    ReportDocument doc;
    doc.ReportWidth = 40;
    doc.ColumnCount = 3;
    doc.StartReport(setup);
    EXPECT_EQ(doc.RowDateFormat, "MM/DD/YY");

    // Row dates take a format derived from the locale's short date. The default gives MM/DD/YY,
    // and d.m.yyyy widens to DD.MM.YYYY, while the page date keeps the locale's own form,
    // 15.3.2026.
    setup.locale.shortDateFormat = "d.m.yyyy";
    setup.locale.dateSeparator = '.';
    doc.StartReport(setup);
    EXPECT_EQ(doc.RowDateFormat, "DD.MM.YYYY");
    doc.CheckPage(doc.PageLine + 1, false);
    EXPECT_EQ(doc.Cell(1, 0), "R4015.3.2026");
}

// Finished rows are packed away; what a builder wrote must come back unchanged, however
// many rows follow.
TEST(DocumentStorage, RowsReadBackAsWritten) {
    ReportDocument doc;
    doc.ReportWidth = 67;
    doc.ColumnCount = 6;
    doc.StartReport(MarchSetup());
    doc.ColumnCodes = {"L00", "R19", "R24", "L26", "R67"};
    const DateTime first = EncodeDate(2000, 1, 1);
    const int rows = 30000; // several storage blocks
    for (int row = 0; row < rows; ++row) {
        doc.NewLine();
        // Every third row is a continuation holding only a memo. The other rows are data rows with
        // a code-only column 1, an untouched column 2, a 60-character column 3 and an underline on
        // every odd row.
        if (row % 3 == 2) {
            doc.WriteCell(3, "memo of " + std::to_string(row - 1));
            doc.MarkContinuationRow();
            continue;
        }
        doc.WriteCell(0, "row " + std::to_string(row));
        doc.SetCell(1, "R19");
        doc.WriteCell(3, std::string(60, 'x'));
        doc.WriteCell(4, "       100.00");
        doc.SetAttribute(row % 2 ? "U" : "");
        // The 0.75 day fraction is dropped on reading, so RowDate gives first + row.
        doc.MarkDataRow(first + row + 0.75);
    }

    // The rows checked cover the start, the middle and the end; only 29999 falls on a continuation
    // row.
    for (const int row : {0, 1, 15000, 15001, rows - 2, rows - 1}) {
        SCOPED_TRACE(row);
        if (row % 3 == 2) {
            EXPECT_EQ(Cells(doc, row),
                      (Row{"", "", "", "L26memo of " + std::to_string(row - 1), "", ""}));
            EXPECT_EQ(doc.Kind(row), RowKind::Continuation);
            EXPECT_EQ(doc.RowDate(row), 0);
            continue;
        }
        const Row expected = {"L00row " + std::to_string(row),
                              "R19",
                              "",
                              "L26" + std::string(60, 'x'),
                              "R67       100.00",
                              row % 2 ? "U" : ""};
        EXPECT_EQ(Cells(doc, row), expected);
        EXPECT_EQ(doc.Kind(row), RowKind::Data);
        EXPECT_EQ(doc.RowDate(row), first + row);
    }
    doc.NewLine();
    // A row added without any mark reads back as Layout.
    EXPECT_EQ(doc.Kind(rows), RowKind::Layout);
    EXPECT_EQ(doc.Cell(0, rows - 2), "L00row 29998");
}

TEST(DocumentStorage, MisuseIsRefusedWithAReason) {
    ReportDocument doc;
    // NewLine before StartReport and SetCell before any NewLine throw logic_error. A
    // 70000-character text throws length_error. Row 1 when only row 0 exists, and column 3 of
    // three columns, throw out_of_range.
    EXPECT_THROW(doc.NewLine(), std::logic_error);
    doc.ReportWidth = 40;
    doc.ColumnCount = 3;
    doc.StartReport(MarchSetup());
    EXPECT_THROW(doc.SetCell(0, "L00text"), std::logic_error);
    doc.NewLine();
    EXPECT_THROW(doc.SetCell(0, std::string(70000, 'x')), std::length_error);
    EXPECT_THROW(doc.Cell(0, 1), std::out_of_range);
    EXPECT_THROW(doc.Cell(3, 0), std::out_of_range);
}

} // namespace
} // namespace plr

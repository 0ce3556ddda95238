/*
 * Tests the report export, in which each row of a ReportDocument becomes one aligned-text,
 * tab-delimited or CSV line, whole documents go to a stream or a file, and each mode has its own
 * dialog filter and extension. Cells are strings made of a one-letter code, a two-digit column and
 * the text. The helpers start a document with a fixed page date, add rows of such cells and export
 * one line or the whole report. Rows are opened by NewLine before SetCell or WriteCell fills them.
 * A CSV export takes the document's CsvColumns as its fields and, in these cases, only the rows
 * marked as data.
 */
#include "reports/Export.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace plr {
namespace {

using Cells = std::vector<std::string>;

// 15 March 2026: the page line shows 3/15/26 in the default locale.
ReportSetup MarchSetup(int linesPerPage = ReportDocument::kDefaultLinesPerPage) {
    ReportSetup setup;
    setup.linesPerPage = linesPerPage;
    // With today fixed, the date on the page line does not depend on the clock.
    setup.today = EncodeDate(2026, 3, 15);
    return setup;
}

// Width and column count are set before StartReport, as every document here does; with width 76
// the page line's date ends at column 76.
void StartDocument(ReportDocument& doc, int columnCount, const ReportSetup& setup = MarchSetup()) {
    doc.ReportWidth = 76;
    doc.ColumnCount = columnCount;
    doc.StartReport(setup);
}

// A row of whole cells, the attribute last.
void AddRow(ReportDocument& doc, const Cells& cells) {
    // SetCell stores the cell as given, code included, whereas WriteCell in the fixtures below
    // puts the column's code from ColumnCodes in front of the text.
    doc.NewLine();
    for (std::size_t column = 0; column < cells.size(); ++column)
        doc.SetCell(static_cast<int>(column), cells[column]);
}

std::string Exported(const ReportDocument& doc, ExportMode mode) {
    // The stream gets every line with a CR LF after it, the last line too.
    std::ostringstream out;
    WriteReport(doc, mode, out);
    return out.str();
}

std::string FileBytes(const std::filesystem::path& file) {
    // The file is read in binary so that the CR LF pairs are compared byte for byte.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line one row of six cells gives.
std::string RowLine(const Cells& cells, ExportMode mode) {
    // No CheckPage call is made, so no page header is added and the one row added is row 0.
    ReportDocument doc;
    StartDocument(doc, 6);
    AddRow(doc, cells);
    return ExportLine(doc, 0, mode);
}

struct LineCase {
    std::string name;
    // Six entries match the six columns StartDocument is given in RowLine.
    Cells cells; // five data cells and the attribute
    std::string line;
};

// The case name becomes the test's suffix, so each case is reported by name.
std::string CaseName(const ::testing::TestParamInfo<LineCase>& info) {
    return info.param.name;
}

class AlignedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(AlignedLine, LinesUpTheTexts) {
    EXPECT_EQ(RowLine(GetParam().cells, ExportMode::AlignedText), GetParam().line);
}

// An L cell pads the line with blanks up to its column, an R cell ends its text at its column, and
// a C cell starts at the column less half its length. C10abc starts at 10 - 3/2 = 9, and C20 with
// a 16-letter title starts at 12. A text that would start before the line's current end follows
// directly after it. The attribute cell and cells with other letters are not written, and trailing
// blanks stay in the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignedLine,
    ::testing::Values(
        LineCase{"LeftThenRight", {"L00Date", "R10abc", "", "", "", ""}, "Date   abc"},
        LineCase{"OverlongLeftTextIsFollowedDirectly",
                 {"L00A very long description", "R1012.50", "", "", "", ""},
                 "A very long description12.50"},
        LineCase{"RightTextLongerThanItsColumnStartsTheLine",
                 {"R05Account 123", "", "", "", "", ""},
                 "Account 123"},
        LineCase{"CentredOddLength", {"C10abc", "", "", "", "", ""}, "         abc"},
        LineCase{"CentredTitle",
                 {"C20Expense Accounts", "", "", "", "", "B"},
                 "            Expense Accounts"},
        LineCase{"AmountsKeepTheirLeadingBlanks",
                 {"R05  10", "L07Rent", "R50       100.00", "", "", ""},
                 "   10  Rent                                 100.00"},
        LineCase{"TrailingBlanksKept", {"L00x", "L05Sales   ", "", "", "", ""}, "x    Sales   "},
        LineCase{"CodeOnlyCellPadsToItsColumn",
                 {"", "L26", "R3012.50", "", "", ""},
                 "                          12.50"},
        LineCase{"AttributeNeverWritten", {"L00Total", "", "", "", "", "U"}, "Total"},
        LineCase{"EjectGivesAnEmptyLine", {"EJECT", "", "", "", "", ""}, ""},
        LineCase{"BlankRowGivesAnEmptyLine", {"", "", "", "", "", ""}, ""},
        LineCase{"OtherLettersAreSkipped", {"X05abc", "L02def", "", "", "", ""}, "  def"}),
    CaseName);

class TabLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TabLine, SeparatesTheTextsByTabs) {
    EXPECT_EQ(RowLine(GetParam().cells, ExportMode::TabDelimited), GetParam().line);
}

// Only the texts are written, each with its blanks, and they are joined by tabs. A wholly empty
// cell gives no field. A code-only cell gives an empty field, but not before the first text: R05
// does not start the total row with a tab, while R19, R24 and L26 between two texts give three
// empty fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabLine,
    ::testing::Values(
        LineCase{"SummaryAccountRow",
                 {"R0510", "L07Advertising    ", "R50       100.00", "R63        50.00",
                  "R76       150.00", ""},
                 "10\tAdvertising    \t       100.00\t        50.00\t       150.00"},
        LineCase{"SummaryTotalRowStartsWithItsLabel",
                 {"R05", "L07Total Deductible Expenses", "R50       100.00", "R63        50.00",
                  "R76       150.00", "U"},
                 "Total Deductible Expenses\t       100.00\t        50.00\t       150.00"},
        LineCase{"CodeOnlyCellsInTheMiddleGiveEmptyFields",
                 {"L00TOTAL EXPENSES", "R19", "R24", "L26", "R67     1,234.50", ""},
                 "TOTAL EXPENSES\t\t\t\t     1,234.50"},
        LineCase{"LedgerExpenseRowHasFourFields",
                 {"L0003/02/26", "L10Office rent", "", "R61       500.00", "R73      -500.00", ""},
                 "03/02/26\tOffice rent\t       500.00\t      -500.00"},
        LineCase{"LedgerIncomeRowHasFourFields",
                 {"L0003/02/26", "L10Consulting", "R50       800.00", "", "R73       300.00", ""},
                 "03/02/26\tConsulting\t       800.00\t       300.00"},
        LineCase{"SummaryFirstHeadingRow",
                 {"", "", "R50Period", "R63Prior", "R76Year", ""},
                 "Period\tPrior\tYear"},
        LineCase{"EjectGivesAnEmptyLine", {"EJECT", "", "", "", "", ""}, ""},
        LineCase{"BlankRowGivesAnEmptyLine", {"", "", "", "", "", ""}, ""}),
    CaseName);

// The expense chart of accounts on pages of nine lines: two accounts on page 1, one on
// page 2.
class ChartExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // Width 40 centres the title at column 20 and ends the date at column 40. Nine lines a
        // page hold the seven header lines (page line, title, subheading, heading and the blanks
        // between them) and two accounts.
        doc.ReportWidth = 40;
        doc.ColumnCount = 3;
        doc.StartReport(MarchSetup(9));
        doc.Titles = {"Expense Accounts"};
        doc.Subheading = "Deductible Accounts";
        // WriteCell puts these codes in front of the texts, so "10" becomes an R05 cell and prints
        // as "   10", and "110" as "  110".
        doc.ColumnCodes = {"R05", "L10"};
        // The heading row is repeated in the header of each page, and its U attribute never shows
        // in the export.
        doc.HeadingRows[0] = {"R05Acnt.", "L10Account Name", "U"};
        for (const auto& [number, name] :
             {std::pair{"10", "Advertising"}, {"20", "Bank Charges"}, {"110", "Travel"}}) {
            // CheckPage is given the line the next row will take; here it moves the third account
            // onto page 2, after its own header.
            doc.CheckPage(doc.PageLine + 1, true);
            doc.NewLine();
            doc.WriteCell(0, number);
            doc.WriteCell(1, name);
        }
    }

    ReportDocument doc;
    test::TestDir dir;
};

// The empty line after Bank Charges lies between the two pages.
const std::string kChartAligned = "Page 1                           3/15/26\r\n"
                                  "\r\n"
                                  "            Expense Accounts\r\n"
                                  "\r\n"
                                  "Deductible Accounts\r\n"
                                  "\r\n"
                                  "Acnt.     Account Name\r\n"
                                  "   10     Advertising\r\n"
                                  "   20     Bank Charges\r\n"
                                  "\r\n"
                                  "Page 2                           3/15/26\r\n"
                                  "\r\n"
                                  "            Expense Accounts\r\n"
                                  "\r\n"
                                  "Deductible Accounts\r\n"
                                  "\r\n"
                                  "Acnt.     Account Name\r\n"
                                  "  110     Travel\r\n";

TEST_F(ChartExport, AlignedTextHoldsEveryPage) {
    EXPECT_EQ(Exported(doc, ExportMode::AlignedText), kChartAligned);
}

TEST_F(ChartExport, TabDelimitedHoldsEveryPage) {
    // The page line's two texts are joined by one tab, and the centred title loses its leading
    // blanks.
    EXPECT_EQ(Exported(doc, ExportMode::TabDelimited), "Page 1\t3/15/26\r\n"
                                                       "\r\n"
                                                       "Expense Accounts\r\n"
                                                       "\r\n"
                                                       "Deductible Accounts\r\n"
                                                       "\r\n"
                                                       "Acnt.\tAccount Name\r\n"
                                                       "10\tAdvertising\r\n"
                                                       "20\tBank Charges\r\n"
                                                       "\r\n"
                                                       "Page 2\t3/15/26\r\n"
                                                       "\r\n"
                                                       "Expense Accounts\r\n"
                                                       "\r\n"
                                                       "Deductible Accounts\r\n"
                                                       "\r\n"
                                                       "Acnt.\tAccount Name\r\n"
                                                       "110\tTravel\r\n");
}

TEST_F(ChartExport, FileHoldsTheExport) {
    std::string error;
    // On failure error receives the reason, which is streamed into the assertion's message.
    ASSERT_TRUE(ExportReportToFile(doc, ExportMode::AlignedText, dir / "chart.txt", error))
        << error;
    EXPECT_EQ(FileBytes(dir / "chart.txt"), kChartAligned);
}

TEST_F(ChartExport, ExportingAgainReplacesTheFile) {
    const auto file = dir / "chart.txt";
    std::string error;
    ASSERT_TRUE(ExportReportToFile(doc, ExportMode::AlignedText, file, error)) << error;

    ReportDocument shorter;
    StartDocument(shorter, 3);
    AddRow(shorter, {"L00Only line", "", ""});
    // The shorter export replaces the longer file completely, so no bytes from the first export
    // remain.
    ASSERT_TRUE(ExportReportToFile(shorter, ExportMode::AlignedText, file, error)) << error;
    EXPECT_EQ(FileBytes(file), "Only line\r\n");
}

TEST_F(ChartExport, AFileThatCannotBeCreatedIsRefusedWithTheReason) {
    // The folder "missing" does not exist, so the file cannot be created. error holds the system's
    // message text, and no file is left behind.
    const auto file = dir / "missing" / "chart.txt";
    std::string error;
    EXPECT_FALSE(ExportReportToFile(doc, ExportMode::AlignedText, file, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ChartExport, ADirectoryOfThatNameIsLeftAlone) {
    // A directory with the target name makes the export fail, and the directory itself stays in
    // place.
    std::filesystem::create_directory(dir / "chart.txt");
    std::string error;
    EXPECT_FALSE(ExportReportToFile(doc, ExportMode::AlignedText, dir / "chart.txt", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "chart.txt"));
}

TEST_F(ChartExport, AWriteErrorIsReportedWithTheReason) {
    // /dev/full can be opened, but every write to it fails for lack of space, so this case reaches
    // the write-error path. Machines without the device skip the case.
    const std::filesystem::path full = "/dev/full";
    if (!std::filesystem::is_character_file(full))
        GTEST_SKIP() << "no /dev/full on this machine";
    std::string error;
    EXPECT_FALSE(ExportReportToFile(doc, ExportMode::AlignedText, full, error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(std::filesystem::is_character_file(full)); // a device is never deleted
}

TEST(ExportDialog, FilterAndExtensionOfEachMode) {
    struct Case {
        ExportMode mode;
        std::string filter, extension;
    };
    // Each filter is a description and a pattern separated by '|', and the extension is given
    // without its dot.
    for (const Case& c : {Case{ExportMode::AlignedText, "Text files (*.txt)|*.TXT", "txt"},
                          Case{ExportMode::TabDelimited, "Delimited files (*.asc)|*.ASC", "asc"},
                          Case{ExportMode::Csv, "CSV files (*.csv)|*.CSV", "csv"}}) {
        EXPECT_EQ(DialogSettings(c.mode).filter, c.filter);
        EXPECT_EQ(DialogSettings(c.mode).defaultExtension, c.extension);
    }
}

// ---- CSV

Locale German() {
    // The locale reads day first and swaps the separators, so an amount such as "1.234,50" stands
    // for 1234.50.
    Locale locale;
    locale.shortDateFormat = "d.m.yyyy";
    locale.dateSeparator = '.';
    locale.decimalSeparator = ',';
    locale.thousandsSeparator = '.';
    return locale;
}

// An expense detail in a German locale: page header, three expenses (the first with a
// memo line), the total row and the included-folders trailer.
class ExpenseDetailCsv : public ::testing::Test {
  protected:
    void SetUp() override {
        ReportSetup setup = MarchSetup();
        setup.locale = German();
        doc.ReportWidth = 67;
        doc.ColumnCount = 6;
        doc.StartReport(setup);
        doc.Titles = {"Expense Detail Report"};
        doc.ColumnCodes = {"L00", "R19", "R24", "L26", "R67"};
        doc.HeadingRows[0] = {"L00Date",           "R19Check No", "R24Acnt",
                              "L26Paid to / Memo", "R67Amount",   "U"};
        // Each column gives its heading, the cell column it reads and its type. A Date field takes
        // the date given to MarkDataRow, Amount and Text fields take the cell text, and the
        // Continuation field takes column 3 of the continuation row that follows the data row.
        doc.CsvColumns = {
            {"Date", 0, CsvColumn::Type::Date},         {"Check No", 1, CsvColumn::Type::Text},
            {"Account", 2, CsvColumn::Type::Text},      {"Paid to", 3, CsvColumn::Type::Text},
            {"Memo", 3, CsvColumn::Type::Continuation}, {"Amount", 4, CsvColumn::Type::Amount}};

        // The expenses test quoting (a comma and quotes in the memo, a comma in the payee, a CR LF
        // inside a payee), a negative amount, a thousands separator and non-ASCII bytes.
        AddExpense(EncodeDate(2026, 3, 2), "02.03.2026", "101", "15", "Caf\xE9 M\xFCller",
                   "     1.234,50", "Lunch, \"team\"");
        AddExpense(EncodeDate(2026, 3, 3), "03.03.2026", "0", "7", "Smith, Jones", "        -7,25",
                   "");
        AddExpense(EncodeDate(2026, 3, 31), "31.03.2026", "12", "7", "Two\r\nlines",
                   "    12.000,00", "");
        // Room for two lines is asked for before the total row, as it is before each expense.
        doc.CheckPage(doc.PageLine + 2, true);
        AddRow(doc, {"L00TOTAL EXPENSES", "R19", "R24", "L26", "R67    13.227,25", ""});
        // MarkDataRow without a date makes the total row a CSV record whose date field shows the
        // cell text instead.
        doc.MarkDataRow();
        // The blank rows and the folders trailer are not marked, so the CSV leaves them out.
        AddRow(doc, {"", "", "", "", "", ""});
        AddRow(doc, {"", "", "", "", "", ""});
        AddRow(doc, {"L00Included Folders:", "L18Main Street", "", "", "", ""});
    }

    void AddExpense(DateTime date, const std::string& dateText, const std::string& check,
                    const std::string& account, const std::string& payee, const std::string& amount,
                    const std::string& memo) {
        doc.CheckPage(doc.PageLine + 2, true);
        doc.NewLine();
        doc.WriteCell(0, dateText);
        doc.WriteCell(1, check);
        doc.WriteCell(2, account);
        doc.WriteCell(3, payee);
        doc.WriteCell(4, amount);
        // The row is marked only after its cells are written. A memo goes on a second row that
        // MarkContinuationRow ties to this data row.
        doc.MarkDataRow(date);
        if (memo.empty())
            return;
        doc.NewLine();
        doc.WriteCell(3, memo);
        doc.MarkContinuationRow();
    }

    ReportDocument doc;
};

TEST_F(ExpenseDetailCsv, OneLinePerDataRow) {
    // Dates come out as year-month-day. "     1.234,50" loses its blanks and its '.' separator and
    // gets '.' for ',', giving 1234.50. Fields holding a comma, a quote or CR LF are quoted, with
    // each quote doubled. Expenses without a memo give an empty Memo field, and the non-ASCII
    // bytes come out as UTF-8 sequences.
    EXPECT_EQ(Exported(doc, ExportMode::Csv),
              "Date,Check No,Account,Paid to,Memo,Amount\r\n"
              "2026-03-02,101,15,Caf\xC3\xA9 M\xC3\xBCller,\"Lunch, \"\"team\"\"\",1234.50\r\n"
              "2026-03-03,0,7,\"Smith, Jones\",,-7.25\r\n"
              "2026-03-31,12,7,\"Two\r\nlines\",,12000.00\r\n"
              "TOTAL EXPENSES,,,,,13227.25\r\n");
}

TEST_F(ExpenseDetailCsv, ExportLineGivesTheRecordOfADataRowOnly) {
    // Row 7 is the first expense, the one with the memo.
    EXPECT_EQ(ExportLine(doc, 0, ExportMode::Csv), ""); // the page line
    EXPECT_EQ(ExportLine(doc, 7, ExportMode::Csv), "2026-03-02,101,15,Caf\xC3\xA9 M\xC3\xBCller,"
                                                   "\"Lunch, \"\"team\"\"\",1234.50");
}

TEST_F(ExpenseDetailCsv, NoColumnsWriteNothing) {
    // With no columns neither the heading line nor any record is written.
    doc.CsvColumns.clear();
    EXPECT_EQ(Exported(doc, ExportMode::Csv), "");
}

// A general ledger in the default locale: an opening row without credit or debit and
// without a date, a transaction, and a closing row.
TEST(LedgerCsv, EmptyAmountsGiveEmptyFields) {
    ReportDocument doc;
    doc.ReportWidth = 73;
    doc.ColumnCount = 6;
    doc.StartReport(MarchSetup());
    doc.ColumnCodes = {"L00", "L10", "R50", "R61", "R73"};
    doc.CsvColumns = {{"Date", 0, CsvColumn::Type::Date},
                      {"Description", 1, CsvColumn::Type::Text},
                      {"Credit", 2, CsvColumn::Type::Amount},
                      {"Debit", 3, CsvColumn::Type::Amount},
                      {"Balance", 4, CsvColumn::Type::Amount}};
    // The date cell has its code but no text and the row has no date, so the Date field is empty,
    // and so is the empty Credit cell.
    AddRow(doc, {"L00", "L10Prior Year Totals", "", "", "R73         0.00", ""});
    doc.MarkDataRow();
    // In the CSV the description loses its trailing blanks, and "1,234.50" in the default locale
    // becomes 1234.50.
    AddRow(doc, {"L0003/02/26", "L10Office rent                 ", "", "R61     1,234.50",
                 "R73    -1,234.50", ""});
    doc.MarkDataRow(EncodeDate(2026, 3, 2));
    AddRow(doc, {"L00", "L10Fiscal YTD Totals", "", "R61     1,234.50", "R73    -1,234.50", ""});
    doc.MarkDataRow();

    EXPECT_EQ(Exported(doc, ExportMode::Csv), "Date,Description,Credit,Debit,Balance\r\n"
                                              ",Prior Year Totals,,,0.00\r\n"
                                              "2026-03-02,Office rent,,1234.50,-1234.50\r\n"
                                              ",Fiscal YTD Totals,,1234.50,-1234.50\r\n");
}

TEST(CsvFile, WrittenAsUtf8) {
    ReportDocument doc;
    StartDocument(doc, 3);
    // Only cell 1 is exported. The file begins straight with "Name", with no byte-order mark, and
    // the two high bytes of the cell come out as multi-byte UTF-8 sequences.
    doc.CsvColumns = {{"Name", 1, CsvColumn::Type::Text}};
    AddRow(doc, {"", "L10\x80 and \xE9", ""});
    doc.MarkDataRow();
    test::TestDir dir;
    std::string error;
    ASSERT_TRUE(ExportReportToFile(doc, ExportMode::Csv, dir / "names.csv", error)) << error;
    EXPECT_EQ(FileBytes(dir / "names.csv"), "Name\r\n\xE2\x82\xAC and \xC3\xA9\r\n");
}

} // namespace
} // namespace plr

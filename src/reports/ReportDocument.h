// The report document: every report is built row by row into one grid of text cells, one
// row per printed line, page breaks, page headers, titles and column headings included.
// The report window draws it, printing prints it and export writes it; none of them
// decides anything about the layout.
//
// A data cell is the empty text or a code and its text: "L" + two digits (text starts at
// that column), "R" + two digits (text ends there), "C" + two digits (text centred on it),
// or "EJECT" alone in column 0 (a page break). The last column of a row is its attribute:
// "", "B" (bold row) or "U" (rule under the row).
//
// Rows are stored compactly (all cell texts of the document in large blocks, a few bytes
// of bookkeeping per row), since a general ledger over twenty years holds millions of
// rows. Only the last row can change; every row before it is final.
#pragma once

#include "data/DateTime.h"
#include "data/Locale.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

// What a row is to the CSV export: only data rows (account, transaction, bucket and total
// rows) are written; a continuation row adds its text to the data row above it (the memo
// line of an expense detail row).
enum class RowKind : std::uint8_t { Layout, Data, Continuation };

// A column of the CSV export: its heading, the document column it is read from, and how.
struct CsvColumn {
    enum class Type : std::uint8_t {
        Text,         // the cell's text without outer blanks
        Amount,       // a "%13.2n" amount as a plain number: -1234.50
        Date,         // the row's date (MarkDataRow) as YYYY-MM-DD; without one, the cell's
                      // text without outer blanks (a total row's label)
        Continuation, // the text of the continuation row's cell in this column
    };
    std::string heading;
    int column;
    Type type;
};

// What a document needs from outside when it starts: the page capacity (measured on the
// printer by the desktop program, 60 without one and in plrtool), the locale for dates in
// rows and in the page line, and today's date for the page line.
struct ReportSetup {
    int linesPerPage = 60;
    Locale locale;
    DateTime today = 0;
};

class ReportDocument {
  public:
    static constexpr int kDefaultLinesPerPage = 60;
    static constexpr std::string_view kNoData = "Report contains no data.";
    static constexpr std::string_view kEject = "EJECT";

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // ---- Set by the builder before StartReport
    int ReportWidth = 0;
    int ColumnCount = 0;

    // ---- Page state
    int LinesPerPage = kDefaultLinesPerPage;
    int LastRow = -1;
    int PageLine = -1;
    int PageNumber = 0;

    // ---- Set by the builder after StartReport
    std::vector<std::string> Titles;
    // Not reset by StartReport: the builders that use it set it and empty it at their end.
    std::string Subheading;
    std::vector<std::string> ColumnCodes;              // ColumnCount - 1 entries
    std::vector<std::vector<std::string>> HeadingRows; // [heading row][column]
    std::string RowDateFormat;
    // The CSV export's columns for this report (empty: no data rows are written).
    std::vector<CsvColumn> CsvColumns;

    // LinesPerPage from setup; LastRow -1, PageLine -1, PageNumber 0; RowDateFormat the
    // report date format of the locale; one heading row of unset cells, ColumnCount - 1
    // unset column codes, no rows. Keeps Subheading.
    void StartReport(const ReportSetup& setup);
    // Releases the rows, the heading rows and the column codes.
    void FreeReport();

    // Adds an empty row (all cells and the attribute empty): LastRow and PageLine += 1.
    void NewLine();
    void AddTitles();
    void AddSubheading();
    void AddHeadingRows();
    // Begins a new page when none has been begun or when need > LinesPerPage, and then
    // returns true (the old page's last row underlined when withHeadings, an "EJECT" row,
    // the page line, a blank line, titles, subheading and, when withHeadings, headings).
    bool CheckPage(int need, bool withHeadings);

    // ---- The last row
    // Cell column of the last row := text (a whole cell, code included).
    void SetCell(int column, std::string_view cell);
    // Cell column of the last row := ColumnCodes[column] + text.
    void WriteCell(int column, std::string_view text);
    // The attribute of the last row ("", "B" or "U").
    void SetAttribute(std::string_view attribute);
    // The last row is a data row of the CSV export; date, when not 0, is its date column.
    void MarkDataRow(DateTime date = 0);
    void MarkContinuationRow();

    // ---- Reading
    int RowCount() const { return LastRow + 1; }
    // The cell of a row, column 0 to ColumnCount - 1 (the last is the attribute).
    std::string_view Cell(int column, int row) const;
    std::string_view Attribute(int row) const { return Cell(ColumnCount - 1, row); }
    RowKind Kind(int row) const;
    // The date given to MarkDataRow, 0 when none.
    DateTime RowDate(int row) const;
    const Locale& locale() const { return locale_; }

    // Bytes the rows take, their bookkeeping included (for the memory benchmark).
    std::size_t MemoryUsed() const;

  private:
    class Rows;
    void AddPageHeader(bool withHeadings);

    std::unique_ptr<Rows> rows_;
    Locale locale_;
    DateTime today_ = 0;
};

// A cell split into its parts: letter 'L', 'R', 'C' or 'E' (EJECT), column, text. A cell
// that is empty or starts with another letter gives letter 0.
struct CellParts {
    char letter = 0;
    int column = 0;
    std::string_view text;
};
CellParts SplitCell(std::string_view cell);

} // namespace plr

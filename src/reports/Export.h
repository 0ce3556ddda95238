// The report document written as text: aligned (blanks line the columns up as on paper),
// tab-delimited (the texts of a line separated by tabs, for spreadsheets), or CSV (one
// header line, then one line per data row with plain dates and numbers).
#pragma once

#include "reports/ReportDocument.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace plr {

enum class ExportMode { AlignedText, TabDelimited, Csv };

// The file dialog's settings of a mode: the filter ("Text files (*.txt)|*.TXT") and the
// default extension ("txt").
struct ExportDialogSettings {
    std::string_view filter;
    std::string_view defaultExtension;
};
ExportDialogSettings DialogSettings(ExportMode mode);

// An amount as a report shows it ("%13.2n" in the locale: "   -1,234.50") as a plain number
// with a point and no separators ("-1234.50").
std::string PlainAmount(std::string_view amount, const Locale& locale);

// One row of the document as an aligned or tab-delimited line, without its line break.
// CSV: the row's record when it is a data row, else the empty text.
std::string ExportLine(const ReportDocument& doc, int row, ExportMode mode);

// The whole document, every line ended by CR LF. CSV: UTF-8, fields quoted where needed.
void WriteReport(const ReportDocument& doc, ExportMode mode, std::ostream& out);

// Writes the document to the file, replacing it. False, with nothing left of a new file,
// when it cannot be created or written; error then holds the system's reason.
bool ExportReportToFile(const ReportDocument& doc, ExportMode mode,
                        const std::filesystem::path& file, std::string& error);

} // namespace plr

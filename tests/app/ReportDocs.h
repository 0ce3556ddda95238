// Report documents for the tests of the report window and its drawing, written out row by
// row: the data cells of a row (codes included) and its attribute last.
#pragma once

#include "reports/ReportDocument.h"

#include <string>
#include <vector>

namespace plr::test {

using ReportRows = std::vector<std::vector<std::string>>;

inline void FillReport(ReportDocument& doc, int reportWidth, int columnCount,
                       const ReportRows& rows) {
    doc.ReportWidth = reportWidth;
    doc.ColumnCount = columnCount;
    doc.StartReport(ReportSetup{});
    for (const auto& row : rows) {
        doc.NewLine();
        for (int column = 0; column + 1 < static_cast<int>(row.size()); ++column)
            doc.SetCell(column, row[static_cast<std::size_t>(column)]);
        doc.SetAttribute(row.back());
    }
}

// count numbered rows "L00Row n", each page of pageRows rows ended by an "EJECT" row.
inline void FillNumberedRows(ReportDocument& doc, int count, int pageRows = 0) {
    ReportRows rows;
    for (int n = 1; n <= count; ++n) {
        rows.push_back({"L00Row " + std::to_string(n), "", ""});
        if (pageRows > 0 && n % pageRows == 0 && n < count)
            rows.push_back({"EJECT", "", ""});
    }
    FillReport(doc, 40, 3, rows);
}

} // namespace plr::test

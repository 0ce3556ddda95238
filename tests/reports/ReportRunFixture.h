// A report run on a data directory of the test's own: folders and accounts put in through
// the engine, message boxes answered from a script, progress recorded, and the document's
// cells kept as they were when the report was shown.
#pragma once

#include "data/Convert.h"
#include "data/Tables.h"
#include "reports/ReportRun.h"

#include "../data/DataFiles.h"
#include "../ledger/LedgerData.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plr::test {

// Every cell of every row, the attribute last.
using Cells = std::vector<std::vector<std::string>>;

inline Cells DocumentCells(const ReportDocument& doc) {
    Cells cells;
    for (int row = 0; row <= doc.LastRow; ++row) {
        cells.emplace_back();
        for (int column = 0; column < doc.ColumnCount; ++column)
            cells.back().emplace_back(doc.Cell(column, row));
    }
    return cells;
}

// A description or folder name as its 30-character field holds it.
inline std::string Stored(std::string_view text) {
    std::string stored(text);
    stored.resize(30, ' ');
    return stored;
}

// The page line on 9 March 2026.
const DateTime kToday = EncodeDate(2026, 3, 9) + 0.4;

class ReportRunFixture : public ::testing::Test {
  protected:
    void SetUp() override { CreateDataFiles(dir.path()); }

    TestDir dir;
    Database db{dir.path()};
    ReportDocument doc;
    ReportPeriod period;
    ProgressRecorder progress;
    ScriptedMessages messages;

    int chooserCalls = 0;
    std::optional<std::vector<int>> chooserAnswer;
    // The document when it was shown; nothing when no report was shown.
    std::optional<Cells> shown;

    ReportRun run{db,
                  doc,
                  period,
                  ReportSetup{60, Locale::Default(), kToday},
                  progress,
                  messages,
                  [this] {
                      ++chooserCalls;
                      return chooserAnswer;
                  },
                  {},
                  [this] { shown = DocumentCells(doc); },
                  {}};
};

} // namespace plr::test

// The summary and ledger tests' data: accounts, folders, income and expenses put in
// straight through the engine, and the report commands run over them with a fixed today,
// fiscal year and page capacity, the shown document kept as its aligned lines.
#pragma once

#include "ReportRunFixture.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plr::test {

// An income or expense record: its date as stored (yyyymmdd), account, folder, the
// description (income) or payee (expense), and the amount as stored text.
struct Posting {
    std::string date;
    int account;
    int folder;
    std::string text;
    std::string amount;
    bool deleted = false;
};

class PeriodReportTest : public ReportRunFixture {
  protected:
    // Today is kToday, 9 March 2026: the page lines carry 3/9/26.
    void SetUp() override;
    void TearDown() override;

    // table: "EXP5" or "INC5".
    void AddPostings(std::string_view table, const std::vector<Posting>& postings);

    void SetPeriod(DateTime from, DateTime through) {
        period.PeriodFrom = from;
        period.PeriodThrough = through;
    }

    // Runs the report command of that name (plrtool's: "expense-summary"), which opens its
    // tables and closes them again. The lines of the shown document are in lines; inspect,
    // when set, sees the document itself.
    void Run(std::string_view command);

    // The fiscal year's first month and day, and the page capacity, for the run.
    int fyMonth = 1;
    int fyDay = 1;
    int linesPerPage = 60;
    std::function<void(const ReportDocument&)> inspect;

    // Each row of the shown document as aligned text, followed by " <U>" or " <B>" when
    // the row is underlined or bold ("<U>" alone on an empty row); a page break is
    // "<EJECT>".
    std::vector<std::string> lines;
    std::string subheadingAfterRun;
};

} // namespace plr::test

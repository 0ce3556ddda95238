// A data directory for the summary and ledger tests: accounts, folders, income and expenses
// put in straight through the engine, a report run over them with a fixed today, a fixed
// folder choice and a report window that keeps the document's lines.
#pragma once

#include "../data/DataFiles.h"
#include "TestDir.h"
#include "data/Tables.h"
#include "reports/ReportRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plr::test {

struct AccountEntry {
    int number;
    std::string name;
    bool flag; // deductible or taxable
};

struct FolderEntry {
    int number;
    std::string name;
};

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

struct ShownMessage {
    MsgType type;
    std::string text;
};

class RecordedMessages final : public MessageSink {
  public:
    MsgResult show(MsgType type, std::string_view text, MsgButtons) override {
        shown.push_back({type, std::string(text)});
        return MsgResult::Ok;
    }
    std::vector<ShownMessage> shown;
};

class PeriodReportTest : public ::testing::Test {
  protected:
    // Today is 10 July 2026: the page lines carry 7/10/26.
    void SetUp() override;
    void TearDown() override;

    void AddFolders(const std::vector<FolderEntry>& folders);
    // table: "ACC" or "ACCI".
    void AddAccounts(std::string_view table, const std::vector<AccountEntry>& accounts);
    // table: "EXP5" or "INC5".
    void AddPostings(std::string_view table, const std::vector<Posting>& postings);

    void SetPeriod(DateTime from, DateTime through) {
        period.PeriodFrom = from;
        period.PeriodThrough = through;
    }

    // Opens FOLDER, ACC, ACCI, EXP5 and INC5, runs the report and closes them. The lines
    // of the shown document are in lines; inspect, when set, sees the document itself.
    void Run(void (*report)(ReportRun&));

    // The fiscal year's first month and day for the run.
    int fyMonth = 1;
    int fyDay = 1;
    int linesPerPage = 60;
    ReportPeriod period;
    // What the folder dialog answers when more than one folder exists.
    std::optional<std::vector<int>> chosenFolders;
    std::function<void(const ReportDocument&)> inspect;

    // Each row of the shown document as aligned text, followed by " <U>" or " <B>" when
    // the row is underlined or bold ("<U>" alone on an empty row); a page break is
    // "<EJECT>".
    std::vector<std::string> lines;
    int showCount = 0;
    std::string subheadingAfterRun;
    RecordedMessages messages;
    ProgressRecorder progress;

  private:
    TestDir dir_;
};

} // namespace plr::test

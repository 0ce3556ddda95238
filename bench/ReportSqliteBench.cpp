// The report builders beside SQLite on the same records: 1,000,000 expense and 1,000,000
// income records over twenty years (60 expense and 20 income accounts, 8 folders, all
// chosen; the tables of BenchTables.h), a fiscal year from 1 January, and an SQLite
// database made from those tables once per run (SqliteReports.h).
//
// Ours: the report command's tables are opened (not timed), its builder is timed up to the
// finished document, shown to nothing and freed. SQLite: the report's queries on a
// connection kept open for the run, each result row laid out into a document with the
// same cells, then freed. Before a report is timed, both sides build it once and their
// data rows (every cell of every account, transaction, bucket and total row) must be the
// same text; that run also brings both sides' files into the page cache.
//
// Targets for ours: a summary of one month at most 50 ms, the expense detail of a year at
// most 100 ms, the weekly profit over twenty years at most 1 s, the general ledger of the
// last month at most 0.8 s and of all twenty years at most 3 s; and faster than SQLite.
// PLR_BENCH_RECORDS sets a smaller table size.
#include "BenchSupport.h"
#include "BenchTables.h"
#include "ExpenseData.h"
#include "SqliteReports.h"

#include "reports/ReportCommands.h"
#include "reports/Summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

struct ReportCase {
    std::string_view name;    // of the benchmark
    std::string_view label;   // in the summary
    std::string_view command; // the report command of ours
    void (SqliteReports::*sqlite)(const SqliteReportRun&, ReportDocument&);
    DateTime from;
    DateTime through;
    double target; // seconds, for ours
    int iterations;
};

const std::vector<ReportCase>& reportCases() {
    static const std::vector<ReportCase> all = {
        {"ExpenseSummary/December", "expense summary, December", "expense-summary",
         &SqliteReports::ExpenseSummary, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31), 0.05,
         10},
        {"IncomeSummary/December", "income summary, December", "income-summary",
         &SqliteReports::IncomeSummary, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31), 0.05,
         10},
        {"ExpenseDetail/Year", "expense detail, 2015", "expense-detail",
         &SqliteReports::ExpenseDetail, EncodeDate(2015, 1, 1), EncodeDate(2015, 12, 31), 0.1, 10},
        {"WeeklyProfit/TwentyYears", "weekly profit, 20 years", "weekly-profit",
         &SqliteReports::WeeklyProfit, EncodeDate(2006, 1, 1), EncodeDate(2025, 12, 31), 1.0, 5},
        {"GeneralLedger/LastMonth", "general ledger, December 2025", "ledger",
         &SqliteReports::GeneralLedger, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31), 0.8, 5},
        {"GeneralLedger/TwentyYears", "general ledger, 20 years", "ledger",
         &SqliteReports::GeneralLedger, EncodeDate(2006, 1, 1), EncodeDate(2025, 12, 31), 3.0, 3},
    };
    return all;
}

class NoMessages final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons) override {
        throw std::runtime_error("unexpected message: " + std::string(text));
    }
};

std::vector<int> allFolders() {
    std::vector<int> folders(kFolders);
    std::iota(folders.begin(), folders.end(), 1);
    return folders;
}

// A data or continuation row as one text: its kind, its date and its cells without
// trailing blanks (our builders keep the blank padding of the table fields where SQLite
// holds the texts trimmed), the attribute left out.
std::string DataRowText(const ReportDocument& doc, int row) {
    std::string text = std::to_string(static_cast<int>(doc.Kind(row))) + " " +
                       std::to_string(static_cast<long>(doc.RowDate(row)));
    for (int c = 0; c + 1 < doc.ColumnCount; ++c) {
        const std::string_view cell = doc.Cell(c, row);
        text += " | ";
        text += cell.substr(0, cell.find_last_not_of(' ') + 1);
    }
    return text;
}

std::vector<std::string> DataRows(const ReportDocument& doc) {
    std::vector<std::string> rows;
    for (int row = 0; row < doc.RowCount(); ++row)
        if (doc.Kind(row) != RowKind::Layout)
            rows.push_back(DataRowText(doc, row));
    return rows;
}

// Throws, naming the first row that differs, unless SQLite's document has our data rows.
void CompareDataRows(const std::vector<std::string>& ours, const ReportDocument& theirs) {
    const std::vector<std::string> sqlite = DataRows(theirs);
    for (std::size_t i = 0; i < std::min(ours.size(), sqlite.size()); ++i)
        if (ours[i] != sqlite[i])
            throw std::runtime_error("data row " + std::to_string(i) + " differs: ours \"" +
                                     ours[i] + "\", SQLite \"" + sqlite[i] + "\"");
    if (ours.size() != sqlite.size())
        throw std::runtime_error("ours has " + std::to_string(ours.size()) + " data rows, SQLite " +
                                 std::to_string(sqlite.size()));
}

fs::path madeTables(const fs::path& dir, long count) {
    makeTables(dir, count, Spread::Random);
    return dir;
}

// Both sides over the same records, and what one build of a report gives.
class Workspace {
  public:
    explicit Workspace(long count) : tables_(madeTables(root_.path() / "tables", count)) {
        db_.SetupBuf.FyMonth = 1;
        db_.SetupBuf.FyDay = 1;
        for (auto open : {OpenACC, OpenACCI, OpenEXP5, OpenINC5})
            open(db_);
        CreateReportDatabase(sqliteFile_, db_);
        db_.Code4Handle.closeAll();
        settleDisk();
        sqlite_ = std::make_unique<SqliteReports>(sqliteFile_, allFolders());
    }

    std::string QueryPlans() { return sqlite_->QueryPlans(); }

    // Our report command's builder; onShow sees the finished document before it is freed.
    Timing BuildOurs(const ReportCase& c,
                     const std::function<void(const ReportDocument&)>& onShow) {
        const ReportCommand* command = FindReportCommand(c.command);
        if (!command)
            throw std::logic_error("no report command " + std::string(c.command));
        ReportDocument doc;
        ReportPeriod period{c.from, c.through};
        NoProgress progress;
        NoMessages messages;
        ReportRun run{db_,
                      doc,
                      period,
                      kSetup,
                      progress,
                      messages,
                      [] { return allFolders(); },
                      nullptr,
                      [&] { onShow(doc); },
                      std::nullopt};
        for (bool (*open)(Database&) : command->tables)
            if (open)
                open(db_);
        const Timing t = measured([&] { command->build(run); });
        db_.Code4Handle.closeAll();
        return t;
    }

    // SQLite's side of the report; onDone sees the document before it is freed.
    Timing BuildSqlite(const ReportCase& c,
                       const std::function<void(const ReportDocument&)>& onDone) {
        const SqliteReportRun run{c.from, c.through, FiscalYearStart(db_.SetupBuf, c.from), kSetup};
        ReportDocument doc;
        Timing t = measured([&] { (sqlite_.get()->*c.sqlite)(run, doc); });
        onDone(doc);
        t += measured([&] { doc.FreeReport(); });
        return t;
    }

    // Once per report: both sides build it and must give the same data rows.
    void VerifyOnce(const ReportCase& c) {
        if (verified_.contains(std::string(c.name)))
            return;
        std::vector<std::string> ours;
        BuildOurs(c, [&](const ReportDocument& doc) { ours = DataRows(doc); });
        BuildSqlite(c, [&](const ReportDocument& doc) { CompareDataRows(ours, doc); });
        verified_.insert(std::string(c.name));
    }

  private:
    inline static const ReportSetup kSetup{ReportDocument::kDefaultLinesPerPage, Locale::Default(),
                                           EncodeDate(2026, 1, 15)};
    TempDir root_;
    fs::path tables_;
    fs::path sqliteFile_ = root_.path() / "reports.sqlite";
    Database db_{tables_};
    std::unique_ptr<SqliteReports> sqlite_;
    std::set<std::string> verified_;
};

void Measure(benchmark::State& state, Workspace& workspace, const ReportCase& c, bool ours) {
    try {
        workspace.VerifyOnce(c);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Timing total;
    int rows = 0;
    const auto countRows = [&](const ReportDocument& doc) { rows = doc.RowCount(); };
    for (auto _ : state) {
        const Timing t =
            ours ? workspace.BuildOurs(c, countRows) : workspace.BuildSqlite(c, countRows);
        total += t;
        state.SetIterationTime(t.seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
    state.counters["rows"] = rows;
}

// The benchmarks' lines, then the two sides of each report side by side against the
// target for ours.
class SideBySideReporter : public benchmark::ConsoleReporter {
  public:
    explicit SideBySideReporter(long count)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), count_(count) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                runs_[run.run_name.function_name] = run;
    }

    // Elapsed figures decide; processor time follows in brackets.
    void Finalize() override {
        std::printf("\n%ld records each %-17s %-17s %-17s %-9s %-4s %s\n", count_, "",
                    "ours [cpu] ms", "SQLite [cpu] ms", "target", "met", "SQLite/ours");
        for (const ReportCase& c : reportCases()) {
            const auto ours = figures(c, "ours");
            const auto theirs = figures(c, "sqlite");
            std::printf("%-34s %-17s %-17s <= %-6s %-4s %s\n", std::string(c.label).c_str(),
                        shown(ours).c_str(), shown(theirs).c_str(), number(c.target * 1e3).c_str(),
                        ours ? (ours->first <= c.target ? "yes" : "NO") : "-",
                        ours && theirs ? number(theirs->first / ours->first).c_str() : "-");
        }
        ConsoleReporter::Finalize();
    }

  private:
    using Figures = std::optional<std::pair<double, double>>; // elapsed, processor seconds

    Figures figures(const ReportCase& c, std::string_view side) const {
        const auto it = runs_.find(std::string(c.name) + "/" + std::string(side));
        if (it == runs_.end())
            return std::nullopt;
        const auto& counters = it->second.counters;
        return std::pair(counters.at("s").value, counters.at("cpu_s").value);
    }

    static std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4g", v);
        return text;
    }

    static std::string shown(const Figures& f) {
        if (!f)
            return "-";
        return number(f->first * 1e3) + " [" + number(f->second * 1e3) + "]";
    }

    long count_;
    std::map<std::string, Run> runs_;
};

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr::bench;
    try {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        const long count = benchRecordCount();
        Workspace workspace(count);
        std::cerr << "SQLite's query plans:\n" << workspace.QueryPlans();
        for (const ReportCase& c : reportCases())
            for (const bool ours : {true, false})
                benchmark::RegisterBenchmark(
                    (std::string(c.name) + (ours ? "/ours" : "/sqlite")).c_str(),
                    [&workspace, &c, ours](benchmark::State& state) {
                        Measure(state, workspace, c, ours);
                    })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(c.iterations);
        SideBySideReporter reporter(count);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report_sqlite_bench: %s\n", e.what());
        return 1;
    }
}

// The income and expense summaries and the general ledger on 1,000,000 records in each of
// EXP5 and INC5 (2,000,000 together, twenty years), all eight folders chosen, a fiscal
// year from 1 January. Targets: a summary of one month at most 50 ms, measured on December,
// the month that reads every account's whole fiscal year; the general ledger of the last
// month at most 0.8 s (everything before it is summed), of all twenty years at most 3 s
// (2,000,000 rows in the document).
//
// Each iteration opens the tables afresh, as a report command does; the open is not timed,
// the builder is, up to the finished document. PLR_BENCH_RECORDS sets a smaller table size.
#include "BenchSupport.h"
#include "BenchTables.h"
#include "ExpenseData.h"

#include "reports/Ledger.h"
#include "reports/ReportRun.h"
#include "reports/Summary.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace plr::bench {

namespace {

class NoMessages final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons) override {
        throw std::runtime_error("unexpected message: " + std::string(text));
    }
};

struct ReportCase {
    const char* name;
    void (*report)(ReportRun&);
    DateTime from;
    DateTime through;
};

const std::vector<ReportCase>& reportCases() {
    static const std::vector<ReportCase> all = {
        {"ExpenseSummary/December", ExpenseSummaryReport, EncodeDate(2025, 12, 1),
         EncodeDate(2025, 12, 31)},
        {"IncomeSummary/December", IncomeSummaryReport, EncodeDate(2025, 12, 1),
         EncodeDate(2025, 12, 31)},
        {"GeneralLedger/LastMonth", GeneralLedgerReport, EncodeDate(2025, 12, 1),
         EncodeDate(2025, 12, 31)},
        {"GeneralLedger/TwentyYears", GeneralLedgerReport, EncodeDate(2006, 1, 1),
         EncodeDate(2025, 12, 31)},
    };
    return all;
}

void runReport(benchmark::State& state, const std::filesystem::path& tables, const ReportCase& c) {
    std::vector<int> allFolders(kFolders);
    std::iota(allFolders.begin(), allFolders.end(), 1);
    Timing total;
    int rows = 0;
    for (auto _ : state) {
        Database db(tables);
        for (auto open : {OpenFOLDER, OpenACC, OpenACCI, OpenEXP5, OpenINC5})
            open(db);
        db.SetupBuf.FyMonth = 1;
        db.SetupBuf.FyDay = 1;
        ReportDocument doc;
        ReportPeriod period{c.from, c.through};
        NoProgress progress;
        NoMessages messages;
        ReportRun run{db,
                      doc,
                      period,
                      ReportSetup{ReportDocument::kDefaultLinesPerPage, Locale::Default(),
                                  EncodeDate(2026, 1, 15)},
                      progress,
                      messages,
                      [&] { return allFolders; },
                      nullptr,
                      [&] { rows = doc.RowCount(); },
                      std::nullopt};
        const Timing t = measured([&] { c.report(run); });
        db.Code4Handle.closeAll();
        total += t;
        state.SetIterationTime(t.seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
    state.counters["rows"] = rows;
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr::bench;
    benchmark::Initialize(&argc, argv);
    TempDir root;
    const std::filesystem::path tables = root.path() / "tables";
    makeTables(tables, benchRecordCount(), Spread::Random);
    for (const ReportCase& c : reportCases())
        benchmark::RegisterBenchmark(
            c.name, [&tables, &c](benchmark::State& state) { runReport(state, tables, c); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

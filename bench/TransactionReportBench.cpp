// The detail and profit reports on 1,000,000 expense and 1,000,000 income records over
// twenty years (accounts 1-60, folders 1-8, all folders chosen): the expense and income
// detail of one year, and the weekly and monthly profit over all twenty years (2,000,000
// records). Targets: the expense detail of a year in at most 100 ms, the weekly profit in
// at most 1 s.
//
// The tables are made once per run and opened once, as a report command opens them; each
// iteration builds the whole document (the report window is left out) and frees it. The
// files are in the page cache after the first iteration. PLR_BENCH_RECORDS sets a smaller
// table for profiling.
#include "BenchSupport.h"
#include "ExpenseData.h"

#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "reports/Detail.h"
#include "reports/Profit.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <numeric>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

class PrintedMessages final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons) override {
        std::cerr << "message: " << text << '\n';
        return MsgResult::Ok;
    }
};

xbase::Field4& field(xbase::Data4& data, std::string_view name) {
    xbase::Field4* f = data.field(name);
    if (!f)
        throw std::runtime_error(data.alias() + " has no field " + std::string(name));
    return *f;
}

// Odd expense accounts are deductible, even income accounts taxable.
void appendAccounts(xbase::Code4& code4, std::string_view table, int flaggedRemainder) {
    xbase::Data4& data = *code4.find(table);
    for (int n = 1; n <= kAccounts; ++n) {
        data.appendBlank();
        field(data, "AccNo").assignInt(n);
        field(data, "AcDesc").assign("Account " + std::to_string(n));
        field(data, "AcDed").assign(n % 2 == flaggedRemainder ? "T" : "F");
    }
}

void appendFolders(xbase::Code4& code4) {
    xbase::Data4& data = *code4.find("FOLDER");
    for (int n = 1; n <= kFolders; ++n) {
        data.appendBlank();
        field(data, "FolNo").assignInt(n);
        field(data, "FolName").assign("Folder " + std::to_string(n));
    }
}

void appendExpenses(xbase::Code4& code4, long count) {
    xbase::Data4& data = *code4.find("EXP5");
    xbase::Field4& date = field(data, "ExpDate");
    xbase::Field4& checkNo = field(data, "CheckNo");
    xbase::Field4& accNo = field(data, "AccNo");
    xbase::Field4& folNo = field(data, "FolNo");
    xbase::Field4& payTo = field(data, "PayTo");
    xbase::Field4& amount = field(data, "Amount");
    xbase::Field4& memo = field(data, "EMemo");
    xbase::Field4& archive = field(data, "Archive");
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        data.appendBlank();
        date.assign(row.dtos);
        checkNo.assignLong(row.checkNo);
        accNo.assignInt(row.accNo);
        folNo.assignInt(row.folNo);
        payTo.assign(row.payTo);
        amount.assignDouble(row.amount);
        memo.assign(row.memo);
        archive.assign(row.archive ? "T" : "F");
    }
}

// The expense rows again, as income.
void appendIncome(xbase::Code4& code4, long count) {
    xbase::Data4& data = *code4.find("INC5");
    xbase::Field4& incAcc = field(data, "IncAcc");
    xbase::Field4& date = field(data, "IncDate");
    xbase::Field4& desc = field(data, "IncDesc");
    xbase::Field4& amount = field(data, "IncAmt");
    xbase::Field4& folNo = field(data, "FolNo");
    xbase::Field4& imported = field(data, "IncImp");
    xbase::Field4& archive = field(data, "Archive");
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        data.appendBlank();
        incAcc.assignInt(row.accNo);
        date.assign(row.dtos);
        desc.assign(row.payTo);
        amount.assignDouble(row.amount);
        folNo.assignInt(row.folNo);
        imported.assign("F");
        archive.assign(row.archive ? "T" : "F");
    }
}

void makeTables(const fs::path& dir, long count) {
    makeEmptyDirectory(dir);
    {
        xbase::Code4 code4(dir);
        for (const TableSchema& schema : AllTables())
            if (!code4.create(schema.name, schema.fields))
                throw std::runtime_error(code4.errorText());
        appendFolders(code4);
        appendAccounts(code4, "ACC", 1);
        appendAccounts(code4, "ACCI", 0);
        appendExpenses(code4, count);
        appendIncome(code4, count);
        code4.closeAll();
    }
    Database db(dir);
    NoProgress quiet;
    RebuildIndexes(db, false, quiet);
    settleDisk();
}

// The data directory with the tables open as the profit command opens them (the detail
// reports need a part of them), and a run that chooses every folder and counts the rows of
// the document it is shown.
class Workspace {
  public:
    explicit Workspace(long count) {
        makeTables(root_.path(), count);
        OpenFOLDER(db_);
        OpenEXP5(db_);
        OpenINC5(db_);
        OpenACC(db_);
        OpenACCI(db_);
        run_.chooseFolders = [] {
            std::vector<int> all(kFolders);
            std::iota(all.begin(), all.end(), 1);
            return std::optional(all);
        };
        run_.showReport = [this] { rowsShown_ = doc_.RowCount(); };
    }

    // Builds the report over the period and gives the rows of the document.
    template <class Report> int build(DateTime from, DateTime through, Report report) {
        period_ = {from, through};
        rowsShown_ = 0;
        report(run_);
        if (rowsShown_ == 0)
            throw std::runtime_error("the report has no rows");
        return rowsShown_;
    }

  private:
    TempDir root_;
    Database db_{root_.path()};
    ReportDocument doc_;
    ReportPeriod period_;
    NoProgress progress_;
    PrintedMessages messages_;
    ReportRun run_{db_, doc_, period_, ReportSetup{60, Locale{}, Now()}, progress_, messages_, {},
                   {},  {},   {}};
    int rowsShown_ = 0;
};

template <class Report>
void Build(benchmark::State& state, Workspace& workspace, DateTime from, DateTime through,
           Report report) {
    Timing total;
    int rows = 0;
    for (auto _ : state) {
        const Timing t = measured([&] { rows = workspace.build(from, through, report); });
        total += t;
        state.SetIterationTime(t.seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
    state.counters["rows"] = rows;
}

template <class Body> void add(const std::string& name, Body body, int iterations) {
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr;
    using namespace plr::bench;
    benchmark::Initialize(&argc, argv);
    Workspace workspace(benchRecordCount());
    const DateTime yearFrom = EncodeDate(2015, 1, 1);
    const DateTime yearThrough = EncodeDate(2015, 12, 31);
    const DateTime allFrom = EncodeDate(2006, 1, 1);
    const DateTime allThrough = EncodeDate(2025, 12, 31);
    add(
        "ExpenseDetailYear",
        [&](benchmark::State& s) {
            Build(s, workspace, yearFrom, yearThrough,
                  [](ReportRun& run) { ExpenseDetailReport(run, false); });
        },
        10);
    add(
        "IncomeDetailYear",
        [&](benchmark::State& s) {
            Build(s, workspace, yearFrom, yearThrough,
                  [](ReportRun& run) { IncomeDetailReport(run, false); });
        },
        10);
    add(
        "WeeklyProfit20Years",
        [&](benchmark::State& s) {
            Build(s, workspace, allFrom, allThrough,
                  [](ReportRun& run) { ProfitReport(run, true); });
        },
        5);
    add(
        "MonthlyProfit20Years",
        [&](benchmark::State& s) {
            Build(s, workspace, allFrom, allThrough,
                  [](ReportRun& run) { ProfitReport(run, false); });
        },
        5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The report document and its exports on a general ledger of 2,000,000 transaction rows:
// building the document as the ledger builder does (page checks on 60-line pages, dates
// in the row date format, amounts in "%13.2n"), the memory its rows take, and writing it
// as aligned text, tab-delimited text and CSV to a file in the temporary directory.
// Targets: at most 150 bytes a row; the aligned text written in at most 2 s.
//
// PLR_BENCH_ROWS sets a smaller ledger for profiling.
#include "BenchSupport.h"
#include "ExpenseData.h"

#include "data/Convert.h"
#include "reports/Export.h"
#include "reports/ReportDocument.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

constexpr int kDescriptionWidth = 30;

long ledgerRowCount() {
    const char* text = std::getenv("PLR_BENCH_ROWS");
    return text ? std::atol(text) : 2'000'000;
}

// The general ledger's layout: 73 columns, five data columns and the attribute.
void startLedger(ReportDocument& doc) {
    doc.ReportWidth = 73;
    doc.ColumnCount = 6;
    doc.StartReport(ReportSetup{ReportDocument::kDefaultLinesPerPage, Locale::Default(),
                                EncodeDate(2026, 3, 15)});
    doc.Titles = {"General Ledger", "for 1/1/06 through 12/31/25"};
    doc.ColumnCodes = {"L00", "L10", "R50", "R61", "R73"};
    doc.HeadingRows[0] = {"L00Date", "L10Description", "R50Credit", "R61Debit", "R73Balance", "U"};
    doc.CsvColumns = {{"Date", 0, CsvColumn::Type::Date},
                      {"Description", 1, CsvColumn::Type::Text},
                      {"Credit", 2, CsvColumn::Type::Amount},
                      {"Debit", 3, CsvColumn::Type::Amount},
                      {"Balance", 4, CsvColumn::Type::Amount}};
}

// One in three rows is income (a credit), the others expenses (debits).
void addLedgerRow(ReportDocument& doc, long i, long count, double& balance) {
    const ExpenseRow row = expenseRow(i, count);
    const bool income = i % 3 == 0;
    balance += income ? row.amount : -row.amount;
    std::string description(row.payTo);
    description.resize(kDescriptionWidth, ' ');

    doc.CheckPage(doc.PageLine + 1, true);
    doc.NewLine();
    doc.WriteCell(0, FormatDate(row.date, doc.RowDateFormat, doc.locale()));
    doc.WriteCell(1, description);
    doc.WriteCell(income ? 2 : 3, FormatNumber("%13.2n", row.amount, doc.locale()));
    doc.WriteCell(4, FormatNumber("%13.2n", balance, doc.locale()));
    doc.MarkDataRow(row.date);
}

std::unique_ptr<ReportDocument> buildLedger(long count) {
    auto doc = std::make_unique<ReportDocument>();
    startLedger(*doc);
    double balance = 0;
    for (long i = 0; i < count; ++i)
        addLedgerRow(*doc, i, count, balance);
    return doc;
}

void reportTimes(benchmark::State& state, const Timing& total) {
    const double n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
}

void BuildDocument(benchmark::State& state, long count) {
    Timing total;
    for (auto _ : state) {
        std::unique_ptr<ReportDocument> doc;
        const Timing t = measured([&] { doc = buildLedger(count); });
        total += t;
        state.SetIterationTime(t.seconds);
        const double bytes = static_cast<double>(doc->MemoryUsed());
        state.counters["ledger_rows"] = static_cast<double>(count);
        state.counters["document_rows"] = doc->RowCount();
        state.counters["bytes_per_row"] = bytes / static_cast<double>(count);
        state.counters["bytes_per_document_row"] = bytes / doc->RowCount();
    }
    reportTimes(state, total);
}

void WriteFile(benchmark::State& state, const ReportDocument& doc, ExportMode mode) {
    const TempDir dir;
    const std::filesystem::path file = dir.path() / "ledger.txt";
    Timing total;
    for (auto _ : state) {
        std::string error;
        bool written = false;
        const Timing t = measured([&] { written = ExportReportToFile(doc, mode, file, error); });
        if (!written)
            throw std::runtime_error("export failed: " + error);
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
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
    const long count = ledgerRowCount();
    std::unique_ptr<ReportDocument> ledger;
    // Built once for the exports, outside what they measure.
    auto document = [&]() -> const ReportDocument& {
        if (!ledger)
            ledger = buildLedger(count);
        return *ledger;
    };
    add(
        "BuildDocument", [&](benchmark::State& s) { BuildDocument(s, count); }, 3);
    add(
        "WriteFile/aligned",
        [&](benchmark::State& s) { WriteFile(s, document(), ExportMode::AlignedText); }, 5);
    add(
        "WriteFile/tab",
        [&](benchmark::State& s) { WriteFile(s, document(), ExportMode::TabDelimited); }, 5);
    add(
        "WriteFile/csv", [&](benchmark::State& s) { WriteFile(s, document(), ExportMode::Csv); },
        3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

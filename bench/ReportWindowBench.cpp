// The report window on a general ledger of 2,000,000 rows, offscreen: opening the window on
// it (the show and the first screenful drawn), a screenful drawn after a scroll at the top,
// in the middle and at the end, and a 100-page ledger written as a PDF file. Targets: the
// window open in at most 100 ms, a screenful in at most 5 ms, the PDF file in at most 2 s.
//
// The documents are built once per run. PLR_BENCH_RECORDS sets a smaller ledger for
// profiling.
#include "BenchSupport.h"

#include "data/Convert.h"
#include "data/Messages.h"
#include "reports/ReportPainter.h"
#include "reports/ReportU.h"
#include "ui/AppState.h"

#include <QApplication>
#include <QPageLayout>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

constexpr long kLedgerRows = 2'000'000;
constexpr int kPdfPages = 100;

class PrintedMessages final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons) override {
        std::cerr << "message: " << text << '\n';
        return MsgResult::Ok;
    }
};

long ledgerRowCount() {
    const char* rows = std::getenv("PLR_BENCH_RECORDS");
    return rows ? std::atol(rows) : kLedgerRows;
}

// A general ledger as its builder lays it out: 73 columns, date, description, debit or
// credit and the running balance, pages of 60 lines with their headers. Rows are added
// until the document holds at least rows rows, or pages pages.
void buildLedger(ReportDocument& doc, long rows, int pages) {
    doc.ReportWidth = 73;
    doc.ColumnCount = 6;
    ReportSetup setup;
    setup.today = EncodeDate(2026, 3, 31);
    doc.StartReport(setup);
    doc.Titles = {"General Ledger", "for 1/1/06 through 12/31/25"};
    doc.ColumnCodes = {"L00", "L10", "R50", "R61", "R73"};
    doc.HeadingRows[0] = {"L00Date", "L10Description", "R50Debit", "R61Credit", "R73Balance", "U"};
    const std::string descriptions[] = {"Office supplies", "Consulting fee, Smith & Co.",
                                        "Mileage 214 miles", "Telephone", "Rent"};
    double balance = 0;
    for (long i = 0; doc.RowCount() < rows; ++i) {
        if (doc.PageNumber == pages && doc.PageLine + 1 > doc.LinesPerPage)
            break;
        doc.CheckPage(doc.PageLine + 1, true);
        doc.NewLine();
        const double amount = static_cast<double>(i % 97) * 12.5 + 0.25;
        const bool credit = i % 3 == 0;
        balance += credit ? -amount : amount;
        doc.WriteCell(
            0, ShortDateText(EncodeDate(2006, 1, 1) + static_cast<double>(i / 300), doc.locale()));
        doc.WriteCell(1, descriptions[i % 5]);
        doc.WriteCell(credit ? 3 : 2, FormatNumber("%13.2n", amount, doc.locale()));
        doc.WriteCell(4, FormatNumber("%13.2n", balance, doc.locale()));
    }
}

// The one report window of the program, as the report commands show it.
class Workspace {
  public:
    explicit Workspace(long rows) {
        state_.ReportFont = QFont("DejaVu Sans", 10);
        buildLedger(ledger_, rows, std::numeric_limits<int>::max());
        buildLedger(pdfLedger_, std::numeric_limits<long>::max(), kPdfPages);
    }

    const ReportDocument& ledger() const { return ledger_; }
    const ReportDocument& pdfLedger() const { return pdfLedger_; }
    const AppState& state() const { return state_; }
    TReportF& window() { return window_; }
    QWidget& view() { return *window_.findChild<QWidget*>(QStringLiteral("PageView")); }
    QScrollBar& scrollBar() {
        return *window_.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    }

  private:
    AppState state_;
    PrintedMessages messages_;
    ReportDocument ledger_;
    ReportDocument pdfLedger_;
    TReportF window_{state_, messages_};
};

void reportTimes(benchmark::State& state, const Timing& total) {
    const double n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
}

// Runs inside while the window shows the ledger, then leaves it.
template <class Inside> void whileShown(Workspace& workspace, Inside inside) {
    QTimer::singleShot(0, &workspace.window(), [&] {
        inside();
        workspace.window().accept();
    });
    workspace.window().ShowReport(workspace.ledger());
}

// From the report command's call to the first screenful drawn (offscreen nothing is drawn
// unless asked for, so the view is drawn once as the first paint would).
void OpenWindow(benchmark::State& state, Workspace& workspace) {
    Timing total;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        Timing t;
        whileShown(workspace, [&] {
            benchmark::DoNotOptimize(workspace.view().grab());
            t.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            t.cpuSeconds = processCpuSeconds() - cpuStart;
        });
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
    state.counters["rows"] = workspace.ledger().RowCount();
}

// Where a screenful starts: the top, the middle or the end, moved on by a few screens at
// each iteration.
int screenStart(const std::string& where, int last, long iteration) {
    const int step = static_cast<int>(iteration % 1000) * 200;
    const int start = where == "top" ? step : where == "middle" ? last / 2 + step : last - step;
    return std::clamp(start, 0, last);
}

void ScrollAndDraw(benchmark::State& state, Workspace& workspace, const std::string& where) {
    Timing total;
    whileShown(workspace, [&] {
        QScrollBar& bar = workspace.scrollBar();
        long iteration = 0;
        for (auto _ : state) {
            const int start = screenStart(where, bar.maximum(), iteration++);
            const Timing t = measured([&] {
                bar.setValue(start);
                benchmark::DoNotOptimize(workspace.view().grab());
            });
            total += t;
            state.SetIterationTime(t.seconds);
        }
        state.counters["rows_drawn"] = workspace.window().VisibleRows();
    });
    reportTimes(state, total);
}

void WritePdf(benchmark::State& state, Workspace& workspace) {
    TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "ledger.pdf").string());
    const QPageLayout letter = DefaultReportPageLayout(QLocale(QLocale::English));
    Timing total;
    for (auto _ : state) {
        QString error;
        const Timing t = measured([&] {
            if (!WriteReportPdf(workspace.pdfLedger(), workspace.state().ReportFont, letter, file,
                                error))
                throw std::runtime_error(error.toStdString());
        });
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
    state.counters["pages"] = workspace.pdfLedger().PageNumber;
    state.counters["rows"] = workspace.pdfLedger().RowCount();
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
    using namespace plr::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Workspace workspace(ledgerRowCount());
    add(
        "OpenWindow", [&](benchmark::State& s) { OpenWindow(s, workspace); }, 10);
    for (const std::string where : {"top", "middle", "end"})
        add(
            "ScrollAndDraw/" + where,
            [&, where](benchmark::State& s) { ScrollAndDraw(s, workspace, where); }, 100);
    add(
        "WritePdf100Pages", [&](benchmark::State& s) { WritePdf(s, workspace); }, 5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

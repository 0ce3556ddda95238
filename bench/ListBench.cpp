// The income list on 1,000,000 income records of one folder, none archived: opening the
// list (the walk that picks its records, the grid's rows and the first screenful drawn,
// offscreen), and reading a screenful of rows at the top, in the middle and at the end, by
// the record texts alone and as the grid scrolls there and draws them. Target: the list
// open in at most 0.5 s; a screenful read and drawn without a noticeable pause.
//
// The tables are made once per run; the timed parts run on the one data directory, its
// files in the page cache after the first iteration. PLR_BENCH_RECORDS sets a smaller
// table for profiling.
#include "BenchSupport.h"
#include "ExpenseData.h"

#include "ui/AppState.h"
#include "ui/EventGuard.h"
#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "ledger/Entries.h"
#include "ledger/PickChoices.h"
#include "ledger/PickIncU.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kFolder = 1;
constexpr int kScreenful = 20;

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

// The dates and amounts of the expense rows, all in one folder and none archived, so that
// the list holds every record.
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
        folNo.assignInt(kFolder);
        imported.assign("F");
        archive.assign("F");
    }
}

void makeTables(const fs::path& dir, long count) {
    makeEmptyDirectory(dir);
    {
        xbase::Code4 code4(dir);
        for (const TableSchema& schema : AllTables())
            if (!code4.create(schema.name, schema.fields))
                throw std::runtime_error(code4.errorText());
        appendIncome(code4, count);
        code4.closeAll();
    }
    Database db(dir);
    NoProgress quiet;
    RebuildIndexes(db, false, quiet);
    settleDisk();
}

// The data directory and the income list on it, with the tables open as the income loop
// holds them.
class Workspace {
  public:
    explicit Workspace(long count) : count_(count) {
        makeTables(root_.path(), count);
        IncomeEntries.openAll(db_);
        state_.FolderFilter = kFolder;
    }

    long count() const { return count_; }
    Database& db() { return db_; }
    const AppState& state() const { return state_; }
    TPickInc& list() { return list_; }
    QTableView& grid() { return *list_.findChild<QTableView*>(QStringLiteral("StringGrid1")); }

  private:
    TempDir root_;
    long count_;
    Database db_{root_.path()};
    AppState state_;
    PickChoices choices_;
    PrintedMessages messages_;
    EventGuard guard_{db_, messages_};
    TPickInc list_{db_, choices_, state_, guard_};
};

void reportTimes(benchmark::State& state, const Timing& total) {
    const double n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
}

// Shows the list and draws it at once, as the first paint after the show does (offscreen
// nothing is drawn unless asked for).
void showList(Workspace& workspace) {
    workspace.list().show();
    benchmark::DoNotOptimize(workspace.list().grab());
    if (workspace.grid().model()->rowCount() != workspace.count())
        throw std::runtime_error("the list does not hold every record");
}

void OpenTables(benchmark::State& state, Workspace& workspace) {
    Timing total;
    for (auto _ : state) {
        Database db(workspace.db().Code4Handle.directory());
        const Timing t = measured([&] { IncomeEntries.openAll(db); });
        db.Code4Handle.closeAll();
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
}

void ListRecords(benchmark::State& state, Workspace& workspace) {
    Timing total;
    for (auto _ : state) {
        EntryList list;
        const Timing t =
            measured([&] { list = ListEntries(workspace.db(), IncomeEntries, kFolder, 0); });
        benchmark::DoNotOptimize(list.recNos.data());
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
}

void OpenList(benchmark::State& state, Workspace& workspace) {
    Timing total;
    for (auto _ : state) {
        const Timing t = measured([&] { showList(workspace); });
        workspace.list().hide();
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
    state.counters["rows"] = static_cast<double>(workspace.count());
}

// Where a screenful starts: the top, the middle or the end of the list, moved on by a few
// screens at each iteration so that no row is read twice.
int screenStart(const std::string& where, long rows, long iteration) {
    const long step = iteration * 5 * kScreenful;
    if (where == "top")
        return static_cast<int>(step % rows);
    if (where == "middle")
        return static_cast<int>((rows / 2 + step) % rows);
    return static_cast<int>(std::max(0L, rows - kScreenful - step % rows));
}

void ReadScreenful(benchmark::State& state, Workspace& workspace, const std::string& where) {
    const EntryList list = ListEntries(workspace.db(), IncomeEntries, kFolder, 0);
    const long rows = static_cast<long>(list.recNos.size());
    Timing total;
    long iteration = 0;
    for (auto _ : state) {
        const int start = screenStart(where, rows, iteration++);
        const Timing t = measured([&] {
            for (int row = start; row < std::min<long>(start + kScreenful, rows); ++row)
                benchmark::DoNotOptimize(EntryCells(workspace.db(), IncomeEntries,
                                                    list.recNos[static_cast<size_t>(row)],
                                                    workspace.state().locale));
        });
        total += t;
        state.SetIterationTime(t.seconds);
    }
    reportTimes(state, total);
}

void ScrollAndDraw(benchmark::State& state, Workspace& workspace, const std::string& where) {
    showList(workspace);
    QTableView& grid = workspace.grid();
    Timing total;
    long iteration = 0;
    for (auto _ : state) {
        const int start = screenStart(where, workspace.count(), iteration++);
        const Timing t = measured([&] {
            grid.scrollTo(grid.model()->index(start, 0), QAbstractItemView::PositionAtTop);
            benchmark::DoNotOptimize(grid.viewport()->grab());
        });
        total += t;
        state.SetIterationTime(t.seconds);
    }
    workspace.list().hide();
    reportTimes(state, total);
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
    Workspace workspace(benchRecordCount());
    add(
        "OpenTables", [&](benchmark::State& s) { OpenTables(s, workspace); }, 5);
    add(
        "ListEntries", [&](benchmark::State& s) { ListRecords(s, workspace); }, 5);
    add(
        "OpenList", [&](benchmark::State& s) { OpenList(s, workspace); }, 5);
    for (const std::string where : {"top", "middle", "end"}) {
        add(
            "ScreenfulCells/" + where,
            [&, where](benchmark::State& s) { ReadScreenful(s, workspace, where); }, 50);
        add(
            "ScrollAndDraw/" + where,
            [&, where](benchmark::State& s) { ScrollAndDraw(s, workspace, where); }, 50);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// What the journal of operations costs, beside the same operations without it, with
// 1,000,000 records in EXP5 (and as many in INC5). Targets: a rate change of 10,000 expenses
// writes at most 2 MB of journal and takes at most 10% longer; undoing it takes at most
// 0.3 s; a pack, a restore or an erase takes at most 20 ms longer.
//
// The rate change is the rate change's own algorithm (seek the first day on EDate, walk the
// range collecting the account's expenses, then give each its new amount) on expense
// account 1 from 2006 through 2017: about 10,000 of the records spread over 60 accounts.
// The pack removes 10,000 expenses marked deleted (one in a hundred); the erase empties
// EXP5 (zap); the restore puts another EXP5.dbf in place by renaming it over the table and
// rebuilds its index files. Each operation runs without the journal and with it, in turns,
// each time on a fresh copy of the tables, timed from the opening of its tables to their
// closing; the counters give the medians of both and the difference (the benchmark's own
// time is the journaled one). The undo is timed alone, after an untimed rate change.
// PLR_BENCH_RECORDS sets a smaller table size.
#include "BenchSupport.h"
#include "BenchTables.h"

#include "data/Convert.h"
#include "data/History.h"
#include "data/Journal.h"
#include "data/Maintenance.h"
#include "data/Tables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kAccount = 1;

// The time the rate change spends in the journal's own calls (keep and commit): the part of
// its cost that the machine's other work does not blur.
double journalCalls = 0;

Operation RateChangeOperation() {
    return {.what = "rate change",
            .details = "for account 1",
            .hasRange = true,
            .from = EncodeDate(2006, 1, 1),
            .through = EncodeDate(2017, 12, 31),
            .one = "expense",
            .many = "expenses"};
}

// The rate change with the journal or without it; gives the number of expenses changed.
long rateChange(Database& db, bool journaled) {
    std::optional<JournalEntry> entry;
    if (journaled)
        entry.emplace(db, RateChangeOperation());
    OpenACC(db);
    OpenEXP5(db);
    xbase::Data4& expenses = *db.EXP5.data;
    const DateTime from = EncodeDate(2006, 1, 1);
    const DateTime through = EncodeDate(2017, 12, 31);
    std::vector<std::pair<long, double>> rescaled;
    for (db.Rc = expenses.seek(KeyText(DateToDTOS(from))); db.Rc != xbase::r4eof;
         db.Rc = expenses.skip(1)) {
        LoadEXP5(db);
        if (db.ExpBuf.ExpDate > through)
            break;
        if (db.ExpBuf.AccNo == kAccount && db.ExpBuf.ExpDate >= from)
            rescaled.push_back({expenses.recNo(), db.ExpBuf.Amount * 0.58 / 0.55});
    }
    if (entry) {
        std::vector<long> recNos;
        for (const auto& [recNo, amount] : rescaled)
            recNos.push_back(recNo);
        journalCalls += timed([&] { entry->keep(expenses, recNos); });
    }
    for (const auto& [recNo, amount] : rescaled) {
        db.Rc = expenses.go(recNo);
        db.ExpBuf.Amount = amount;
        db.EXP5.Amount->assignDouble(amount);
    }
    if (entry)
        journalCalls += timed([&] { entry->commit(static_cast<long>(rescaled.size())); });
    db.Code4Handle.closeAll();
    return static_cast<long>(rescaled.size());
}

long pack(Database& db, bool journaled) {
    std::optional<JournalEntry> entry;
    if (journaled)
        entry.emplace(db, Operation{.what = "pack"});
    for (const char* table : {"INC5", "FOLDER", "EXP5", "ACC", "ACCI"})
        PackTable(db, table);
    const long removed = entry ? entry->recordsRemoved() : 0;
    if (entry)
        entry->commit(removed);
    return removed;
}

long erase(Database& db, bool journaled) {
    std::optional<JournalEntry> entry;
    if (journaled)
        entry.emplace(db, Operation{.what = "erase"});
    OpenEXP5(db);
    const long count = db.EXP5.data->recCount();
    db.EXP5.data->zap(1, count);
    if (entry)
        entry->commit(count);
    db.Code4Handle.closeAll();
    return count;
}

// The new EXP5.dbf waits in the data directory as EXP5.new (a restore's staged file).
long restore(Database& db, bool journaled) {
    std::optional<JournalEntry> entry;
    if (journaled)
        entry.emplace(db, Operation{.what = "restore"});
    const fs::path dir = db.Code4Handle.directory();
    if (entry)
        entry->setAside("EXP5");
    fs::rename(dir / "EXP5.new", dir / "EXP5.dbf");
    RebuildTableIndexes(db, "EXP5");
    if (entry)
        entry->commit(0);
    return 0;
}

class Workspace {
  public:
    explicit Workspace(long count) : count_(count) {}

    const fs::path& tables() {
        if (made_.empty()) {
            made_ = root_.path() / "tables";
            makeTables(made_, count_, Spread::Random);
            markHundredthDeleted();
            fs::copy_file(made_ / "EXP5.dbf", made_ / "EXP5.new");
        }
        return made_;
    }
    fs::path scratch() const { return root_.path() / "scratch"; }

  private:
    void markHundredthDeleted() {
        Database db(made_);
        OpenEXP5(db);
        xbase::Data4& expenses = *db.EXP5.data;
        expenses.select(nullptr);
        for (long recNo = 50; recNo <= expenses.recCount(); recNo += 100) {
            expenses.go(recNo);
            expenses.markDeleted();
        }
        db.Code4Handle.closeAll();
    }

    TempDir root_;
    long count_;
    fs::path made_;
};

// The work gives the number of records it changed (0 when it does not count them).
using Work = std::function<long(Database&)>;

// Times work on a fresh copy of the tables each iteration, after prepare (untimed).
void run(benchmark::State& state, Workspace& workspace, const Work& work,
         const Work& prepare = {}) {
    Timing total;
    long records = 0;
    for (auto _ : state) {
        copyDirectory(workspace.tables(), workspace.scratch());
        Database db(workspace.scratch());
        if (prepare) {
            prepare(db);
            settleDisk();
        }
        const Timing t = measured([&] { records = work(db); });
        total += t;
        state.SetIterationTime(t.seconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["s"] = total.seconds / n;
    state.counters["cpu_s"] = total.cpuSeconds / n;
    state.counters["records"] = static_cast<double>(records);
    state.counters["journal_KiB"] = static_cast<double>(HistorySize(workspace.scratch())) / 1024.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The operation without the journal and with it, in turns on fresh copies, so that what
// else the machine does falls on both alike; medians of each, and the difference.
void runPair(benchmark::State& state, Workspace& workspace,
             const std::function<long(Database&, bool)>& operation) {
    std::vector<double> plain, journaled, plainCpu, journaledCpu, calls;
    long records = 0;
    std::uint64_t journal = 0;
    bool journalFirst = false;
    for (auto _ : state) {
        // Which goes first changes each time: the second finds the machine as the first
        // left it.
        journalFirst = !journalFirst;
        for (const bool withJournal : {journalFirst, !journalFirst}) {
            copyDirectory(workspace.tables(), workspace.scratch());
            Database db(workspace.scratch());
            journalCalls = 0;
            const Timing t = measured([&] { records = operation(db, withJournal); });
            if (withJournal && journalCalls > 0)
                calls.push_back(journalCalls);
            (withJournal ? journaled : plain).push_back(t.seconds);
            (withJournal ? journaledCpu : plainCpu).push_back(t.cpuSeconds);
            if (withJournal) {
                journal = HistorySize(workspace.scratch());
                state.SetIterationTime(t.seconds);
            }
        }
    }
    state.counters["plain_s"] = median(plain);
    state.counters["journal_s"] = median(journaled);
    state.counters["added_ms"] = (median(journaled) - median(plain)) * 1000;
    state.counters["added_pct"] = (median(journaled) / median(plain) - 1) * 100;
    state.counters["plain_cpu_s"] = median(plainCpu);
    state.counters["journal_cpu_s"] = median(journaledCpu);
    state.counters["records"] = static_cast<double>(records);
    state.counters["journal_KiB"] = static_cast<double>(journal) / 1024.0;
    if (!calls.empty())
        state.counters["keep_commit_ms"] = median(calls) * 1000;
}

void registerPair(Workspace& workspace, const std::string& name,
                  const std::function<long(Database&, bool)>& operation) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [&workspace, operation](benchmark::State& state) { runPair(state, workspace, operation); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(12);
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr;
    using namespace plr::bench;
    benchmark::Initialize(&argc, argv);
    Workspace workspace(benchRecordCount());
    registerPair(workspace, "RateChange", rateChange);
    benchmark::RegisterBenchmark("UndoRateChange",
                                 [&workspace](benchmark::State& state) {
                                     run(
                                         state, workspace,
                                         [](Database& db) -> long {
                                             if (Undo(db, 0, Locale::Default()))
                                                 throw std::runtime_error("undo refused");
                                             return 0;
                                         },
                                         [](Database& db) { return rateChange(db, true); });
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(9);
    registerPair(workspace, "Pack", pack);
    registerPair(workspace, "Erase", erase);
    registerPair(workspace, "Restore", restore);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

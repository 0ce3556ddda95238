// Renumbering and deleting an account or a folder, as the dialogs do it, with 1,000,000
// records in each transaction table: EXP5 for an expense account, INC5 and EXP5 for a
// folder. Target: at most 1 s each.
//
// Two sets of tables: "spread", where accounts (1-60) and folders (1-8) are spread at
// random over the records, and "all", where every record carries account 1 and folder 1
// so that the cascade changes every one of them. Each iteration starts from a fresh copy;
// only the Save or Delete is timed, from the confirmation to the written account or folder.
// PLR_BENCH_RECORDS sets a smaller table size for profiling.
#include "BenchSupport.h"
#include "BenchTables.h"

#include "data/Tables.h"
#include "ledger/Accounts.h"
#include "ledger/Folders.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

class AnswerYes final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view, MsgButtons buttons) override {
        switch (buttons) {
        case MsgButtons::OkCancel:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::Yes;
        case MsgButtons::Ok:
            break;
        }
        return MsgResult::Ok;
    }
};

class Workspace {
  public:
    explicit Workspace(long count) : count_(count) {}

    const fs::path& tables(Spread spread) {
        if (auto it = made_.find(spread); it != made_.end())
            return it->second;
        const fs::path dir = root_.path() / (spread == Spread::AllInOne ? "all" : "spread");
        makeTables(dir, count_, spread);
        return made_.emplace(spread, dir).first->second;
    }
    fs::path scratch() const { return root_.path() / "scratch"; }

  private:
    TempDir root_;
    long count_;
    std::map<Spread, fs::path> made_;
};

// The account or folder the operation works on, loaded as its dialog loads it.
long loadAccount(Database& db, int number) {
    ExpenseAccounts.open(db);
    const long choice = FindAccount(db, ExpenseAccounts, number);
    db.ACC.data->go(choice);
    LoadACC(db);
    return choice;
}

long loadFolder(Database& db, int number) {
    OpenFOLDER(db);
    const long choice = FindFolder(db, number);
    db.FOLDER.data->go(choice);
    LoadFOLDER(db);
    return choice;
}

using Operation = std::function<void(Database&, MessageSink&)>;

void runOperation(benchmark::State& state, Workspace& workspace, Spread spread,
                  const Operation& operation) {
    AnswerYes yes;
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        copyDirectory(workspace.tables(spread), workspace.scratch());
        Database db(workspace.scratch());
        const Timing t = measured([&] { operation(db, yes); });
        db.Code4Handle.closeAll();
        total += t.seconds;
        cpu += t.cpuSeconds;
        state.SetIterationTime(t.seconds);
    }
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["s"] = total / static_cast<double>(state.iterations());
}

void checkSaved(long recNo) {
    if (recNo == 0)
        throw std::runtime_error("nothing was saved");
}

const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> all = {
        {"RenumberExpenseAccount",
         [](Database& db, MessageSink& yes) {
             const long choice = loadAccount(db, 1);
             checkSaved(SaveAccount(db, ExpenseAccounts, choice, "99", yes));
         }},
        {"MergeExpenseAccount",
         [](Database& db, MessageSink& yes) {
             const long choice = loadAccount(db, 1);
             checkSaved(SaveAccount(db, ExpenseAccounts, choice, "2", yes));
         }},
        {"DeleteExpenseAccount",
         [](Database& db, MessageSink& yes) {
             DeleteAccountCascade(db, ExpenseAccounts, loadAccount(db, 1), yes);
         }},
        // The walk over both tables alone, for comparison: a folder no record carries.
        {"WalkOverBothTables",
         [](Database& db, MessageSink&) { RenumberFolderRefs(db, 9998, 9999); }},
        {"RenumberFolder",
         [](Database& db, MessageSink& yes) {
             const long choice = loadFolder(db, 1);
             checkSaved(SaveFolder(db, choice, "99", yes));
         }},
        {"DeleteFolder",
         [](Database& db, MessageSink& yes) { DeleteFolderCascade(db, loadFolder(db, 1), yes); }},
    };
    return all;
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr::bench;
    benchmark::Initialize(&argc, argv);
    Workspace workspace(benchRecordCount());
    for (const auto& [name, operation] : operations())
        for (const Spread spread : {Spread::Random, Spread::AllInOne})
            benchmark::RegisterBenchmark(
                (name + (spread == Spread::AllInOne ? "/all" : "/spread")).c_str(),
                [&, spread, op = operation](benchmark::State& state) {
                    runOperation(state, workspace, spread, op);
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

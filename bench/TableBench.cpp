// The EXP5 operations measured on our table engine and on SQLite side by side, over the
// same generated rows, then a summary of both against the targets set for our engine.
//
// Every benchmark times by hand (UseManualTime) what it measures and nothing around it:
// the tables are made once per run, copies and opens that only prepare a measurement are
// left out. The index rebuild runs in a child process of its own, whose peak resident set
// is its memory use.
#include "BenchSupport.h"
#include "Engine.h"
#include "ExpenseData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

// Seeks in each iteration of the seek benchmarks: seekTarget is asked for every k from 0 to
// kSeeks-1, and the percentiles index a vector of this many times.
constexpr long kSeeks = 100000;

// The directory of the run: one filled table per engine, made when first needed, and
// scratch directories beside them.
class Workspace {
  public:
    explicit Workspace(long count) : count_(count) {}

    long count() const { return count_; }

    // Builds each engine's table at most once, keyed by the engine's name, so every benchmark
    // reads the rows made by the first call; the fill is timed by none of them, and the returned
    // reference stays valid because std::map never moves entries on insert.
    const fs::path& filledTable(Engine& engine) {
        const std::string name(engine.name());
        if (auto it = filled_.find(name); it != filled_.end())
            return it->second;
        const fs::path dir = root_.path() / name;
        makeEmptyDirectory(dir);
        engine.createAndAppend(dir, count_);
        settleDisk();
        return filled_.emplace(name, dir).first->second;
    }

    // Only names the path; for example engine "sqlite" and use "pack" give root/sqlite-pack, and
    // callers create, fill or copy into it.
    fs::path scratch(const Engine& engine, std::string_view use) const {
        return root_.path() / (std::string(engine.name()) + "-" + std::string(use));
    }

  private:
    TempDir root_;
    // Rows in every filled table; the walk must meet exactly this many, and the row rates count it
    // once per iteration.
    long count_;
    std::map<std::string, fs::path> filled_;
};

using Body = void (*)(benchmark::State&, Engine&, Workspace&);

// ---- The benchmarks, one body for both engines ---------------------------------------------

ChildResult runChild(std::string_view operation, const Engine& engine, const fs::path& dir) {
    // Runs this same program with --child arguments, which main hands to runChildOperation before
    // the benchmark library starts.
    return runThisProgram(
        {"--child", std::string(operation), std::string(engine.name()), dir.string()});
}

// Processor seconds of one iteration, beside its elapsed time.
void reportCpu(benchmark::State& state, const Timing& total, const char* name = "cpu_s") {
    // Mean over the iterations: 3 iterations totalling 1.5 processor seconds show 0.5.
    state.counters[name] = total.cpuSeconds / static_cast<double>(state.iterations());
}

void reportRowRate(benchmark::State& state, long rows, const Timing& total) {
    // Counts the rows of every iteration: 1,000,000 rows walked 3 times in 1.5 s give 2,000,000
    // rows_per_s.
    const double all = static_cast<double>(rows) * static_cast<double>(state.iterations());
    state.counters["rows_per_s"] = all / total.seconds;
    state.counters["rows_per_cpu_s"] = all / total.cpuSeconds;
}

void rebuildIndexes(benchmark::State& state, Engine& engine, Workspace& workspace) {
    const fs::path& dir = workspace.filledTable(engine);
    // The idle child does no operation, so its peak resident set shows what a child process costs
    // without a rebuild, reported beside the rebuild's peak.
    const double idle = runChild("idle", engine, dir).peakMiB;
    double peak = 0;
    Timing total;
    for (auto _ : state) {
        // Each rebuild is a fresh process, so its peak resident set belongs to that rebuild alone;
        // the largest peak over the iterations is the one reported.
        const ChildResult rebuild = runChild("rebuild", engine, dir);
        state.SetIterationTime(rebuild.timing.seconds);
        total += rebuild.timing;
        peak = std::max(peak, rebuild.peakMiB);
    }
    reportCpu(state, total);
    state.counters["peak_MiB"] = peak;
    state.counters["idle_MiB"] = idle;
}

// Times each seek alone: the target is on the median seek, which waiting for the processor
// seldom stretches.
void seekEach(benchmark::State& state, Engine& engine, Workspace& workspace,
              const std::function<bool(OpenTable&, const SeekTarget&)>& seek) {
    // Opened once, outside the loop, so no open is counted in any seek time.
    const auto table = engine.open(workspace.filledTable(engine));
    // One slot per seek, overwritten in every iteration, so the percentiles come from the last
    // iteration's times only.
    std::vector<double> times(kSeeks);
    Timing total;
    for (auto _ : state) {
        // measured covers the whole loop, so the processor time includes seekTarget and the
        // checks, while the elapsed time set below sums only the seeks themselves.
        total += measured([&] {
            for (long k = 0; k < kSeeks; ++k) {
                const SeekTarget target = seekTarget(k);
                bool found = false;
                times[k] = timed([&] { found = seek(*table, target); });
                // A wrong row throws; the wrapper in registerCases turns that into SkipWithError,
                // so the run shows an error instead of a time.
                if (!found)
                    throw std::runtime_error("seek " + std::to_string(k) + " found the wrong row");
            }
        });
        state.SetIterationTime(std::accumulate(times.begin(), times.end(), 0.0));
    }
    std::sort(times.begin(), times.end());
    // After the ascending sort, 100,000 seeks give the median at times[50000] and p99 at
    // times[99000].
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    // Mean processor time per seek: one iteration of 100,000 seeks using 0.3 processor seconds
    // shows 3 us.
    state.counters["cpu_mean_us"] = total.cpuSeconds / static_cast<double>(kSeeks) /
                                    static_cast<double>(state.iterations()) * 1e6;
}

void seekAccount(benchmark::State& state, Engine& engine, Workspace& workspace) {
    seekEach(state, engine, workspace, [](OpenTable& table, const SeekTarget& target) {
        return table.seekAccount(target.accNo) == target.accNo;
    });
}

// Past an account's last date the seek lands on a later account, or at the end.
void seekAccountDate(benchmark::State& state, Engine& engine, Workspace& workspace) {
    seekEach(state, engine, workspace, [](OpenTable& table, const SeekTarget& target) {
        const int found = table.seekAccountDate(target.accNo, target.dtos);
        // Rejects only a seek that lands before the account asked for; 0 stands for the end of the
        // table.
        return found >= target.accNo || found == 0;
    });
}

void walkByDate(benchmark::State& state, Engine& engine, Workspace& workspace) {
    const fs::path& dir = workspace.filledTable(engine);
    Timing total;
    for (auto _ : state) {
        // A fresh open in every iteration, but only the walk itself is timed.
        const auto table = engine.open(dir);
        long rows = 0;
        const Timing walk = measured([&] { rows = table->walkByDate(); });
        // A count other than the table's rows means the walk skipped or repeated rows, and the run
        // fails.
        if (rows != workspace.count())
            throw std::runtime_error("the walk met " + std::to_string(rows) + " rows");
        state.SetIterationTime(walk.seconds);
        total += walk;
    }
    reportCpu(state, total);
    reportRowRate(state, workspace.count(), total);
}

void append(benchmark::State& state, Engine& engine, Workspace& workspace) {
    const fs::path dir = workspace.scratch(engine, "append");
    Timing total;
    for (auto _ : state) {
        // Emptied before every iteration, so each append builds a table of count rows from
        // nothing.
        makeEmptyDirectory(dir);
        const Timing run = measured([&] { engine.createAndAppend(dir, workspace.count()); });
        state.SetIterationTime(run.seconds);
        total += run;
        settleDisk();
    }
    // Only the scratch copy is removed; the filled table stays for the other benchmarks.
    fs::remove_all(dir);
    reportCpu(state, total);
    reportRowRate(state, workspace.count(), total);
}

// The time is the pack's; deleting the rows first is shown beside it.
void packTenthDeleted(benchmark::State& state, Engine& engine, Workspace& workspace) {
    const fs::path& source = workspace.filledTable(engine);
    const fs::path dir = workspace.scratch(engine, "pack");
    // The same records are deleted in every iteration, chosen once from the row count.
    const std::vector<long> doomed = recordsToDelete(workspace.count());
    Timing deleting;
    Timing packing;
    for (auto _ : state) {
        // A fresh copy in every iteration, so deletions never accumulate and the filled source
        // stays whole.
        copyDirectory(source, dir);
        // Deleting is summed apart and shown as delete_s; only the pack sets the iteration time.
        deleting += measured([&] { engine.deleteRecords(dir, doomed); });
        settleDisk();
        const Timing pack = measured([&] { engine.pack(dir); });
        state.SetIterationTime(pack.seconds);
        packing += pack;
    }
    fs::remove_all(dir);
    reportCpu(state, packing);
    state.counters["deleted"] = static_cast<double>(doomed.size());
    state.counters["delete_s"] = deleting.seconds / static_cast<double>(state.iterations());
    reportCpu(state, deleting, "delete_cpu_s");
}

// Also counts what an open reads: opening must not read the whole table.
void open(benchmark::State& state, Engine& engine, Workspace& workspace) {
    const fs::path& dir = workspace.filledTable(engine);
    IoCounters opening;
    Timing total;
    for (auto _ : state) {
        // I/O counters are read around the open alone and the differences summed; 200 opens
        // reading 819,200 bytes in all show 4 read_KiB.
        const IoCounters before = currentIo();
        // Leaves scope at the end of each iteration, so closing the table falls outside the timed
        // open.
        std::unique_ptr<OpenTable> table;
        const Timing open = measured([&] { table = engine.open(dir); });
        state.SetIterationTime(open.seconds);
        total += open;
        const IoCounters after = currentIo();
        opening.bytesRead += after.bytesRead - before.bytesRead;
        opening.minorFaults += after.minorFaults - before.minorFaults;
    }
    const auto opens = static_cast<double>(state.iterations());
    reportCpu(state, total);
    state.counters["read_KiB"] = opening.bytesRead / 1024 / opens;
    state.counters["page_faults"] = opening.minorFaults / opens;
}

struct Case {
    std::string_view name;
    Body body;
    int iterations;
};

// Iterations are fixed per case: Open repeats 200 times, while the seek cases run once because
// each iteration already makes kSeeks timed seeks.
constexpr Case kCases[] = {
    {"RebuildIndexes", rebuildIndexes, 3},
    {"SeekAccount", seekAccount, 1},
    {"SeekAccountDate", seekAccountDate, 1},
    {"WalkByDate", walkByDate, 3},
    {"Append", append, 1},
    {"PackTenthDeleted", packTenthDeleted, 1},
    {"Open", open, 200},
};

// Names each run case/engine, for example Open/sqlite, the key SummaryReporter looks runs up by;
// the lambdas hold references to the case, the engine's pointer and the workspace, so main keeps
// engines and workspace alive until RunSpecifiedBenchmarks returns.
void registerCases(const std::vector<std::unique_ptr<Engine>>& engines, Workspace& workspace) {
    for (const Case& c : kCases)
        for (const auto& engine : engines) {
            const std::string name = std::string(c.name) + "/" + std::string(engine->name());
            benchmark::RegisterBenchmark(name.c_str(),
                                         [&c, &engine, &workspace](benchmark::State& state) {
                                             try {
                                                 c.body(state, *engine, workspace);
                                             } catch (const std::exception& e) {
                                                 // An exception marks only this run as failed; the
                                                 // reporter then leaves it out of the summary.
                                                 state.SkipWithError(e.what());
                                             }
                                         })
                ->Iterations(c.iterations)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
}

// ---- The summary against the targets -------------------------------------------------------

struct Target {
    std::string_view label;
    std::string_view benchmark;
    std::string_view counter;    // "" for the elapsed time of one iteration
    std::string_view cpuCounter; // the same measured in processor time; "" if none
    double scale;                // from seconds or the counters' unit to the one shown
    std::string_view unit;
    double limit; // 0: no target, shown for comparison
    // True: the figure must not exceed limit; false: it must reach it, as for the walk's row rate.
    bool atMost;
};

// Each target names a benchmark without its engine, which figures appends; a walk counter of
// 2,500,000 rows_per_s times the scale 1e-6 shows as 2.5 M rows/s against >= 2.
constexpr Target kTargets[] = {
    {"rebuild both indexes", "RebuildIndexes", "", "cpu_s", 1, "s", 1.0, true},
    {"rebuild peak memory", "RebuildIndexes", "peak_MiB", "", 1, "MiB", 300, true},
    {"seek by account, median", "SeekAccount", "median_us", "", 1, "us", 10, true},
    {"seek by account+date, median", "SeekAccountDate", "median_us", "", 1, "us", 10, true},
    {"walk in date order, loading rows", "WalkByDate", "rows_per_s", "rows_per_cpu_s", 1e-6,
     "M rows/s", 2, false},
    {"append with indexes current", "Append", "", "cpu_s", 1, "s", 5, true},
    {"delete 10% (before the pack)", "PackTenthDeleted", "delete_s", "delete_cpu_s", 1, "s", 0,
     true},
    {"pack 10% deleted, indexes rebuilt", "PackTenthDeleted", "", "cpu_s", 1, "s", 1.5, true},
    {"open with both indexes", "Open", "", "cpu_s", 1e3, "ms", 10, true},
};

class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Coloured output only when standard output is a terminal.
    explicit SummaryReporter(long count)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), count_(count) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Keeps successful per-iteration runs only, not aggregates, keyed by function name such as
        // "Open/xbase"; a later run of the same name replaces an earlier one.
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                runs_[run.run_name.function_name] = run;
    }

    // Elapsed figures decide; processor time follows in brackets, and a target missed only
    // in elapsed time says so (the machine was busy with other work).
    void Finalize() override {
        std::printf("\nEXP5, %ld rows                     %-18s %-18s %-15s %s\n", count_,
                    "ours [cpu]", "SQLite [cpu]", "target", "met");
        for (const Target& t : kTargets) {
            const Figures ours = figures(t, "xbase");
            const Figures theirs = figures(t, "sqlite");
            std::printf("%-34s %-18s %-18s %-15s %s\n", t.label.data(), shown(ours).c_str(),
                        shown(theirs).c_str(), limitText(t).c_str(), verdict(t, ours).c_str());
        }
        ConsoleReporter::Finalize();
    }

  private:
    struct Figures {
        std::optional<double> elapsed;
        std::optional<double> cpu;
    };

    Figures figures(const Target& t, std::string_view engine) const {
        // A benchmark that failed or was filtered out has no entry; its empty figures show as "-"
        // and are judged "not measured".
        const auto it = runs_.find(std::string(t.benchmark) + "/" + std::string(engine));
        if (it == runs_.end())
            return {};
        const Run& run = it->second;
        const auto counter = [&](std::string_view name) -> std::optional<double> {
            const auto found = run.counters.find(std::string(name));
            // An empty name stands for no counter, so it yields nothing even if some counter had
            // that name.
            if (name.empty() || found == run.counters.end())
                return std::nullopt;
            return found->second.value * t.scale;
        };
        // Without a counter the figure is mean real time per iteration: three rebuilds totalling
        // 2.4 s show 0.8 s.
        const std::optional<double> elapsed =
            t.counter.empty() ? std::optional(run.real_accumulated_time /
                                              static_cast<double>(run.iterations) * t.scale)
                              : counter(t.counter);
        return {elapsed, counter(t.cpuCounter)};
    }

    static std::string number(double v) {
        char text[32];
        // Three significant digits: 0.01234 shows as 0.0123, 1234.5 as 1.23e+03.
        std::snprintf(text, sizeof text, "%.3g", v);
        return text;
    }

    static std::string shown(const Figures& f) {
        if (!f.elapsed)
            return "-";
        return number(*f.elapsed) + (f.cpu ? " [" + number(*f.cpu) + "]" : "");
    }

    static std::string limitText(const Target& t) {
        // A limit of 0 marks a row kept for comparison, with neither limit nor verdict.
        if (t.limit == 0)
            return "";
        return std::string(t.atMost ? "<= " : ">= ") + number(t.limit) + " " + std::string(t.unit);
    }

    static bool meets(const Target& t, double v) { return t.atMost ? v <= t.limit : v >= t.limit; }

    static std::string verdict(const Target& t, const Figures& ours) {
        if (t.limit == 0)
            return "";
        if (!ours.elapsed)
            return "not measured";
        if (meets(t, *ours.elapsed))
            return "yes";
        // Elapsed time decides; processor time can only qualify a miss, never turn it into a yes.
        return ours.cpu && meets(t, *ours.cpu) ? "NO (in processor time: yes)" : "NO";
    }

    long count_;
    std::map<std::string, Run> runs_;
};

// ---- Child runs -----------------------------------------------------------------------------

// --child OPERATION ENGINE DIR: prints the elapsed and processor seconds the operation took.
int runChildOperation(const std::vector<std::string>& args,
                      const std::vector<std::unique_ptr<Engine>>& engines) {
    // args[0] is "--child", followed by the operation, the engine's name and the table directory.
    if (args.size() != 4)
        throw std::invalid_argument("usage: --child rebuild|idle ENGINE DIRECTORY");
    const auto engine = std::find_if(engines.begin(), engines.end(),
                                     [&](const auto& e) { return e->name() == args[2]; });
    if (engine == engines.end())
        throw std::invalid_argument("unknown engine " + args[2]);
    Timing timing;
    // idle is accepted and times nothing, so the figures printed come from a child that did no
    // work.
    if (args[1] == "rebuild")
        timing = measured([&] { (*engine)->rebuildIndexes(args[3]); });
    else if (args[1] != "idle")
        throw std::invalid_argument("unknown child operation " + args[1]);
    printChildResult(timing);
    return 0;
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr::bench;
    try {
        std::vector<std::unique_ptr<Engine>> engines;
        engines.push_back(makeXbaseEngine());
        engines.push_back(makeSqliteEngine());
        // Checked before benchmark::Initialize, so the library never sees, and never rejects, the
        // --child arguments.
        if (argc > 1 && std::string_view(argv[1]) == "--child")
            return runChildOperation({argv + 1, argv + argc}, engines);

        benchmark::Initialize(&argc, argv);
        // Unknown options end the run with status 1 before any table is made.
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        Workspace workspace(benchRecordCount());
        registerCases(engines, workspace);
        SummaryReporter reporter(workspace.count());
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        // Errors outside a benchmark body, in setup or in a child, end the process with status 1.
        std::fprintf(stderr, "table_bench: %s\n", e.what());
        return 1;
    }
}

// What the benchmarks need around the engines: the table size, a scratch directory for the
// run, child processes whose time and peak memory are measured alone, and the process's
// own read and page-fault counts.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace plr::bench {

// PLR_BENCH_RECORDS from the environment (a smaller table for profiling), else 1,000,000.
long benchRecordCount();

// Seconds the call takes.
template <class F> double timed(F&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds this process has used so far, all its threads together.
double processCpuSeconds();

// Elapsed and processor seconds of a call. On a machine that other work shares, the
// processor time shows what the call costs when the elapsed time is stretched by waiting.
struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
    Timing& operator+=(const Timing& other) {
        seconds += other.seconds;
        cpuSeconds += other.cpuSeconds;
        return *this;
    }
};
template <class F> Timing measured(F&& call) {
    const double cpuStart = processCpuSeconds();
    const double seconds = timed(call);
    return {seconds, processCpuSeconds() - cpuStart};
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Makes dir an empty directory, removing what it held.
void makeEmptyDirectory(const std::filesystem::path& dir);
// Replaces to by a copy of the files of the directory from, with their modification times
// (an index stamped with its table's time stays trusted), written through to the disk so
// that the write-back of the copy does not run during what is measured next.
void copyDirectory(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes every changed file page to the disk.
void settleDisk();

// The largest resident set of this process's program so far, in MiB. Unlike the peak that
// getrusage reports, it does not start from the parent's resident set at the spawn.
double peakResidentMiB();

// This program run again with the arguments; it prints what it measured, which is read
// back: the elapsed and processor seconds of its work and its peak resident set (its own
// program and libraries included). Fails with the child's exit status when it does not end
// with 0.
struct ChildResult {
    Timing timing;
    double peakMiB;
};
ChildResult runThisProgram(const std::vector<std::string>& arguments);
// What the child prints for runThisProgram to read.
void printChildResult(const Timing& timing);

// Bytes this process has read through system calls (not through memory maps) and the page
// faults it has taken, so far.
struct IoCounters {
    double bytesRead = 0;
    double minorFaults = 0;
};
IoCounters currentIo();

} // namespace plr::bench

/*
 * Helpers the benchmarks share: the table size from the environment, scratch directories, copying
 * table directories with their times and flushing them to disk, and readings of the process's peak
 * resident set, processor time and I/O counters. runThisProgram starts this same executable with a
 * pipe on its standard output and parses the one line the child writes with printChildResult, so
 * the two formats must stay in step.
 */
#include "BenchSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace plr::bench {

namespace fs = std::filesystem;

namespace {

constexpr long kDefaultRecords = 1000000;

// Reads errno when it throws, so it must be called straight after the failing call.
[[noreturn]] void failWithErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // Loops until end of file; EINTR retries, and any other read error returns what was read
        // so far.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            return text;
    }
}

} // namespace

long benchRecordCount() {
    const char* text = std::getenv("PLR_BENCH_RECORDS");
    if (!text || !*text)
        return kDefaultRecords;
    char* end = nullptr;
    // A value like "12k" leaves end on 'k' and is refused, as are 0 and negative numbers.
    const long count = std::strtol(text, &end, 10);
    if (*end != '\0' || count < 1)
        throw std::invalid_argument("PLR_BENCH_RECORDS must be a positive number, not \"" +
                                    std::string(text) + "\"");
    return count;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "plr-bench-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, which is why pattern is a writable string.
    if (!::mkdtemp(pattern.data()))
        failWithErrno("cannot create a directory like " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void makeEmptyDirectory(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void copyDirectory(const fs::path& from, const fs::path& to) {
    makeEmptyDirectory(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path copy = to / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        fs::last_write_time(copy, fs::last_write_time(entry.path()));
    }
    settleDisk();
}

void settleDisk() {
    ::sync();
}

ChildResult runThisProgram(const std::vector<std::string>& arguments) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both original pipe ends out of the child; the dup2 onto standard output
    // makes a new descriptor without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        failWithErrno("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        // posix_spawn gives its error as the return value, not in errno.
        errno = spawned;
        failWithErrno("cannot start " + self);
    }
    // All output is read before waiting, so a child that fills the pipe cannot block forever.
    const std::string output = readAll(out[0]);
    ::close(out[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            failWithErrno("cannot wait for " + self);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child run \"" + arguments.front() + "\" failed with status " +
                                 std::to_string(status));
    ChildResult result{};
    // The child's line "1.250000000 0.980000000 45.672" gives 1.25 s, 0.98 processor s and 45.672
    // MiB.
    if (std::sscanf(output.c_str(), "%lf %lf %lf", &result.timing.seconds,
                    &result.timing.cpuSeconds, &result.peakMiB) != 3)
        throw std::runtime_error("the child run \"" + arguments.front() + "\" printed \"" + output +
                                 "\" instead of its measures");
    return result;
}

void printChildResult(const Timing& timing) {
    std::printf("%.9f %.9f %.3f\n", timing.seconds, timing.cpuSeconds, peakResidentMiB());
}

double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024; // given in kB
    throw std::runtime_error("/proc/self/status has no VmHWM line");
}

double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

IoCounters currentIo() {
    IoCounters counters;
    std::ifstream io("/proc/self/io");
    std::string name;
    double value = 0;
    // The file holds name-value pairs such as "rchar: 123"; if it cannot be read, bytesRead stays
    // 0.
    while (io >> name >> value)
        if (name == "rchar:")
            counters.bytesRead = value;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    counters.minorFaults = static_cast<double>(usage.ru_minflt);
    return counters;
}

} // namespace plr::bench

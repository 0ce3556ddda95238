// Kills an operation, or an undo, at random moments and checks what the next start makes of
// it: the work runs in a child process on a copy of a data directory and is killed after a
// random delay. After the next start's roll-back the tables must hold exactly what they
// held before an operation, or, when it had finished, what it left (and its undo must then
// bring back what they held before). An undo must be either not begun or finished. Every
// table and index file must check out sound either way.
#pragma once

#include "TableSnapshot.h"
#include "data/History.h"
#include "data/Journal.h"
#include "data/Tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plr::test {

using Clock = std::chrono::steady_clock;
using Work = std::function<void(Database&)>;

// Replaces target's contents with a copy of source's, times of last change included (the
// journal tells a table changed since an operation by them).
inline void CopyDirectory(const std::filesystem::path& source,
                          const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    fs::remove_all(target);
    fs::copy(source, target, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(source))
        if (e.is_regular_file())
            fs::last_write_time(target / fs::relative(e.path(), source), e.last_write_time());
}

// Runs work on a Database of dir in a child process, killed after delay. True when it had
// finished by then.
inline bool RunUntilKilled(const std::filesystem::path& dir, const Work& work,
                           std::chrono::microseconds delay) {
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        try {
            Database db(dir);
            work(db);
            db.Code4Handle.closeAll();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    const Clock::time_point deadline = Clock::now() + delay;
    bool ended = false;
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && Clock::now() < deadline)
        std::this_thread::sleep_for(
            std::min<Clock::duration>(deadline - Clock::now(), std::chrono::microseconds(100)));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the operation failed on its own";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the work inside an operation in a child process that ends without finishing it, as
// a crash would: no commit, no roll-back, the tables not closed.
inline void DieInTheMiddle(const std::filesystem::path& dir, const Operation& operation,
                           const Work& work) {
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        try {
            Database db(dir);
            JournalEntry outer(db, operation);
            work(db);
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct KillOutcome {
    int killedMidway = 0; // rounds whose next start rolled something back or finished it
    int finished = 0;     // rounds that ended before the kill
};

enum class WorkKind { Operation, Undo };

// setUp prepares the data directory the work starts from; the work is killed rounds
// times (more, up to ten times as many, until a kill falls inside it), each time on a fresh
// copy.
inline KillOutcome
KillAtRandomMoments(const std::filesystem::path& scratch,
                    const std::function<void(const std::filesystem::path&)>& setUp,
                    const Work& work, int rounds, WorkKind kind = WorkKind::Operation,
                    unsigned seed = 1) {
    namespace fs = std::filesystem;
    const fs::path pristine = scratch / "pristine";
    const fs::path copy = scratch / "copy";
    fs::create_directories(pristine);
    setUp(pristine);
    const TablesSnapshot before = SnapshotTables(pristine);

    CopyDirectory(pristine, copy);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(RunUntilKilled(copy, work, std::chrono::seconds(60)));
    const auto undisturbed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const TablesSnapshot after = SnapshotTables(copy);
    EXPECT_NE(after, before) << "the work changes nothing";

    std::mt19937 random(seed);
    KillOutcome outcome;
    // A short piece of work may need more rounds before a kill falls inside it.
    for (int round = 0; round < rounds || (outcome.killedMidway == 0 && round < 10 * rounds);
         ++round) {
        const auto delay = std::chrono::microseconds(random() % (undisturbed.count() + 1));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " +
                     std::to_string(delay.count()) + " us of " +
                     std::to_string(undisturbed.count()));
        CopyDirectory(pristine, copy);
        const bool finished = RunUntilKilled(copy, work, delay);
        Database next(copy);
        const std::vector<std::string> notices = RecoverUnfinished(next);
        const TablesSnapshot found = SnapshotTables(copy);
        if (kind == WorkKind::Undo) {
            EXPECT_TRUE(found == after || (found == before && notices.empty()))
                << Differences(after, found);
        } else if (found == after) {
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(Undo(next, 0, Locale::Default()), std::nullopt);
            EXPECT_EQ(SnapshotTables(copy), before) << "undone after it had finished";
        } else {
            EXPECT_FALSE(finished);
            EXPECT_EQ(found, before) << Differences(before, found);
        }
        EXPECT_EQ(FileProblems(copy), "");
        outcome.killedMidway += notices.empty() ? 0 : 1;
        outcome.finished += finished ? 1 : 0;
        if (::testing::Test::HasFailure())
            break;
    }
    return outcome;
}

} // namespace plr::test

// Backup, restore and upgrade killed part way: before every file operation in turn, and at
// random moments while they run again and again. Afterwards, once a program has opened the
// data directory (which finishes a replacement that was complete), the tables are exactly
// those from before or exactly the intended ones, never a mixture; every table opens and
// every file checks out sound.
#include "FileMaintenanceFixture.h"
#include "TestDir.h"
#include "data/Schema.h"
#include "data/Staging.h"
#include "data/Tables.h"
#include "tools/Backup.h"
#include "tools/Restore.h"
#include "tools/Upgrade.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plr {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kStems = {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"};

class AlwaysOk final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view, MsgButtons) override { return MsgResult::Ok; }
};

// The five tables' bytes (PLR1 never changes).
std::map<std::string, std::string> DataTables(const fs::path& dir) {
    auto tables = test::TableBytes(dir);
    tables.erase("PLR1");
    return tables;
}

// The records that are not marked deleted, every field, by table: what a pack does not
// change.
std::map<std::string, std::vector<std::string>> LiveRecords(const fs::path& dir) {
    std::map<std::string, std::vector<std::string>> live;
    for (const std::string& stem : kStems) {
        std::vector<std::string> fields;
        for (const auto& field : SchemaOf(stem).fields)
            fields.push_back(field.name);
        for (std::string& record : test::Records(dir, stem, fields))
            if (!record.starts_with("*"))
                live[stem].push_back(std::move(record));
    }
    return live;
}

void CopyDirectory(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// Runs the operation in a child process on the data directory `books`; the child is ended
// before its file operation number killAt (never when negative). True when it was killed.
bool RunInChild(const fs::path& books, int killAt,
                const std::function<void(FileMaintenance&)>& operation) {
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        Database db(books);
        AlwaysOk messages;
        NoProgress progress;
        test::FaultyFiles files;
        files.beforeCall = [killAt](int call) {
            if (call == killAt)
                _exit(9);
        };
        FileMaintenance run{.db = db, .messages = messages, .progress = progress, .files = files};
        try {
            operation(run);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 9))
        throw std::runtime_error("the operation failed in the child");
    return WEXITSTATUS(status) == 9;
}

// How many file operations the operation makes when it runs to its end.
int FileOperationsOf(const fs::path& templateBooks, const fs::path& scratch,
                     const std::function<void(FileMaintenance&)>& operation) {
    CopyDirectory(templateBooks, scratch);
    Database db(scratch);
    AlwaysOk messages;
    NoProgress progress;
    test::FaultyFiles files;
    FileMaintenance run{.db = db, .messages = messages, .progress = progress, .files = files};
    operation(run);
    return static_cast<int>(files.calls.size());
}

class FileMaintenanceCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(original);
        test::MakeBooks(original, 1);
        fs::create_directories(saved);
        test::MakeBooks(saved, 2);
        fs::create_directories(disk);
        for (const std::string& stem : kStems)
            fs::copy_file(saved / (stem + ".dbf"), disk / (stem + ".bak"));
    }

    // After a kill: a program opens the directory, then everything must be sound.
    void expectSoundAfterOpening() {
        { Database opened(books); }
        EXPECT_EQ(test::BooksProblems(books), "");
    }

    test::TestDir dir;
    fs::path original = dir / "original";
    fs::path saved = dir / "saved";
    fs::path disk = dir / "disk";
    fs::path books = dir / "books";
};

TEST_F(FileMaintenanceCrashTest, RestoreKilledBeforeAnyFileOperationLeavesOldOrRestoredTables) {
    const auto restore = [this](FileMaintenance& run) { Restore(run, disk); };
    const int operations = FileOperationsOf(original, books, restore);
    ASSERT_GT(operations, 10);
    const auto before = DataTables(original);
    const auto restored = DataTables(saved);
    int old = 0, replaced = 0;
    for (int killAt = 0; killAt < operations; ++killAt) {
        SCOPED_TRACE("killed before file operation " + std::to_string(killAt));
        CopyDirectory(original, books);
        ASSERT_TRUE(RunInChild(books, killAt, restore));
        expectSoundAfterOpening();
        const auto found = DataTables(books);
        EXPECT_TRUE(found == before || found == restored);
        (found == before ? old : replaced) += 1;
        if (HasFailure())
            return;
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(replaced, 0);
}

TEST_F(FileMaintenanceCrashTest, UpgradeKilledBeforeAnyFileOperationLeavesOldOrUpgradedData) {
    SetClockForTesting([] { return 46096.5; });
    // The old directory: the saved books under the old names, with more income.
    const fs::path old = dir / "old";
    fs::create_directories(old);
    test::AppendRecords(saved, "INC5",
                        std::vector<test::TestRecord>(200, {{{"INCDESC", "Visit"}}}));
    fs::copy_file(saved / "INC5.dbf", old / "Inc3.dbf");
    fs::copy_file(saved / "EXP5.dbf", old / "Exp3.dbf");
    fs::copy_file(saved / "ACC.dbf", old / "Acc.dbf");
    fs::copy_file(saved / "FOLDER.dbf", old / "Folder.dbf");
    const auto upgrade = [&old](FileMaintenance& run) { Upgrade(run, old); };
    const int operations = FileOperationsOf(original, books, upgrade);
    const auto upgraded = LiveRecords(books);
    ASSERT_EQ(upgraded.at("INC5").size(), 202u);
    const auto before = LiveRecords(original);
    int kept = 0, converted = 0;
    for (int killAt = 0; killAt < operations; ++killAt) {
        SCOPED_TRACE("killed before file operation " + std::to_string(killAt));
        CopyDirectory(original, books);
        ASSERT_TRUE(RunInChild(books, killAt, upgrade));
        expectSoundAfterOpening();
        const auto found = LiveRecords(books);
        EXPECT_TRUE(found == before || found == upgraded);
        (found == before ? kept : converted) += 1;
        if (HasFailure())
            break;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(converted, 0);
    SetClockForTesting(nullptr);
}

// Starts the operation over and over in a child and kills it after a random while; gives
// up after `rounds` kills.
template <class Check>
void KillRepeatedly(const fs::path& books, int rounds, std::chrono::milliseconds longest,
                    const std::function<void(FileMaintenance&, int)>& operation, Check check) {
    std::mt19937 random(2718);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AlwaysOk messages;
            NoProgress progress;
            for (int turn = 0;; ++turn) {
                Database db(books);
                FileMaintenance run{.db = db, .messages = messages, .progress = progress};
                try {
                    operation(run, turn);
                } catch (...) {
                    _exit(2);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, longest.count() * 1000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the operation failed in the child";
        check();
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(FileMaintenanceCrashTest, RestoresKilledAtRandomLeaveOneWholeSetOfTables) {
    // Two backups of different books; the child restores them in turn.
    const fs::path otherDisk = dir / "other";
    fs::create_directories(otherDisk);
    for (const std::string& stem : kStems)
        fs::copy_file(original / (stem + ".dbf"), otherDisk / (stem + ".bak"));
    CopyDirectory(original, books);
    const auto first = DataTables(original);
    const auto second = DataTables(saved);
    int staged = 0, firsts = 0, seconds = 0;
    KillRepeatedly(
        books, 40, std::chrono::milliseconds(60),
        [&](FileMaintenance& run, int turn) { Restore(run, turn % 2 ? otherDisk : disk); },
        [&] {
            staged += fs::exists(books / Staging::kDirectoryName) ? 1 : 0;
            expectSoundAfterOpening();
            const auto found = DataTables(books);
            EXPECT_TRUE(found == first || found == second);
            (found == first ? firsts : seconds) += 1;
        });
    // Kills fell while the backups were being staged, and both sets were reached.
    EXPECT_GT(staged, 0);
    EXPECT_GT(firsts, 0);
    EXPECT_GT(seconds, 0);
}

TEST_F(FileMaintenanceCrashTest, BackupsKilledAtRandomLeaveTheDataAloneAndNoBakThatIsNotWhole) {
    CopyDirectory(original, books);
    const auto before = test::DirectoryBytes(books);
    const fs::path stick = dir / "stick";
    fs::create_directories(stick);
    KillRepeatedly(
        books, 40, std::chrono::milliseconds(30),
        [&](FileMaintenance& run, int) { Backup(run, stick); },
        [&] {
            EXPECT_EQ(test::DirectoryBytes(books), before);
            for (const std::string& stem : kStems) {
                if (fs::exists(stick / (stem + ".bak"))) {
                    EXPECT_EQ(test::ReadBytes(stick / (stem + ".bak")), before.at(stem + ".dbf"))
                        << stem;
                }
            }
        });
}

} // namespace
} // namespace plr

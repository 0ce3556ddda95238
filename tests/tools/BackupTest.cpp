// Backup on real directories, with faults put into the file operations: the .bak files,
// their order and the progress steps; the prompts of a full disk and of a write-protected
// one; and that no .bak is ever left that looks whole but is not.
#include "tools/Backup.h"
#include "FileMaintenanceFixture.h"
#include "TestDir.h"
#include "data/Tables.h"

#include "../data/OtherProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// The order in which the tables are copied, which the progress steps and copy calls below follow.
const std::vector<std::string> kStems = {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"};

std::set<std::string> FileNames(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Books holds the tables to back up and disk stands for the target medium; both sit under one test
// directory.
class BackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(books);
        test::MakeBooks(books);
        fs::create_directories(disk);
    }

    // Each call builds a FileMaintenance over the same answers, progress recorder and
    // fault-injecting files, so the answers and faults a test sets apply to its next backup.
    bool backup(const fs::path& to) {
        FileMaintenance run{.db = db, .messages = answers, .progress = progress, .files = files};
        return Backup(run, to);
    }

    // Compares each .bak byte for byte with its .dbf and names the stem on failure.
    void expectBackupOf(const std::vector<std::string>& stems) {
        for (const std::string& stem : stems)
            EXPECT_EQ(ReadBytes(disk / (stem + ".bak")), ReadBytes(books / (stem + ".dbf")))
                << stem;
    }

    test::TestDir dir;
    fs::path books = dir / "books";
    fs::path disk = dir / "disk";
    Database db{books};
    test::Answers answers;
    test::ProgressRecorder progress;
    test::FaultyFiles files;
};

TEST_F(BackupTest, CopiesTheFiveTablesAsBakFilesInOrderUnderItsProgressSteps) {
    const auto data = test::DirectoryBytes(books);
    ASSERT_TRUE(backup(disk));
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"show Copying Data Files", "10", "30", "40",
                                                        "50", "90", "100", "hide "}));
    expectBackupOf(kStems);
    // PLR1 and the index and group files do not travel; no temporary file is left.
    EXPECT_EQ(FileNames(disk),
              (std::set<std::string>{"ACC.bak", "ACCI.bak", "EXP5.bak", "FOLDER.bak", "INC5.bak"}));
    std::vector<std::string> copies;
    for (const std::string& call : files.calls)
        if (call.starts_with("copy "))
            copies.push_back(call);
    // Each table is first copied to a .bak.tmp name; the file list above shows that no temporary
    // file remains afterwards.
    EXPECT_EQ(copies, (std::vector<std::string>{
                          "copy ACC.dbf ACC.bak.tmp", "copy ACCI.dbf ACCI.bak.tmp",
                          "copy FOLDER.dbf FOLDER.bak.tmp", "copy EXP5.dbf EXP5.bak.tmp",
                          "copy INC5.dbf INC5.bak.tmp"}));
    // The backup leaves the source directory's bytes unchanged.
    EXPECT_EQ(test::DirectoryBytes(books), data);
}

TEST_F(BackupTest, ABackupOverAnEarlierOneReplacesEachFile) {
    for (const std::string& stem : kStems)
        test::WriteBytes(disk / (stem + ".bak"), "last week's " + stem);
    // A trailing separator on the target path is accepted.
    ASSERT_TRUE(backup(disk / ""));
    expectBackupOf(kStems);
    // Exactly five files means each old .bak was replaced rather than kept beside a new one.
    EXPECT_EQ(FileNames(disk).size(), 5u);
}

TEST_F(BackupTest, ALongPathIsUsedWhole) {
    fs::path deep = disk;
    for (int level = 0; level < 6; ++level)
        deep /= "a directory with a name long enough to matter " + std::to_string(level);
    fs::create_directories(deep);
    // Asserts that the target path is longer than 254 characters before the copies are checked
    // under it.
    ASSERT_GT(deep.string().size(), 254u);
    ASSERT_TRUE(backup(deep));
    for (const std::string& stem : kStems)
        EXPECT_EQ(ReadBytes(deep / (stem + ".bak")), ReadBytes(books / (stem + ".dbf")));
}

struct PromptCase {
    const char* what;
    int error;
    const char* prompt;
};

// The full-disk prompt ends with the name of the file being written; a read-only medium and a
// denied write both give the write-protected prompt.
const PromptCase kPrompts[] = {
    {"a full disk", ENOSPC, "Disk Full. Insert another disk.EXP5.bak"},
    {"a read-only medium", EROFS, "Disk is Write Protected"},
    {"a medium the user may not write", EACCES, "Disk is Write Protected"},
};

TEST_F(BackupTest, AfterOkAtTheDiskPromptTheWholeFileIsCopiedAgain) {
    // The cases share the disk directory, so each later case backs up over the earlier case's .bak
    // files.
    for (const PromptCase& c : kPrompts) {
        SCOPED_TRACE(c.what);
        answers = test::Answers({MsgResult::Ok});
        // The fault is set on the temporary copy of EXP5, the fourth table, with the case's error
        // number.
        files.faults = {{"EXP5.bak.tmp", c.error}};
        ASSERT_TRUE(backup(disk));
        EXPECT_EQ(answers.texts(), std::vector<std::string>{c.prompt});
        EXPECT_EQ(answers.shown.at(0).buttons, MsgButtons::OkCancel);
        // After Ok, every table including EXP5 matches its source and no extra file is left.
        expectBackupOf(kStems);
        EXPECT_EQ(FileNames(disk).size(), 5u);
    }
}

TEST_F(BackupTest, CancelAtTheDiskPromptFailsAndLeavesNoPartOfTheFileUnderItsName) {
    for (const PromptCase& c : kPrompts) {
        SCOPED_TRACE(c.what);
        // The disk is emptied for each case, so the file list below reflects only this attempt.
        fs::remove_all(disk);
        fs::create_directories(disk);
        // An earlier EXP5.bak must survive a cancelled copy unchanged.
        test::WriteBytes(disk / "EXP5.bak", "the backup before");
        answers = test::Answers({MsgResult::Cancel});
        files.faults = {{"EXP5.bak.tmp", c.error}};
        EXPECT_FALSE(backup(disk));
        EXPECT_EQ(answers.texts(),
                  (std::vector<std::string>{c.prompt, "Backup Failed . . Check that disk is not "
                                                      "write protected"}));
        EXPECT_EQ(progress.steps.back(), "hide ");
        // The tables copied before EXP5 keep their new backups; INC5, which comes after it, is
        // never written.
        expectBackupOf({"ACC", "ACCI", "FOLDER"});
        EXPECT_EQ(ReadBytes(disk / "EXP5.bak"), "the backup before");
        EXPECT_EQ(FileNames(disk),
                  (std::set<std::string>{"ACC.bak", "ACCI.bak", "EXP5.bak", "FOLDER.bak"}));
    }
}

TEST_F(BackupTest, ACopyThatDoesNotReadBackAsWrittenIsRemovedAndTheBackupFails) {
    // A fault with error number 0 stands for a copy whose read-back differs, as the expected
    // message shows.
    files.faults = {{"INC5.bak.tmp", 0}};
    EXPECT_FALSE(backup(disk));
    EXPECT_EQ(answers.texts(),
              (std::vector<std::string>{
                  (disk / "INC5.bak").string() +
                      " does not read back as it was written: the disk may be damaged.",
                  "Backup Failed . . Check that disk is not write protected"}));
    // Neither the final name nor the temporary name is left for INC5.
    EXPECT_FALSE(fs::exists(disk / "INC5.bak"));
    EXPECT_FALSE(fs::exists(disk / "INC5.bak.tmp"));
}

TEST_F(BackupTest, ADirectoryThatCannotBeWrittenIsNamedWithTheReason) {
    // The target directory does not exist, so the first table's write fails with the system's
    // reason.
    EXPECT_FALSE(backup(dir / "gone"));
    EXPECT_EQ(answers.texts(), (std::vector<std::string>{
                                   (dir / "gone" / "ACC.bak").string() +
                                       " cannot be written: No such file or directory",
                                   "Backup Failed . . Check that disk is not write protected"}));
}

TEST_F(BackupTest, AMissingTableIsNamedAndTheTablesBeforeItAreWritten) {
    fs::remove(books / "FOLDER.dbf");
    EXPECT_FALSE(backup(disk));
    EXPECT_EQ(answers.texts(),
              (std::vector<std::string>{
                  "Unable to find " + (books / "FOLDER.dbf").string() + "\r\nFunction Aborted",
                  "Backup Failed . . Check that disk is not write protected"}));
    // Copies run in order, so ACC and ACCI are written before FOLDER is found missing, and nothing
    // after it is.
    EXPECT_EQ(FileNames(disk), (std::set<std::string>{"ACC.bak", "ACCI.bak"}));
}

TEST_F(BackupTest, NothingIsCopiedWhileAnotherProgramHasATableOpen) {
    // The other program holds EXP5, yet even ACC, which comes first, is not copied, so the hold is
    // checked before any copy.
    test::OtherProgram other(books, "EXP5", 0);
    EXPECT_FALSE(backup(disk));
    EXPECT_EQ(answers.texts(),
              (std::vector<std::string>{
                  "EXP5.dbf is in use by another program; close it there and try again.",
                  "Backup Failed . . Check that disk is not write protected"}));
    EXPECT_TRUE(FileNames(disk).empty());
}

} // namespace
} // namespace plr

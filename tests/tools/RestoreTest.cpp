// Restore on real directories, with faults put into the file operations: the five tables
// come back together or not at all, whatever is missing, damaged or refused, and every
// index is rebuilt afterwards in either case.
#include "tools/Restore.h"
#include "FileMaintenanceFixture.h"
#include "TestDir.h"
#include "data/Staging.h"
#include "data/Tables.h"
#include "tools/Backup.h"

#include "../data/OtherProgram.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// These five tables are restored. PLR1 is not among them and must come through unchanged.
const std::vector<std::string> kStems = {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"};
// Every failed restore ends with this text after the message that names the cause.
const std::string kRestoreFailed = "Restore Failed . . Check that your disk is not full.";

// There are two phases, copying the files and then rebuilding the indexes. Each is shown, stepped
// to 100 and hidden.
const std::vector<std::string> kRestoreSteps = {
    "show Copying Data Files", "10", "30", "40", "50", "90", "100", "hide ",
    "show Rebuilding Indexes", "20", "35", "45", "50", "80", "100", "hide "};

class RestoreTest : public ::testing::Test {
  protected:
    // The backup holds a .bak for each of the five stems, copied from the saved books. The working
    // books are made separately, and their bytes are kept in before for the checks of unchanged
    // tables.
    void SetUp() override {
        // The backup holds books of another day than the working tables.
        fs::create_directories(saved);
        test::MakeBooks(saved, 2);
        fs::create_directories(disk);
        for (const std::string& stem : kStems)
            fs::copy_file(saved / (stem + ".dbf"), disk / (stem + ".bak"));
        fs::create_directories(books);
        test::MakeBooks(books, 1);
        before = test::TableBytes(books);
    }

    // Every restore uses the fixture's Database, answers, progress recorder and fault-injecting
    // files. The lambda reports the medium as removable or not for any path it is asked about.
    bool restore(const fs::path& from, bool removable = false) {
        FileMaintenance run{
            .db = db,
            .messages = answers,
            .progress = progress,
            .files = files,
            .onRemovableMedium = [removable](const fs::path&) { return removable; }};
        return Restore(run, from);
    }

    // After a restore, each of the five tables holds its .bak byte for byte, PLR1 keeps its old
    // bytes, and the books check reports no problem.
    void expectRestored() {
        const auto tables = test::TableBytes(books);
        for (const std::string& stem : kStems)
            EXPECT_EQ(tables.at(stem), ReadBytes(disk / (stem + ".bak"))) << stem;
        EXPECT_EQ(tables.at("PLR1"), before.at("PLR1"));
        EXPECT_EQ(test::BooksProblems(books), "");
    }

    // After a failure, the tables match their bytes from before and the staging directory is gone.
    void expectUnchanged() {
        EXPECT_EQ(test::TableBytes(books), before);
        EXPECT_FALSE(fs::exists(books / Staging::kDirectoryName));
        EXPECT_EQ(test::BooksProblems(books), "");
    }

    test::TestDir dir;
    fs::path saved = dir / "saved";
    fs::path disk = dir / "disk";
    fs::path books = dir / "books";
    std::map<std::string, std::string> before;
    // The Database is opened on the working books, which Restore replaces.
    Database db{books};
    test::Answers answers;
    test::ProgressRecorder progress;
    // Faults are set per file name and errno, and they make a write of that file fail.
    test::FaultyFiles files;
};

TEST_F(RestoreTest, PutsTheFiveTablesBackAndRebuildsEveryIndex) {
    ASSERT_TRUE(restore(disk));
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(progress.steps, kRestoreSteps);
    expectRestored();
    // After the restore, ACCI is opened and loaded again to show that the working account now
    // carries the saved books' description.
    OpenACCI(db);
    LoadACCI(db);
    EXPECT_EQ(db.AcciBuf.AcDesc.substr(0, 7), "Sales 2");
}

TEST_F(RestoreTest, NamesOfEitherSideAreMatchedWithoutRegardToCase) {
    // The .bak names and one working table name are given mixed case.
    fs::rename(disk / "ACC.bak", disk / "acc.bak");
    fs::rename(disk / "INC5.bak", disk / "Inc5.BAK");
    fs::rename(books / "FOLDER.dbf", books / "folder.DBF");
    ASSERT_TRUE(restore(disk));
    EXPECT_EQ(ReadBytes(books / "ACC.dbf"), ReadBytes(disk / "acc.bak"));
    EXPECT_EQ(ReadBytes(books / "INC5.dbf"), ReadBytes(disk / "Inc5.BAK"));
    // The working table keeps its own name, folder.DBF, and takes the content of FOLDER.bak.
    EXPECT_EQ(ReadBytes(books / "folder.DBF"), ReadBytes(disk / "FOLDER.bak"));
    EXPECT_FALSE(fs::exists(books / "FOLDER.dbf")) << "a second folder table beside the first";
}

TEST_F(RestoreTest, ABackupDirectoryWithoutINC5bakLeavesEveryTableAsItWas) {
    fs::remove(disk / "INC5.bak");
    // The path carries a trailing separator, and the message still shows the joined path of
    // INC5.bak.
    EXPECT_FALSE(restore(disk / ""));
    EXPECT_EQ(answers.texts(),
              (std::vector<std::string>{"Unable to find " + (disk / "INC5.bak").string() +
                                            "\r\nFunction Aborted",
                                        kRestoreFailed}));
    // Copying stops at 90 and never reaches 100. The index rebuild still runs all its steps, even
    // though the restore failed.
    EXPECT_EQ(progress.steps,
              (std::vector<std::string>{"show Copying Data Files", "10", "30", "40", "50", "90",
                                        "hide ", "show Rebuilding Indexes", "20", "35", "45", "50",
                                        "80", "100", "hide "}));
    expectUnchanged();
}

TEST_F(RestoreTest, OnARemovableMediumWithoutACCbakCancelAtTheDiskPromptReplacesNothing) {
    fs::remove(disk / "ACC.bak");
    // The one queued answer is Cancel, given to the prompt for the missing ACC.bak.
    answers = test::Answers({MsgResult::Cancel});
    EXPECT_FALSE(restore(disk, true));
    EXPECT_EQ(answers.texts(),
              (std::vector<std::string>{"Insert disk containing ACC.bak", kRestoreFailed}));
    // The disk prompt offers OK and Cancel.
    EXPECT_EQ(answers.shown.at(0).buttons, MsgButtons::OkCancel);
    expectUnchanged();
}

TEST_F(RestoreTest, OnARemovableMediumOkLooksForTheFileAgainOnTheDiskPutIn) {
    const std::string acc = ReadBytes(disk / "ACC.bak");
    const std::string exp5 = ReadBytes(disk / "EXP5.bak");
    fs::remove(disk / "EXP5.bak");
    // Two OKs are queued for the two prompts that follow.
    answers = test::Answers({MsgResult::Ok, MsgResult::Ok});
    int prompts = 0;
    // This runs as each prompt is shown. The second prompt swaps in the "right disk": ACC.bak goes
    // away and EXP5.bak comes back.
    answers.onShow = [&](const test::Shown&) {
        // The first OK comes without a disk change; the second with the right disk.
        if (++prompts == 2) {
            fs::remove(disk / "ACC.bak");
            WriteBytes(disk / "EXP5.bak", exp5);
        }
    };
    ASSERT_TRUE(restore(disk, true));
    EXPECT_EQ(answers.texts(), (std::vector<std::string>{"Insert disk containing EXP5.bak",
                                                         "Insert disk containing EXP5.bak"}));
    // ACC.dbf still matches the saved ACC.bak even though that file was removed at the second
    // prompt, so ACC had been read before the prompt for EXP5.
    EXPECT_EQ(ReadBytes(books / "ACC.dbf"), acc);
    EXPECT_EQ(ReadBytes(books / "EXP5.dbf"), exp5);
    EXPECT_EQ(test::BooksProblems(books), "");
}

// What makes a .bak unfit to become a table, and the message that names it.
struct DamageCase {
    const char* what;
    std::string stem;
    // This changes the .bak in place, and the test writes the good bytes back afterwards.
    std::function<void(const fs::path& bak)> damage;
    std::string problem; // after the .bak's path
};

std::vector<DamageCase> DamageCases() {
    return {
        {"cut short", "EXP5",
         [](const fs::path& bak) { fs::resize_file(bak, fs::file_size(bak) - 40); },
         " is damaged: its header counts 3 records but the file holds 2 (the file was cut "
         "short)"},
        {"not a table", "ACCI",
         [](const fs::path& bak) {
             WriteBytes(bak, "Dear diary, today the books were kept on paper.\n");
         },
         " is not a dBASE III table (version byte 68)"},
        {"an amount that is no number", "INC5",
         [](const fs::path& bak) {
             // Zeros in one income amount are replaced by the letter O, so the field no longer
             // reads as a number.
             std::string bytes = ReadBytes(bak);
             const auto at = bytes.find("1200.2");
             bytes.replace(at, 6, "12OO.2");
             WriteBytes(bak, bytes);
         },
         ": record 1: field INCAMT \"   12OO.20\" is not a number"},
        {"a table of another kind", "FOLDER",
         [](const fs::path& bak) {
             // A copy of ACC.bak is a valid table but has the wrong fields for FOLDER.
             fs::copy_file(bak.parent_path() / "ACC.bak", bak,
                           fs::copy_options::overwrite_existing);
         },
         ": it has no field FOLNO, which a FOLDER table needs"},
    };
}

TEST_F(RestoreTest, ADamagedBackupFileIsNamedAndEveryTableStaysAsItWas) {
    // Each case damages one .bak, and the good bytes are written back at the end of the case, so
    // the next case starts from a sound backup.
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.what);
        const fs::path bak = disk / (c.stem + ".bak");
        const std::string good = ReadBytes(bak);
        c.damage(bak);
        // The answers are reset so that each case's message list is compared alone.
        answers = test::Answers();
        EXPECT_FALSE(restore(disk));
        EXPECT_EQ(answers.texts(),
                  (std::vector<std::string>{bak.string() + c.problem, kRestoreFailed}));
        expectUnchanged();
        WriteBytes(bak, good);
    }
}

TEST_F(RestoreTest, ABackupOfATableWithAnUncountedAppendIsRestoredWithTheRecord) {
    // A program died after it wrote the third income record and before it counted it.
    std::string bytes = ReadBytes(disk / "INC5.bak");
    // Bytes 8 and 9 of a dBASE header hold the header length, little-endian. Bytes 10 and 11 hold
    // the record length.
    const unsigned headerLength =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const unsigned recordLength =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    // This copies the first record, found right after the header.
    std::string record = bytes.substr(headerLength, recordLength);
    record.replace(record.find("Job 2"), 5, "Job 3");
    // The record goes in before the last byte, the file's end marker, so the file holds one record
    // more than its header counts.
    bytes.insert(bytes.size() - 1, record);
    WriteBytes(disk / "INC5.bak", bytes);
    ASSERT_TRUE(restore(disk));
    EXPECT_TRUE(answers.shown.empty());
    // The uncounted third record comes back after the two counted ones.
    EXPECT_EQ(test::Records(books, "INC5", {"INCDESC"}),
              (std::vector<std::string>{"Job 2", "Bank 2", "Job 3"}));
    EXPECT_EQ(test::BooksProblems(books), "");
}

TEST_F(RestoreTest, AFullDiskInTheDataDirectoryLeavesEveryTableAsItWas) {
    // Writing FOLDER.dbf in the data directory fails as if the disk were full.
    files.faults = {{"FOLDER.dbf", ENOSPC}};
    EXPECT_FALSE(restore(disk));
    EXPECT_EQ(answers.texts(), (std::vector<std::string>{(books / "FOLDER.dbf").string() +
                                                             " cannot be written: the disk is full",
                                                         kRestoreFailed}));
    expectUnchanged();
}

TEST_F(RestoreTest, NothingIsReplacedWhileAnotherProgramHasATableOpen) {
    {
        // The index rebuild that follows cannot have the table either: that ends the program.
        test::OtherProgram other(books, "ACCI", 0);
        // The message is shown first, then the rebuild that follows throws. FatalError is expected
        // from the whole Restore call.
        EXPECT_THROW(restore(disk), FatalError);
    }
    EXPECT_EQ(answers.texts(),
              (std::vector<std::string>{
                  "ACCI.dbf is in use by another program; close it there and try again.",
                  kRestoreFailed}));
    expectUnchanged();
}

TEST_F(RestoreTest, WhatWasBackedUpComesBackAfterLaterChanges) {
    const fs::path stick = dir / "stick";
    fs::create_directories(stick);
    {
        // The files have no faults, and no onRemovableMedium is given for the backup.
        FileMaintenance run{.db = db, .messages = answers, .progress = progress};
        ASSERT_TRUE(Backup(run, stick));
    }
    // After the backup, an income record is appended and one index file is removed, so the restore
    // must undo a table change and replace a missing index.
    test::AppendRecords(books, "INC5", {{{{"INCACC", "1"}, {"INCAMT", "5"}}}});
    fs::remove(books / "AccTag.ntx");
    ASSERT_TRUE(restore(stick));
    // The tables come back to their bytes from before the changes.
    EXPECT_EQ(test::TableBytes(books), before);
    EXPECT_EQ(test::BooksProblems(books), "");
}

} // namespace
} // namespace plr

// plrtool backup, restore, erase and upgrade on data directories of the test's own.
#include "BooksTest.h"
#include "data/Schema.h"

#include "../data/DataFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plr::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test starts from sample books entered through 2026-03-31 and an empty stick directory
// inside the test's own dir to back up into. stick can be built from dir at construction because
// the BooksTest base is constructed first.
class FileMaintenanceCommands : public BooksTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(run({"init", "--sample", "--through", "2026-03-31"}).code, 0);
        fs::create_directories(stick);
    }

    // The six tables' bytes (not the old tables the history keeps).
    std::map<std::string, std::string> tables() {
        auto contents = files();
        // Drops every file that is not a .dbf and every file under a subdirectory, such as the
        // tables the history keeps, so only the top-level tables are compared.
        std::erase_if(contents, [](const auto& file) {
            return !file.first.ends_with(".dbf") || file.first.find('/') != std::string::npos;
        });
        return contents;
    }

    void expectCheckPasses() {
        const ToolRun check = run({"check"});
        EXPECT_EQ(check.code, 0) << check.out;
    }

    fs::path stick = dir / "stick";
};

TEST_F(FileMaintenanceCommands, BackupAndRestoreBringBackTheBooksOfTheBackup) {
    const auto saved = tables();
    const ToolRun backup = run({"backup", stick.string()});
    ASSERT_EQ(backup.code, 0) << backup.err;
    // Backup writes one .bak file per table into stick.
    EXPECT_EQ(backup.out, "Backed up ACC, ACCI, FOLDER, EXP5 and INC5 into " + stick.string() +
                              " as ACC.bak, ACCI.bak, FOLDER.bak, EXP5.bak and INC5.bak.\n");

    ASSERT_EQ(run({"erase", "--income", "--expenses", "--yes"}).code, 0);
    const auto erased = files();
    const ToolRun refused = run({"restore", stick.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "plrtool: restore replaces ACC, ACCI, FOLDER, EXP5 and INC5 with the "
                           ".bak files in " +
                               stick.string() + ".\nNothing was changed; add --yes to go ahead.\n");
    // files() covers every file, the history included, so the refused restore must write nothing
    // at all.
    EXPECT_EQ(files(), erased);

    const ToolRun restore = run({"restore", stick.string(), "--yes"});
    ASSERT_EQ(restore.code, 0) << restore.err;
    EXPECT_EQ(restore.out, "Restored ACC, ACCI, FOLDER, EXP5 and INC5 from the .bak files in " +
                               stick.string() + " and rebuilt the index files.\n");
    // With --yes the tables come back byte for byte as they were at backup time, and the books
    // pass check.
    EXPECT_EQ(tables(), saved);
    expectCheckPasses();
}

TEST_F(FileMaintenanceCommands, ARestoreThatFailsNamesTheFileAndChangesNoTable) {
    ASSERT_EQ(run({"backup", stick.string()}).code, 0);
    // Takes one backup file away before the erase, so the restore below has an incomplete set to
    // work from.
    fs::remove(stick / "INC5.bak");
    ASSERT_EQ(run({"erase", "--income", "--yes"}).code, 0);
    const auto before = tables();
    const ToolRun restore = run({"restore", stick.string(), "--yes"});
    EXPECT_EQ(restore.code, 1);
    EXPECT_EQ(restore.err, "plrtool: Unable to find " + (stick / "INC5.bak").string() +
                               "\nFunction Aborted\n"
                               "Restore Failed . . Check that your disk is not full.\n");
    // The failed restore leaves every table as it was before the attempt, and the books still pass
    // check.
    EXPECT_EQ(tables(), before);
    expectCheckPasses();
}

TEST_F(FileMaintenanceCommands, EraseAsksOnlyTheChosenQuestions) {
    const ToolRun erase = run({"erase", "--income", "--expenses", "--folders", "--yes"});
    ASSERT_EQ(erase.code, 0) << erase.err;
    // With --yes the questions are echoed first and the results follow in the same order.
    EXPECT_EQ(erase.out, "ERASE ALL INCOME DATA?\nERASE ALL EXPENSE DATA?\n"
                         "ERASE ALL FOLDER DEFINITIONS?\n"
                         "Erased all income records.\nErased all expense records.\n"
                         "Erased all folder definitions.\n");
    // The dump of an erased table is its header line alone.
    for (const char* table : {"INC5", "EXP5", "FOLDER"})
        EXPECT_EQ(std::ranges::count(run({"dump", table}).out, '\n'), 1) << table;
    // The two account tables keep their rows because neither account flag was given.
    for (const char* table : {"ACC", "ACCI"})
        EXPECT_GT(std::ranges::count(run({"dump", table}).out, '\n'), 1) << table;
    expectCheckPasses();
}

TEST_F(FileMaintenanceCommands, EraseRefusesWhatTheQuestionsWouldNotOffer) {
    struct Case {
        std::vector<std::string> args;
        std::string refusal;
    };
    // A definition table is erased only together with every record table that uses it: income
    // accounts need income, and folders need both income and expenses. Without --yes the tool
    // lists the questions it would answer. Every case exits 1 with the exact text.
    const std::vector<Case> cases = {
        {{"erase", "--yes"},
         "name what to erase: --income, --expenses, --income-accounts, --expense-accounts, "
         "--folders"},
        {{"erase", "--income-accounts", "--yes"},
         "--income-accounts needs --income: definitions are erased only together with the "
         "records that use them"},
        {{"erase", "--expenses", "--expense-accounts", "--income-accounts", "--yes"},
         "--income-accounts needs --income: definitions are erased only together with the "
         "records that use them"},
        {{"erase", "--income", "--folders", "--yes"},
         "--folders needs --expenses: definitions are erased only together with the records "
         "that use them"},
        {{"erase", "--folders", "--yes"},
         "--folders needs --income and --expenses: definitions are erased only together with "
         "the records that use them"},
        {{"erase", "--income", "--income-accounts"},
         "erase answers OK to these questions and empties their tables:\n"
         "ERASE ALL INCOME DATA?\nERASE ALL INCOME ACCOUNT DEFINITIONS?\n"
         "Nothing was changed; add --yes to go ahead."},
    };
    // One snapshot serves all cases, so none of the refusals may write anything.
    const auto before = files();
    for (const Case& c : cases) {
        const ToolRun erase = run(c.args);
        EXPECT_EQ(erase.code, 1);
        EXPECT_EQ(erase.err, "plrtool: " + c.refusal + "\n");
        EXPECT_EQ(erase.out, "");
    }
    EXPECT_EQ(files(), before);
}

TEST_F(FileMaintenanceCommands, UpgradeConvertsAnOldDirectory) {
    const fs::path old = dir / "old";
    fs::create_directories(old);
    {
        // The inner scope ends code4 before AppendRecords reopens the files. INC3 has no income
        // account field, Acc and Folder take today's schemas, and the names are mixed case.
        xbase::Code4 code4(old);
        code4.create("INC3", std::vector<xbase::FieldDef>{{"INCDATE", 'D', 8},
                                                          {"INCDESC", 'C', 30},
                                                          {"INCAMT", 'N', 9, 2},
                                                          {"FOLNO", 'N', 4},
                                                          {"INCIMP", 'L', 1}});
        code4.create("exp3", std::vector<xbase::FieldDef>{{"EXPDATE", 'D', 8},
                                                          {"CHECKNO", 'N', 8},
                                                          {"ACCNO", 'N', 4},
                                                          {"FOLNO", 'N', 4},
                                                          {"PAYTO", 'C', 30},
                                                          {"EMEMO", 'C', 30},
                                                          {"AMOUNT", 'N', 9, 2}});
        code4.create("Acc", SchemaOf("ACC").fields);
        code4.create("Folder", SchemaOf("FOLDER").fields);
        code4.closeAll();
    }
    // Two income records and one expense are given only a date, text and amount. The other fields
    // stay as AppendRecords leaves them.
    test::AppendRecords(old, "INC3",
                        {{{{"INCDATE", "20250304"}, {"INCDESC", "Mowing"}, {"INCAMT", "40"}}},
                         {{{"INCDATE", "20250305"}, {"INCDESC", "Raking"}, {"INCAMT", "25"}}}});
    test::AppendRecords(old, "exp3", {{{{"EXPDATE", "20250310"}, {"AMOUNT", "12.5"}}}});

    const auto before = files();
    const ToolRun refused = run({"upgrade", old.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("add --yes to go ahead"));
    // Without --yes nothing in the test's dir changes.
    EXPECT_EQ(files(), before);

    const ToolRun upgrade = run({"upgrade", old.string(), "--yes"});
    ASSERT_EQ(upgrade.code, 0) << upgrade.err;
    // The counts in the message are the 2 income and 1 expense records appended above.
    EXPECT_EQ(upgrade.out, "Warning: All previously entered data will be overwritten\n"
                           "Converted the data in " +
                               old.string() +
                               ": 2 income and 1 expense records; rebuilt the index files and "
                               "packed the tables.\n");
    // After the upgrade ACCI holds exactly one live income account, number 1, with ACDED set to T.
    EXPECT_EQ(run({"dump", "ACCI"}).out, "deleted,ACCNO,ACDESC,ACDED\n,1,Ordinary Income,T\n");
    expectCheckPasses();

    // With Folder.dbf gone from the old directory, the upgrade is refused and the message names
    // the directory.
    fs::remove(old / "Folder.dbf");
    const ToolRun missing = run({"upgrade", old.string(), "--yes"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "plrtool: Data files not found in " + old.string() + "\n");
}

} // namespace
} // namespace plr::cli

/*
 * These tests exercise saving a folder from its dialog: adding, renaming, renumbering, merging
 * into another folder, deleting with its income and expenses, and listing. The fixture fills INC5
 * and EXP5 with transactions spread over folders 1 to 3, including one already-deleted record in
 * each (4 and 13). This shows that renumbers, merges and deletes also reach deleted records.
 * edit() does what the dialog does before a save, and endLoop() closes every table and then
 * requires the data files to report no problems.
 */
#include "ledger/Folders.h"

#include "../data/DataFiles.h"
#include "LedgerData.h"
#include "TestDir.h"
#include "ledger/LedgerTexts.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

using test::Folder;
using test::ReadFolders;
using test::ReadTransactions;
using test::ScriptedMessages;
using test::Transaction;

class FoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::CreateDataFiles(dir.path());
        test::AddTransactions(dir.path(), "INC5",
                              {{1, 5, 1}, {2, 5, 2}, {3, 6, 3}, {4, 6, 2, true}, {5, 5, 3}});
        test::AddTransactions(dir.path(), "EXP5",
                              {{11, 7, 2}, {12, 7, 1}, {13, 9, 3, true}, {14, 9, 2}, {15, 7, 3}});
    }

    // The folder dialog shown on the live folder with the number. Gives the choice.
    long edit(int number) {
        // FOLDER is opened only if it is not already open, so a test can call edit several times
        // on one Database.
        if (!db.Code4Handle.find("FOLDER"))
            OpenFOLDER(db);
        const long choice = FindFolder(db, number);
        // A zero choice means the number has no live folder, and the test could not go on
        // meaningfully.
        EXPECT_NE(choice, 0) << "no live folder " << number;
        db.Rc = db.FOLDER.data->go(choice);
        LoadFOLDER(db);
        return choice;
    }

    void endLoop() {
        db.Code4Handle.closeAll();
        EXPECT_EQ(test::Problems(dir.path()), "");
    }

    test::TestDir dir;
    Database db{dir.path()};
};

TEST_F(FoldersTest, NewFoldersTakeTheLowestFreeNumberWhateverTheFieldSays) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Job A"}, {4, "Job C"}});
    OpenFOLDER(db);
    ScriptedMessages messages;
    for (const char* name : {"Job B", "Job D"}) {
        // The buffer is given the free number, but the save ignores the typed "99": Job B gets 3,
        // the gap, and Job D gets 5. Both are appended after the existing records.
        db.FolderBuf = {FirstFreeFolNo(db), name};
        EXPECT_NE(SaveFolder(db, 0, "99", messages), 0);
    }
    EXPECT_TRUE(messages.shown.empty());
    endLoop();
    EXPECT_EQ(
        ReadFolders(dir.path()),
        (std::vector<Folder>{{1, "Main"}, {2, "Job A"}, {4, "Job C"}, {3, "Job B"}, {5, "Job D"}}));
}

TEST_F(FoldersTest, TheFirstNewFolderIsNumberOne) {
    OpenFOLDER(db);
    ScriptedMessages messages;
    db.FolderBuf = {0, "Main"};
    // On an empty table the new folder is 1, even though "0" is typed.
    EXPECT_EQ(SaveFolder(db, 0, "0", messages), 1);
    endLoop();
    EXPECT_EQ(ReadFolders(dir.path()), (std::vector<Folder>{{1, "Main"}}));
}

TEST_F(FoldersTest, NumberFieldExitPadsTheNumberWithoutARangeCheck) {
    // Padding is to four places. 0 is accepted, and only a blank field throws.
    EXPECT_EQ(FolderNumberExit("7"), "   7");
    EXPECT_EQ(FolderNumberExit(" 0 "), "   0");
    EXPECT_THROW(FolderNumberExit("    "), ConversionError);
}

TEST_F(FoldersTest, RenamingKeepsTheNumberAndAsksNothing) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Job A"}});
    ScriptedMessages messages;
    const long choice = edit(2);
    db.FolderBuf.FolName = "Job A (closed)";
    // The typed number is the folder's own, so this is a rename with no confirmation.
    EXPECT_EQ(SaveFolder(db, choice, "   2", messages), choice);
    EXPECT_TRUE(messages.shown.empty());
    endLoop();
    EXPECT_EQ(ReadFolders(dir.path()), (std::vector<Folder>{{1, "Main"}, {2, "Job A (closed)"}}));
}

TEST_F(FoldersTest, RenumberingMovesTheIncomeAndExpensesOfTheFolder) {
    // Folder 7 exists only as a deleted record, so typing 7 is a renumber, not a merge, and the
    // deleted record is left as it was.
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Job A"}, {7, "gone", true}});
    ScriptedMessages messages({MsgResult::Ok});
    const long choice = edit(2);
    EXPECT_EQ(SaveFolder(db, choice, "7", messages), choice);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, FolderRenumberMessage("2", "7"));
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_FALSE(db.PackOnExit);
    endLoop();
    EXPECT_EQ(ReadFolders(dir.path()),
              (std::vector<Folder>{{1, "Main"}, {7, "Job A"}, {7, "gone", true}}));
    EXPECT_EQ(
        ReadTransactions(dir.path(), "INC5"),
        (std::vector<Transaction>{{1, 5, 1}, {2, 5, 7}, {3, 6, 3}, {4, 6, 7, true}, {5, 5, 3}}));
    EXPECT_EQ(ReadTransactions(dir.path(), "EXP5"),
              (std::vector<Transaction>{
                  {11, 7, 7}, {12, 7, 1}, {13, 9, 3, true}, {14, 9, 7}, {15, 7, 3}}));
}

TEST_F(FoldersTest, MergeLeavesOneFolderWithTheTypedNameAndAllTheRecords) {
    test::AddFolders(dir.path(), {{1, "Head office"}, {2, "Job A"}, {3, "Job B"}});
    ScriptedMessages messages({MsgResult::Ok});
    const long choice = edit(3);
    db.FolderBuf.FolName = "Main office";
    EXPECT_EQ(SaveFolder(db, choice, "1", messages), choice);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, FolderMergeMessage("3", "1", "Main office"));
    // A merge deletes the other folder's record, so a pack is requested; a plain renumber deletes
    // nothing and does not request one.
    EXPECT_TRUE(db.PackOnExit);
    const std::vector<FolderListRow> rows = ListFolders(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 1);
    // The one folder 1 left is the edited record, now with number 1 and the typed name.
    EXPECT_EQ(rows[0].recNo, choice);
    endLoop();
    EXPECT_EQ(ReadFolders(dir.path()),
              (std::vector<Folder>{{1, "Head office", true}, {2, "Job A"}, {1, "Main office"}}));
    EXPECT_EQ(
        ReadTransactions(dir.path(), "INC5"),
        (std::vector<Transaction>{{1, 5, 1}, {2, 5, 2}, {3, 6, 1}, {4, 6, 2, true}, {5, 5, 1}}));
    EXPECT_EQ(ReadTransactions(dir.path(), "EXP5"),
              (std::vector<Transaction>{
                  {11, 7, 2}, {12, 7, 1}, {13, 9, 1, true}, {14, 9, 2}, {15, 7, 1}}));
}

TEST_F(FoldersTest, DeleteTakesTheFolderWithItsIncomeAndExpenses) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Job A"}, {3, "Job B"}});
    // The first answer No leaves everything as it was; the second, Yes, lets the delete run.
    ScriptedMessages messages({MsgResult::No, MsgResult::Yes});
    const long choice = edit(2);
    EXPECT_FALSE(DeleteFolderCascade(db, choice, messages));
    EXPECT_FALSE(db.PackOnExit);
    EXPECT_TRUE(DeleteFolderCascade(db, choice, messages));
    EXPECT_TRUE(db.PackOnExit);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, FolderDeleteWarning);
    EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    endLoop();
    EXPECT_EQ(ReadFolders(dir.path()),
              (std::vector<Folder>{{1, "Main"}, {2, "Job A", true}, {3, "Job B"}}));
    EXPECT_EQ(ReadTransactions(dir.path(), "INC5"),
              (std::vector<Transaction>{
                  {1, 5, 1}, {2, 5, 2, true}, {3, 6, 3}, {4, 6, 2, true}, {5, 5, 3}}));
    EXPECT_EQ(ReadTransactions(dir.path(), "EXP5"),
              (std::vector<Transaction>{
                  {11, 7, 2, true}, {12, 7, 1}, {13, 9, 3, true}, {14, 9, 2, true}, {15, 7, 3}}));
}

TEST_F(FoldersTest, CancelledConfirmationWritesNothingAndDeleteStillDeletesTheEditedFolder) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Job A"}, {3, "Job B"}});
    // Cancel answers both the renumber and the merge confirmation, and each save returns 0. The
    // typed name is not written either: folder 3 stays "Job B".
    ScriptedMessages messages({MsgResult::Cancel, MsgResult::Cancel, MsgResult::Yes});
    const long choice = edit(3);
    db.FolderBuf.FolName = "typed";
    EXPECT_EQ(SaveFolder(db, choice, "9", messages), 0); // a renumber
    EXPECT_EQ(SaveFolder(db, choice, "1", messages), 0); // a merge
    EXPECT_FALSE(db.PackOnExit);
    EXPECT_TRUE(DeleteFolderCascade(db, choice, messages));
    endLoop();
    EXPECT_EQ(ReadFolders(dir.path()),
              (std::vector<Folder>{{1, "Main"}, {2, "Job A"}, {3, "Job B", true}}));
    for (const char* table : {"INC5", "EXP5"})
        for (const Transaction& t : ReadTransactions(dir.path(), table))
            EXPECT_EQ(t.deleted, t.folder == 3 || t.id == 4 || t.id == 13) << t.id;
}

TEST_F(FoldersTest, TheListLeavesDeletedFoldersOut) {
    // Records are added out of number order, and number 2 is deleted.
    test::AddFolders(dir.path(), {{4, "Job C"}, {2, "gone", true}, {1, "Main"}});
    OpenFOLDER(db);
    const std::vector<FolderListRow> rows = ListFolders(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 1);
    // The list is in number order, each row keeps its record number (Main is record 3), and the
    // name is padded to 30 characters.
    EXPECT_EQ(rows[0].recNo, 3);
    EXPECT_EQ(rows[1].number, 4);
    EXPECT_EQ(rows[1].name, "Job C" + std::string(25, ' '));
}

} // namespace
} // namespace plr

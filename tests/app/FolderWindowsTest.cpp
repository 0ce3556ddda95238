// The folder list and the folder dialog on their own, shown offscreen on a data directory.
#include "ui/MaskEdit.h"
#include "ledger/FolderU.h"
#include "ledger/LedgerTexts.h"
#include "ledger/PickFolU.h"

#include "LedgerWindows.h"

#include <QLineEdit>

namespace plr {
namespace {

using test::Child;
using test::Click;
using test::Folder;
using test::GridCells;
using test::ReadFolders;
using test::ReadTransactions;
using test::Transaction;

// Fixture with a folder list and a folder dialog built on the base fixture's database, choices,
// messages and guard; each test adds folders or transactions to the directory before a window
// opens.
class FolderWindows : public test::LedgerWindowsTest {
  protected:
    // The dialog reads choices.FolderChoice when shown: 0 opens it on a new folder, any other
    // value the folder at that record number. FOLDER has to be open first.
    void showDialog(long recNo) {
        OpenFOLDER(db);
        choices.FolderChoice = recNo;
        dialog.show();
    }
    MaskEdit& numberField() { return Child<MaskEdit>(dialog, "MaskEdit1"); }
    QLineEdit& nameField() { return Child<QLineEdit>(dialog, "Edit1"); }
    // The folders and the records of both kinds once the tables are closed.
    void expectFiles(const std::vector<Folder>& folders, const std::vector<Transaction>& income,
                     const std::vector<Transaction>& expenses) {
        // Closing every table writes everything out, so the files read back show what the windows
        // saved.
        db.Code4Handle.closeAll();
        EXPECT_EQ(ReadFolders(dir.path()), folders);
        EXPECT_EQ(ReadTransactions(dir.path(), "INC5"), income);
        EXPECT_EQ(ReadTransactions(dir.path(), "EXP5"), expenses);
        // An empty problem report means the files passed their consistency check.
        EXPECT_EQ(test::Problems(dir.path()), "");
    }

    // Both windows are built from members of the base fixture, which are constructed before any
    // member of this class.
    TPickFol list{db, choices, guard};
    TFolderF dialog{db, choices, messages, guard};
};

TEST_F(FolderWindows, ListShowsTheLiveFoldersAndAlwaysOpensOnItsFirstRow) {
    // The third folder is added already marked deleted, so the list must leave it out and sort the
    // other two by number.
    test::AddFolders(dir.path(), {{4, "Shop"}, {1, "Main"}, {2, "Gone", true}});
    OpenFOLDER(db);
    choices.FolderChoice = 1; // folder 4, the last row
    list.show();
    EXPECT_EQ(list.windowTitle(), "PickFol");
    // Names are padded to 30 characters and the third column is the record number: Main was added
    // second, so it is record 2 and Shop record 1.
    EXPECT_EQ(GridCells(list), (std::vector<QStringList>{
                                   {"1", "Main" + QString(26, ' '), "2"},
                                   {"4", "Shop" + QString(26, ' '), "1"},
                               }));
    EXPECT_EQ(test::GridHeadings(list).value(2), "RecNo");
    // The list opens on row 0 even though the choice pointed at the last row.
    EXPECT_EQ(list.currentRow(), 0);
    test::SetCurrentRow(list, 1);
    Click(list, "BtnSelect");
    // Select stores the record number of the current row: row 1 is Shop, record 1.
    EXPECT_EQ(choices.FolderChoice, 1);
}

TEST_F(FolderWindows, ListWithoutFoldersShowsOnlyItsHeadings) {
    OpenFOLDER(db);
    choices.FolderChoice = 0;
    list.show();
    EXPECT_EQ(test::GridRows(list), 0);
    EXPECT_FALSE(test::Grid(list).isEnabled());
    EXPECT_FALSE(Child<QPushButton>(list, "BtnSelect").isEnabled());
    Click(list, "BtnExit");
    // Exit leaves -1 in the choice, whatever was there before.
    EXPECT_EQ(choices.FolderChoice, -1);
}

TEST_F(FolderWindows, NewFoldersTakeTheLowestFreeNumbersWithoutTheNumberField) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Shop"}, {4, "Yard"}});
    // Yes answers the offer to add another folder after the first save, No after the second.
    messages = test::ScriptedMessages({MsgResult::Yes, MsgResult::No});
    showDialog(0);
    EXPECT_EQ(dialog.windowTitle(), "Folder Definition");
    // With folders 1, 2 and 4 taken the first new folder gets 3, shown right-aligned in four
    // characters; the field is disabled for a new folder.
    EXPECT_EQ(numberField().text(), "   3");
    EXPECT_FALSE(numberField().isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "BtnDelete").isHidden());
    nameField().setText("North");
    Click(dialog, "BtnSave");
    // After Yes the dialog stays open for the next folder, its number advanced to 5, the next free
    // one once 3 is used, and the name cleared.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(numberField().text(), "   5");
    EXPECT_EQ(nameField().text(), "");
    nameField().setText("South");
    Click(dialog, "BtnSave");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(choices.FolderChoice, 5);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, AddAnotherFolderMessage);
    // New folders are appended to the table in the order they were saved.
    expectFiles({{1, "Main"}, {2, "Shop"}, {4, "Yard"}, {3, "North"}, {5, "South"}}, {}, {});
}

TEST_F(FolderWindows, ExistingFolderIsRenamedWithoutAMessage) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Shop"}});
    showDialog(2);
    // The number field is enabled only when an existing folder is edited, and then Delete is
    // offered too.
    EXPECT_TRUE(numberField().isEnabled());
    EXPECT_EQ(numberField().text(), "   2");
    EXPECT_EQ(nameField().text(), "Shop");
    EXPECT_FALSE(Child<QPushButton>(dialog, "BtnDelete").isHidden());
    nameField().setText("Workshop");
    Click(dialog, "BtnSave");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(choices.FolderChoice, 2);
    expectFiles({{1, "Main"}, {2, "Workshop"}}, {}, {});
}

TEST_F(FolderWindows, LeavingTheNumberFieldAlignsItsNumber) {
    test::AddFolders(dir.path(), {{1, "Main"}});
    showDialog(1);
    numberField().setText("0");
    dialog.MaskEdit1Exit();
    // Leaving the field right-aligns the number; 0 is accepted, as the message on the expectation
    // says.
    EXPECT_EQ(numberField().text(), "   0") << "folders have no range check";
    numberField().setText("");
    dialog.MaskEdit1Exit();
    ASSERT_EQ(messages.shown.size(), 1u);
    // An empty field gives the conversion error as a shown message instead of a thrown exception.
    EXPECT_EQ(messages.shown[0].text, "'' is not a valid integer value");
}

// Renumbering to an unused number: after OK the folder record keeps its name under number 7, and
// the records whose last field is 2 change to 7 in both tables, while those of folder 1 stay.
TEST_F(FolderWindows, RenumberAsksWithItsMessageAndMovesIncomeAndExpenses) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Shop"}});
    test::AddTransactions(dir.path(), "INC5", {{1, 10, 2}, {2, 10, 1}});
    test::AddTransactions(dir.path(), "EXP5", {{3, 10, 2}});
    messages = test::ScriptedMessages({MsgResult::Ok});
    showDialog(2);
    numberField().setText("7");
    Click(dialog, "BtnSave");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "FOLDER NUMBER CHANGED!\r\n\r\nIf you continue, all income and expenses in folder 2 "
              "will be assigned to folder number 7 AND Folder Number 2 will no longer exist.");
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    // The choice still holds record number 2, the record that was edited.
    EXPECT_EQ(choices.FolderChoice, 2);
    expectFiles({{1, "Main"}, {7, "Shop"}}, {{1, 10, 7}, {2, 10, 1}}, {{3, 10, 7}});
}

// Merging into an existing number: the edited record, folder 3, takes number 1 and the new name,
// the old folder 1 record is marked deleted, and every income and expense record of folder 3 moves
// to folder 1.
TEST_F(FolderWindows, MergeAsksWithItsMessageAndKeepsEveryRecordInTheOtherFolder) {
    test::AddFolders(dir.path(), {{1, "Main"}, {3, "Side"}});
    test::AddTransactions(dir.path(), "INC5", {{1, 10, 1}, {2, 10, 3}});
    test::AddTransactions(dir.path(), "EXP5", {{3, 10, 3}});
    messages = test::ScriptedMessages({MsgResult::Ok});
    showDialog(2);
    numberField().setText("1");
    nameField().setText("Main office");
    Click(dialog, "BtnSave");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "FOLDER NUMBER 1 ALREADY EXISTS.\r\n\r\nIf you continue, all income and expenses in "
              "folder 3 will be merged into folder number 1 which will be renamed to Main office");
    EXPECT_EQ(choices.FolderChoice, 2);
    // Marking a folder deleted sets PackOnExit, so the table is packed when the program ends.
    EXPECT_TRUE(db.PackOnExit);
    expectFiles({{1, "Main", true}, {1, "Main office"}}, {{1, 10, 1}, {2, 10, 1}}, {{3, 10, 1}});
}

TEST_F(FolderWindows, CancelledRenumberOrMergeThenDeleteDeletesTheEditedFolderOnly) {
    // One round renumbers to the unused 9, the other merges into the existing 1; each round uses
    // its own directory and database so nothing carries over between them.
    for (const char* typed : {"9", "1"}) {
        test::TestDir other;
        test::CreateDataFiles(other.path());
        test::AddFolders(other.path(), {{1, "Main"}, {3, "Side"}});
        test::AddTransactions(other.path(), "INC5", {{1, 10, 1}, {2, 10, 3}});
        test::AddTransactions(other.path(), "EXP5", {{3, 10, 3}});
        Database otherDb(other.path());
        // Cancel refuses the save and keeps the dialog open; Yes answers the delete warning.
        messages = test::ScriptedMessages({MsgResult::Cancel, MsgResult::Yes});
        TFolderF otherDialog(otherDb, choices, messages, guard);
        OpenFOLDER(otherDb);
        choices.FolderChoice = 2;
        otherDialog.show();
        Child<MaskEdit>(otherDialog, "MaskEdit1").setText(typed);
        Click(otherDialog, "BtnSave");
        EXPECT_TRUE(otherDialog.isVisible()) << typed;

        Click(otherDialog, "BtnDelete");
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[1].text, FolderDeleteWarning);
        EXPECT_EQ(messages.shown[1].buttons, MsgButtons::YesNo);
        EXPECT_FALSE(otherDialog.isVisible());
        // After a delete the choice is 0.
        EXPECT_EQ(choices.FolderChoice, 0);
        otherDb.Code4Handle.closeAll();
        // Only the edited folder 3 and its records are marked deleted and every number is
        // unchanged, which shows the cancelled save wrote nothing.
        EXPECT_EQ(ReadFolders(other.path()), (std::vector<Folder>{{1, "Main"}, {3, "Side", true}}))
            << typed;
        EXPECT_EQ(ReadTransactions(other.path(), "INC5"),
                  (std::vector<Transaction>{{1, 10, 1}, {2, 10, 3, true}}));
        EXPECT_EQ(ReadTransactions(other.path(), "EXP5"),
                  (std::vector<Transaction>{{3, 10, 3, true}}));
    }
}

} // namespace
} // namespace plr

// The account list and the account dialog on their own, shown offscreen on a data directory,
// for both charts of accounts.
#include "ui/MaskEdit.h"
#include "ledger/AccountU.h"
#include "ledger/LedgerTexts.h"
#include "ledger/PickAccU.h"

#include "LedgerWindows.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace plr {
namespace {

using test::Account;
using test::Child;
using test::Click;
using test::GridCells;
using test::ReadAccounts;
using test::ReadTransactions;
using test::Transaction;

// What differs between the kinds, as the tests see it.
struct Kind {
    // open() opens the kind's accounts table, and code is the value choices.AccountKind takes.
    const AccountKindRow* row;
    const char* accounts;     // the accounts table
    const char* transactions; // the table of its records
    // The other kind's records, checked to stay untouched when this kind's account is renumbered.
    const char* other;        // the other kind's records
    // The heading of the flag column in the list; flagCaption is the text of the dialog's check
    // box.
    const char* flagHeading;
    const char* flagCaption;
    // The word the renumber and merge messages use for the kind's records.
    const char* noun; // in the messages
};

// Expense first, then income: tests that use kinds[0] or kinds[1] rely on this order.
const Kind kinds[] = {
    {&ExpenseAccounts, "ACC", "EXP5", "INC5", "Deduct", "Tax Deductible", "expenses"},
    {&IncomeAccounts, "ACCI", "INC5", "EXP5", "Taxable", "Taxable", "income"},
};

// Pads a description with spaces to 30 characters, the way the grid cells hold it; "Fuel" gets 26
// spaces.
std::string Padded(const std::string& text) {
    return text + std::string(30 - text.size(), ' ');
}

// One list and one dialog, both built on the db, choices, messages and guard that the
// LedgerWindowsTest fixture shares.
class AccountWindows : public test::LedgerWindowsTest {
  protected:
    // The kind's accounts table open, as the loop holds it, and the kind chosen.
    void open(const Kind& kind) {
        // Each pass closes every table at its end, so every showing opens the table again here.
        kind.row->open(db);
        choices.AccountKind = kind.row->code;
    }
    // The dialog shown for the account in the record, or for a new one (0).
    void showDialog(const Kind& kind, long recNo) {
        open(kind);
        // accountChoice() returns a reference, which the tests read back as ExpAccChoice or
        // IncAccChoice for the kind set just before; 0 asks for a new account.
        choices.accountChoice() = recNo;
        dialog.show();
    }
    // The number as the handlers read it, blanks included: account 12 reads "  12" in the
    // four-place field.
    std::string numberField() { return Child<MaskEdit>(dialog, "MaskEdit1").text().toStdString(); }
    // Both fields are set by program, with no focus change, so exited() does not fire and the
    // number is neither aligned nor checked until a handler runs.
    void type(const QString& number, const QString& description) {
        Child<MaskEdit>(dialog, "MaskEdit1").setText(number);
        Child<QLineEdit>(dialog, "Edit1").setText(description);
    }

    // The list and the dialog share choices: the list writes the record chosen, and the dialog
    // reads it.
    TPickAcc list{db, choices, guard};
    TAccount dialog{db, choices, messages, guard};
};

// ---- The list ---------------------------------------------------------------------------------

TEST_F(AccountWindows, ListShowsTheLiveAccountsOfItsKindInNumberOrder) {
    // Account 5 is deleted (the fourth field) and must not be listed; account 1 has its flag off,
    // which shows as No.
    test::AddAccounts(dir.path(), "ACC", {{3, "Rent"}, {1, "Fuel", false}, {5, "Old", true, true}});
    test::AddAccounts(dir.path(), "ACCI", {{2, "Sales"}});
    // Rows come in number order with the record number last, so Fuel, record 2, comes before Rent,
    // record 1.
    const std::map<std::string, std::vector<QStringList>> expected = {
        {"ACC",
         {{"1", QString::fromStdString(Padded("Fuel")), "No", "2"},
          {"3", QString::fromStdString(Padded("Rent")), "Yes", "1"}}},
        {"ACCI", {{"2", QString::fromStdString(Padded("Sales")), "Yes", "1"}}},
    };
    // Each pass shows the same list object over the other kind's table.
    for (const Kind& kind : kinds) {
        open(kind);
        list.show();
        const auto& grid = test::Grid(list);
        EXPECT_EQ(test::GridHeadings(list),
                  QStringList({"Number", "Description", kind.flagHeading, "RecNo"}));
        EXPECT_EQ(grid.columnWidth(1), 240);
        EXPECT_EQ(grid.columnWidth(3), 80);
        EXPECT_EQ(GridCells(list), expected.at(kind.accounts)) << kind.accounts;
        EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(list.windowTitle(), "Select Account");
        Click(list, "BtnExit");
        // Closing every table lets the next pass open the other kind afresh.
        db.Code4Handle.closeAll();
    }
}

TEST_F(AccountWindows, ListOpensOnTheChosenAccountOrOnItsFirstRow) {
    test::AddAccounts(dir.path(), "ACC", {{3, "Rent"}, {1, "Fuel"}, {5, "Old", true, true}});
    // choice is the record number set before showing, and row is the grid row expected to be
    // current.
    struct Case {
        long choice;
        int row;
    };
    // Fuel (record 2) sorts to row 0 and Rent (record 1) to row 1; no choice (0) and the deleted
    // record 3 both fall back to row 0.
    for (const Case& c : {Case{1, 1}, Case{2, 0}, Case{0, 0}, Case{3, 0}}) {
        open(kinds[0]);
        choices.ExpAccChoice = c.choice;
        list.show();
        EXPECT_EQ(list.currentRow(), c.row) << "choice " << c.choice;
        list.close();
        // Closing through the window frame rather than a button must leave the choice as it was.
        EXPECT_EQ(choices.ExpAccChoice, c.choice) << "the window frame changes nothing";
        db.Code4Handle.closeAll();
    }
}

TEST_F(AccountWindows, SelectByButtonDoubleClickOrEnterChoosesTheRowsRecord) {
    test::AddAccounts(dir.path(), "ACCI", {{3, "Rent"}, {1, "Fuel"}});
    // Each way of choosing runs on a fresh showing of the same list.
    const std::vector<std::pair<const char*, std::function<void(QTableView&)>>> ways = {
        {"button", [this](QTableView&) { Click(list, "BtnSelect"); }},
        {"double click",
         [](QTableView& grid) {
             // The centre of the cell at row 1, column 1.
             const QPoint cell = grid.visualRect(grid.model()->index(1, 1)).center();
             QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
             QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
         }},
        {"Enter", [](QTableView& grid) { QTest::keyClick(&grid, Qt::Key_Return); }},
    };
    for (const auto& [way, select] : ways) {
        open(kinds[1]);
        // Reset to 0, so a 1 afterwards can only come from the selection.
        choices.IncAccChoice = 0;
        list.show();
        auto& grid = test::Grid(list);
        // Row 1 is Rent, record 1, because Fuel's number 1 sorts above it; every way must
        // therefore choose record 1.
        grid.setCurrentIndex(grid.model()->index(1, 1));
        select(grid);
        EXPECT_EQ(choices.IncAccChoice, 1) << way;
        EXPECT_FALSE(list.isVisible()) << way;
        // Every way must accept the list, not just hide it.
        EXPECT_EQ(list.result(), QDialog::Accepted) << way;
        db.Code4Handle.closeAll();
    }
}

TEST_F(AccountWindows, NewAndExitSetTheChoice) {
    test::AddAccounts(dir.path(), "ACC", {{3, "Rent"}});
    // New sets the choice to 0 and Exit sets it to -1, each replacing the 1 set below.
    for (const auto& [button, choice] : {std::pair{"BtnNew", 0L}, std::pair{"BtnExit", -1L}}) {
        open(kinds[0]);
        choices.ExpAccChoice = 1;
        list.show();
        Click(list, button);
        EXPECT_EQ(choices.ExpAccChoice, choice) << button;
        EXPECT_FALSE(list.isVisible());
        db.Code4Handle.closeAll();
    }
}

TEST_F(AccountWindows, ListWithoutLiveAccountsShowsOnlyItsHeadingsAndOffersNewAndExit) {
    // The only account is deleted, so the list has no live row.
    test::AddAccounts(dir.path(), "ACC", {{4, "Gone", true, true}});
    open(kinds[0]);
    choices.ExpAccChoice = 0;
    list.show();
    EXPECT_EQ(test::GridRows(list), 0);
    EXPECT_EQ(test::GridHeadings(list).size(), 4);
    EXPECT_FALSE(test::Grid(list).isEnabled());
    EXPECT_FALSE(Child<QPushButton>(list, "BtnSelect").isEnabled());
    EXPECT_TRUE(Child<QPushButton>(list, "BtnNew").isEnabled());
    EXPECT_TRUE(Child<QPushButton>(list, "BtnExit").isEnabled());

    // Called directly, since a click on a disabled button would not reach the handler.
    list.BtnSelectClick();
    EXPECT_TRUE(list.isVisible()) << "Select has nothing to choose";
    Click(list, "BtnNew");
    EXPECT_EQ(choices.ExpAccChoice, 0);
    EXPECT_FALSE(list.isVisible());
}

// ---- The dialog: showing ---------------------------------------------------------------------

TEST_F(AccountWindows, NewAccountIsProposedOneAboveTheHighestLiveNumber) {
    // The accounts present and the number text proposed for a new account.
    struct Case {
        std::vector<Account> accounts;
        const char* proposal;
    };
    // Deleted accounts do not count: a lone deleted 4 still proposes 1, and live 3 and 9 propose
    // 10, right-aligned as "  10".
    const std::vector<Case> cases = {
        {{}, "   1"},
        {{{4, "Gone", true, true}}, "   1"},
        {{{3, "a"}, {9, "b"}}, "  10"},
        {{{1, "a"}, {2, "b"}, {7, "c"}}, "   8"},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            // Each case gets its own directory and database, so no case's accounts reach the next
            // one.
            test::TestDir other;
            test::CreateDataFiles(other.path());
            test::AddAccounts(other.path(), kind.accounts, c.accounts);
            Database otherDb(other.path());
            // Shares choices, messages and guard with the fixture, but works on the case's
            // database.
            TAccount otherDialog(otherDb, choices, messages, guard);
            kind.row->open(otherDb);
            choices.AccountKind = kind.row->code;
            choices.accountChoice() = 0;
            otherDialog.show();
            EXPECT_EQ(Child<MaskEdit>(otherDialog, "MaskEdit1").text(), c.proposal);
            EXPECT_EQ(Child<QLineEdit>(otherDialog, "Edit1").text(), "");
            // A new account starts with the flag checked and no Delete button.
            EXPECT_TRUE(Child<QCheckBox>(otherDialog, "CheckBox1").isChecked());
            EXPECT_EQ(Child<QCheckBox>(otherDialog, "CheckBox1").text(), kind.flagCaption);
            EXPECT_TRUE(Child<QPushButton>(otherDialog, "BtnDelete").isHidden());
            otherDialog.close();
            otherDb.Code4Handle.closeAll();
        }
    }
}

TEST_F(AccountWindows, ExistingAccountIsShownForEditingWithDelete) {
    test::AddAccounts(dir.path(), "ACCI", {{3, "Rent"}, {12, "Interest", false}});
    // Record 2 is account 12, with its flag off.
    showDialog(kinds[1], 2);
    EXPECT_EQ(dialog.windowTitle(), "Account Definition");
    EXPECT_EQ(numberField(), "  12");
    EXPECT_EQ(Child<QLineEdit>(dialog, "Edit1").text(), "Interest");
    EXPECT_EQ(Child<QLineEdit>(dialog, "Edit1").maxLength(), 30);
    EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox1").isChecked());
    EXPECT_EQ(Child<QCheckBox>(dialog, "CheckBox1").text(), "Taxable");
    EXPECT_FALSE(Child<QPushButton>(dialog, "BtnDelete").isHidden());
    EXPECT_EQ(Child<MaskEdit>(dialog, "MaskEdit1").editMask(), "!9999;1;_");
}

TEST_F(AccountWindows, LeavingTheNumberFieldAlignsANumberAndRefusesZeroOrNoNumber) {
    struct Case {
        const char* typed;
        const char* text;    // the field's text afterwards
        std::string message; // "" for none
        MsgType type;
    };
    // 12 is right-aligned to "  12" without a message; 0 is aligned, then refused with the zero
    // message; an empty field stays blank and gives the conversion error in an Error box.
    const std::vector<Case> cases = {
        {"12", "  12", "", MsgType::Information},
        {"0", "   0", std::string(AccountNumberZeroMessage), MsgType::Information},
        {"", "    ", "'' is not a valid integer value", MsgType::Error},
    };
    // One dialog serves every case: each sets the field by program, then runs the exit handler
    // directly.
    showDialog(kinds[0], 0);
    for (const Case& c : cases) {
        // Cleared so that each case counts only its own message.
        messages.shown.clear();
        Child<MaskEdit>(dialog, "MaskEdit1").setText(c.typed);
        dialog.MaskEdit1Exit();
        EXPECT_EQ(numberField(), c.text) << c.typed;
        if (c.message.empty()) {
            EXPECT_TRUE(messages.shown.empty()) << c.typed;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << c.typed;
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(messages.shown[0].type, c.type);
        }
    }
}

TEST_F(AccountWindows, ARefusedNumberTakesTheUserBackIntoTheField) {
    showDialog(kinds[0], 0);
    // The window must be active before focus moves can happen offscreen; the assertion stops the
    // test if it never becomes active.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto& number = Child<MaskEdit>(dialog, "MaskEdit1");
    auto& description = Child<QLineEdit>(dialog, "Edit1");
    number.setFocus();
    number.setText("0");
    // Tab focus reason, as when the user tabs out; a refused number takes the focus back.
    description.setFocus(Qt::TabFocusReason);
    // QTRY keeps the event loop running while it polls, so the focus may return through a posted
    // event.
    QTRY_COMPARE(QApplication::focusWidget(), &number);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AccountNumberZeroMessage);

    number.setText("7");
    description.setFocus(Qt::TabFocusReason);
    // Lets any queued focus change run before checking that the focus stayed on the description.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &description);
    EXPECT_EQ(numberField(), "   7");
    // The accepted 7 adds no message to the one shown for 0.
    EXPECT_EQ(messages.shown.size(), 1u);

    // A click on Cancel leaves a refused field without its message.
    number.setFocus();
    number.setText("0");
    QTest::mouseClick(&Child<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messages.shown.size(), 1u);
    // Cancel on a new account leaves the choice at 0.
    EXPECT_EQ(choices.ExpAccChoice, 0);
}

// ---- The dialog: saving ------------------------------------------------------------------------

TEST_F(AccountWindows, NewAccountsAreAddedWhileAddAnotherIsAnsweredYes) {
    // Each kind gets its own directory, holding only account 3.
    for (const Kind& kind : kinds) {
        test::TestDir other;
        test::CreateDataFiles(other.path());
        test::AddAccounts(other.path(), kind.accounts, {{3, "Rent"}});
        Database otherDb(other.path());
        // The first "add another" question is answered Yes and the second No.
        messages = test::ScriptedMessages({MsgResult::Yes, MsgResult::No});
        TAccount otherDialog(otherDb, choices, messages, guard);
        kind.row->open(otherDb);
        choices.AccountKind = kind.row->code;
        choices.accountChoice() = 0;
        otherDialog.show();
        Child<QLineEdit>(otherDialog, "Edit1").setText("Fuel");
        Child<QCheckBox>(otherDialog, "CheckBox1").setChecked(false);
        // The number field keeps its proposal of 4 (one above 3), so Fuel becomes account 4.
        Click(otherDialog, "BtnSave");

        EXPECT_TRUE(otherDialog.isVisible()) << "Yes keeps adding";
        // After Yes, the next proposal is 5, one above the 4 just added.
        EXPECT_EQ(Child<MaskEdit>(otherDialog, "MaskEdit1").text(), "   5");
        EXPECT_EQ(Child<QLineEdit>(otherDialog, "Edit1").text(), "");
        EXPECT_FALSE(Child<QCheckBox>(otherDialog, "CheckBox1").isChecked())
            << "the flag stays as it was";
        // The choice stays 0 while adding goes on.
        EXPECT_EQ(choices.accountChoice(), 0);

        // The spaces around the name are trimmed on save, as the stored "Tolls" shows.
        Child<QLineEdit>(otherDialog, "Edit1").setText("  Tolls  ");
        Click(otherDialog, "BtnSave");
        EXPECT_FALSE(otherDialog.isVisible());
        // Tolls is record 3, the third record of the table.
        EXPECT_EQ(choices.accountChoice(), 3) << "the list reopens on the last account added";
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, AddAnotherAccountMessage);
        EXPECT_EQ(messages.shown[0].type, MsgType::Confirmation);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
        otherDb.Code4Handle.closeAll();
        EXPECT_EQ(ReadAccounts(other.path(), kind.accounts),
                  (std::vector<Account>{{3, "Rent"}, {4, "Fuel", false}, {5, "Tolls", false}}));
        EXPECT_EQ(test::Problems(other.path()), "");
    }
}

TEST_F(AccountWindows, NewAccountWithALiveAccountsNumberIsRefusedAndTheDialogStaysOpen) {
    test::AddAccounts(dir.path(), "ACC", {{3, "Rent"}});
    showDialog(kinds[0], 0);
    // 3 belongs to the live account Rent, so saving a new account under it is refused.
    type("3", "Fuel");
    Click(dialog, "BtnSave");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AccountExistsMessage);
    EXPECT_TRUE(dialog.isVisible());
    // Every table is closed before the file is read back.
    db.Code4Handle.closeAll();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"), (std::vector<Account>{{3, "Rent"}}));
}

TEST_F(AccountWindows, SaveRefusesNumberZeroAndADescriptionTheFilesCannotHold) {
    test::AddAccounts(dir.path(), "ACC", {{3, "Rent"}});
    // Editing record 1, which is account 3.
    showDialog(kinds[0], 1);
    // First save: number 0 is refused.
    type("0", "Rent");
    Click(dialog, "BtnSave");
    // Second save: U+2713 has no byte in Windows-1252, the code page the tables hold, so the
    // description is refused.
    type("3", QString::fromUtf8("Rent \u2713"));
    Click(dialog, "BtnSave");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, AccountNumberZeroMessage);
    // Only part of the message is fixed: it contains "cannot store".
    EXPECT_NE(messages.shown[1].text.find("cannot store"), std::string::npos);
    EXPECT_EQ(messages.shown[1].type, MsgType::Warning);
    EXPECT_TRUE(dialog.isVisible());
    // The choice stays on record 1 through both refusals.
    EXPECT_EQ(choices.ExpAccChoice, 1);
    db.Code4Handle.closeAll();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"), (std::vector<Account>{{3, "Rent"}}));
}

TEST_F(AccountWindows, SameNumberSavesDescriptionAndFlagWithoutAMessage) {
    test::AddAccounts(dir.path(), "ACCI", {{3, "Rent"}, {5, "Sales"}});
    // Record 2 is account 5; keeping 5 is neither a renumber nor a merge, so no question is asked.
    showDialog(kinds[1], 2);
    // Each é exists in Windows-1252, so the stored description holds the single byte \xe9 in its
    // place.
    type("5", QString::fromUtf8("Sales \u00e9t\u00e9"));
    Child<QCheckBox>(dialog, "CheckBox1").setChecked(false);
    Click(dialog, "BtnSave");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(choices.IncAccChoice, 2);
    db.Code4Handle.closeAll();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACCI"),
              (std::vector<Account>{{3, "Rent"}, {5, "Sales \xe9t\xe9", false}}));
}

// Account 5 renumbered to 12, or to 7 whose account is deleted but not packed: the renumber
// message, the account's records follow, the other kind's account 5 keeps its records.
TEST_F(AccountWindows, RenumberAsksWithItsMessageAndMovesTheKindsRecordsOnly) {
    struct Case {
        int newNumber;
        std::vector<Account> accounts;
    };
    // 12 is unused; 7 belongs to a deleted account, which leaves the number free.
    const std::vector<Case> cases = {
        {12, {{5, "Fuel"}, {3, "Rent"}}},
        {7, {{5, "Fuel"}, {3, "Rent"}, {7, "Old", true, true}}},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            test::TestDir other;
            test::CreateDataFiles(other.path());
            test::AddAccounts(other.path(), kind.accounts, c.accounts);
            // The other kind also has an account 5, with a record of its own below, to show that
            // the move stays within this kind's table.
            test::AddAccounts(other.path(), kind.row == &ExpenseAccounts ? "ACCI" : "ACC",
                              {{5, "Other kind"}});
            // The second field of a transaction is its account: record 1 is on 5 and must move,
            // and record 2 on 3 stays.
            test::AddTransactions(other.path(), kind.transactions, {{1, 5, 1}, {2, 3, 1}});
            test::AddTransactions(other.path(), kind.other, {{3, 5, 1}});
            Database otherDb(other.path());
            // Ok answers the renumber message.
            messages = test::ScriptedMessages({MsgResult::Ok});
            TAccount otherDialog(otherDb, choices, messages, guard);
            kind.row->open(otherDb);
            choices.AccountKind = kind.row->code;
            // Record 1 is Fuel, account 5.
            choices.accountChoice() = 1;
            otherDialog.show();
            Child<MaskEdit>(otherDialog, "MaskEdit1").setText(QString::number(c.newNumber));
            Click(otherDialog, "BtnSave");

            const std::string n = std::to_string(c.newNumber);
            ASSERT_EQ(messages.shown.size(), 1u);
            // The message names the kind's noun, the old number and the new, with DOS line breaks.
            EXPECT_EQ(messages.shown[0].text,
                      "ACCOUNT NUMBER CHANGED!\r\n\r\nIf you continue, all " +
                          std::string(kind.noun) +
                          " in account 5 will be moved to account number " + n +
                          " AND Account Number 5 will no longer exist.");
            EXPECT_EQ(messages.shown[0].type, MsgType::Information);
            EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
            EXPECT_FALSE(otherDialog.isVisible());
            // The choice stays on record 1, which now holds the new number.
            EXPECT_EQ(choices.accountChoice(), 1);
            otherDb.Code4Handle.closeAll();
            // Only the first record is checked: Fuel took the new number.
            EXPECT_EQ(ReadAccounts(other.path(), kind.accounts)[0], (Account{c.newNumber, "Fuel"}));
            EXPECT_EQ(ReadTransactions(other.path(), kind.transactions),
                      (std::vector<Transaction>{{1, c.newNumber, 1}, {2, 3, 1}}));
            EXPECT_EQ(ReadTransactions(other.path(), kind.other),
                      (std::vector<Transaction>{{3, 5, 1}}));
        }
    }
}

TEST_F(AccountWindows, MergeAsksWithItsMessageAndKeepsBothSetsOfRecordsUnderTheOtherNumber) {
    for (const Kind& kind : kinds) {
        test::TestDir other;
        test::CreateDataFiles(other.path());
        // Side (record 2, account 3, flag off) is edited onto number 1, which Main holds.
        test::AddAccounts(other.path(), kind.accounts, {{1, "Main"}, {3, "Side", false}});
        test::AddTransactions(other.path(), kind.transactions, {{1, 1, 1}, {2, 3, 1}, {3, 2, 1}});
        Database otherDb(other.path());
        messages = test::ScriptedMessages({MsgResult::Ok});
        TAccount otherDialog(otherDb, choices, messages, guard);
        kind.row->open(otherDb);
        choices.AccountKind = kind.row->code;
        choices.accountChoice() = 2;
        otherDialog.show();
        Child<MaskEdit>(otherDialog, "MaskEdit1").setText("1");
        // The spaces around the name are trimmed in the message and in the stored record.
        Child<QLineEdit>(otherDialog, "Edit1").setText(" Main office ");
        Click(otherDialog, "BtnSave");

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  "ACCOUNT NUMBER 1 ALREADY EXISTS.\r\n\r\nIf you continue, all " +
                      std::string(kind.noun) +
                      " in account 3 will be merged into account 1 which will be renamed to "
                      "Main office");
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(choices.accountChoice(), 2);
        // The merge deletes a record, so the database is marked to pack on exit.
        EXPECT_TRUE(otherDb.PackOnExit);
        otherDb.Code4Handle.closeAll();
        // Main's record is deleted, and Side's record becomes account 1 under the new name,
        // keeping its own flag (off).
        EXPECT_EQ(ReadAccounts(other.path(), kind.accounts),
                  (std::vector<Account>{{1, "Main", true, true}, {1, "Main office", false}}));
        // Side's record 2 moves from account 3 to 1; record 3, on account 2, is untouched.
        EXPECT_EQ(ReadTransactions(other.path(), kind.transactions),
                  (std::vector<Transaction>{{1, 1, 1}, {2, 1, 1}, {3, 2, 1}}));
    }
}

// ---- The dialog: deleting ----------------------------------------------------------------------

TEST_F(AccountWindows, CancelledRenumberOrMergeThenDeleteDeletesTheEditedAccountOnly) {
    // Typing 9 would renumber and typing 1 would merge; each is cancelled before the delete.
    for (const char* typed : {"9", "1"}) {
        test::TestDir other;
        test::CreateDataFiles(other.path());
        test::AddAccounts(other.path(), "ACC", {{1, "Main"}, {3, "Side"}});
        test::AddTransactions(other.path(), "EXP5", {{1, 1, 1}, {2, 3, 1}, {3, 3, 2}});
        Database otherDb(other.path());
        // Cancel refuses the renumber or merge; Yes confirms the delete.
        messages = test::ScriptedMessages({MsgResult::Cancel, MsgResult::Yes});
        TAccount otherDialog(otherDb, choices, messages, guard);
        OpenACC(otherDb);
        choices.AccountKind = "E";
        choices.ExpAccChoice = 2;
        otherDialog.show();
        Child<MaskEdit>(otherDialog, "MaskEdit1").setText(typed);
        Click(otherDialog, "BtnSave");
        // After Cancel the dialog stays open and the account is unchanged.
        EXPECT_TRUE(otherDialog.isVisible()) << typed;
        EXPECT_EQ(choices.ExpAccChoice, 2);

        Click(otherDialog, "BtnDelete");
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[1].text, ExpenseAccounts.deleteWarning);
        EXPECT_EQ(messages.shown[1].type, MsgType::Warning);
        EXPECT_EQ(messages.shown[1].buttons, MsgButtons::YesNo);
        EXPECT_FALSE(otherDialog.isVisible());
        // A delete sets the choice to 0.
        EXPECT_EQ(choices.ExpAccChoice, 0);
        otherDb.Code4Handle.closeAll();
        // Whichever number was typed, only Side is deleted, together with both of its records;
        // Main and its record are untouched.
        EXPECT_EQ(ReadAccounts(other.path(), "ACC"),
                  (std::vector<Account>{{1, "Main"}, {3, "Side", true, true}}))
            << typed;
        EXPECT_EQ(ReadTransactions(other.path(), "EXP5"),
                  (std::vector<Transaction>{{1, 1, 1}, {2, 3, 1, true}, {3, 3, 2, true}}));
    }
}

TEST_F(AccountWindows, DeleteAnsweredNoAndCancelChangeNothing) {
    test::AddAccounts(dir.path(), "ACCI", {{3, "Rent"}});
    test::AddTransactions(dir.path(), "INC5", {{1, 3, 1}});
    // No declines the delete.
    messages = test::ScriptedMessages({MsgResult::No});
    showDialog(kinds[1], 1);
    Click(dialog, "BtnDelete");
    EXPECT_TRUE(dialog.isVisible());
    // The edits typed afterwards are thrown away by Cancel.
    type("8", "Changed");
    Click(dialog, "BtnCancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(choices.IncAccChoice, 1);
    // Nothing was deleted, so no pack is asked for.
    EXPECT_FALSE(db.PackOnExit);
    db.Code4Handle.closeAll();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACCI"), (std::vector<Account>{{3, "Rent"}}));
    EXPECT_EQ(ReadTransactions(dir.path(), "INC5"), (std::vector<Transaction>{{1, 3, 1}}));
}

} // namespace
} // namespace plr

// The main window's income and expense commands: the loop of list and dialog played
// through as a user would, on a data directory, offscreen.
#include "ui/AppState.h"
#include "ui/MaskEdit.h"
#include "app/QRMMain.h"
#include "data/Convert.h"
#include "ledger/PickListForm.h"

#include "LedgerWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace plr {
namespace {

using test::Child;
using test::Click;
using test::GridCells;
using test::ModalScript;

// What differs between the two commands, as the tests see them.
struct Command {
    // Object name of the main window's tool button that starts the loop.
    const char* button;
    const char* list; // window names
    const char* dialog;
    const char* select; // the list's buttons
    const char* add;
    const char* exit;
    // Table the command's records are stored in.
    const char* records;
    // Object names of the amount and text editors in the command's entry dialog.
    const char* amountField;
    const char* textField;
    // Column of the list that holds the record number.
    int recNoColumn;
    long PickChoices::*choice;
};

const Command commands[] = {
    {"BtnIncome", "TPickInc", "TIncome", "Button1", "Button2", "Button3", "INC5", "MaskEdit2",
     "Edit1", 4, &PickChoices::IncomeChoice},
    {"BtnExpense", "TPickExp", "TExpense", "BtnSelect", "BtnNew", "BtnExit", "EXP5", "MaskEdit3",
     "Edit1", 6, &PickChoices::ExpenseChoice},
};

class EntryLoop : public test::LedgerWindowsTest {
  protected:
    void SetUp() override {
        LedgerWindowsTest::SetUp();
        // The settings record gives a fiscal year starting on January 1. Income account 3, expense
        // account 2 and folders 1 and 4 are added for the dialogs' combo boxes.
        test::AppendRecords(dir.path(), "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
        test::AddAccounts(dir.path(), "ACCI", {{3, "Sales"}});
        test::AddAccounts(dir.path(), "ACC", {{2, "Fuel"}});
        test::AddFolders(dir.path(), {{1, "Home"}, {4, "Shop"}});
        // The clock is fixed half a day into Mar 15 2026, so a new record is dated that day.
        SetClockForTesting([] { return EncodeDate(2026, 3, 15) + 0.5; });
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    AppState state;
    // Time seen by the splash clock; its pause callback advances this value instead of sleeping.
    TFormMain::Clock::time_point now{};
};

// What a step saw of a list: the record numbers of its rows and the row it opened on.
struct ListSeen {
    QStringList recNos;
    int current;
    bool operator==(const ListSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListSeen& seen) {
    return out << seen.recNos.join(',').toStdString() << " on row " << seen.current;
}

ListSeen Seen(QDialog& list, int recNoColumn) {
    QStringList recNos;
    for (const QStringList& row : GridCells(list))
        recNos << row[recNoColumn];
    // Assumes every list in the loop is a PickListForm.
    return {recNos, qobject_cast<PickListForm*>(&list)->currentRow()};
}

TEST_F(EntryLoop, CommandsAddEditAndDeleteWithTheListOnTheSavedRecord) {
    for (const Command& command : commands) {
        SCOPED_TRACE(command.button);
        test::TestDir other;
        test::CreateDataFiles(other.path());
        test::AppendRecords(other.path(), "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
        test::AddAccounts(other.path(), "ACCI", {{3, "Sales"}});
        test::AddAccounts(other.path(), "ACC", {{2, "Fuel"}});
        test::AddFolders(other.path(), {{1, "Home"}, {4, "Shop"}});
        test::AddTransactions(other.path(), command.records, {{1, 3, 4}});
        Database otherDb(other.path());
        // Answers No to the single question asked, whether to add another record, so the loop
        // returns to the list.
        messages = test::ScriptedMessages({MsgResult::No});
        TFormMain form(otherDb, state, messages, [this](int code) { ended.push_back(code); });
        form.setSplashClock(
            {[this] { return now; }, [this](TFormMain::Clock::duration pause) { now += pause; }});
        ASSERT_TRUE(form.FormShow());
        // Set after FormShow, so every list and new-record dialog of this loop uses folder 4.
        state.FolderFilter = 4;

        std::vector<ListSeen> seen;
        {
            // Each handler takes the next modal window in turn: the list adds a record, the dialog
            // saves it, the list selects it, the dialog deletes it, and the list exits.
            ModalScript script({
                [&](QDialog& list) {
                    seen.push_back(Seen(list, command.recNoColumn));
                    Click(list, command.add);
                },
                [&](QDialog& dialog) {
                    // The new-record dialog starts on the folder the lists are filtered to.
                    EXPECT_TRUE(Child<QComboBox>(dialog, "ComboBox2")
                                    .currentText()
                                    .startsWith("   4 - Shop"))
                        << "the filtered folder";
                    Child<MaskEdit>(dialog, command.amountField).setText("12.34");
                    Child<QLineEdit>(dialog, command.textField).setText("New one");
                    Click(dialog, "BtnSave");
                },
                [&](QDialog& list) {
                    seen.push_back(Seen(list, command.recNoColumn));
                    Click(list, command.select);
                },
                [&](QDialog& dialog) {
                    EXPECT_EQ(Child<QLineEdit>(dialog, command.textField).text(), "New one");
                    EXPECT_EQ(Child<MaskEdit>(dialog, command.amountField).text(), "    12.34");
                    Click(dialog, "BtnDelete");
                },
                [&](QDialog& list) {
                    seen.push_back(Seen(list, command.recNoColumn));
                    Click(list, command.exit);
                },
            });
            // The click runs the whole loop; script.windows records the object names of the
            // windows in the order they opened.
            Child<QToolButton>(form, command.button).click();
            EXPECT_EQ(script.windows, QStringList({command.list, command.dialog, command.list,
                                                   command.dialog, command.list}));
        }
        // The new record dated today sorts after the one of March 11th; the list opens on it
        // after the save and on its last row after the delete.
        EXPECT_EQ(seen, (std::vector<ListSeen>{{{"1"}, 0}, {{"1", "2"}, 1}, {{"1"}, 0}}));
        // Exit leaves -1 as the choice.
        EXPECT_EQ(form.choices().*command.choice, -1);
        // Set because a record was deleted.
        EXPECT_TRUE(otherDb.PackOnExit);
        // The command closes its tables when the loop ends.
        for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"})
            EXPECT_EQ(otherDb.Code4Handle.find(table), nullptr) << table << " closed";
        EXPECT_EQ(messages.shown.size(), 1u) << "Add another, answered No";
        EXPECT_EQ(test::Problems(other.path()), "");
        form.ShutDown();
        EXPECT_TRUE(ended.empty());
    }
}

// The default data directory has no expense records, so the list opens empty on row -1 both before
// and after the cancelled dialog.
TEST_F(EntryLoop, CancelInTheNewRecordDialogReturnsToTheListWithNothingAdded) {
    TFormMain form(db, state, messages, [this](int code) { ended.push_back(code); });
    form.setSplashClock(
        {[this] { return now; }, [this](TFormMain::Clock::duration pause) { now += pause; }});
    ASSERT_TRUE(form.FormShow());
    std::vector<ListSeen> seen;
    {
        ModalScript script({
            [&](QDialog& list) { Click(list, "BtnNew"); },
            [&](QDialog& dialog) { Click(dialog, "BtnCancel"); },
            [&](QDialog& list) {
                seen.push_back(Seen(list, 6));
                Click(list, "BtnExit");
            },
        });
        Child<QToolButton>(form, "BtnExpense").click();
    }
    EXPECT_EQ(seen, (std::vector<ListSeen>{{{}, -1}}));
    // Nothing was deleted, so nothing is marked for packing.
    EXPECT_FALSE(db.PackOnExit);
    form.ShutDown();
}

} // namespace
} // namespace plr

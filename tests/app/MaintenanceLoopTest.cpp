// The main window's account and folder commands: the loop of list and dialog played through
// as a user would, on a data directory, offscreen.
#include "ui/AppState.h"
#include "ui/MaskEdit.h"
#include "app/QRMMain.h"
#include "ledger/LedgerTexts.h"
#include "ledger/PickListForm.h"

#include "LedgerWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace plr {
namespace {

using test::Account;
using test::Child;
using test::Click;
using test::GridCells;
using test::ModalScript;
using test::ReadAccounts;

// Drives the main window's account and folder buttons through scripted modal windows: each step of
// a ModalScript receives the next dialog shown and clicks in it as a user would. The fixture seeds
// a PLR1 record and builds a TFormMain on the fixture database. Its splash clock only advances a
// stored time, and the exit callback records every end code in ended. Each test then checks which
// windows opened, what each list showed, what the tables hold afterwards, and that the tables the
// loop opened are closed again.
class MaintenanceLoop : public test::LedgerWindowsTest {
  protected:
    void SetUp() override {
        LedgerWindowsTest::SetUp();
        // Every test starts with one PLR1 record whose FYMONTH and FYDAY are both 1.
        test::AppendRecords(dir.path(), "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
    }

    // FormShow must succeed before any button is clicked. Codes passed to the exit callback land
    // in ended, where tests compare them.
    TFormMain& start() {
        form = std::make_unique<TFormMain>(db, state, messages,
                                           [this](int code) { ended.push_back(code); });
        // Waits are simulated: the reader returns now, and a pause adds its length to now, so
        // splash timing costs no real time.
        form->setSplashClock(
            {[this] { return now; }, [this](TFormMain::Clock::duration pause) { now += pause; }});
        EXPECT_TRUE(form->FormShow());
        return *form;
    }
    // Finds the tool button by object name on the main window and clicks it, which runs the
    // command's modal loop to its end.
    void click(const char* button) { Child<QToolButton>(*form, button).click(); }
    // The table the loop held open is closed again.
    void expectTablesClosed() {
        // A table counts as closed when its name is no longer in db.Code4Handle.
        for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"})
            EXPECT_EQ(db.Code4Handle.find(table), nullptr) << table;
    }

    AppState state;
    TFormMain::Clock::time_point now{};
    std::unique_ptr<TFormMain> form;
};

// What a step saw of a list: the numbers of its rows and the row it opened on.
struct ListSeen {
    QStringList numbers;
    // Row index reported by the PickListForm when the step received it.
    int current;
    // The defaulted equality lets whole vectors of steps be compared in one EXPECT_EQ.
    bool operator==(const ListSeen&) const = default;
};

// Prints a step for failure output, for example "1,2 on row 1".
std::ostream& operator<<(std::ostream& out, const ListSeen& seen) {
    return out << seen.numbers.join(',').toStdString() << " on row " << seen.current;
}

// Takes the first grid column of each row as the row's number. It expects the dialog to be a
// PickListForm.
ListSeen Seen(QDialog& list) {
    QStringList numbers;
    for (const QStringList& row : GridCells(list))
        numbers << row[0];
    return {numbers, qobject_cast<PickListForm*>(&list)->currentRow()};
}

// Ties a toolbar button to the table it maintains and to the PickChoices member that holds that
// list's remembered choice.
struct KindCommand {
    const char* button;
    const char* table;
    long PickChoices::*choice;
};

TEST_F(MaintenanceLoop, AccountCommandsAddEditAndDeleteWithTheListOnTheSavedAccount) {
    // Runs once per kind on its own fresh directory, database and form, so the expense and income
    // runs share only the fixture's state and clock.
    for (const KindCommand& kind :
         {KindCommand{"BtnAccountE", "ACC", &PickChoices::ExpAccChoice},
          KindCommand{"BtnAccountI", "ACCI", &PickChoices::IncAccChoice}}) {
        test::TestDir other;
        test::CreateDataFiles(other.path());
        test::AppendRecords(other.path(), "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
        test::AddAccounts(other.path(), kind.table, {{1, "Fuel"}});
        Database otherDb(other.path());
        // The scripted results answer the message boxes in the order they appear.
        messages = test::ScriptedMessages({MsgResult::No, MsgResult::Yes});
        TFormMain otherForm(otherDb, state, messages, [this](int code) { ended.push_back(code); });
        otherForm.setSplashClock(
            {[this] { return now; }, [this](TFormMain::Clock::duration pause) { now += pause; }});
        ASSERT_TRUE(otherForm.FormShow());

        std::vector<ListSeen> seen;
        {
            ModalScript script({
                [&](QDialog& list) {
                    seen.push_back(Seen(list));
                    Click(list, "BtnNew");
                },
                [&](QDialog& dialog) {
                    // With account 1 present, the new dialog proposes number 2, padded to four
                    // characters.
                    EXPECT_EQ(Child<MaskEdit>(dialog, "MaskEdit1").text(), "   2");
                    Child<QLineEdit>(dialog, "Edit1").setText("Rent");
                    Click(dialog, "BtnSave");
                },
                [&](QDialog& list) {
                    seen.push_back(Seen(list));
                    Click(list, "BtnSelect");
                },
                [&](QDialog& dialog) {
                    EXPECT_EQ(Child<QLineEdit>(dialog, "Edit1").text(), "Rent");
                    Click(dialog, "BtnDelete");
                },
                [&](QDialog& list) {
                    seen.push_back(Seen(list));
                    Click(list, "BtnExit");
                },
            });
            Child<QToolButton>(otherForm, kind.button).click();
            EXPECT_EQ(script.windows,
                      QStringList({"TPickAcc", "TAccount", "TPickAcc", "TAccount", "TPickAcc"}));
        }
        // The list opens on "1" at row 0, then reopens on row 1, where the just-saved account 2
        // is. After the delete it is back to "1" at row 0.
        EXPECT_EQ(seen, (std::vector<ListSeen>{{{"1"}, 0}, {{"1", "2"}, 1}, {{"1"}, 0}}))
            << kind.button;
        EXPECT_EQ(otherForm.choices().*kind.choice, -1);
        EXPECT_EQ(otherForm.choices().AccountKind,
                  kind.button == std::string("BtnAccountE") ? "E" : "I");
        EXPECT_EQ(otherDb.Code4Handle.find(kind.table), nullptr) << "the loop closes its table";
        EXPECT_TRUE(otherDb.PackOnExit);
        // Account 2 still reads back from the table, with its two flags set, and PackOnExit is on.
        EXPECT_EQ(ReadAccounts(other.path(), kind.table),
                  (std::vector<Account>{{1, "Fuel"}, {2, "Rent", true, true}}));
        EXPECT_EQ(test::Problems(other.path()), "");
        otherForm.ShutDown();
    }
}

// With no accounts, closing the list by its frame opens the new-account dialog numbered 1.
// Cancelling it brings the list back.
TEST_F(MaintenanceLoop, ListClosedByItsFrameAtTheStartOpensTheNewAccountDialog) {
    TFormMain& main = start();
    {
        ModalScript script({
            [](QDialog& list) { list.close(); },
            [](QDialog& dialog) {
                EXPECT_EQ(Child<MaskEdit>(dialog, "MaskEdit1").text(), "   1");
                Click(dialog, "BtnCancel");
            },
            [](QDialog& list) { Click(list, "BtnExit"); },
        });
        click("BtnAccountE");
        EXPECT_EQ(script.windows, QStringList({"TPickAcc", "TAccount", "TPickAcc"}));
    }
    EXPECT_EQ(main.choices().ExpAccChoice, -1);
    expectTablesClosed();
    EXPECT_TRUE(messages.shown.empty());
}

// A cascade that cannot finish ends the program: the loop stops with its windows closed.
TEST_F(MaintenanceLoop, FailureThatEndsTheProgramEndsTheLoop) {
    test::AddAccounts(dir.path(), "ACC", {{1, "Fuel"}});
    start();
    // EXP5.dbf is removed only after start, so the failure happens when a renumbered account is
    // saved.
    std::filesystem::remove(dir / "EXP5.dbf");
    messages = test::ScriptedMessages({MsgResult::Ok});
    {
        ModalScript script({
            [](QDialog& list) { Click(list, "BtnSelect"); },
            [](QDialog& dialog) {
                Child<MaskEdit>(dialog, "MaskEdit1").setText("4");
                Click(dialog, "BtnSave");
                // The dialog is already hidden when the save returns, and no list follows it.
                EXPECT_FALSE(dialog.isVisible());
            },
        });
        click("BtnAccountE");
        EXPECT_EQ(script.windows, QStringList({"TPickAcc", "TAccount"}));
    }
    // End code 1 is recorded once. The second message names the file that could not be opened, and
    // the account keeps its old number.
    EXPECT_EQ(ended, std::vector<int>{1});
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].text.find("Unable to open file EXP5"), std::string::npos)
        << messages.shown[1].text;
    expectTablesClosed();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"), (std::vector<Account>{{1, "Fuel"}}));
}

TEST_F(MaintenanceLoop, FolderCommandLeavesTheFolderBoxShowingTheFoldersAsTheyNowAre) {
    test::AddFolders(dir.path(), {{1, "Main"}, {2, "Shop"}});
    TFormMain& main = start();
    // After painting, the box holds the no-default entry plus folders 1 and 2, so index 2 is
    // folder 2.
    main.FormPaint();
    auto& box = Child<QComboBox>(main, "FolderCBox");
    ASSERT_EQ(box.count(), 3);
    main.FolderCBoxChange(2); // folder 2 is the filter
    messages = test::ScriptedMessages({MsgResult::No, MsgResult::Ok});

    std::vector<ListSeen> seen;
    {
        ModalScript script({
            [&](QDialog& list) {
                seen.push_back(Seen(list));
                Click(list, "BtnNew");
            },
            [](QDialog& dialog) {
                // The number field of a new folder is disabled; the saved folder becomes 3, the
                // next number after 2.
                EXPECT_FALSE(Child<MaskEdit>(dialog, "MaskEdit1").isEnabled());
                Child<QLineEdit>(dialog, "Edit1").setText("Yard");
                Click(dialog, "BtnSave");
            },
            [&](QDialog& list) {
                seen.push_back(Seen(list));
                // Row 1 is folder 2 ("Shop"), which this step renumbers to 7.
                test::SetCurrentRow(list, 1);
                Click(list, "BtnSelect");
            },
            [](QDialog& dialog) {
                Child<MaskEdit>(dialog, "MaskEdit1").setText("7");
                Click(dialog, "BtnSave");
            },
            [&](QDialog& list) {
                seen.push_back(Seen(list));
                Click(list, "BtnExit");
            },
        });
        click("BtnFolders");
    }
    // Each step finds the folder list on row 0, unlike the account list, which opens on the saved
    // account.
    EXPECT_EQ(seen,
              (std::vector<ListSeen>{{{"1", "2"}, 0}, {{"1", "2", "3"}, 0}, {{"1", "3", "7"}, 0}}))
        << "the folder list opens on its first row";
    expectTablesClosed();
    // The stale flag makes the next FormPaint rebuild the box from the table.
    EXPECT_TRUE(state.FolderListStale);

    main.FormPaint();
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i).trimmed();
    // The items are trimmed before comparing, and they list folders in number order, so Shop now
    // follows Yard as 7.
    EXPECT_EQ(items, QStringList({"-1 - No Default", "1 - Main", "3 - Yard", "7 - Shop"}));
    // The filtered folder 2 no longer exists, so the box falls back to index 0 and FolderFilter to
    // -1.
    EXPECT_EQ(box.currentIndex(), 0) << "folder 2 is gone, so is the filter";
    EXPECT_EQ(state.FolderFilter, -1);
}

} // namespace
} // namespace plr

// The income and expense dialogs on their own, shown offscreen on a data directory: what a
// new and an existing record show, the date, amount and check number rules, Save, "Add
// another", Delete, and entering records by keyboard alone.
#include "ui/AppState.h"
#include "ui/MaskEdit.h"
#include "data/Convert.h"
#include "data/xbase/Code4.h"
#include "ledger/ExpenseU.h"
#include "ledger/IncomeU.h"
#include "ledger/LedgerTexts.h"

#include "LedgerWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <sstream>

namespace plr {
namespace {

using test::Child;
using test::Click;

using Maker = std::unique_ptr<EntryForm> (*)(Database&, PickChoices&, AppState&, MessageSink&,
                                             EventGuard&);

// Adapts each dialog's constructor to the one Maker signature, so the kinds table can hold a plain
// function pointer per kind. Make<TIncome> and Make<TExpense> are the two instances used.
template <class Dialog>
std::unique_ptr<EntryForm> Make(Database& db, PickChoices& choices, AppState& state,
                                MessageSink& messages, EventGuard& guard) {
    // Ownership of the new dialog passes to the caller as an EntryForm, so the fixture can hold
    // either kind in one member.
    return std::make_unique<Dialog>(db, choices, state, messages, guard);
}

// What differs between the kinds, as the tests see it.
struct Kind {
    const char* name;
    // Gives the kind's openAll and its message texts (no accounts, no folders, add another), which
    // the tests compare with what the dialog shows.
    const EntryKindRow* row;
    Maker make;
    // A pointer to the PickChoices member that holds the chosen record, used as
    // choices.*kind.choice. 0 asks for a new record, n for record n. The dialog reads it when made
    // and writes it on Save and Delete.
    long PickChoices::*choice;
    const char* records;  // the table
    const char* accounts; // the table of its accounts
    const char* date;     // the object names of the fields
    const char* amount;
    // The object names of the free-text line edits, in the order the Add-another test fills them.
    std::vector<const char*> texts;
    QString firstAccount; // the first item of the account box
    // The stored fields the tests compare: date, account, folder, amount, then the texts
    // (and the check number).
    std::vector<const char*> stored;
};

// Index 0 is income and 1 is expense. In stored, the date comes first and the amount fourth, so
// tests can write kind.stored[0], kind.stored[3] and stored(kind)[0][3] for either kind. Expense
// also has CHECKNO fifth.
const Kind kinds[] = {
    {"income",
     &IncomeEntries,
     Make<TIncome>,
     &PickChoices::IncomeChoice,
     "INC5",
     "ACCI",
     "MaskEdit1",
     "MaskEdit2",
     {"Edit1"},
     "   3 - Sales",
     {"INCDATE", "INCACC", "FOLNO", "INCAMT", "INCDESC"}},
    {"expense",
     &ExpenseEntries,
     Make<TExpense>,
     &PickChoices::ExpenseChoice,
     "EXP5",
     "ACC",
     "MaskEdit2",
     "MaskEdit3",
     {"Edit1", "Edit2"},
     "   2 - Fuel",
     {"EXPDATE", "ACCNO", "FOLNO", "AMOUNT", "CHECKNO", "PAYTO", "EMEMO"}},
};

// References into the array, so a test can tell the kinds apart by address, as in &kind ==
// &expense.
const Kind& income = kinds[0];
const Kind& expense = kinds[1];

using Stored = std::vector<std::string>;

// The fields of every record of the table, in record order; numbers without trailing zeros,
// texts trimmed; a deleted record ends in "deleted".
std::vector<Stored> ReadStored(const std::filesystem::path& dir, const Kind& kind) {
    // Opens its own Code4 on the directory rather than the fixture's database handle. Callers
    // close that handle first, so the file is not open twice.
    xbase::Code4 code4(dir);
    code4.autoOpen(false);
    xbase::Data4* data = code4.open(kind.records);
    std::vector<Stored> records;
    // Runs while top and then skip report r4success, so the result holds one entry per record in
    // physical order.
    for (int rc = data->top(); rc == xbase::r4success; rc = data->skip()) {
        Stored record;
        for (const char* name : kind.stored) {
            const xbase::Field4& field = *data->field(name);
            std::ostringstream text;
            // Numbers go through asDouble and default stream formatting, so a stored 45.50 reads
            // "45.5" and 20.00 reads "20". That is the form the expected records use.
            if (field.type() == 'N')
                text << field.asDouble();
            else
                text << Trimmed(field.str());
            record.push_back(text.str());
        }
        // The deletion mark is an extra last element. record.back() is therefore "deleted" for a
        // marked record, and the last named field for a live one.
        if (data->deleted())
            record.push_back("deleted");
        records.push_back(record);
    }
    // Closes the tables before returning, so the next show reopens them from the file as written.
    code4.closeAll();
    return records;
}

// Uses dir, db, choices, messages, guard and ended from LedgerWindowsTest. Each test runs on a
// data directory holding the accounts and folders added in SetUp.
class EntryDialogs : public test::LedgerWindowsTest {
  protected:
    void SetUp() override {
        LedgerWindowsTest::SetUp();
        // Income accounts 3 and 7. The extra true, true on expense account 9 makes it one that the
        // dialog does not list, as the missing-account test shows.
        test::AddAccounts(dir.path(), "ACCI", {{3, "Sales"}, {7, "Interest"}});
        test::AddAccounts(dir.path(), "ACC", {{2, "Fuel"}, {5, "Rent"}, {9, "Gone", true, true}});
        test::AddFolders(dir.path(), {{1, "Home"}, {4, "Shop"}});
        // Fixes today at 15 March 2026, so a new record shows " 3/15/26" and the two-digit-year
        // test has a known centre.
        SetClockForTesting([] { return EncodeDate(2026, 3, 15) + 0.5; });
    }
    void TearDown() override {
        // The dialog goes first, while its tables are still open. The clock is reset afterwards so
        // that later tests see the real time.
        dialog.reset();
        db.Code4Handle.closeAll();
        SetClockForTesting(nullptr);
    }

    // The dialog shown on the kind's open tables for the record choice (0: a new one).
    EntryForm& show(const Kind& kind, long choice) {
        // Closing everything before openAll lets records appended to the files by
        // test::AppendRecords be seen. It also lets a test call show twice on the same tables.
        db.Code4Handle.closeAll();
        kind.row->openAll(db);
        // Set before the dialog is made, because the dialog takes from this value which record to
        // show.
        choices.*kind.choice = choice;
        // Assigning to dialog destroys any dialog from an earlier show in the same test.
        dialog = kind.make(db, choices, state, messages, guard);
        dialog->show();
        return *dialog;
    }
    // Active, as the user sees it, so that the focus moves.
    void activate() {
        // Focus moves, and the field rules that run when focus leaves a field, need an active
        // window. The ASSERT ends the test when the window manager never activates it.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    MaskEdit& mask(const char* name) { return Child<MaskEdit>(*dialog, name); }
    QLineEdit& edit(const char* name) { return Child<QLineEdit>(*dialog, name); }
    QComboBox& combo(const char* name) { return Child<QComboBox>(*dialog, name); }
    QPushButton& button(const char* name) { return Child<QPushButton>(*dialog, name); }
    bool red(const Kind& kind) {
        // Red means exactly QColor(255, 0, 0) in the Text role of the amount field's palette.
        return mask(kind.amount).palette().color(QPalette::Text) == QColor(255, 0, 0);
    }
    // Keys to the control that has the focus: \t is Tab, \n Enter, \u2193 the down arrow.
    static void type(const QString& keys) {
        for (QChar key : keys) {
            QWidget* focused = QApplication::focusWidget();
            // A key with no focused widget would be lost silently, so the test stops instead.
            ASSERT_NE(focused, nullptr);
            if (key == '\t')
                QTest::keyClick(focused, Qt::Key_Tab);
            else if (key == '\n')
                QTest::keyClick(focused, Qt::Key_Return);
            else if (key == QChar(0x2193))
                QTest::keyClick(focused, Qt::Key_Down);
            else
                QTest::keyClicks(focused, QString(key));
        }
    }
    std::vector<Stored> stored(const Kind& kind) {
        // Closes the dialog's tables first, so the dialog's writes are on disk before ReadStored
        // opens the file.
        db.Code4Handle.closeAll();
        return ReadStored(dir.path(), kind);
    }
    std::vector<std::string> shown() {
        std::vector<std::string> texts;
        for (const auto& message : messages.shown)
            texts.push_back(message.text);
        return texts;
    }

    // Tests set FolderFilter and the locale separators here before show, which the dialog then
    // reads.
    AppState state;
    std::unique_ptr<EntryForm> dialog;
};

// ---- Showing ------------------------------------------------------------------------------

TEST_F(EntryDialogs, NewRecordStartsTodayOnTheFirstAccountAndTheFilteredFolder) {
    struct Case {
        int filter;
        QString folder;
    };
    for (const Kind& kind : kinds) {
        // Filter -1 starts the folder box on the first folder (1, Home). Filter 4 starts it on
        // folder 4 (Shop).
        for (const Case& c : {Case{-1, "   1 - Home"}, Case{4, "   4 - Shop"}}) {
            SCOPED_TRACE(std::string(kind.name) + ", filter " + std::to_string(c.filter));
            state.FolderFilter = c.filter;
            show(kind, 0);
            // The date comes from the fixed clock. Each date group is right-aligned, so March 15
            // 2026 shows as " 3/15/26".
            EXPECT_EQ(mask(kind.date).text(), " 3/15/26");
            EXPECT_EQ(mask(kind.amount).text(), "     0.00");
            EXPECT_FALSE(red(kind));
            for (const char* text : kind.texts)
                EXPECT_EQ(edit(text).text(), "");
            if (&kind == &expense) {
                // Only the expense dialog has a check number, and a new one starts at 0
                // right-aligned in eight places.
                EXPECT_EQ(mask("MaskEdit1").text(), "       0");
            }
            // startsWith, because the item texts carry trailing padding, as the missing-account
            // test shows.
            EXPECT_TRUE(combo("ComboBox1").currentText().startsWith(kind.firstAccount));
            EXPECT_TRUE(combo("ComboBox2").currentText().startsWith(c.folder));
            EXPECT_TRUE(button("BtnDelete").isHidden());
            EXPECT_TRUE(button("BtnSave").isEnabled());
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST_F(EntryDialogs, CaptionsMasksLimitsAndSizesAreTheKinds) {
    struct Case {
        const Kind& kind;
        QString caption;
        QSize size;
    };
    // The sizes are minimums (EXPECT_GE), so a larger dialog still passes.
    for (const Case& c :
         {Case{income, "Income", {427, 246}}, Case{expense, "Expense", {503, 273}}}) {
        show(c.kind, 0);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_GE(dialog->width(), c.size.width());
        EXPECT_GE(dialog->height(), c.size.height());
        EXPECT_EQ(mask(c.kind.date).editMask(), "!99/99/00;1;_");
        EXPECT_EQ(mask(c.kind.amount).editMask(), "!######.99;1;_");
        // Nine equals the mask's positions: six '#', the separator and two '9'.
        EXPECT_EQ(mask(c.kind.amount).maxLength(), 9);
        for (const char* text : c.kind.texts)
            EXPECT_EQ(edit(text).maxLength(), 30);
        EXPECT_TRUE(button("BtnSave").isDefault()) << "Enter saves";
        EXPECT_FALSE(button("BitBtn1").isHidden());
    }
    // After the loop, dialog is the expense one, the only kind with a check number field.
    EXPECT_EQ(mask("MaskEdit1").editMask(), "!99999999;1;_");
    EXPECT_EQ(mask("MaskEdit1").maxLength(), 8);
}

TEST_F(EntryDialogs, AmountMaskFollowsTheLocalesDecimalSeparator) {
    // With ',' as the decimal separator, the mask's '.' becomes ','. The stored -1234.5 shows as
    // "-1234,50", eight characters after one leading blank. No thousands separator appears in the
    // field.
    state.locale.decimalSeparator = ',';
    state.locale.thousandsSeparator = '.';
    test::AppendRecords(dir.path(), "INC5",
                        {{{{"INCDATE", "20260301"},
                           {"INCACC", "7"},
                           {"FOLNO", "4"},
                           {"INCAMT", "-1234.5"},
                           {"INCDESC", "Refund"}}}});
    show(income, 1);
    EXPECT_EQ(mask("MaskEdit2").editMask(), "!######,99;1;_");
    EXPECT_EQ(mask("MaskEdit2").text(), " -1234,50");
}

TEST_F(EntryDialogs, ExistingRecordIsShownForEditingWithDelete) {
    test::AppendRecords(dir.path(), "INC5",
                        {{{{"INCDATE", "20251130"},
                           {"INCACC", "7"},
                           {"FOLNO", "4"},
                           {"INCAMT", "-12.5"},
                           {"INCDESC", "Refund"}}}});
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20260102"},
                           {"ACCNO", "5"},
                           {"FOLNO", "4"},
                           {"CHECKNO", "1234"},
                           {"AMOUNT", "800"},
                           {"PAYTO", "Landlord"},
                           {"EMEMO", "January"}}}});
    // 20251130 shows as "11/30/25". -12.5 becomes "-12.50", six characters, so three blanks lead
    // in the nine places.
    show(income, 1);
    EXPECT_EQ(mask("MaskEdit1").text(), "11/30/25");
    EXPECT_EQ(mask("MaskEdit2").text(), "   -12.50");
    EXPECT_TRUE(red(income)) << "a negative amount shows red";
    EXPECT_EQ(edit("Edit1").text(), "Refund");
    EXPECT_TRUE(combo("ComboBox1").currentText().startsWith("   7 - Interest"));
    EXPECT_TRUE(combo("ComboBox2").currentText().startsWith("   4 - Shop"));
    EXPECT_FALSE(button("BtnDelete").isHidden());

    // Showing again replaces the income dialog. 20260102 shows as " 1/ 2/26", each group
    // right-aligned.
    show(expense, 1);
    EXPECT_EQ(mask("MaskEdit1").text(), "    1234");
    EXPECT_EQ(mask("MaskEdit2").text(), " 1/ 2/26");
    EXPECT_EQ(mask("MaskEdit3").text(), "   800.00");
    EXPECT_FALSE(red(expense));
    EXPECT_EQ(edit("Edit1").text(), "Landlord");
    EXPECT_EQ(edit("Edit2").text(), "January");
    EXPECT_TRUE(combo("ComboBox1").currentText().startsWith("   5 - Rent"));
    EXPECT_FALSE(button("BtnDelete").isHidden());
}

TEST_F(EntryDialogs, ARecordOfAMissingAccountOrFolderStartsOnTheFirstItems) {
    // Account 9 is one the dialog does not list and folder 8 does not exist, so both boxes fall
    // back to their first items.
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20260102"}, {"ACCNO", "9"}, {"FOLNO", "8"}}}});
    show(expense, 1);
    EXPECT_TRUE(combo("ComboBox1").currentText().startsWith("   2 - Fuel"))
        << "account 9 is deleted";
    EXPECT_TRUE(combo("ComboBox2").currentText().startsWith("   1 - Home"));
    // The items are the numbers and names as stored, live accounts only.
    EXPECT_EQ(combo("ComboBox1").count(), 2);
    // An item is the number right-aligned in four places, " - ", then the name padded to 30
    // characters: "Rent" plus 26 blanks.
    EXPECT_EQ(combo("ComboBox1").itemText(1), "   5 - Rent" + QString(26, ' '));
}

TEST_F(EntryDialogs, WithoutAccountsOrFoldersTheDialogSaysSoAndSaveIsDisabled) {
    struct Case {
        bool accounts, folders;
    };
    for (const Kind& kind : kinds) {
        // Three cases per kind: no accounts, no folders, or neither. The one with both is the
        // normal setup.
        for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
            // A fresh directory and database per case, so the fixture's accounts and folders do
            // not count.
            test::TestDir other;
            test::CreateDataFiles(other.path());
            if (c.accounts)
                test::AddAccounts(other.path(), kind.accounts, {{1, "Only"}});
            if (c.folders)
                test::AddFolders(other.path(), {{1, "Only"}});
            Database otherDb(other.path());
            test::ScriptedMessages otherMessages;
            kind.row->openAll(otherDb);
            choices.*kind.choice = 0;
            auto otherDialog = kind.make(otherDb, choices, state, otherMessages, guard);
            otherDialog->show();

            std::vector<std::string> expected;
            // Expected in this order: the accounts message before the folders message, and only
            // those that apply.
            if (!c.accounts)
                expected.emplace_back(kind.row->noAccountsMessage);
            if (!c.folders)
                expected.emplace_back(kind.row->noFoldersMessage);
            std::vector<std::string> texts;
            for (const auto& message : otherMessages.shown) {
                texts.push_back(message.text);
                EXPECT_EQ(message.type, MsgType::Information);
                EXPECT_EQ(message.buttons, MsgButtons::Ok);
            }
            EXPECT_EQ(texts, expected) << kind.name;
            // Without accounts or folders, Save is disabled while Cancel still closes the dialog.
            EXPECT_FALSE(Child<QPushButton>(*otherDialog, "BtnSave").isEnabled());
            Click(*otherDialog, "BtnCancel");
            EXPECT_FALSE(otherDialog->isVisible()) << "Cancel still works";
            // Closed before `other` goes out of scope at the end of the iteration.
            otherDb.Code4Handle.closeAll();
        }
    }
    EXPECT_EQ(kinds[0].row->noAccountsMessage,
              "Income Accounts must be defined before entering Income Records");
    EXPECT_EQ(kinds[1].row->noFoldersMessage,
              "Folders must be defined before entering Expense Records");
}

TEST_F(EntryDialogs, AStoredAmountTooLongForTheFieldIsNeverSavedAsShown) {
    // 1234567.89 has seven digits before the point, one more than the six '#' positions of the
    // amount mask.
    test::AppendRecords(
        dir.path(), "INC5",
        {{{{"INCDATE", "20260301"}, {"INCACC", "3"}, {"FOLNO", "1"}, {"INCAMT", "1234567.89"}}}});
    show(income, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("1234567.89"), std::string::npos);
    EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
    EXPECT_FALSE(button("BtnSave").isEnabled());
    EXPECT_FALSE(button("BtnDelete").isHidden()) << "it can still be deleted";
}

TEST_F(EntryDialogs, ARecordThatCannotBeShownGoesBackToTheList) {
    test::AppendRecords(
        dir.path(), "EXP5",
        {{{{"EXPDATE", "20260102"}, {"ACCNO", "5"}, {"FOLNO", "4"}, {"PAYTO", "Landlord"}}},
         {{{"EXPDATE", "20261345"}, {"ACCNO", "2"}, {"FOLNO", "1"}}}});
    show(expense, 1);
    // Showing record 2 after record 1 checks that a failed load closes the dialog without changing
    // the choice (still 2).
    show(expense, 2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Invalid argument to date encode"}));
    // QTRY_VERIFY polls, since the dialog may close only after the event loop has run.
    QTRY_VERIFY(!dialog->isVisible());
    EXPECT_EQ(choices.ExpenseChoice, 2);
    EXPECT_TRUE(ended.empty());
}

TEST_F(EntryDialogs, TabGoesThroughTheControlsInTheKindsOrder) {
    struct Case {
        const Kind& kind;
        QStringList order;
    };
    const Case cases[] = {
        {income,
         {"MaskEdit1", "MaskEdit2", "Edit1", "ComboBox1", "BtnSave", "BtnDelete", "BtnCancel",
          "ComboBox2", "BitBtn1"}},
        {expense,
         {"MaskEdit1", "MaskEdit2", "Edit1", "MaskEdit3", "Edit2", "ComboBox1", "ComboBox2",
          "BtnSave", "BtnDelete", "BtnCancel", "BitBtn1"}},
    };
    for (const Case& c : cases) {
        show(c.kind, 0);
        QStringList order;
        QWidget* widget = dialog->findChild<QWidget*>("MaskEdit1");
        // Walks the focus chain once around from MaskEdit1, keeping only widgets that take Tab
        // focus.
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != dialog->findChild<QWidget*>("MaskEdit1"));
        // Removes entries for unnamed widgets, keeping the list to the dialog's named controls.
        order.removeAll(QString());
        // In the income dialog, ComboBox2 comes after the buttons. In the expense dialog, it
        // follows ComboBox1.
        EXPECT_EQ(order, c.order) << c.kind.name;
    }
}

// ---- The field rules ------------------------------------------------------------------------

TEST_F(EntryDialogs, TheDecimalSeparatorKeyNormalisesTheAmountBeforeItIsTyped) {
    for (const Kind& kind : kinds) {
        show(kind, 0);
        activate();
        MaskEdit& amount = mask(kind.amount);
        amount.setFocus(Qt::TabFocusReason);
        // A Tab-focused field starts with the cursor at the left, so "12" fills the first two
        // positions in order.
        QTest::keyClicks(&amount, "12");
        EXPECT_EQ(amount.text(), "12    .  ");
        // The separator key first rewrites the amount in its normal form, "    12.00". It then
        // places the cursor on the first cent, so "5" gives "12.50".
        QTest::keyClicks(&amount, ".");
        EXPECT_EQ(amount.text(), "    12.00") << kind.name;
        QTest::keyClicks(&amount, "5");
        EXPECT_EQ(amount.text(), "    12.50") << "the separator moved the cursor to the cents";
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(EntryDialogs, AMinusTurnsTheAmountRedAtTheNextKeyOrWhenTheFieldIsLeft) {
    for (const Kind& kind : kinds) {
        show(kind, 0);
        activate();
        MaskEdit& amount = mask(kind.amount);
        amount.setFocus(Qt::TabFocusReason);
        // Only the minus has been typed so far, and the colour test runs before a key takes
        // effect, so the field is not yet red.
        QTest::keyClicks(&amount, "-");
        EXPECT_FALSE(red(kind)) << "the test runs before the key takes effect";
        QTest::keyClicks(&amount, "5");
        EXPECT_TRUE(red(kind));
        edit("Edit1").setFocus(Qt::TabFocusReason);
        EXPECT_EQ(amount.text(), "    -5.00");
        EXPECT_TRUE(red(kind));

        amount.setFocus(Qt::TabFocusReason);
        // Focus by Tab selects the whole text of a QLineEdit, so "7" replaces "-5.00". The result
        // is positive and not red.
        QTest::keyClicks(&amount, "7");
        edit("Edit1").setFocus(Qt::TabFocusReason);
        EXPECT_EQ(amount.text(), "     7.00");
        EXPECT_FALSE(red(kind));
    }
}

TEST_F(EntryDialogs, LeavingTheAmountFieldNormalisesItAndKeepsTheSignOfAZero) {
    struct Case {
        const char* text;
        const char* shown;
        bool red;
    };
    const Case cases[] = {
        {"   12.5", "    12.50", false},   {"    -0.00", "    -0.00", true},
        {"  -12.3", "   -12.30", true},    {"      .  ", "     0.00", false},
        {"123456.78", "123456.78", false},
    };
    for (const Kind& kind : kinds) {
        show(kind, 0);
        for (const Case& c : cases) {
            mask(kind.amount).setText(c.text);
            dialog->AmountFieldExit();
            EXPECT_EQ(mask(kind.amount).text(), c.shown) << kind.name << " " << c.text;
            EXPECT_EQ(red(kind), c.red) << c.text;
        }
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(EntryDialogs, AnAmountThatIsNoNumberGivesThePlatformErrorAndKeepsItsText) {
    show(expense, 0);
    activate();
    MaskEdit& amount = mask("MaskEdit3");
    // setText aligns "1-2" right of the separator as "   1-2.  ". The error quotes the text up to
    // the separator, "1-2.".
    amount.setText("1-2");
    dialog->AmountFieldExit();
    EXPECT_EQ(shown(), (std::vector<std::string>{"'1-2.' is not a valid floating point value"}));
    EXPECT_EQ(messages.shown[0].type, MsgType::Error);
    EXPECT_EQ(amount.text(), "   1-2.  ");

    // The separator typed into it stops at the same error and is not typed.
    amount.setFocus(Qt::TabFocusReason);
    // Position 7 is just after the separator. Typing "." there runs the same conversion, shows a
    // second error and changes nothing.
    amount.setCursorPosition(7);
    QTest::keyClicks(&amount, ".");
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(amount.text(), "   1-2.  ");
}

TEST_F(EntryDialogs, AnInvalidDateIsRefusedAndTheUserIsTakenBackIntoTheField) {
    for (const Kind& kind : kinds) {
        messages.shown.clear();
        show(kind, 0);
        activate();
        MaskEdit& date = mask(kind.date);
        date.setFocus(Qt::TabFocusReason);
        // February 30 is refused when focus leaves the field, and the focus is put back.
        // QTRY_COMPARE waits for that return.
        QTest::keyClicks(&date, "2/30/26");
        edit("Edit1").setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), &date);
        EXPECT_EQ(shown(), (std::vector<std::string>{"Invalid Date Entered"})) << kind.name;
        EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
        EXPECT_EQ(date.text(), " 2/30/26") << "the text stays as typed";

        // A valid date is written again in the short date format.
        date.selectAll();
        QTest::keyClicks(&date, "020526");
        edit("Edit1").setFocus(Qt::TabFocusReason);
        // Lets any queued refocus run before checking that the focus stayed in Edit1.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), &edit("Edit1"));
        EXPECT_EQ(date.text(), " 2/ 5/26");
        EXPECT_EQ(messages.shown.size(), 1u);
    }
}

TEST_F(EntryDialogs, LeavingTheCheckNumberAlignsItInEightPlacesAndAnEmptyOneIsAnError) {
    show(expense, 0);
    activate();
    MaskEdit& check = mask("MaskEdit1");
    check.setFocus(Qt::TabFocusReason);
    // Typing fills from the left, "123     ". Leaving the field right-aligns the number in its
    // eight places, "     123".
    QTest::keyClicks(&check, "123");
    EXPECT_EQ(check.text(), "123     ");
    mask("MaskEdit2").setFocus(Qt::TabFocusReason);
    EXPECT_EQ(check.text(), "     123");
    EXPECT_TRUE(messages.shown.empty());

    // An empty check number leaves eight blanks. The error quotes exactly those eight blanks, and
    // the text stays as it is.
    check.setText("");
    dialog->CheckNumberFieldExit();
    EXPECT_EQ(shown(), (std::vector<std::string>{"'        ' is not a valid integer value"}));
    EXPECT_EQ(messages.shown[0].type, MsgType::Error);
    EXPECT_EQ(check.text(), "        ");
}

TEST_F(EntryDialogs, TypingIntoTheAccountAndFolderBoxesPicksNothingButTheArrowKeysDo) {
    show(income, 0);
    activate();
    for (const char* name : {"ComboBox1", "ComboBox2"}) {
        QComboBox& box = combo(name);
        box.setFocus(Qt::TabFocusReason);
        // The typed characters match the start of an item's text, yet the current item stays 0.
        // Only Down moves it, to 1.
        QTest::keyClicks(&box, "7 I");
        EXPECT_EQ(box.currentIndex(), 0) << name;
        QTest::keyClick(&box, Qt::Key_Down);
        EXPECT_EQ(box.currentIndex(), 1) << name;
    }
}

// ---- Save -----------------------------------------------------------------------------------

TEST_F(EntryDialogs, AFieldThatDoesNotConvertStopsSaveWithNothingWritten) {
    struct Case {
        const Kind& kind;
        const char* field;
        const char* text;
    };
    // Two cases per field kind: a bad amount, an impossible date, and an empty or broken check
    // number. Each is one that the conversion on Save refuses.
    const Case cases[] = {
        {income, "MaskEdit2", "1-2"}, {income, "MaskEdit1", "13/13/26"},
        {expense, "MaskEdit3", "--"}, {expense, "MaskEdit2", " 2/30/26"},
        {expense, "MaskEdit1", ""},   {expense, "MaskEdit1", "1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " " + c.field + " '" + c.text + "'");
        messages.shown.clear();
        show(c.kind, 0);
        // The focus is elsewhere, so no field rule runs before the conversion.
        edit("Edit1").setFocus();
        // setText goes around the keyboard. Since the field never had focus, its leave rule does
        // not run first.
        mask(c.field).setText(c.text);
        Click(*dialog, "BtnSave");
        EXPECT_EQ(shown(), (std::vector<std::string>{std::string(EntryForm::kConversionFailed)}));
        EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
        EXPECT_TRUE(dialog->isVisible());
        // The choice stays 0 and the table stays empty, so a failed conversion writes nothing.
        EXPECT_EQ(choices.*c.kind.choice, 0);
        EXPECT_TRUE(stored(c.kind).empty());
    }
}

TEST_F(EntryDialogs, ATextTheDataFilesCannotHoldIsRefusedByName) {
    show(expense, 0);
    // The check mark is outside what the data files can hold. The message names the memo field and
    // asks for a change.
    edit("Edit2").setText(QString::fromUtf8("nails \u2713"));
    Click(*dialog, "BtnSave");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The memo holds a character that the data files cannot store.\r\n"
              "Please change the memo.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(stored(expense).empty());
}

TEST_F(EntryDialogs, AddAnotherYesKeepsDateAccountAndFolderAndClearsTheRest) {
    struct Case {
        const Kind& kind;
        std::vector<Stored> records;
    };
    const Case cases[] = {
        {income, {{"20260203", "7", "4", "45.5", "Lawn care"}, {"20260203", "7", "4", "20", ""}}},
        {expense,
         {{"20260203", "5", "4", "45.5", "101", "Hardware", "nails"},
          {"20260203", "5", "4", "20", "0", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        // Scripted answers for the Add-another question, consumed in order: Yes after the first
        // Save, No after the second.
        messages = test::ScriptedMessages({MsgResult::Yes, MsgResult::No});
        show(c.kind, 0);
        // setText aligns "2/3/26" by group into " 2/ 3/26".
        mask(c.kind.date).setText("2/3/26");
        mask(c.kind.amount).setText("45.50");
        const QStringList texts =
            &c.kind == &income ? QStringList{"Lawn care"} : QStringList{"Hardware", "nails"};
        for (int i = 0; i < texts.size(); ++i)
            edit(c.kind.texts[i]).setText(texts[i]);
        if (&c.kind == &expense)
            mask("MaskEdit1").setText("101");
        // Index 1 is account 7 or 5 and folder 4, the values the expected records hold.
        combo("ComboBox1").setCurrentIndex(1);
        combo("ComboBox2").setCurrentIndex(1);
        Click(*dialog, "BtnSave");

        EXPECT_TRUE(dialog->isVisible()) << "Yes keeps adding";
        EXPECT_EQ(choices.*c.kind.choice, 0);
        EXPECT_FALSE(button("BtnDelete").isVisible());
        EXPECT_EQ(mask(c.kind.date).text(), " 2/ 3/26");
        EXPECT_EQ(mask(c.kind.amount).text(), "     0.00");
        for (const char* text : c.kind.texts)
            EXPECT_EQ(edit(text).text(), "");
        if (&c.kind == &expense) {
            EXPECT_EQ(mask("MaskEdit1").text(), "       0");
        }
        EXPECT_EQ(combo("ComboBox1").currentIndex(), 1);
        EXPECT_EQ(combo("ComboBox2").currentIndex(), 1);
        // After Yes the focus returns to the first field, so the next record can be typed at once.
        EXPECT_EQ(dialog->focusWidget(), dialog->findChild<QWidget*>("MaskEdit1"));

        mask(c.kind.amount).setText("20");
        Click(*dialog, "BtnSave");
        EXPECT_FALSE(dialog->isVisible());
        // Record 2 is the second record added, since each test starts on an empty table.
        EXPECT_EQ(choices.*c.kind.choice, 2) << "the list reopens on the last record added";
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, c.kind.row->addAnotherMessage);
        EXPECT_EQ(messages.shown[0].type, MsgType::Confirmation);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
        // The second expense record has check number 0 and empty texts, because Yes cleared them
        // while keeping date, account and folder.
        EXPECT_EQ(stored(c.kind), c.records);
        EXPECT_EQ(test::Problems(dir.path()), "");
    }
}

TEST_F(EntryDialogs, SavingAnExistingRecordWritesItBackAndChoosesIt) {
    test::AppendRecords(dir.path(), "INC5",
                        {{{{"INCDATE", "20260301"},
                           {"INCACC", "3"},
                           {"FOLNO", "1"},
                           {"INCAMT", "5"},
                           {"INCDESC", "First"}}},
                         {{{"INCDATE", "20260302"},
                           {"INCACC", "3"},
                           {"FOLNO", "1"},
                           {"INCAMT", "6"},
                           {"INCDESC", "Second"},
                           {"ARCHIVE", "T"}}}});
    // Record 2 has ARCHIVE set, so the test can see Save clear it.
    show(income, 2);
    edit("Edit1").setText("  Second, changed  ");
    // Folder index 1 is folder 4, which replaces folder 1 in the stored record.
    combo("ComboBox2").setCurrentIndex(1);
    Click(*dialog, "BtnSave");
    EXPECT_TRUE(messages.shown.empty()) << "no question for an existing record";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(choices.IncomeChoice, 2);
    // Record 1 is unchanged. Only the record shown was written back, and no Add-another question
    // was asked.
    EXPECT_EQ(stored(income),
              (std::vector<Stored>{{"20260301", "3", "1", "5", "First"},
                                   {"20260302", "3", "4", "6", "Second, changed"}}));
    // A separate open, after stored() has closed every table, just to read the flag that
    // ReadStored does not compare.
    xbase::Code4 code4(dir.path());
    xbase::Data4* data = code4.open("INC5");
    data->go(2);
    EXPECT_FALSE(data->field("ARCHIVE")->isTrue()) << "saving clears Archive";
}

TEST_F(EntryDialogs, ATwoDigitYearIsStoredInTheHundredYearsAroundToday) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Kind& kind : kinds) {
        // Today is 15 March 2026: 95 becomes 1995 and 30 becomes 2030. The leap day 29 February 88
        // is stored as 19880229.
        for (const Case& c : {Case{"1/5/95", "19950105"}, Case{"1/5/30", "20300105"},
                              Case{"2/29/88", "19880229"}}) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.typed);
            // A fresh directory per case, so each table holds exactly the one record saved here.
            test::TestDir other;
            test::CreateDataFiles(other.path());
            test::AddAccounts(other.path(), kind.accounts, {{1, "Only"}});
            test::AddFolders(other.path(), {{1, "Only"}});
            Database otherDb(other.path());
            // No to the Add-another question closes the dialog after the single save.
            test::ScriptedMessages answers({MsgResult::No});
            kind.row->openAll(otherDb);
            choices.*kind.choice = 0;
            auto otherDialog = kind.make(otherDb, choices, state, answers, guard);
            otherDialog->show();
            Child<MaskEdit>(*otherDialog, kind.date).setText(c.typed);
            Click(*otherDialog, "BtnSave");
            otherDb.Code4Handle.closeAll();
            const std::vector<Stored> records = ReadStored(other.path(), kind);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0][0], c.stored);
        }
    }
}

// ---- Delete and Cancel ----------------------------------------------------------------------

TEST_F(EntryDialogs, DeleteAsksNothingMarksTheRecordAndSetsPackOnExit) {
    for (const Kind& kind : kinds) {
        // Only date and amount are given. Every other stored field is empty, so a live record's
        // last element reads "".
        test::AppendRecords(dir.path(), kind.records,
                            {{{{kind.stored[0], "20260301"}, {kind.stored[3], "5"}}},
                             {{{kind.stored[0], "20260302"}, {kind.stored[3], "6"}}}});
        // Reset for each kind, so a true value afterwards comes from this Delete.
        db.PackOnExit = false;
        show(kind, 2);
        Click(*dialog, "BtnDelete");
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_FALSE(dialog->isVisible());
        // Delete sets the choice to 0.
        EXPECT_EQ(choices.*kind.choice, 0);
        EXPECT_TRUE(db.PackOnExit);
        const std::vector<Stored> records = stored(kind);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].back(), "") << kind.name;
        EXPECT_EQ(records[1].back(), "deleted") << kind.name;
    }
}

TEST_F(EntryDialogs, CancelLeavesTheChoiceAndTheRecordAsTheyWere) {
    test::AppendRecords(
        dir.path(), "EXP5",
        {{{{"EXPDATE", "20260301"}, {"ACCNO", "2"}, {"FOLNO", "1"}, {"AMOUNT", "5"}}}});
    show(expense, 1);
    // The changed amount never reaches the file, and the choice stays on record 1.
    mask("MaskEdit3").setText("99");
    Click(*dialog, "BtnCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(choices.ExpenseChoice, 1);
    EXPECT_EQ(stored(expense)[0][3], "5");
}

// ---- The keyboard -----------------------------------------------------------------------------

TEST_F(EntryDialogs, EnterInTheAmountFieldSavesTheAmountAsTheFieldThenShowsIt) {
    for (const Kind& kind : kinds) {
        messages = test::ScriptedMessages({MsgResult::No});
        show(kind, 0);
        activate();
        MaskEdit& amount = mask(kind.amount);
        amount.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&amount, "12");
        // Enter saves through the default button. Before that the amount is rewritten as "
        // 12.00", and 12 is what gets stored.
        QTest::keyClick(&amount, Qt::Key_Return);
        EXPECT_EQ(amount.text(), "    12.00");
        EXPECT_FALSE(dialog->isVisible()) << kind.name;
        EXPECT_EQ(stored(kind)[0][3], "12") << kind.name;
    }
}

TEST_F(EntryDialogs, SaveStopsInAFieldWhoseRuleRefusesItsText) {
    struct Case {
        const Kind& kind;
        const char* field;
        const char* keys;
        std::string message;
    };
    // Each field's own leave rule refuses the text before Save goes further, and each has its own
    // message.
    const Case cases[] = {
        {income, "MaskEdit1", "2/30/26", "Invalid Date Entered"},
        {expense, "MaskEdit2", "13/1/26", "Invalid Date Entered"},
        {income, "MaskEdit2", "1-2", "'1-2.' is not a valid floating point value"},
        {expense, "MaskEdit1", " ", "'        ' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " " + c.field);
        messages.shown.clear();
        show(c.kind, 0);
        activate();
        MaskEdit& field = mask(c.field);
        field.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&field, c.keys);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(shown(), (std::vector<std::string>{c.message}));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &field);
        EXPECT_TRUE(stored(c.kind).empty());
        // A click on Save does the same: the button takes no focus.
        QTest::mouseClick(&button("BtnSave"), Qt::LeftButton);
        EXPECT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(QApplication::focusWidget(), &field);
    }
}

TEST_F(EntryDialogs, AMonthOfRecordsCanBeEnteredByKeyboardAlone) {
    struct Case {
        const Kind& kind;
        QString first;  // from the first field, with the whole text selected
        QString second; // after "Add another" answered Yes
        std::vector<Stored> records;
    };
    const Case cases[] = {
        {income,
         "3/1/26\t45.5\tLawn care\t\u2193\n",
         "\t20\n",
         {{"20260301", "7", "1", "45.5", "Lawn care"}, {"20260301", "7", "1", "20", ""}}},
        {expense,
         "101\t3/1/26\tHardware\t12.3\tnails\t\u2193\t\u2193\n",
         "102\t\t\t7\n",
         {{"20260301", "5", "4", "12.3", "101", "Hardware", "nails"},
          {"20260301", "5", "4", "7", "102", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        messages = test::ScriptedMessages({MsgResult::Yes, MsgResult::No});
        show(c.kind, 0);
        activate();
        // A MaskEdit is a QLineEdit, so the cast gives the focused first field, which must be
        // MaskEdit1.
        auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_EQ(first, dialog->findChild<QWidget*>("MaskEdit1"));
        // QLineEdit::text names the base class, so the check is that the widget's whole text is
        // selected.
        EXPECT_EQ(first->selectedText(), first->QLineEdit::text()) << "typing replaces it all";
        type(c.first);
        ASSERT_TRUE(dialog->isVisible());
        // After Yes the focus is back in the first field with all its text selected, ready for the
        // next record.
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(first->selectedText(), first->QLineEdit::text());
        type(c.second);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(stored(c.kind), c.records);
    }
}

TEST_F(EntryDialogs, EnterOnAFocusedButtonPressesThatButton) {
    show(income, 0);
    activate();
    // Enter on a focused Cancel presses Cancel rather than the default Save, so nothing is stored
    // and no question is asked.
    button("BtnCancel").setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button("BtnCancel"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(stored(income).empty());
}

} // namespace
} // namespace plr

// The rate change, payment import and archive dialogs shown offscreen on a data directory:
// their controls, texts and defaults, the date and rate field rules, their buttons run to the
// end, the file dialog of the import played by a script, and the main window's four commands.
#include "app/QRMMain.h"
#include "data/Convert.h"
#include "data/xbase/Code4.h"
#include "ledger/LedgerTexts.h"
#include "tools/ArchiveU.h"
#include "tools/PmtImportU.h"
#include "tools/RateChangeU.h"
#include "ui/AppState.h"
#include "ui/Help.h"
#include "ui/MaskEdit.h"

#include "../ledger/WriteFault.h"
#include "LedgerWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <deque>
#include <fstream>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::Click;
using test::ModalScript;

// The open-file dialog, played by a script: each answer is a file or nothing (Cancel).
class ScriptedFiles final : public FileDialogs {
  public:
    // Fails the test if called: none of these dialogs saves a file.
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QString&,
                                    const QString&) override {
        ADD_FAILURE() << "the bulk operations save no file";
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget*, const QString& initial,
                                    const QString& filter) override {
        // Every request is recorded with its starting path and filter, whether or not an answer is
        // left.
        asked.push_back({initial, filter});
        // A request beyond the script fails the test and answers as Cancel.
        if (answers.empty()) {
            ADD_FAILURE() << "an open-file dialog beyond the script";
            return std::nullopt;
        }
        // Answers are used in the order given; nullopt plays Cancel.
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Filled by the test before it clicks Browse.
    std::deque<std::optional<QString>> answers;
    std::vector<std::pair<QString, QString>> asked;
};

// The path as text, for comparison with what the dialog shows.
QString Text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Writes a table named pmt holding two payments, the second with spaces around its invoice number,
// which the import must trim.
void WritePayments(const fs::path& dir) {
    fs::create_directories(dir);
    xbase::Code4 code4(dir);
    // Amount as numeric 10 with 2 decimals, invoice number as 8 characters, and the date as a date
    // field.
    const std::vector<xbase::FieldDef> fields = {
        {"PAMT", 'N', 10, 2}, {"IVNO", 'C', 8}, {"PDATE", 'D', 8}};
    xbase::Data4* data = code4.create("pmt", fields);
    for (const auto& [date, amount, invoice] :
         {std::tuple{"20260105", "150.00", "1042"}, {"20260310", "20.25", " 1043 "}}) {
        data->appendBlank();
        data->field("PDATE")->assign(date);
        data->field("PAMT")->assign(amount);
        data->field("IVNO")->assign(invoice);
    }
    // The table is closed before any dialog reads it.
    code4.closeAll();
}

// The controls that take the focus with Tab, in their order, from the first one named.
QStringList TabOrder(QWidget& window, const QStringList& names) {
    // Walks the focus chain once round from the first name, keeping each listed name the first
    // time it is met; a name missing from the chain is left out, so the comparison catches it.
    QWidget* first = window.findChild<QWidget*>(names.front());
    QStringList order;
    QWidget* at = first;
    do {
        if (names.contains(at->objectName()) && !order.contains(at->objectName()))
            order << at->objectName();
        // The chain is circular, so the loop ends on coming back to first.
        at = at->nextInFocusChain();
    } while (at != first);
    return order;
}

// Each item is trimmed of any spaces around it.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i).trimmed();
    return items;
}

// Finds the help window among all widgets and gives the page its browser shows, or an empty URL
// when no help window exists.
QUrl HelpShown() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == "HelpWindow")
            return widget->findChild<QTextBrowser*>()->source();
    return {};
}

// The shared data: a fiscal year starting in month 7 on day 1, two expense and two income
// accounts, two folders, and two expenses of 100 a year apart, under a fixed clock.
class BulkDialogs : public test::LedgerWindowsTest {
  protected:
    void SetUp() override {
        LedgerWindowsTest::SetUp();
        test::AppendRecords(dir.path(), "PLR1", {{{{"FYMONTH", "7"}, {"FYDAY", "1"}}}});
        test::AddAccounts(dir.path(), "ACC", {{5, "Mileage"}, {7, "Supplies"}});
        test::AddAccounts(dir.path(), "ACCI", {{3, "Sales"}, {4, "Consulting"}});
        test::AddFolders(dir.path(), {{1, "Shop"}, {2, "Jobs"}});
        test::AppendRecords(dir.path(), "EXP5",
                            {{{{"EXPDATE", "20260110"}, {"ACCNO", "5"}, {"AMOUNT", "100"}}},
                             {{{"EXPDATE", "20250110"}, {"ACCNO", "5"}, {"AMOUNT", "100"}}}});
        // Replaces the clock, so the date fields' defaults come out the same on every run;
        // TearDown puts it back.
        SetClockForTesting([] { return EncodeDate(2026, 3, 15) + 0.5; });
        // Loads PLR1's settings, the fiscal year start among them, and closes the table, as
        // start-up does.
        readSettings();
    }
    void TearDown() override {
        // Closes every table the test left open, then restores the clock.
        db.Code4Handle.closeAll();
        SetClockForTesting(nullptr);
    }

    // As start-up does.
    void readSettings() {
        OpenPLR1(db);
        LoadPLR1(db);
        db.Code4Handle.closeAll();
    }

    // Only the texts of the messages shown, in the order shown.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& message : messages.shown)
            texts.push_back(message.text);
        return texts;
    }

    // Closes the program's tables and reads EXP5 back on a handle of its own, giving each trimmed
    // AMOUNT in record order.
    std::vector<std::string> amounts() {
        db.Code4Handle.closeAll();
        std::vector<std::string> result;
        xbase::Code4 code4(dir.path());
        xbase::Data4* data = code4.open("EXP5");
        // Reads on until top or skip returns something other than r4success, which ends the loop
        // past the last record.
        for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
            result.emplace_back(Trimmed(data->field("AMOUNT")->str()));
        return result;
    }

    // Focus moves need an active window; the assertion records a fatal failure if it never becomes
    // active.
    static void activate(QDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    AppState state;
    test::ProgressRecorder progress;
    // The shared db, state, messages, guard and progress recorder that every tool dialog is built
    // with.
    ToolForm::Context context{db, state, messages, guard, progress};
};

// ---- Rate change ----------------------------------------------------------------------------

class RateChangeDialog : public BulkDialogs {
  public:
    // Opens the two tables the dialog reads, then builds a new dialog, which replaces and destroys
    // any earlier one.
    TRateChange& show() {
        OpenACC(db);
        OpenEXP5(db);
        dialog = std::make_unique<TRateChange>(context);
        dialog->show();
        return *dialog;
    }
    MaskEdit& mask(const char* name) { return Child<MaskEdit>(*dialog, name); }
    void type(const char* name, const char* text) { mask(name).setText(text); }

    std::unique_ptr<TRateChange> dialog;
};

TEST_F(RateChangeDialog, StartsWithBothRatesAtOneFromNewYearsDayToToday) {
    show();
    EXPECT_EQ(dialog->windowTitle(), "Rate Change");
    EXPECT_EQ(Child<QLabel>(*dialog, "Label6").text(),
              "This option is provided to update rate based expenses in the event of a "
              "retroactive change in the allowable rate (e.g., Distance based auto travel "
              "expenses).");
    EXPECT_EQ(Child<QLabel>(*dialog, "Label7").text(),
              "The selected account must include only expenses that are based on the rate to "
              "be changed.");
    for (auto [label, text] : {std::pair{"Label3", "Apply to Account:"},
                               {"Label4", "Old Expense Rate:"},
                               {"Label5", "New Expense Rate:"},
                               {"Label1", "Apply to Expenses Dated from:"},
                               {"Label2", "Through:"}})
        EXPECT_EQ(Child<QLabel>(*dialog, label).text(), text);
    const QComboBox& accounts = Child<QComboBox>(*dialog, "ComboBox1");
    // Each item reads as number, dash, description.
    EXPECT_EQ(Items(accounts), QStringList({"5 - Mileage", "7 - Supplies"}));
    EXPECT_EQ(accounts.currentIndex(), 0);
    EXPECT_TRUE(accounts.isEditable());
    EXPECT_EQ(mask("MaskEdit1").editMask(), "!#####.9999;1;_");
    // Both rates start at 1 with four decimals, right-aligned in the mask.
    EXPECT_EQ(mask("MaskEdit1").text(), "    1.0000");
    EXPECT_EQ(mask("MaskEdit2").text(), "    1.0000");
    // From the first day of the clock's year through the clock's own day.
    EXPECT_EQ(mask("MaskEdit3").text(), " 1/ 1/26");
    EXPECT_EQ(mask("MaskEdit4").text(), " 3/15/26");
    EXPECT_TRUE(Child<QPushButton>(*dialog, "BtnApply").isEnabled());
    // TabOrder keeps only these names, so this is the full Tab sequence among them.
    EXPECT_EQ(TabOrder(*dialog, {"ComboBox1", "MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4",
                                 "BtnApply", "BtnCancel", "BitBtn1"}),
              QStringList({"ComboBox1", "MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4",
                           "BtnApply", "BtnCancel", "BitBtn1"}));
    // The sizes are lower bounds; the layout may make the dialog larger.
    EXPECT_GE(dialog->width(), 427);
    EXPECT_GE(dialog->height(), 311);
    EXPECT_TRUE(messages.shown.empty());
    // The help button opens the dialog's help page.
    Click(*dialog, "BitBtn1");
    EXPECT_EQ(HelpShown(), HelpContextUrl(540));
}

TEST_F(RateChangeDialog, TheRateMasksFollowTheLocalesDecimalSeparator) {
    // A comma as the decimal separator changes the mask's separator and the default text alike.
    state.locale.decimalSeparator = ',';
    state.locale.thousandsSeparator = '.';
    show();
    EXPECT_EQ(mask("MaskEdit2").editMask(), "!#####,9999;1;_");
    EXPECT_EQ(mask("MaskEdit2").text(), "    1,0000");
}

TEST_F(RateChangeDialog, WithoutExpenseAccountsApplyIsSwitchedOff) {
    // A fresh data directory has no expense accounts.
    test::TestDir empty;
    test::CreateDataFiles(empty.path());
    Database other(empty.path());
    OpenACC(other);
    OpenEXP5(other);
    // Built on a context of its own over the empty database.
    TRateChange lonely({other, state, messages, guard, progress});
    lonely.show();
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "Expense Accounts must be defined before entering Expense Records"}));
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    // Besides the message, Apply stays disabled.
    EXPECT_FALSE(Child<QPushButton>(lonely, "BtnApply").isEnabled());
    other.Code4Handle.closeAll();
}

TEST_F(RateChangeDialog, TheSeparatorKeyNormalisesTheRateTypedSoFar) {
    show();
    // The typed digits fill the places before the separator, and the decimals stay blank.
    type("MaskEdit1", "12");
    EXPECT_EQ(mask("MaskEdit1").text(), "   12.    ");
    // The separator key completes the rate to four decimals, so 12 becomes 12.0000.
    QTest::keyClick(&mask("MaskEdit1"), '.');
    EXPECT_EQ(mask("MaskEdit1").text(), "   12.0000");

    // "1-2" is not a number.
    type("MaskEdit2", "1-2");
    const QString before = mask("MaskEdit2").text();
    QTest::keyClick(&mask("MaskEdit2"), '.');
    // The message quotes the field's text with every blank removed.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"'" + before.simplified().remove(' ').toStdString() +
                                        "' is not a valid floating point value"}));
    // A refused rate leaves the text as it was.
    EXPECT_EQ(mask("MaskEdit2").text(), before);
}

TEST_F(RateChangeDialog, ApplyScalesTheExpensesAndCloses) {
    show();
    type("MaskEdit1", "0.5000");
    type("MaskEdit2", "0.6000");
    Click(*dialog, "BtnApply");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty());
    // Scaled by new over old: 100 × 0.6 / 0.5 = 120 for the expense in the date range, while the
    // one of the year before stays 100.
    EXPECT_EQ(amounts(), (std::vector<std::string>{"120.00", "100.00"}));
}

TEST_F(RateChangeDialog, ARefusedApplyLeavesTheDialogOpenAndTheExpensesAlone) {
    struct Case {
        const char* what;
        std::function<void(RateChangeDialog&)> enter;
        std::string message;
    };
    // Both defaults are 1, so applying untouched finds the rates equal.
    const Case cases[] = {
        {"both rates 1", [](RateChangeDialog&) {}, "RATES MUST NOT BE EQUAL"},
        {"a rate 0", [](RateChangeDialog& t) { t.type("MaskEdit1", "0"); },
         "RATES MUST BE NON-ZERO"},
        {"an account typed into the box",
         [](RateChangeDialog& t) {
             // A rate of 2 against 1 passes the rate checks, so only the account can be refused.
             t.type("MaskEdit1", "2");
             // Text typed into the editable box that is no item of its list leads to the
             // conversion error.
             Child<QComboBox>(*t.dialog, "ComboBox1").setEditText("Mileage");
         },
         "Data Conversion Error. Please check values and try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        // A new dialog for each case, so no field carries over from the last one.
        show();
        c.enter(*this);
        Click(*dialog, "BtnApply");
        EXPECT_EQ(shown(), (std::vector<std::string>{c.message}));
        EXPECT_TRUE(dialog->isVisible());
        // Both expenses keep their 100.
        EXPECT_EQ(amounts(), (std::vector<std::string>{"100.00", "100.00"}));
    }
}

TEST_F(RateChangeDialog, ADateFieldIsCheckedWhenLeftAndBeforeApply) {
    show();
    // The focus moves below need an active window.
    activate(*dialog);
    type("MaskEdit3", "1/5/26");
    // exited is emitted directly, as leaving the field would emit it, and the date is re-aligned.
    emit mask("MaskEdit3").exited();
    EXPECT_EQ(mask("MaskEdit3").text(), " 1/ 5/26");

    // A valid pair of rates, so Apply goes on to check the dates.
    type("MaskEdit1", "0.5000");
    mask("MaskEdit4").setFocus();
    // The 30th of February is not a date.
    type("MaskEdit4", "2/30/26");
    Click(*dialog, "BtnApply");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Invalid Date Entered"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(amounts(), (std::vector<std::string>{"100.00", "100.00"}));
    // Lets the queued focus change run before the focus is read.
    QApplication::processEvents();
    // The focus ends in the refused date field.
    EXPECT_EQ(dialog->focusWidget(), &mask("MaskEdit4"));
}

// ---- Payment import -------------------------------------------------------------------------

class PmtImportDialog : public BulkDialogs {
  protected:
    // Opens the three tables the import reads, and builds the dialog with the scripted file
    // dialogs and root as the directory searched beside the data directory.
    TPmtImport& make() {
        OpenINC5(db);
        OpenFOLDER(db);
        OpenACCI(db);
        dialog = std::make_unique<TPmtImport>(context, files, root.path());
        return *dialog;
    }
    TPmtImport& show() {
        make().show();
        return *dialog;
    }
    MaskEdit& mask(const char* name) { return Child<MaskEdit>(*dialog, name); }
    // Edit1 shows the path of the payment file.
    QString path() { return Child<QLineEdit>(*dialog, "Edit1").text(); }

    // Reads INC5 back on a handle of its own: date, account, folder, amount and description for
    // each record, plus a mark when it is deleted.
    std::vector<std::string> imported() {
        db.Code4Handle.closeAll();
        std::vector<std::string> result;
        xbase::Code4 code4(dir.path());
        xbase::Data4* data = code4.open("INC5");
        for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
            result.push_back(data->field("INCDATE")->str() + " " +
                             std::to_string(data->field("INCACC")->asInt()) + " " +
                             std::to_string(data->field("FOLNO")->asInt()) + " " +
                             std::string(Trimmed(data->field("INCAMT")->str())) + " " +
                             std::string(Trimmed(data->field("INCDESC")->str())) +
                             (data->deleted() ? " deleted" : ""));
        return result;
    }

    test::TestDir root;
    ScriptedFiles files;
    std::unique_ptr<TPmtImport> dialog;
};

TEST_F(PmtImportDialog, StartsAtTheFiscalYearWithThePaymentFileOfTheDataDirectory) {
    WritePayments(dir.path());
    show();
    EXPECT_EQ(dialog->windowTitle(), "Import Lumbo Payment (Income) Data");
    EXPECT_EQ(Child<QPushButton>(*dialog, "BtnBrowse").text().remove('&'),
              "Korvel / Lumbo Directory");
    for (auto [label, text] : {std::pair{"Label1", "Import Income Beginning:"},
                               {"Label2", "Through:"},
                               {"Label3", "Import to Account:"},
                               {"Label4", "Import to Folder:"}})
        EXPECT_EQ(Child<QLabel>(*dialog, label).text(), text);
    // The payment file of the data directory shows as "Pmt.dbf" alone, without its directory.
    EXPECT_EQ(path(), "Pmt.dbf");
    EXPECT_FALSE(Child<QLineEdit>(*dialog, "Edit1").isEnabled());
    // The start of the fiscal year that holds the clock's day: the day is in month 3, before the
    // start month 7, so the year began in month 7 of the year before.
    EXPECT_EQ(mask("MaskEdit1").text(), " 7/ 1/25");
    EXPECT_EQ(mask("MaskEdit2").text(), " 3/15/26");
    EXPECT_EQ(Items(Child<QComboBox>(*dialog, "ComboBox1")),
              QStringList({"3 - Sales", "4 - Consulting"}));
    EXPECT_EQ(Items(Child<QComboBox>(*dialog, "ComboBox2")), QStringList({"1 - Shop", "2 - Jobs"}));
    EXPECT_TRUE(Child<QPushButton>(*dialog, "BtnImport").isEnabled());
    // The focus starts in the first date.
    EXPECT_EQ(dialog->focusWidget(), &mask("MaskEdit1"));
    EXPECT_EQ(TabOrder(*dialog, {"BtnBrowse", "Edit1", "MaskEdit1", "MaskEdit2", "ComboBox1",
                                 "ComboBox2", "BtnImport", "BtnCancel", "BitBtn1"}),
              QStringList({"BtnBrowse", "Edit1", "MaskEdit1", "MaskEdit2", "ComboBox1", "ComboBox2",
                           "BtnImport", "BtnCancel", "BitBtn1"}));
    EXPECT_GE(dialog->width(), 427);
    EXPECT_GE(dialog->height(), 273);
    EXPECT_TRUE(messages.shown.empty());
    Click(*dialog, "BitBtn1");
    EXPECT_EQ(HelpShown(), HelpContextUrl(520));
}

TEST_F(PmtImportDialog, OtherwiseThePaymentFileUnderVynIsFound) {
    // The data directory holds no payment file, so the one in the subdirectory of root is found
    // and shown with its full path.
    WritePayments(root / "VYN");
    show();
    EXPECT_EQ(path(), Text(root / "VYN" / "pmt.dbf"));
}

TEST_F(PmtImportDialog, WithoutIncomeAccountsOrFoldersImportIsSwitchedOff) {
    test::TestDir empty;
    test::CreateDataFiles(empty.path());
    // A fiscal year starting in month 1; the settings are loaded before the dialog's tables are
    // opened.
    test::AppendRecords(empty.path(), "PLR1", {{{{"FYMONTH", "1"}, {"FYDAY", "1"}}}});
    Database other(empty.path());
    OpenPLR1(other);
    LoadPLR1(other);
    other.Code4Handle.closeAll();
    OpenINC5(other);
    OpenFOLDER(other);
    OpenACCI(other);
    TPmtImport lonely({other, state, messages, guard, progress}, files, root.path());
    lonely.show();
    // Both missing tables are reported, accounts first.
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "Income Accounts must be defined before importing Income Records",
                           "Folders must be defined before importing Income Records"}));
    EXPECT_FALSE(Child<QPushButton>(lonely, "BtnImport").isEnabled());
    // With no payment file anywhere, the path stays empty.
    EXPECT_EQ(Child<QLineEdit>(lonely, "Edit1").text(), "");
    other.Code4Handle.closeAll();
}

TEST_F(PmtImportDialog, BrowsingTakesThePaymentFileOfTheDirectoryTheUserEndedIn) {
    WritePayments(root / "lumbo");
    std::ofstream(root / "lumbo" / "notes.txt") << "x";
    fs::create_directories(root / "other");
    // In order: a file beside the payments, a file in a directory without them, and Cancel.
    files.answers = {Text(root / "lumbo" / "notes.txt"), Text(root / "other" / "x.dbf"),
                     std::nullopt};
    show();
    Click(*dialog, "BtnBrowse");
    // Picking any file in a directory leads to that directory's payment file.
    EXPECT_EQ(path(), Text(root / "lumbo" / "pmt.dbf"));
    Click(*dialog, "BtnBrowse");
    Click(*dialog, "BtnBrowse");
    EXPECT_EQ(path(), Text(root / "lumbo" / "pmt.dbf"));
    // Two refusals, each naming a path followed by a DOS line break.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{(root / "other" / "x.dbf").string() +
                                            "\r\nis not a valid Lumbo Payment file. Try again.",
                                        (root / "lumbo" / "pmt.dbf").string() +
                                            "\r\nis not a valid Lumbo Payment file. Try again."}));
    ASSERT_EQ(files.asked.size(), 3u);
    // The first request has no starting path, and its filter lists three spellings of the file
    // name.
    EXPECT_EQ(files.asked[0], std::pair(QString(), QString("Lumbo Payment File (pmt.dbf PMT.DBF "
                                                           "Pmt.dbf)")));
    // The second request starts at the file the first one took.
    EXPECT_EQ(files.asked[1].first, Text(root / "lumbo" / "pmt.dbf"));

    // Cancelled while the data directory holds a payment file: that file.
    WritePayments(dir.path());
    files.answers = {std::nullopt};
    Click(*dialog, "BtnBrowse");
    EXPECT_EQ(path(), Text(dir / "pmt.dbf"));
}

TEST_F(PmtImportDialog, ImportLoadsThePaymentsAndCloses) {
    WritePayments(dir.path());
    make();
    // Stays -1 until exec returns.
    int result = -1;
    {
        // The script acts on the modal dialog once exec shows it; mask() reaches the same dialog's
        // field.
        ModalScript script({[&](QDialog& shown) {
            mask("MaskEdit1").setText("1/1/26");
            // Index 1 picks account 4 and folder 2, as the imported records show.
            Child<QComboBox>(shown, "ComboBox1").setCurrentIndex(1);
            Child<QComboBox>(shown, "ComboBox2").setCurrentIndex(1);
            Click(shown, "BtnImport");
        }});
        result = dialog->exec();
    }
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty());
    // The progress box is shown first and hidden last.
    EXPECT_EQ(progress.steps.front(), "show Loading Payments");
    EXPECT_EQ(progress.steps.back(), "hide ");
    // Each payment becomes an income record: date, account 4, folder 2, amount, and a description
    // built from the invoice number with its spaces trimmed.
    EXPECT_EQ(imported(),
              (std::vector<std::string>{"20260105 4 2 150.00 Payment on Invoice #1042",
                                        "20260310 4 2 20.25 Payment on Invoice #1043"}));
}

TEST_F(PmtImportDialog, AnImportThatStopsShowsTheDialogAgainAfresh) {
    WritePayments(root / "lumbo");
    files.answers = {Text(root / "lumbo" / "pmt.dbf")};
    make();
    QStringList pathsShown;
    int result = -1;
    {
        // Writing INC5.dbf fails while this object lives, so the import stops partway.
        test::WriteFault full(dir / "INC5.dbf", 0);
        // Two scripted showings, because the dialog appears again after the failed import.
        ModalScript script({[&](QDialog& shown) {
                                Click(shown, "BtnBrowse");
                                pathsShown << path();
                                mask("MaskEdit1").setText("1/1/26");
                                Click(shown, "BtnImport");
                            },
                            [&](QDialog& shown) {
                                pathsShown << path();
                                // The second showing is fresh: the date is back at the fiscal year
                                // start and the path is empty.
                                EXPECT_EQ(mask("MaskEdit1").text(), " 7/ 1/25");
                                Click(shown, "BtnCancel");
                            }});
        result = dialog->exec();
        // Both modal windows were the import dialog.
        EXPECT_EQ(script.windows, QStringList({"TPmtImport", "TPmtImport"}));
    }
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(pathsShown, QStringList({Text(root / "lumbo" / "pmt.dbf"), ""}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Import failed. Try again later."}));
    // The progress box ends hidden although the import stopped.
    EXPECT_EQ(progress.steps.back(), "hide ");
}

TEST_F(PmtImportDialog, ImportWithoutAPaymentFileAsksForOne) {
    // Neither the data directory nor root holds a payment file, so the path is empty.
    show();
    Click(*dialog, "BtnImport");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Please Choose Lumbo Payment file."}));
    EXPECT_TRUE(dialog->isVisible());
}

// ---- Archive --------------------------------------------------------------------------------

class ArchiveDialog : public BulkDialogs {
  protected:
    // The mode is set before show, so the captions fit it from the start.
    TArchive& show(bool archive) {
        dialog = std::make_unique<TArchive>(context);
        dialog->setArchiveMode(archive);
        dialog->show();
        return *dialog;
    }
    MaskEdit& mask(const char* name) { return Child<MaskEdit>(*dialog, name); }

    // Reads each EXP5 record's ARCHIVE flag in record order, on a handle of its own.
    std::vector<bool> flags() {
        std::vector<bool> result;
        xbase::Code4 code4(dir.path());
        xbase::Data4* data = code4.open("EXP5");
        for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
            result.push_back(data->field("ARCHIVE")->isTrue());
        return result;
    }

    std::unique_ptr<TArchive> dialog;
};

TEST_F(ArchiveDialog, CaptionsFollowTheModeAndTheRangeIsTheLastCompleteFiscalYear) {
    struct Case {
        bool archive;
        const char* caption;
        const char* label;
    };
    for (const Case& c : {Case{true, "Archive Income & Expenses", "Archive Data From:"},
                          Case{false, "De-Archive Income & Expenses", "De-Archive Data From:"}}) {
        SCOPED_TRACE(c.caption);
        show(c.archive);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(Child<QLabel>(*dialog, "Label1").text(), c.label);
        EXPECT_EQ(Child<QLabel>(*dialog, "Label2").text(), "Through:");
        // The last complete fiscal year: the current one began in month 7 of the year before, so
        // the range is the year before that, ending the day before it.
        EXPECT_EQ(mask("MaskEdit1").text(), " 7/ 1/24");
        EXPECT_EQ(mask("MaskEdit2").text(), " 6/30/25");
    }
    EXPECT_EQ(TabOrder(*dialog, {"MaskEdit1", "MaskEdit2", "BtnOK", "BtnCancel", "BitBtn1"}),
              QStringList({"MaskEdit1", "MaskEdit2", "BtnOK", "BtnCancel", "BitBtn1"}));
    // The sizes are lower bounds.
    EXPECT_GE(dialog->width(), 318);
    EXPECT_GE(dialog->height(), 186);
    Click(*dialog, "BitBtn1");
    EXPECT_EQ(HelpShown(), HelpContextUrl(430));
}

TEST_F(ArchiveDialog, OkFlagsTheRangeAndClosesWithEveryTableClosed) {
    show(true);
    Click(*dialog, "BtnOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The dialog leaves neither table open.
    EXPECT_EQ(db.Code4Handle.find("EXP5"), nullptr);
    EXPECT_EQ(db.Code4Handle.find("INC5"), nullptr);
    // Two progress steps, at 50 and 100, between show and hide.
    EXPECT_EQ(progress.steps,
              (std::vector<std::string>{"show Archiving Data", "50", "100", "hide "}));
    // Only the expense of the year before falls in the range and is flagged.
    EXPECT_EQ(flags(), (std::vector<bool>{false, true}));

    // De-archiving over a range that covers both expenses clears the flag again.
    show(false);
    mask("MaskEdit1").setText("1/1/25");
    mask("MaskEdit2").setText("12/31/26");
    Click(*dialog, "BtnOK");
    EXPECT_EQ(flags(), (std::vector<bool>{false, false}));
}

TEST_F(ArchiveDialog, ADateThatIsNoDateKeepsTheDialogOpenInThatField) {
    show(true);
    mask("MaskEdit2").setText("2/30/26");
    Click(*dialog, "BtnOK");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Invalid Date Entered"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), &mask("MaskEdit2"));
    // Nothing was flagged and the progress box never appeared.
    EXPECT_EQ(flags(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(progress.steps.empty());
}

// ---- The main window's commands ----------------------------------------------------------------

TEST_F(BulkDialogs, TheMainWindowsCommandsShowTheirDialogsOnTheirTables) {
    struct Case {
        const char* button;
        const char* dialog;
        QString caption;
        std::vector<const char*> open; // the tables open while the dialog is up, as listed
    };
    // Archive and De-Archive share TArchive in its two modes, and neither opens a table while
    // shown.
    const Case cases[] = {
        {"BtnRateChange", "TRateChange", "Rate Change", {"ACC", "EXP5"}},
        {"BtnImport",
         "TPmtImport",
         "Import Lumbo Payment (Income) Data",
         {"ACCI", "FOLDER", "INC5"}},
        {"BtnArchive", "TArchive", "Archive Income & Expenses", {}},
        {"BtnDeArchive", "TArchive", "De-Archive Income & Expenses", {}},
    };
    // The splash clock is driven by hand: a pause advances now at once, so the splash takes no
    // real time.
    TFormMain::Clock::time_point now{};
    // The last argument records exit codes, and none are expected.
    TFormMain form(db, state, messages, [this](int code) { ended.push_back(code); });
    form.setSplashClock(
        {[&] { return now; }, [&](TFormMain::Clock::duration pause) { now += pause; }});
    // FormShow must succeed before any command is tried.
    ASSERT_TRUE(form.FormShow());
    ScriptedFiles noFiles;
    // The import dialog the form owns gets scripted file dialogs with no answers, so any request
    // fails the test.
    form.findChild<TPmtImport*>("TPmtImport")->setFileDialogs(noFiles);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<std::string> open;
        QString caption;
        {
            // Runs while the dialog is modal: records its caption and which tables are open, then
            // cancels.
            ModalScript script({[&](QDialog& dialog) {
                caption = dialog.windowTitle();
                for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5", "PLR1"})
                    if (db.Code4Handle.find(table))
                        open.push_back(table);
                Click(dialog, "BtnCancel");
            }});
            Child<QToolButton>(form, c.button).click();
            EXPECT_EQ(script.windows, QStringList({c.dialog}));
        }
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(open, std::vector<std::string>(c.open.begin(), c.open.end()));
        // After Cancel, every table the commands use is closed again.
        for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"})
            EXPECT_EQ(db.Code4Handle.find(table), nullptr) << table;
    }
    // None of the commands ended the program.
    EXPECT_TRUE(ended.empty());
}

} // namespace
} // namespace plr

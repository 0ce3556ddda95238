/*
 * Tests the program-setup page against a real PLR1 settings table in a temporary directory. The
 * fixture writes that table with an extra field of its own, runs the start-up load, closes the
 * table and fills the page. Each test then drives the page's exit handlers, focus changes or
 * buttons, and reads the table back through a separate engine handle. ScriptedSetupPage answers
 * the font and page-setup dialogs with preset choices, and RecordedMessages collects every box the
 * page would show. Accepted edits must reach both db.SetupBuf and the disk, with OTHER intact and
 * no table left open. A refusal must show exactly one box, keep the focus where it was and change
 * nothing.
 */
#include "app/SetupPage.h"

#include "RecordedMessages.h"
#include "TestDir.h"
#include "ui/MaskEdit.h"
#include "data/Tables.h"
#include "data/xbase/Code4.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plr {
namespace {

using test::RecordedMessages;

// Drops only trailing blanks, so fixed-width character fields compare equal to their text. If the
// string is all blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, so everything is
// erased: "   " becomes "".
std::string TrimmedEnd(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// What PLR1 holds on disk, read straight through the engine, texts without their padding.
struct StoredSettings {
    int FyMonth;
    int FyDay;
    std::string FontName;
    int FontSize;
    std::string Other;

    // The defaulted comparison checks all five members, so a single EXPECT_EQ also proves that the
    // foreign OTHER field survived a save.
    bool operator==(const StoredSettings&) const = default;
};

// gtest calls this to print a failing StoredSettings, for example as 1/31 'Courier New'@10 'keep
// me'.
void PrintTo(const StoredSettings& s, std::ostream* os) {
    *os << s.FyMonth << "/" << s.FyDay << " '" << s.FontName << "'@" << s.FontSize << " '"
        << s.Other << "'";
}

// A stand-in for the user in the font and page setup dialogs.
class ScriptedSetupPage : public SetupPage {
  public:
    using SetupPage::SetupPage;

    // When this is left empty, chooseFont hands back the current font unchanged, which is how a
    // cancelled dialog is played.
    std::optional<QFont> fontChoice; // nothing: the dialog is cancelled
    QPageLayout::Orientation orientationChoice = QPageLayout::Portrait;

  protected:
    // Neither override opens a window. The font comes from fontChoice, and page setup only sets
    // the orientation on the printer it is given.
    QFont chooseFont(const QFont& current) override { return fontChoice.value_or(current); }
    void runPageSetup(QPrinter& printer) override { printer.setPageOrientation(orientationChoice); }
};

class SetupPageTest : public ::testing::Test {
  protected:
    // The inner block closes its own Code4 before the program opens the table, so the record
    // written here is on disk when OpenPLR1 reads it.
    void SetUp() override {
        {
            // A settings table written by another tool, with a field of its own.
            xbase::Code4 code4(dir.path());
            // OTHER sits between the day and font fields, so the page must address fields by name
            // and leave the one it does not know alone.
            const std::vector<xbase::FieldDef> fields = {{"FYMONTH", 'N', 2, 0},
                                                         {"FYDAY", 'N', 2, 0},
                                                         {"OTHER", 'C', 10, 0},
                                                         {"FONTNAME", 'C', 60, 0},
                                                         {"FONTSIZE", 'N', 3, 0}};
            xbase::Data4* plr1 = code4.create("PLR1", fields);
            plr1->appendBlank();
            plr1->field("FYMONTH")->assignInt(1);
            plr1->field("FYDAY")->assignInt(31);
            plr1->field("OTHER")->assign("keep me");
            plr1->field("FONTNAME")->assign("Courier New");
            plr1->field("FONTSIZE")->assignInt(10);
            code4.closeAll();
        }
        // Start-up reads the settings once and closes the table again.
        OpenPLR1(db);
        // LoadPLR1 fills db.SetupBuf. Closing right after means every test starts with PLR1
        // closed, which tablesOpen later checks is restored after each save.
        LoadPLR1(db);
        db.Code4Handle.closeAll();
        // Copies the loaded settings into the page's edits; the tests below read them from there.
        page.fill();
    }

    // Uses a second, independent handle, so the values come from the file rather than from db's
    // buffer. top() moves to the single record.
    StoredSettings stored() {
        xbase::Code4 code4(dir.path());
        xbase::Data4* plr1 = code4.open("PLR1");
        plr1->top();
        StoredSettings s{plr1->field("FYMONTH")->asInt(), plr1->field("FYDAY")->asInt(),
                         TrimmedEnd(plr1->field("FONTNAME")->str()),
                         plr1->field("FONTSIZE")->asInt(), TrimmedEnd(plr1->field("OTHER")->str())};
        code4.closeAll();
        return s;
    }

    // Changes one numeric field on disk without going through the page, so a test can see whether
    // the page writes its own value back.
    void storeDirectly(const char* field, int value) {
        xbase::Code4 code4(dir.path());
        xbase::Data4* plr1 = code4.open("PLR1");
        plr1->top();
        plr1->field(field)->assignInt(value);
        code4.closeAll();
    }

    // Throws instead of returning null, so a renamed widget fails the test with its name rather
    // than dereferencing a null pointer.
    template <class Widget> Widget& control(const char* name) {
        auto* widget = page.findChild<Widget*>(name);
        if (!widget)
            throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }

    MaskEdit& month() { return control<MaskEdit>("MaskEdit3"); }
    MaskEdit& day() { return control<MaskEdit>("MaskEdit4"); }

    // The page up on screen, active, with the focus in field.
    void focusInto(MaskEdit& field) {
        // The window is shown and activated, and its events are processed, before setFocus.
        // Otherwise focusWidget would not report the field and the refusal tests could not check
        // where the focus went.
        page.show();
        page.activateWindow();
        QApplication::processEvents();
        field.setFocus(Qt::MouseFocusReason);
    }

    // Delivers a focus-out straight to the field without moving the real focus, so only the reason
    // decides whether the page runs its exit rule.
    void leave(MaskEdit& field, Qt::FocusReason reason) {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(&field, &focusOut);
    }

    bool tablesOpen() { return db.Code4Handle.find("PLR1") != nullptr; }

    // Members are built in declaration order and destroyed in reverse. The application comes
    // before any widget or printer, dir comes before db, and everything page is built from is
    // declared above it.
    QApplication& app = test::TestApplication(); // before any widget or printer
    test::TestDir dir;
    Database db{dir.path()};
    RecordedMessages messages;
    QFont reportFont{"Courier New", 10};
    QPrinter printer;
    ScriptedSetupPage page{db, messages, reportFont, printer};

    // The values SetUp wrote, expected on disk after any refused or no-op action.
    const StoredSettings atStart{1, 31, "Courier New", 10, "keep me"};
};

TEST_F(SetupPageTest, ControlsCarryTheirNamesAndCaptions) {
    EXPECT_EQ(control<QPushButton>("BtnFont").text(), "Report Font");
    EXPECT_EQ(control<QPushButton>("BtnFont").toolTip(), "Change font used in reports.");
    EXPECT_EQ(control<QPushButton>("BtnPSetup").text(), "Page Setup");
    EXPECT_EQ(control<QPushButton>("BtnPSetup").toolTip(), "Change page layout/printer.");
    EXPECT_TRUE(control<QLineEdit>("Edit1").isReadOnly());
    EXPECT_TRUE(control<QLineEdit>("Edit2").isReadOnly());
    EXPECT_NE(page.findChild<QWidget*>("GroupBox1"), nullptr);
}

TEST_F(SetupPageTest, FillShowsTheSettingsReadAtStartUp) {
    EXPECT_EQ(control<QLineEdit>("Edit1").text(), "Courier New@10");
    // The two-character month edit shows 1 with a leading blank.
    EXPECT_EQ(month().text(), " 1");
    EXPECT_EQ(day().text(), "31");
    // No printer on a test machine: the line stays empty.
    EXPECT_EQ(control<QLineEdit>("Edit2").text(), "");
}

// April has 30 days, so the day 31 loaded at start is pulled back to 30, and both values land in
// the buffer and on disk.
TEST_F(SetupPageTest, AMonthShorterThanTheDayBringsTheDayBackAndBothAreStored) {
    month().setText("4");
    // Calling the exit handler directly runs the month rule without any focus change.
    page.MaskEdit3Exit();

    EXPECT_EQ(day().text(), "30");
    EXPECT_EQ(db.SetupBuf.FyMonth, 4);
    EXPECT_EQ(db.SetupBuf.FyDay, 30);
    EXPECT_EQ(stored(), (StoredSettings{4, 30, "Courier New", 10, "keep me"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(tablesOpen());
}

TEST_F(SetupPageTest, AcceptedDayIsStored) {
    month().setText("12");
    page.MaskEdit3Exit();
    day().setText("25");
    page.MaskEdit4Exit();

    EXPECT_EQ(stored(), (StoredSettings{12, 25, "Courier New", 10, "keep me"}));
    EXPECT_TRUE(messages.shown.empty());
}

struct RefusedCase {
    const char* name;
    // This month is entered and accepted first. For example, "2" makes the day 29 that follows
    // invalid.
    const char* monthText; // left before the refused entry, or nullptr
    bool dayField;
    const char* text;
    MsgType type;
    std::string message;
};

// Only the name is printed, so parameterised results read as Cases/.../April31.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupPageRefusal : public SetupPageTest, public ::testing::WithParamInterface<RefusedCase> {};

// The month is accepted first, if given, before the snapshot is taken. Moving the focus to the
// font button with a tab reason is what triggers the field's rule, and processEvents lets the
// refusal put the focus back.
TEST_P(SetupPageRefusal, ShowsTheMessageKeepsTheFocusAndStoresNothing) {
    const RefusedCase& c = GetParam();
    if (c.monthText) {
        month().setText(c.monthText);
        page.MaskEdit3Exit();
    }
    const StoredSettings before = stored();
    const SetupRecord bufferBefore = db.SetupBuf;
    MaskEdit& field = c.dayField ? day() : month();
    focusInto(field);
    ASSERT_EQ(QApplication::focusWidget(), &field);
    field.setText(c.text);

    control<QPushButton>("BtnFont").setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.message);
    EXPECT_EQ(messages.shown[0].type, c.type);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(QApplication::focusWidget(), &field);
    EXPECT_EQ(db.SetupBuf, bufferBefore);
    EXPECT_EQ(stored(), before);
}

// The cases cover months outside 1 to 12, days past the end of the month (February 29 and April
// 31), and blank entries. Blank entries are conversion errors and get an Error box; a day of a
// single space gives the same message as an empty month.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupPageRefusal,
    ::testing::Values(RefusedCase{"Month13", nullptr, false, "13", MsgType::Information,
                                  "Month must be between 1 and 12"},
                      RefusedCase{"Month0", nullptr, false, "0", MsgType::Information,
                                  "Month must be between 1 and 12"},
                      RefusedCase{"February29", "2", true, "29", MsgType::Information,
                                  "Invalid Day for Specified Month"},
                      RefusedCase{"April31", "4", true, "31", MsgType::Information,
                                  "Invalid Day for Specified Month"},
                      RefusedCase{"BlankMonth", nullptr, false, "", MsgType::Error,
                                  "'' is not a valid integer value"},
                      RefusedCase{"BlankDay", nullptr, true, " ", MsgType::Error,
                                  "'' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Losing the focus because the window deactivates or a popup opens must not validate or save. Only
// the real move to the day edit does, and that then stores 4 and pulls the day from 31 to 30.
TEST_F(SetupPageTest, LeavingAFieldRunsItsRuleButLosingTheWindowDoesNot) {
    focusInto(month());
    month().setText("4");

    leave(month(), Qt::ActiveWindowFocusReason);
    leave(month(), Qt::PopupFocusReason);
    EXPECT_EQ(stored(), atStart);

    day().setFocus(Qt::TabFocusReason);
    EXPECT_EQ(stored(), (StoredSettings{4, 30, "Courier New", 10, "keep me"}));
}

// The day holds 0 but was never left. When the refused month takes the focus back from the day
// edit, the day's rule must not also fire, so exactly one message is recorded.
TEST_F(SetupPageTest, GoingBackIntoARefusedFieldDoesNotRunTheRuleOfTheFieldLeft) {
    day().setText("0"); // not a day, but never left
    focusInto(month());
    month().setText("13");

    day().setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Month must be between 1 and 12"});
    EXPECT_EQ(QApplication::focusWidget(), &month());
    EXPECT_EQ(stored(), atStart);
}

// With the page inside a tab widget, switching to the other tab and focusing there must still
// refuse month 13, make the page's tab current again and return the focus to the month edit.
TEST_F(SetupPageTest, ARefusalAfterChangingPagesBringsThePageBack) {
    QTabWidget pages;
    auto* other = new QLineEdit;
    page.setParent(nullptr);
    pages.addTab(&page, "Program Setup");
    pages.addTab(other, "File Maintenance");
    pages.show();
    pages.activateWindow();
    QApplication::processEvents();
    month().setFocus(Qt::MouseFocusReason);
    month().setText("13");

    pages.setCurrentWidget(other);
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();

    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Month must be between 1 and 12"});
    EXPECT_EQ(pages.currentWidget(), &page);
    EXPECT_EQ(QApplication::focusWidget(), &month());
    page.setParent(nullptr); // the fixture owns the page
}

// A chosen font updates the shared reportFont, the Edit1 line and the disk, and PLR1 is closed
// again afterwards.
TEST_F(SetupPageTest, AChosenFontIsUsedShownAndStored) {
    page.fontChoice = QFont("Arial", 12);
    page.BtnFontClick();

    EXPECT_EQ(reportFont.family(), "Arial");
    EXPECT_EQ(reportFont.pointSize(), 12);
    EXPECT_EQ(control<QLineEdit>("Edit1").text(), "Arial@12");
    EXPECT_EQ(stored(), (StoredSettings{1, 31, "Arial", 12, "keep me"}));
    EXPECT_FALSE(tablesOpen());
}

// FONTSIZE is set to 99 on disk first. Even with the dialog cancelled, the page writes the current
// font, so the file returns to 10.
TEST_F(SetupPageTest, ACancelledFontDialogKeepsTheFontAndStoresItAgain) {
    storeDirectly("FONTSIZE", 99);
    page.BtnFontClick();

    EXPECT_EQ(reportFont, QFont("Courier New", 10));
    EXPECT_EQ(control<QLineEdit>("Edit1").text(), "Courier New@10");
    EXPECT_EQ(stored(), atStart);
}

// This name cannot be held in the table's code page. A Warning is shown, and the font, the line
// and the file all stay as they were.
TEST_F(SetupPageTest, AFontNameTheSettingsCannotHoldIsRefused) {
    page.fontChoice = QFont(QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"), 12); // CJK name
    page.BtnFontClick();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
    EXPECT_NE(messages.shown[0].text.find("cannot hold"), std::string::npos);
    EXPECT_EQ(reportFont, QFont("Courier New", 10));
    EXPECT_EQ(control<QLineEdit>("Edit1").text(), "Courier New@10");
    EXPECT_EQ(stored(), atStart);
}

// The stored bytes are compared with a single-byte form of the name, not with the UTF-8 form given
// to QFont.
TEST_F(SetupPageTest, AWesternEuropeanFontNameIsStoredInTheTablesCodePage) {
    page.fontChoice = QFont(QString::fromUtf8("Fran\xc3\xa7ois Sans"), 9);
    page.BtnFontClick();

    EXPECT_EQ(stored().FontName, "Fran\xe7ois Sans");
}

// Only the orientation is set on the printer. With no printer installed the line stays empty, and
// page setup writes nothing to PLR1.
TEST_F(SetupPageTest, PageSetupWithoutAPrinterLeavesThePrinterLineEmpty) {
    page.orientationChoice = QPageLayout::Landscape;
    page.BtnPSetupClick();

    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(control<QLineEdit>("Edit2").text(), "");
    EXPECT_EQ(stored(), atStart);
}

// zap over 1 to recCount removes every record, so a save has no record to update. It must give an
// Error box naming PLR1 and still close the table.
TEST_F(SetupPageTest, ASettingsTableWithoutItsRecordGivesAMessageNotACrash) {
    {
        xbase::Code4 code4(dir.path());
        xbase::Data4* plr1 = code4.open("PLR1");
        plr1->zap(1, plr1->recCount());
        code4.closeAll();
    }
    month().setText("4");
    page.MaskEdit3Exit();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Error);
    EXPECT_NE(messages.shown[0].text.find("The settings could not be saved."), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("PLR1"), std::string::npos);
    EXPECT_FALSE(tablesOpen());
}

// The name plus '@' is cut to 32 UTF-16 units, then the size is appended. A 31-character name
// keeps its '@'. A 32-character name leaves no room for it, giving "m14". A 40-character name is
// cut to 32 before the 9.
TEST(FontLine, NameAndAtSignAreCutTo32CharactersBeforeTheSize) {
    // QFont needs an application object before it can be built.
    test::TestApplication();
    const QString name31(31, 'n');
    const QString name40(40, 'n');
    struct Case {
        QString family;
        int size;
        QString line;
    };
    const Case cases[] = {
        {"Arial", 10, "Arial@10"},
        {name31, 8, name31 + "@8"},
        {name31 + "m", 14, name31 + "m14"},
        {name40, 9, QString(32, 'n') + "9"},
        // A character outside the basic plane is never cut in half.
        {QString(31, 'n') + QString::fromUtf8("\xf0\x9d\x90\x80"), 10, QString(31, 'n') + "10"},
    };
    for (const Case& c : cases) {
        QFont font;
        font.setFamily(c.family);
        font.setPointSize(c.size);
        EXPECT_EQ(FontLine(font), c.line) << c.family.toStdString();
    }
}

// PrinterLine joins the name and orientation with '-'. An empty printer name gives an empty line
// whatever the orientation.
TEST(PrinterLine, NameThenOrientationAndNothingWithoutAPrinter) {
    EXPECT_EQ(PrinterLine("Office Laser", QPageLayout::Landscape), "Office Laser-Landscape");
    EXPECT_EQ(PrinterLine("Office Laser", QPageLayout::Portrait), "Office Laser-Portrait");
    EXPECT_EQ(PrinterLine("", QPageLayout::Landscape), "");
}

} // namespace
} // namespace plr

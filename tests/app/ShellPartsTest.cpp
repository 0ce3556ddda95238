// The small parts of the program's shell: message boxes, the event guard, the lock on the
// data directory and the locale taken from the desktop.
#include "ui/DesktopLocale.h"
#include "ui/EventGuard.h"
#include "app/InstanceLock.h"
#include "ui/QtMessages.h"
#include "data/Tables.h"

#include "../data/DataFiles.h"
#include "RecordedMessages.h"
#include "TestDir.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace plr {
namespace {

// Each message type fixes the title and icon, and each button set fixes the buttons and the escape
// button. The negative choice is the escape: Cancel for OkCancel and No for YesNo. The CRLF in the
// text is shown as a single line feed.
TEST(MessageBoxes, TypeAndButtonSetGiveTitleIconButtonsDefaultAndEscape) {
    test::TestApplication();
    struct Case {
        MsgType type;
        MsgButtons buttons;
        const char* title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons shown;
        QMessageBox::StandardButton escape;
    };
    for (const Case& c : std::vector<Case>{
             {MsgType::Information, MsgButtons::Ok, "Information", QMessageBox::Information,
              QMessageBox::Ok, QMessageBox::Ok},
             {MsgType::Warning, MsgButtons::OkCancel, "Warning", QMessageBox::Warning,
              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
             {MsgType::Confirmation, MsgButtons::YesNo, "Confirm", QMessageBox::Question,
              QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
             {MsgType::Error, MsgButtons::Ok, "Error", QMessageBox::Critical, QMessageBox::Ok,
              QMessageBox::Ok},
         }) {
        QMessageBox box;
        SetUpMessageBox(box, c.type, "Unable to open file ACC.DBF\r\nProgram will now terminate.",
                        c.buttons);
        EXPECT_EQ(box.windowTitle(), c.title);
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.standardButtons(), c.shown);
        EXPECT_EQ(box.escapeButton(), box.button(c.escape));
        EXPECT_EQ(box.text(), "Unable to open file ACC.DBF\nProgram will now terminate.");
    }
}

// The text arrives as bytes in the tables' single-byte code page, and the box must convert them
// from that code page rather than read them as UTF-8.
TEST(MessageBoxes, NamesFromTheTablesAreShownInTheirCodePage) {
    test::TestApplication();
    QMessageBox box;
    SetUpMessageBox(box, MsgType::Confirmation, "Delete Caf\xe9 M\xfcller?", MsgButtons::YesNo);
    EXPECT_EQ(box.text(), QString::fromUtf8("Delete Café Müller?"));
}

// CreateDataFiles provides real tables to open. The end callback records exit codes instead of
// quitting the test process.
class Guard : public ::testing::Test {
  protected:
    void SetUp() override { test::CreateDataFiles(dir.path()); }
    test::TestDir dir;
    Database db{dir.path()};
    test::RecordedMessages messages;
    std::vector<int> ended;
    EventGuard guard{db, messages, [this](int code) { ended.push_back(code); }};
};

// A ConversionError is shown as an Error box and only the event stops. run returns false, nothing
// is ended and ACC stays open.
TEST_F(Guard, AConversionErrorShowsTheErrorBoxAndStopsOnlyTheEvent) {
    OpenACC(db);
    EXPECT_FALSE(guard.run([] { throw ConversionError("'x' is not a valid integer value"); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Error);
    EXPECT_EQ(messages.shown[0].text, "'x' is not a valid integer value");
    EXPECT_TRUE(ended.empty());
    EXPECT_NE(db.Code4Handle.find("ACC"), nullptr) << "the dialog goes on with its tables";
}

// A FatalError shows an Information box, closes every table, calls the end callback once with 1,
// and leaves guard.ended() true.
TEST_F(Guard, AFatalErrorShowsItsMessageClosesTheTablesAndEndsTheProgram) {
    OpenACC(db);
    EXPECT_FALSE(guard.run([] { throw FatalError("Unable to open file EXP5.DBF"); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(ended, std::vector<int>{1});
    EXPECT_TRUE(guard.ended());
    EXPECT_EQ(db.Code4Handle.find("ACC"), nullptr);
}

// Any other exception is shown as an Error box and stops only that event. The final call shows
// that a body that does not throw still returns true afterwards.
TEST_F(Guard, AFileTheSystemRefusesStopsTheEventWithTheReason) {
    EXPECT_FALSE(guard.run([] { throw std::runtime_error("EXP5.dbf: No space left on device"); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Error);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(guard.run([] {}));
}

// A second lock on the same directory reports InUse with "already running". Once the first lock is
// destroyed, a new one is Held, so the lock is released on destruction.
TEST(DataDirectoryLock, OneHolderAtATimeAndFreeAgainWhenItGoes) {
    test::TestDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    EXPECT_EQ(first->state(), InstanceLock::State::Held);
    InstanceLock second(dir.path());
    EXPECT_EQ(second.state(), InstanceLock::State::InUse);
    EXPECT_NE(second.problem().find("already running"), std::string::npos);
    first.reset();
    EXPECT_EQ(InstanceLock(dir.path()).state(), InstanceLock::State::Held);
}

// A directory that does not exist gives Failed, and the message contains its full path.
TEST(DataDirectoryLock, ADirectoryThatCannotHoldTheLockFileIsNamedInTheMessage) {
    test::TestDir dir;
    InstanceLock lock(dir / "missing");
    EXPECT_EQ(lock.state(), InstanceLock::State::Failed);
    EXPECT_NE(lock.problem().find((dir / "missing").string()), std::string::npos);
}

// The C locale gives the same format and separators as US English.
TEST(DesktopLocale, DateFormatAndSeparatorsComeFromTheDesktop) {
    struct Case {
        QLocale desktop;
        const char* format;
        char date, decimal, thousands;
    };
    for (const Case& c : std::vector<Case>{
             {QLocale::c(), "m/d/yy", '/', '.', ','},
             {QLocale(QLocale::English, QLocale::UnitedStates), "m/d/yy", '/', '.', ','},
             {QLocale(QLocale::German, QLocale::Germany), "dd.mm.yy", '.', ',', '.'},
             {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/mm/yyyy", '/', '.', ','},
             // A narrow no-break space between thousands: a blank.
             {QLocale(QLocale::French, QLocale::France), "dd/mm/yyyy", '/', ',', ' '},
         }) {
        const Locale locale = LocaleOfDesktop(c.desktop);
        EXPECT_EQ(locale.shortDateFormat, c.format) << c.desktop.name().toStdString();
        EXPECT_EQ(locale.dateSeparator, c.date) << c.desktop.name().toStdString();
        EXPECT_EQ(locale.decimalSeparator, c.decimal) << c.desktop.name().toStdString();
        EXPECT_EQ(locale.thousandsSeparator, c.thousands) << c.desktop.name().toStdString();
    }
}

} // namespace
} // namespace plr

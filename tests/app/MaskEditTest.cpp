// The mask edit as a widget: what typing, Backspace, Delete, Escape and leaving the field do
// to the text the handlers read.
#include "ui/MaskEdit.h"

#include "RecordedMessages.h"

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace plr {
namespace {

// A window with the field and a second control to leave it for.
class MaskEditWindow : public ::testing::Test {
  protected:
    // The window has to be active before the field takes the focus, because hasFocus and the
    // focus-out that counts as leaving depend on an active window.
    void SetUp() override {
        test::TestApplication();
        window = std::make_unique<QWidget>();
        field = new MaskEdit("!99/99/00;1;_", '/', window.get());
        other = new QLineEdit(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        layout->addWidget(other);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus(Qt::TabFocusReason);
    }

    // Owns the window, and through Qt parenting also field and other, which are deleted with it,
    // so the raw pointers need no cleanup.
    std::unique_ptr<QWidget> window;
    MaskEdit* field = nullptr;
    QLineEdit* other = nullptr;
};

// QLineEdit::text() is what the field displays, while MaskEdit::text() gives the handlers spaces
// for blanks; once the focus moves to other, the display switches to spaces too.
TEST_F(MaskEditWindow, BlanksShowAsTheBlankCharacterOnlyWhileTheFieldHasTheFocus) {
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->QLineEdit::text(), "__/__/__");
    EXPECT_EQ(field->text(), "  /  /  ");
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field->QLineEdit::text(), "  /  /  ");
}

TEST_F(MaskEditWindow, TypedDatesReadAsTheHandlersExpect) {
    struct Case {
        const char* keys;
        const char* text;
    };
    // Typing '/' closes a part early and right-aligns its digit, so "3/1/26" gives " 3/ 1/26". In
    // "12x/3" the refused 'x' is dropped, and the final 3 stays on the left because no '/' follows
    // it.
    for (const Case& c :
         std::vector<Case>{{"3/1/26", " 3/ 1/26"}, {"033126", "03/31/26"}, {"12x/3", "12/3 /  "}}) {
        // The field is cleared and refocused on each round, so every case types from the first
        // position.
        field->setText("");
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, c.keys);
        EXPECT_EQ(field->text(), c.text) << c.keys;
    }
}

// Backspace at 5 blanks the '1' of 31 and Delete at 0 blanks the first '1', and both leave "/26"
// where it was. Deleting a full selection blanks every position but keeps the separators.
TEST_F(MaskEditWindow, BackspaceAndDeleteEmptyPositionsInsteadOfShiftingTheText) {
    field->setText("12/31/26");
    field->setFocus(Qt::OtherFocusReason);
    field->setCursorPosition(5);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "12/3 /26");
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), " 2/3 /26");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "  /  /  ");
}

// Leaving for other and coming back records " 3/ 1/26" as the entry text, and Escape restores it
// after "4" has replaced the selected text.
TEST_F(MaskEditWindow, EscapeBringsBackTheTextTheFieldHadWhenEntered) {
    field->setText(" 3/ 1/26");
    other->setFocus(Qt::TabFocusReason);
    field->setFocus(Qt::TabFocusReason); // selects the whole text
    QTest::keyClicks(field, "4");
    EXPECT_EQ(field->text(), "4 /  /  ");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), " 3/ 1/26");
}

TEST_F(MaskEditWindow, LeavingForAnotherControlIsAnExitAndEveryChangeIsReported) {
    QSignalSpy exits(field, &MaskEdit::exited);
    QSignalSpy changes(field, &MaskEdit::changed);
    // The '1' is one change; the 'x' is refused and emits nothing.
    QTest::keyClicks(field, "1x");
    EXPECT_EQ(changes.count(), 1) << "a refused key changes nothing";
    field->setText("1/2/26");
    EXPECT_EQ(changes.count(), 2);
    field->setText("1/2/26");
    EXPECT_EQ(changes.count(), 2) << "the same text again is no change";
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exits.count(), 1);
    // Another window taking the focus is not the user leaving the field.
    field->setFocus(Qt::TabFocusReason);
    // The event is sent straight to the field so the focus-out carries ActiveWindowFocusReason,
    // which must not count as an exit.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(field, &away);
    EXPECT_EQ(exits.count(), 1);
}

// Typing fills from the left and gives "7   "; the exit rule trims and parses that to 7, and
// setText("7") right-aligns it to "   7".
TEST_F(MaskEditWindow, TheAccountNumberExitRuleGivesTheRightAlignedText) {
    field->setEditMask("!9999;1;_");
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, "7");
    EXPECT_EQ(field->text(), "7   ");
    field->setText(QString::number(field->text().trimmed().toInt())); // the exit rule
    EXPECT_EQ(field->text(), "   7");
}

// The pasted "4/15/26" goes through the mask like keys, so its '/' right-aligns the lone 4 just as
// typing does.
TEST_F(MaskEditWindow, PastedTextIsTypedThroughTheMask) {
    field->selectAll();
    QApplication::clipboard()->setText("4/15/26");
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), " 4/15/26");
}

} // namespace
} // namespace plr

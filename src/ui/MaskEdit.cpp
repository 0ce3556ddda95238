/*
 * Wraps an EditMask in a QLineEdit: the mask holds the field's real content, and the line edit
 * only displays it and keeps the cursor and selection. Editing keys, paste, cut and the context
 * menu go through typeText or clearSelectionOrAt, which first take the line edit's cursor into the
 * mask, edit the mask, show it again with showContent and emit changed through afterEdit when the
 * text differs. Cursor movement and selection stay with QLineEdit. While focused, the field shows
 * the blank character in empty positions; without focus it shows the plain text.
 */
#include "ui/MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>

namespace plr {

namespace {

// The field's characters are those of the tables' single-byte code page; the separators of
// the masks are ASCII.
std::string ToMaskText(const QString& text) {
    // toLatin1 puts '?' for a character beyond Latin-1.
    return text.toLatin1().toStdString();
}

QString FromMaskText(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Editing keys that QLineEdit would apply to its text behind the mask's back.
bool IsFreeFormEdit(QKeyEvent* event) {
    for (QKeySequence::StandardKey key :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine}) {
        if (event->matches(key))
            return true;
    }
    return false;
}

} // namespace

MaskEdit::MaskEdit(const QString& mask, char dateSeparator, QWidget* parent)
    : QLineEdit(parent), maskText_(mask), mask_(ToMaskText(mask), dateSeparator) {
    // Positions line up with the blanks only in a font whose characters share one width.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font().pointSizeF());
    setFont(fixed);
    // Input methods and drops would insert text without passing through keyPressEvent.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    setMaxLength(static_cast<int>(mask_.length()));
    showContent();
}

void MaskEdit::setEditMask(const QString& mask, char dateSeparator) {
    const std::string before = mask_.text();
    // A new mask starts empty, so the old text is not carried over; changed is emitted when the
    // old text was not the new mask's empty text.
    mask_ = EditMask(ToMaskText(mask), dateSeparator);
    maskText_ = mask;
    setMaxLength(static_cast<int>(mask_.length()));
    showContent();
    afterEdit(before);
}

QString MaskEdit::text() const {
    return FromMaskText(mask_.text());
}

void MaskEdit::setText(const QString& text) {
    const std::string before = mask_.text();
    mask_.setText(ToMaskText(text));
    showContent();
    afterEdit(before);
}

QSize MaskEdit::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    const int chars = static_cast<int>(mask_.length()) + 1;
    const int textWidth = fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
    const QMargins margins = textMargins() + contentsMargins();
    // The frame and the text's inner margins of the style, as QLineEdit itself adds them.
    hint.setWidth(textWidth + margins.left() + margins.right() + 12);
    return hint;
}

QSize MaskEdit::minimumSizeHint() const {
    // A layout cannot shrink the field below the width of its mask.
    return sizeHint();
}

void MaskEdit::showContent() {
    const std::string shown = hasFocus() ? mask_.editText() : mask_.text();
    QLineEdit::setText(FromMaskText(shown));
    setCursorPosition(static_cast<int>(mask_.cursor()));
}

void MaskEdit::takeCursor() {
    // Arrow keys and mouse clicks move only the line edit's cursor; the mask must take it over
    // before each edit.
    mask_.setCursor(static_cast<std::size_t>(cursorPosition()));
}

void MaskEdit::afterEdit(const std::string& before) {
    if (mask_.text() != before)
        emit changed();
}

void MaskEdit::typeText(const QString& typed) {
    const std::string before = mask_.text();
    takeCursor();
    if (hasSelectedText()) {
        const auto start = static_cast<std::size_t>(selectionStart());
        // A selection is emptied first and the typing starts at its start, so typing over "12" in
        // "12/05" writes from position 0.
        mask_.clear(start, start + static_cast<std::size_t>(selectedText().size()));
    }
    bool refused = false;
    for (QChar c : typed) {
        // A character beyond one byte, or one the mask refuses, is skipped; the rest are still
        // typed and only one beep sounds for the whole text.
        if (c.unicode() > 0xff || !mask_.type(static_cast<char>(c.unicode())))
            refused = true;
    }
    showContent();
    if (refused)
        QApplication::beep();
    afterEdit(before);
}

void MaskEdit::clearSelectionOrAt(bool forward) {
    const std::string before = mask_.text();
    takeCursor();
    if (hasSelectedText()) {
        const auto start = static_cast<std::size_t>(selectionStart());
        mask_.clear(start, start + static_cast<std::size_t>(selectedText().size()));
    } else if (forward) {
        mask_.deleteForward();
    } else {
        mask_.backspace();
    }
    showContent();
    afterEdit(before);
}

void MaskEdit::pasteText() {
    // Pasted text is typed character by character, so its literals step over the field's literals
    // and a refused character only beeps.
    typeText(QApplication::clipboard()->text().remove(QLatin1Char('\n')));
}

void MaskEdit::cutText() {
    if (!hasSelectedText())
        return;
    // copy takes the selection as shown, which while focused holds the blank character in empty
    // positions.
    copy();
    clearSelectionOrAt(true);
}

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    // Paste and Cut are matched before the printable-key test, so the standard shortcuts of every
    // platform go through the mask.
    if (event->matches(QKeySequence::Paste)) {
        pasteText();
    } else if (event->matches(QKeySequence::Cut)) {
        cutText();
    } else if (IsFreeFormEdit(event)) {
        // Swallowed: these would rewrite the text without the mask.
    } else if (event->key() == Qt::Key_Backspace) {
        clearSelectionOrAt(false);
    } else if (event->key() == Qt::Key_Delete) {
        clearSelectionOrAt(true);
    } else if (event->key() == Qt::Key_Escape && text() != textAtFocusIn_) {
        // Escape abandons the changes made since the field got the focus.
        setText(textAtFocusIn_);
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeText(event->text());
    } else {
        // Moving, selecting, copying, and the keys the window acts on (Enter, Escape, Tab).
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Keys handled here are accepted so that they do not go on to the window.
    event->accept();
}

void MaskEdit::focusInEvent(QFocusEvent* event) {
    // The text Escape returns to.
    textAtFocusIn_ = text();
    showContent();
    QLineEdit::focusInEvent(event);
}

void MaskEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    takeCursor();
    showContent();
    // A change of active window or an opening popup, such as the context menu, is not counted as
    // leaving the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit exited();
}

void MaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    // This menu replaces QLineEdit's own, whose Undo and Delete would change the text outside the
    // mask.
    QMenu menu(this);
    menu.addAction(tr("Cu&t"), this, &MaskEdit::cutText)->setEnabled(hasSelectedText());
    menu.addAction(tr("&Copy"), this, &MaskEdit::copy)->setEnabled(hasSelectedText());
    menu.addAction(tr("&Paste"), this, &MaskEdit::pasteText);
    menu.addSeparator();
    menu.addAction(tr("Select &All"), this, &MaskEdit::selectAll);
    menu.exec(event->globalPos());
}

} // namespace plr

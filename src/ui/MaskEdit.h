// A line edit that follows an edit mask the way the program's dialogs expect (EditMask.h):
// a fixed number of positions, literals that stay in place, typing that overwrites, blanks
// shown as the mask's blank character while the field has the focus.
//
// text() and setText() hide QLineEdit's: they give and take the field's text as the
// handlers read it ("  /  /  " for an empty date field), whatever the field shows.
#pragma once

#include "ui/EditMask.h"

#include <QLineEdit>
#include <QString>

namespace plr {

class MaskEdit : public QLineEdit {
    Q_OBJECT

  public:
    // '/' in the mask stands for dateSeparator.
    explicit MaskEdit(const QString& mask, char dateSeparator = '/', QWidget* parent = nullptr);

    // A new mask (the amount masks are built at run time); the field becomes empty.
    void setEditMask(const QString& mask, char dateSeparator = '/');
    QString editMask() const { return maskText_; }

    QString text() const;
    void setText(const QString& text);
    // True when every required position holds a character.
    bool complete() const { return mask_.complete(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // The text changed, by typing or by the program.
    void changed();
    // The focus moved to another control of the same window (not to another window).
    void exited();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void typeText(const QString& typed);
    void clearSelectionOrAt(bool forward);
    void pasteText();
    void cutText();
    // Puts the mask's content on the screen, with the cursor where the mask has it.
    void showContent();
    // Takes the cursor and selection from the screen before an edit.
    void takeCursor();
    void afterEdit(const std::string& before);

    QString maskText_;
    EditMask mask_;
    QString textAtFocusIn_;
};

} // namespace plr

/*
 * Turns a message type and button set into a configured QMessageBox, and maps the pressed button
 * back to a MsgResult. LookOf picks the title and icon, ButtonsOf picks the buttons, and
 * SetUpMessageBox applies them to a box with text converted from the table code page.
 * QtMessageSink::show builds the box, runs it modally and reads the answer through ResultOf.
 */
#include "ui/QtMessages.h"

#include "ui/TableText.h"

#include <QApplication>

namespace plr {

namespace {

struct TypeLook {
    const char* title;
    QMessageBox::Icon icon;
};

TypeLook LookOf(MsgType type) {
    switch (type) {
    case MsgType::Information:
        return {"Information", QMessageBox::Information};
    case MsgType::Warning:
        return {"Warning", QMessageBox::Warning};
    case MsgType::Confirmation:
        return {"Confirm", QMessageBox::Question};
    case MsgType::Error:
        break;
    }
    // Error, and any value the switch does not list, gets the error title and the critical icon.
    return {"Error", QMessageBox::Critical};
}

struct ButtonSet {
    QMessageBox::StandardButton first;
    QMessageBox::StandardButton second; // NoButton for a single button
};

ButtonSet ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::Ok:
        break;
    }
    // Ok, and any unlisted value, gives a single Ok button; second stays NoButton.
    return {QMessageBox::Ok, QMessageBox::NoButton};
}

MsgResult ResultOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        // Ok and any other code map to Ok.
        return MsgResult::Ok;
    }
}

} // namespace

void SetUpMessageBox(QMessageBox& box, MsgType type, std::string_view text, MsgButtons buttons) {
    const TypeLook look = LookOf(type);
    box.setWindowTitle(QString::fromLatin1(look.title));
    box.setIcon(look.icon);
    // The program's texts break lines the DOS way and may carry names from the tables.
    box.setText(FromTableText(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    const ButtonSet set = ButtonsOf(buttons);
    // NoButton is zero among Qt's button flags, so a one-button set adds nothing to the first.
    box.setStandardButtons(set.first | set.second);
    box.setDefaultButton(set.first);
    // With one button Escape presses it; with two, Escape presses the second (Cancel or No).
    box.setEscapeButton(set.second == QMessageBox::NoButton ? set.first : set.second);
}

MsgResult QtMessageSink::show(MsgType type, std::string_view text, MsgButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    SetUpMessageBox(box, type, text, buttons);
    // exec blocks until the box closes and returns the standard button pressed.
    return ResultOf(box.exec());
}

} // namespace plr

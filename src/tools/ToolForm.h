// What the rate change, payment import and archive dialogs share: date fields with the date
// field exit rule, account and folder boxes whose selected item the dialog reads, the
// buttons (which take no focus from a click, so that the date field the user is in keeps its
// rule to itself until the button runs it), the help button, and the event guard.
#pragma once

#include "data/DateTime.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;

namespace plr {

class Database;
class EventGuard;
class MaskEdit;
class MessageSink;
class Progress;
struct AppState;

class ToolForm : public QDialog {
    Q_OBJECT

  public:
    // What every tool dialog is given by the main window.
    struct Context {
        Database& db;
        AppState& state;
        MessageSink& messages;
        EventGuard& guard;
        Progress& progress;
    };

  public slots:
    // MaskEdit1Exit and its twins: the date field exit rule of the field that was left.
    void DateFieldExit();
    void BitBtn1Click();

  protected:
    ToolForm(const Context& context, const char* name, int helpContext, QWidget* parent);

    // "!99/99/00;1;_" with the locale's date separator, the exit rule connected.
    MaskEdit* dateField(const char* name);
    QComboBox* itemBox(const char* name, bool typing);
    QPushButton* button(const char* name, const QString& caption);
    QPushButton* helpButton();
    // A caption and the control it names, with the label's object name.
    struct LabelledField {
        const char* caption;
        QWidget* field;
        const char* labelName;
    };
    // The captions right-aligned beside their fields, one row each.
    QGridLayout* labelledFields(std::initializer_list<LabelledField> rows);
    // The command and Cancel centred, spacing apart, the help button at the right.
    static QHBoxLayout* commandRow(QWidget* command, int spacing, QWidget* cancel, QWidget* help);
    // The dialog's size; a desktop font too large for it widens it.
    void fixSize(QSize clientSize);
    void tabOrder(std::initializer_list<QWidget*> controls);

    // Runs a handler under the event guard; a failure that ends the program closes the
    // dialog. False when the handler stopped on an error.
    bool handle(const std::function<void()>& handler);

    // The date masks follow the locale the program runs with.
    void setDateMasks();
    void showDate(MaskEdit& field, DateTime date);
    static std::string maskText(const MaskEdit& field);
    // The combo box's items, and its selected item in the tables' code page: none (the empty
    // text) once the user has typed into the box.
    static void fillBox(QComboBox& box, const std::vector<std::string>& items);
    static std::string selectedItem(const QComboBox& box);

    // The exit rule of the date field that has the focus, as leaving it would run it; false
    // when it sent the user back into the field.
    bool leaveFocusedDateField();

    Database& db_;
    AppState& state_;
    MessageSink& messages_;
    EventGuard& guard_;
    Progress& progress_;

  private:
    bool dateRule(MaskEdit& field);

    int helpContext_;
    std::vector<MaskEdit*> dateFields_;
};

} // namespace plr

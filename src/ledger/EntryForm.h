// What the income and expense dialogs share: a date field and an amount field with their
// rules, the kind's text fields (and the expense's check number), the account and folder
// combo boxes, Save, Delete (only for a record that exists), Cancel and Help. The kind's
// row of values (EntryKindRow) and a table of its fields drive everything; the two dialogs
// only name their fields and show their record buffer.
//
// The dialog adds when its list's choice is 0 and edits that record otherwise; after a
// completed Save the choice is the saved record, after a Delete it is 0. Cancel and the
// window frame leave the choice as it is.
//
// The buttons take no focus from a click, and Enter is Save: Save first runs the rule of
// the field that has the focus, as leaving the field would, so that what is stored is
// what the field shows.
#pragma once

#include "data/DateTime.h"
#include "ledger/Entries.h"
#include "ledger/LedgerTexts.h"

#include <QDialog>

#include <functional>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace plr {

class EventGuard;
class MaskEdit;
struct AppState;
struct PickChoices;

class EntryForm : public QDialog {
    Q_OBJECT

  public:
    enum class Role { CheckNumber, Date, Amount, Text, Account, Folder };

    // One field of the dialog; the table of them is in tab order.
    struct Field {
        Role role;
        const char* name;  // the control's object name
        const char* label; // with its mnemonic
        // Role::Text: the text Save reads from it, and what the user calls it.
        std::string EntryFields::*text = nullptr;
        const char* noun = nullptr;
    };

    struct Look {
        const EntryKindRow* kind;
        long PickChoices::*choice;
        QString caption;
        int helpContext;
        QSize clientSize;
        std::span<const Field> fields;
        // Save, Delete and Cancel come in the tab order after this many fields.
        std::size_t buttonsAfter;
    };

    static constexpr std::string_view kConversionFailed = ConversionFailedMessage;

    // The kind's tables must be open (its openAll) while the dialog is shown.
    EntryForm(Database& db, PickChoices& choices, AppState& state, MessageSink& messages,
              EventGuard& guard, const Look& look, QWidget* parent);

  public slots:
    // The field rules, whatever the field is called in the kind's dialog.
    void DateFieldExit();
    void AmountFieldExit();
    void CheckNumberFieldExit();
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnCancelClick();
    void BitBtn1Click();

  protected:
    // The record in the kind's buffer, as the dialog shows it.
    struct Shown {
        DateTime date;
        double amount;
        int account;
        int folder;
        EntryFields texts; // the check number in decimal, the texts trimmed
    };
    virtual Shown shownRecord() const = 0;

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Database& db_;
    AppState& state_;

  private:
    struct TextField {
        QLineEdit* edit;
        const Field* field;
    };

    QWidget* createField(const Field& field);
    void createButtons();
    void layOut();
    void setTabOrder();
    long& choice();
    const EntryKindRow& kind() const { return *look_.kind; }

    // Runs a handler under the event guard; a failure that ends the program closes the
    // dialog. False when the handler stopped on an error.
    bool handle(const std::function<void()>& handler);
    void FormShow();
    void setMasks();
    void fillCombos();
    void showRecord();
    // A stored value the field cannot show in full would be saved as shown: such a record
    // can be deleted here but not saved.
    void refuseUnshowable(const MaskEdit& field, std::string_view value, std::string_view what);
    void focusFirstField();
    void returnTo(QWidget* field);

    // The field rules; a rule that cannot convert the text throws ConversionError.
    bool dateRule();
    void amountRule();
    void checkNumberRule();
    void colourAmount();
    // The rule of the field that has the focus; false when it sends the user back.
    bool focusedFieldRule();
    bool amountKeyPress(const QString& typed);
    bool selectWhenActivated(QEvent* event);

    // The fields as typed, texts in the tables' code page; false after telling the user
    // about a character the tables cannot hold.
    bool typedFields(EntryFields& fields);

    PickChoices& choices_;
    MessageSink& messages_;
    EventGuard& guard_;
    Look look_;

    std::vector<std::pair<QWidget*, QString>> rows_; // field and label, in table order
    MaskEdit* dateField_ = nullptr;
    MaskEdit* amountField_ = nullptr;
    MaskEdit* checkField_ = nullptr;
    std::vector<TextField> texts_;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QPushButton* BtnSave;
    QPushButton* BtnDelete;
    QPushButton* BtnCancel;
    QPushButton* BitBtn1;

    std::vector<std::string> accountItems_;
    std::vector<std::string> folderItems_;
    // The field given the focus by the dialog, which selects its whole text whenever the
    // window becomes active, until the user types into it or leaves it.
    QWidget* selectOnEntry_ = nullptr;
};

} // namespace plr

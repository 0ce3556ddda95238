// What the account and folder dialogs share: a number field and a description, Save,
// Delete (only for a record that exists), Cancel and Help. The dialog adds when its
// list's choice is 0 and edits that record otherwise; after a completed Save the choice is
// the saved record, so that the list reopens on it, after a Delete it is 0. Cancel and the
// window frame leave the choice as it is.
#pragma once

#include <QDialog>

#include <functional>

#include <optional>
#include <string>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plr {

class Database;
class EventGuard;
class MaskEdit;
class MessageSink;

class DefinitionForm : public QDialog {
    Q_OBJECT

  public:
    struct Look {
        QString caption;
        QString numberLabel;
        int helpContext;
        QSize clientSize;
        QString addAnother; // the question after a new record is saved
    };

    DefinitionForm(Database& db, MessageSink& messages, EventGuard& guard, const Look& look,
                   QWidget* parent);

  public slots:
    void MaskEdit1Exit();
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnCancelClick();
    void BitBtn1Click();

  protected:
    // The record in the buffer, as the dialog's table holds it.
    virtual long& choice() = 0;
    virtual void loadRecord(long recNo) = 0;
    // The buffer made a new record with the proposed number (after Save with "Add another"
    // answered Yes, too).
    virtual void clearRecord() = 0;
    // Further settings of a new record when the dialog is shown for one.
    virtual void startRecord() { clearRecord(); }
    virtual int recordNumber() const = 0;
    virtual std::string recordName() const = 0;
    // The controls of the kind shown from the buffer.
    virtual void showExtras() {}
    virtual bool numberEditable(bool existing) const = 0;
    // The number field's exit rule on its text; false sends the user back into the field.
    virtual bool numberExit(std::string& text) = 0;
    // Save and Delete through the core, the trimmed description in the table's code page.
    // Save gives the saved record's number, 0 when the dialog stays open.
    virtual long saveRecord(const std::string& name, const std::string& numberText) = 0;
    virtual bool deleteRecord() = 0;

    void showEvent(QShowEvent* event) override;
    void FormShow();
    // Adds a control of the kind below the description.
    void addRow(QWidget* control);

    Database& db_;
    MessageSink& messages_;
    EventGuard& guard_;

    QLabel* NumberLabel;
    MaskEdit* MaskEdit1;
    QLabel* DescriptionLabel;
    QLineEdit* Edit1;
    QPushButton* BtnSave;
    QPushButton* BtnDelete;
    QPushButton* BtnCancel;
    QPushButton* BitBtn1;

  private:
    // Runs a handler under the event guard; a failure that ends the program closes the dialog.
    void handle(const std::function<void()>& handler);
    void showNumberAndName();
    void focusFirstField();
    void returnTo(QWidget* field);
    std::optional<std::string> descriptionText();

    Look look_;
    QGridLayout* fields_;
};

} // namespace plr

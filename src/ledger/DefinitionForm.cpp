/*
 * Builds the shared modal dialog and sets the order in which its subclass hooks run. On show it
 * loads or starts a record. On leaving the number field it applies the number rule. On Save it
 * reads the description, saves, and then either clears for another record or closes with the
 * choice set. Every handler runs under the event guard, and the dialog rejects itself when the
 * guard reports that the program is ending.
 */
#include "ledger/DefinitionForm.h"

#include "ui/EventGuard.h"
#include "ui/Help.h"
#include "ui/MaskEdit.h"
#include "ui/TableText.h"
#include "data/Messages.h"
#include "ledger/LedgerTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace plr {

namespace {

// Sets both the description's maximum length and its minimum width, the width being thirty "n"
// characters in the dialog font.
constexpr int kDescriptionLength = 30;

constexpr std::string_view kUnstorableDescription =
    "The description holds a character that the data files cannot store.\r\n"
    "Please change the description.";

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // No button answers Enter: Save must not run before the number field's exit rule.
    button->setAutoDefault(false);
    // A click leaves the focus where it is: a refused number field would otherwise raise
    // its message in the middle of the click (and Cancel could not leave a refused field).
    // Save runs the field's rule itself.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

DefinitionForm::DefinitionForm(Database& db, MessageSink& messages, EventGuard& guard,
                               const Look& look, QWidget* parent)
    : QDialog(parent), db_(db), messages_(messages), guard_(guard), look_(look) {
    setWindowTitle(look.caption);
    setModal(true);

    NumberLabel = new QLabel(look.numberLabel, this);
    MaskEdit1 = new MaskEdit(QStringLiteral("!9999;1;_"), '/', this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    NumberLabel->setBuddy(MaskEdit1);
    DescriptionLabel = new QLabel(QStringLiteral("&Description:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(kDescriptionLength);
    Edit1->setMinimumWidth(
        Edit1->fontMetrics().horizontalAdvance(QString(kDescriptionLength, 'n')));
    DescriptionLabel->setBuddy(Edit1);

    BtnSave = DialogButton(this, "BtnSave", QStringLiteral("&Save"));
    BtnDelete = DialogButton(this, "BtnDelete", QStringLiteral("&Delete"));
    BtnCancel = DialogButton(this, "BtnCancel", QStringLiteral("&Cancel"));
    BitBtn1 = DialogButton(this, "BitBtn1", QStringLiteral("&Help"));
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    BtnDelete->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));

    connect(MaskEdit1, &MaskEdit::exited, this, &DefinitionForm::MaskEdit1Exit);
    connect(BtnSave, &QPushButton::clicked, this, &DefinitionForm::BtnSaveClick);
    connect(BtnDelete, &QPushButton::clicked, this, &DefinitionForm::BtnDeleteClick);
    connect(BtnCancel, &QPushButton::clicked, this, &DefinitionForm::BtnCancelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &DefinitionForm::BitBtn1Click);

    fields_ = new QGridLayout;
    fields_->setColumnStretch(1, 1);
    fields_->addWidget(NumberLabel, 0, 0, Qt::AlignRight);
    fields_->addWidget(MaskEdit1, 0, 1, Qt::AlignLeft);
    fields_->addWidget(DescriptionLabel, 1, 0, Qt::AlignRight);
    fields_->addWidget(Edit1, 1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BtnSave, BtnDelete, BtnCancel})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(fields_);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(look.clientSize);
}

void DefinitionForm::addRow(QWidget* control) {
    // Each added control goes into a new row under the description, in column 1, leaving the label
    // column empty.
    fields_->addWidget(control, fields_->rowCount(), 1);
}

void DefinitionForm::handle(const std::function<void()>& handler) {
    guard_.run(handler);
    // Tested whether or not the handler finished, so a failure that ends the program always closes
    // the dialog.
    if (guard_.ended())
        reject();
}

void DefinitionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void DefinitionForm::FormShow() {
    const bool shown = guard_.run([this] {
        // Choice 0 means a new record: startRecord proposes a number and Delete is hidden.
        // Otherwise the record is loaded and Delete is shown.
        const bool existing = choice() != 0;
        if (existing)
            loadRecord(choice());
        else
            startRecord();
        BtnDelete->setVisible(existing);
        // The enabled state must be set before focusFirstField runs, because that routine picks
        // the number field only when it is enabled.
        MaskEdit1->setEnabled(numberEditable(existing));
        showExtras();
        showNumberAndName();
        focusFirstField();
    });
    // Closing before the dialog's own event loop runs would leave that loop waiting.
    if (!shown && guard_.ended())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void DefinitionForm::showNumberAndName() {
    MaskEdit1->setText(QString::number(recordNumber()));
    // The stored description is blank-padded and in the table's text form. It is trimmed and
    // converted before it is shown.
    Edit1->setText(FromTableText(Trimmed(recordName())));
}

void DefinitionForm::focusFirstField() {
    // When numberEditable is false for this record, the focus starts in the description instead.
    QWidget* first = MaskEdit1->isEnabled() ? static_cast<QWidget*>(MaskEdit1) : Edit1;
    first->setFocus(Qt::OtherFocusReason);
}

void DefinitionForm::MaskEdit1Exit() {
    handle([this] {
        // The rule may rewrite the text, for example to a right-aligned number, and that text is
        // shown. A false result sends the focus back to the field.
        std::string text = MaskEdit1->text().toStdString();
        if (numberExit(text))
            MaskEdit1->setText(QString::fromStdString(text));
        else
            returnTo(MaskEdit1);
    });
}

// Back into the field once the focus move that left it is over.
void DefinitionForm::returnTo(QWidget* field) {
    // The timer is given the field as its context, so the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

std::optional<std::string> DefinitionForm::descriptionText() {
    // ToTableText gives no value when a character cannot be stored. The user then gets a warning
    // with the focus in the description, and Save stops before saveRecord runs.
    const std::optional<std::string> text = ToTableText(Edit1->text());
    if (!text) {
        messages_.show(MsgType::Warning, kUnstorableDescription, MsgButtons::Ok);
        Edit1->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return std::string(Trimmed(*text));
}

void DefinitionForm::BtnSaveClick() {
    handle([this] {
        const std::optional<std::string> name = descriptionText();
        if (!name)
            return;
        const long saved = saveRecord(*name, MaskEdit1->text().toStdString());
        if (saved == 0)
            return;
        // Only a new record (choice still 0) is offered another. Yes clears the buffer to the next
        // proposed number and keeps the dialog open; No falls through and closes on the saved
        // record.
        if (choice() == 0 && messages_.show(MsgType::Confirmation, look_.addAnother.toStdString(),
                                            MsgButtons::YesNo) == MsgResult::Yes) {
            clearRecord();
            showNumberAndName();
            focusFirstField();
            return;
        }
        choice() = saved;
        accept();
    });
}

void DefinitionForm::BtnDeleteClick() {
    handle([this] {
        if (!deleteRecord())
            return;
        choice() = 0;
        accept();
    });
}

void DefinitionForm::BtnCancelClick() {
    reject();
}

void DefinitionForm::BitBtn1Click() {
    ShowHelpContext(look_.helpContext);
}

} // namespace plr

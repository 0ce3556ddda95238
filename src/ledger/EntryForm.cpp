/*
 * Shared body of the income and expense dialogs: the constructor builds one widget per entry of
 * the Look's field table, then the buttons, the layout and the tab order. Each showing loads the
 * chosen record, or starts a new one in the kind's buffer, fills both combo boxes from the tables
 * and copies the buffer, through the subclass's shownRecord, into the widgets. Field rules run
 * when a masked field is left, on some amount keys and again at Save. Save converts the widgets
 * into the buffer with ReadEntryFields, then writes it with SaveEntry. Every handler runs through
 * handle, so a guarded error stops only that handler, and an error that ends the program closes
 * the dialog.
 */
#include "ledger/EntryForm.h"

#include "ui/AppState.h"
#include "ui/EventGuard.h"
#include "ui/Help.h"
#include "ui/MaskEdit.h"
#include "ui/TableText.h"
#include "data/Convert.h"
#include "ledger/LedgerTexts.h"
#include "ledger/PickChoices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace plr {

namespace {

// printf layout for the amount: two decimals, padded to nine characters, so 12.5 becomes "
// 12.50"; showRecord and amountRule both use it, so a shown amount and a normalised one look
// alike.
constexpr std::string_view kAmountFormat = "%9.2f";
// Longest text a QLineEdit accepts; it also sets the field's minimum width in createField.
constexpr int kTextLength = 30;
// An item: the number in four places, " - ", a description or name of 30 characters.
constexpr int kItemLength = 37;

QString DateMask() {
    return QStringLiteral("!99/99/00;1;_");
}

// The decimal separator is built into the mask, so setMasks rebuilds it on each showing from the
// locale in AppState at that time.
QString AmountMask(char decimalSeparator) {
    return QStringLiteral("!######") + QLatin1Char(decimalSeparator) + QStringLiteral("99;1;_");
}

QString CheckNumberMask() {
    return QStringLiteral("!99999999;1;_");
}

// Mask fields hold single-byte text: digits, signs, blanks and separators.
std::string MaskText(const MaskEdit& field) {
    // Latin-1 is enough because the masks admit only single-byte characters, so nothing is lost.
    return field.text().toLatin1().toStdString();
}

QString FromMaskText(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A combo with nothing selected reports index -1; that, or any index past the items, gives an
// empty string, which ReadEntryFields takes as no item selected.
std::string ItemAt(const std::vector<std::string>& items, int index) {
    return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : std::string();
}

// Shown by typedFields when ToTableText cannot convert a text field; noun is the field's own name
// for it, from the Field table.
std::string UnstorableText(std::string_view noun) {
    return "The " + std::string(noun) +
           " holds a character that the data files cannot store.\r\nPlease change the " +
           std::string(noun) + ".";
}

// Shown by refuseUnshowable; the stored value is trimmed before it goes into the message.
std::string UnshowableValue(std::string_view what, std::string_view value) {
    return "The " + std::string(what) + " of this record, " + std::string(Trimmed(value)) +
           ", is too long for its field.\r\nThe record can be deleted here, but not saved.";
}

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A click leaves the focus in the field: a refused field would otherwise raise its
    // message in the middle of the click (and Cancel could not leave it). Save runs the
    // field's rule itself. Tab still reaches the buttons, and Enter on one presses it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    return button;
}

// Only keys with printable text count, so arrows, Tab and Enter still reach a combo box, while
// letters and digits are swallowed by eventFilter.
bool IsTypedCharacter(QEvent* event) {
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    return !typed.isEmpty() && typed.at(0).isPrint();
}

} // namespace

// texts_ keeps pointers to the Field entries of look.fields, so the storage behind that span must
// outlive the dialog; the steps run in this order because layOut and setTabOrder need both the
// field rows and the buttons.
EntryForm::EntryForm(Database& db, PickChoices& choices, AppState& state, MessageSink& messages,
                     EventGuard& guard, const Look& look, QWidget* parent)
    : QDialog(parent), db_(db), state_(state), choices_(choices), messages_(messages),
      guard_(guard), look_(look) {
    setWindowTitle(look.caption);
    setModal(true);
    for (const Field& field : look.fields)
        rows_.push_back({createField(field), QString::fromLatin1(field.label)});
    createButtons();
    layOut();
    setTabOrder();
}

// The Look's table should hold one Account and one Folder entry: a second one would replace the
// combo pointer, and showRecord, typedFields and fillCombos use only the last. Each widget gets
// this dialog as event filter for the combo, amount and select-on-entry handling.
QWidget* EntryForm::createField(const Field& field) {
    QWidget* widget = nullptr;
    switch (field.role) {
    case Role::Date:
        widget = dateField_ = new MaskEdit(DateMask(), state_.locale.dateSeparator, this);
        connect(dateField_, &MaskEdit::exited, this, &EntryForm::DateFieldExit);
        break;
    case Role::Amount:
        widget = amountField_ = new MaskEdit(AmountMask(state_.locale.decimalSeparator), '/', this);
        connect(amountField_, &MaskEdit::exited, this, &EntryForm::AmountFieldExit);
        break;
    case Role::CheckNumber:
        widget = checkField_ = new MaskEdit(CheckNumberMask(), '/', this);
        connect(checkField_, &MaskEdit::exited, this, &EntryForm::CheckNumberFieldExit);
        break;
    case Role::Text: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(kTextLength);
        // Wide enough for 30 characters of a lowercase letter, a typical width for the
        // proportional font.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(kTextLength, 'n')));
        texts_.push_back({edit, &field});
        widget = edit;
        break;
    }
    case Role::Account:
    case Role::Folder: {
        auto* combo = new QComboBox(this);
        // Numbers and names line up in columns, as they are stored.
        combo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        combo->setMinimumContentsLength(kItemLength);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        (field.role == Role::Account ? ComboBox1 : ComboBox2) = combo;
        widget = combo;
        break;
    }
    }
    widget->setObjectName(QString::fromLatin1(field.name));
    widget->installEventFilter(this);
    return widget;
}

void EntryForm::createButtons() {
    BtnSave = DialogButton(this, "BtnSave", QStringLiteral("&Save"));
    BtnDelete = DialogButton(this, "BtnDelete", QStringLiteral("&Delete"));
    BtnCancel = DialogButton(this, "BtnCancel", QStringLiteral("&Cancel"));
    BitBtn1 = DialogButton(this, "BitBtn1", QStringLiteral("&Help"));
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    BtnDelete->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    // Enter anywhere but on another button saves.
    BtnSave->setDefault(true);

    connect(BtnSave, &QPushButton::clicked, this, &EntryForm::BtnSaveClick);
    connect(BtnDelete, &QPushButton::clicked, this, &EntryForm::BtnDeleteClick);
    connect(BtnCancel, &QPushButton::clicked, this, &EntryForm::BtnCancelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &EntryForm::BitBtn1Click);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &EntryForm::BitBtn1Click);
}

// Labels are named Label1, Label2 and so on in row order, and the buddy gives each mnemonic its
// field; masked fields keep their own width on the left, other fields stretch with column 1.
void EntryForm::layOut() {
    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [widget, caption] : rows_) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        label->setBuddy(widget);
        fields->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        const bool masked = qobject_cast<MaskEdit*>(widget) != nullptr;
        fields->addWidget(widget, row, 1, masked ? Qt::AlignLeft : Qt::Alignment());
        ++row;
    }

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BtnSave, BtnDelete, BtnCancel})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    // The window keeps its size; a desktop font too large for it widens it.
    setFixedSize(look_.clientSize.expandedTo(layout->totalMinimumSize()));
}

// The loop runs one step past the last field, so buttonsAfter may equal the field count. For
// example, with six fields and buttonsAfter 4 the order is fields 1 to 4, Save, Delete, Cancel,
// fields 5 and 6, then Help.
void EntryForm::setTabOrder() {
    std::vector<QWidget*> order;
    for (std::size_t i = 0; i <= rows_.size(); ++i) {
        if (i == look_.buttonsAfter)
            order.insert(order.end(), {BtnSave, BtnDelete, BtnCancel});
        if (i < rows_.size())
            order.push_back(rows_[i].first);
    }
    order.push_back(BitBtn1);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Gives a reference into the list's PickChoices, so the writes in BtnSaveClick and BtnDeleteClick
// are how the list learns which record to show.
long& EntryForm::choice() {
    return choices_.*look_.choice;
}

// The guard reports the error itself; this wrapper only closes the dialog when the guard says the
// program is ending.
bool EntryForm::handle(const std::function<void()>& handler) {
    const bool done = guard_.run(handler);
    if (guard_.ended())
        reject();
    return done;
}

// ---- Showing ---------------------------------------------------------------------------------

void EntryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void EntryForm::FormShow() {
    const bool shown = guard_.run([this] {
        setMasks();
        BtnSave->setEnabled(true);
        // A choice of 0 means a new record: Delete is hidden and the buffer starts in the filtered
        // folder.
        const bool existing = choice() != 0;
        if (existing)
            LoadEntry(db_, kind(), choice());
        else
            kind().start(db_, state_.FolderFilter);
        BtnDelete->setVisible(existing);
        // The combos must be filled before showRecord, because it picks their index from the item
        // lists.
        fillCombos();
        showRecord();
        focusFirstField();
    });
    // A record that could not be shown (a stored date that is no date) goes back to the list:
    // the fields still hold what they held before, and Save would store that. Closing before
    // the dialog's own event loop runs would leave that loop waiting.
    if (!shown)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// The masks follow the locale the program runs with.
void EntryForm::setMasks() {
    dateField_->setEditMask(DateMask(), state_.locale.dateSeparator);
    amountField_->setEditMask(AmountMask(state_.locale.decimalSeparator));
}

// Each empty list gets its own message and disables Save, so an empty chart and an empty FOLDER
// give two messages; Delete and Cancel still work.
void EntryForm::fillCombos() {
    accountItems_ = AccountItems(db_, *kind().accounts);
    folderItems_ = FolderItems(db_);
    for (auto [combo, items] :
         {std::pair{ComboBox1, &accountItems_}, std::pair{ComboBox2, &folderItems_}}) {
        combo->clear();
        for (const std::string& item : *items)
            combo->addItem(FromTableText(item));
    }
    if (accountItems_.empty()) {
        messages_.show(MsgType::Information, kind().noAccountsMessage, MsgButtons::Ok);
        BtnSave->setEnabled(false);
    }
    if (folderItems_.empty()) {
        messages_.show(MsgType::Information, kind().noFoldersMessage, MsgButtons::Ok);
        BtnSave->setEnabled(false);
    }
}

// Each value goes through the same format the field rules use. The masked fields are then checked
// against what they were given, so a value the mask cut short blocks Save instead of being stored
// shortened.
void EntryForm::showRecord() {
    const Shown shown = shownRecord();
    const Locale& locale = state_.locale;
    dateField_->setText(FromMaskText(ShortDateText(shown.date, locale)));
    const std::string amount = FormatNumber(kAmountFormat, shown.amount, locale);
    amountField_->setText(FromMaskText(amount));
    refuseUnshowable(*amountField_, amount, "amount");
    colourAmount();
    if (checkField_) {
        checkField_->setText(FromMaskText(shown.texts.checkNo));
        refuseUnshowable(*checkField_, shown.texts.checkNo, "check number");
    }
    for (const TextField& text : texts_)
        text.edit->setText(FromTableText(shown.texts.*(text.field->text)));
    // ItemIndex falls back to item 0 when the stored number is not listed, so such a record shows
    // the first account or folder.
    if (!accountItems_.empty())
        ComboBox1->setCurrentIndex(ItemIndex(accountItems_, shown.account));
    if (!folderItems_.empty())
        ComboBox2->setCurrentIndex(ItemIndex(folderItems_, shown.folder));
}

void EntryForm::refuseUnshowable(const MaskEdit& field, std::string_view value,
                                 std::string_view what) {
    // Both sides are trimmed because the mask pads with blanks and the stored or formatted value
    // may carry leading blanks.
    if (Trimmed(MaskText(field)) == Trimmed(value))
        return;
    messages_.show(MsgType::Warning, UnshowableValue(what, value), MsgButtons::Ok);
    BtnSave->setEnabled(false);
}

// Assumes the field table is not empty; rows_.front() is the first field in tab order.
void EntryForm::focusFirstField() {
    QWidget* first = rows_.front().first;
    // Typing replaces the whole text, also when the field gets the focus with the window.
    selectOnEntry_ = first;
    first->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(first))
        edit->selectAll();
}

// Back into the field once the focus move that left it is over.
void EntryForm::returnTo(QWidget* field) {
    // With the field as the timer's context, the call is dropped if the field is gone before the
    // event loop gets to it.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::TabFocusReason); });
}

// ---- The field rules -------------------------------------------------------------------------

bool EntryForm::dateRule() {
    // CheckDateText may rewrite the text it is given and shows its own message on failure; only an
    // accepted date is written back into the field.
    std::string text = MaskText(*dateField_);
    if (!CheckDateText(text, state_.locale, messages_))
        return false;
    dateField_->setText(FromMaskText(text));
    return true;
}

// NormalizeAmount may throw ConversionError; the text is then left unchanged and the guard in
// handle reports the error.
void EntryForm::amountRule() {
    amountField_->setText(
        FromMaskText(NormalizeAmount(MaskText(*amountField_), kAmountFormat, state_.locale)));
    colourAmount();
}

void EntryForm::checkNumberRule() {
    checkField_->setText(FromMaskText(CheckNumberExit(MaskText(*checkField_))));
}

void EntryForm::colourAmount() {
    QPalette colours = amountField_->palette();
    colours.setColor(QPalette::Text, AmountLooksNegative(MaskText(*amountField_))
                                         ? QColor(255, 0, 0)
                                         : palette().color(QPalette::Text));
    amountField_->setPalette(colours);
}

// Only the date rule sends the user back; the amount and check number rules stop by throwing
// instead.
void EntryForm::DateFieldExit() {
    handle([this] {
        if (!dateRule())
            returnTo(dateField_);
    });
}

void EntryForm::AmountFieldExit() {
    handle([this] { amountRule(); });
}

void EntryForm::CheckNumberFieldExit() {
    handle([this] { checkNumberRule(); });
}

// Runs the same rule that leaving the field would run, so Save stores what the field shows. A
// throw from the amount or check number rule ends the whole Save handler in handle.
bool EntryForm::focusedFieldRule() {
    QWidget* focused = focusWidget();
    if (focused == dateField_)
        return dateRule();
    if (focused == amountField_)
        amountRule();
    else if (focused == checkField_)
        checkNumberRule();
    return true;
}

// The test runs on the text before the key takes effect: a minus just typed turns the text
// red at the next key or when the field is left.
bool EntryForm::amountKeyPress(const QString& typed) {
    return handle([&] {
        if (typed == QString(QLatin1Char(state_.locale.decimalSeparator)))
            amountRule();
        else
            colourAmount();
    });
}

// The select-on-entry check comes first; it consumes only the activation focus-in it replaces and
// otherwise lets the event go on to the checks below.
bool EntryForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == selectOnEntry_ && selectWhenActivated(event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        // ComboBox1KeyPress, ComboBox2KeyPress: typing picks nothing.
        if (watched == ComboBox1 || watched == ComboBox2)
            return IsTypedCharacter(event);
        // A key the amount rule stopped on a conversion error never reaches the field.
        if (watched == amountField_)
            return !amountKeyPress(static_cast<QKeyEvent*>(event)->text());
    }
    return QDialog::eventFilter(watched, event);
}

// The window becoming active gives the field the focus as the Tab key would, selecting the
// whole text, until the user types into the field or leaves it.
bool EntryForm::selectWhenActivated(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        selectOnEntry_ = nullptr;
        return false;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            selectOnEntry_ = nullptr;
        return false;
    case QEvent::FocusIn: {
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            return false;
        QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(selectOnEntry_, &tabIn);
        return true;
    }
    default:
        return false;
    }
}

// ---- The buttons ---------------------------------------------------------------------------

bool EntryForm::typedFields(EntryFields& fields) {
    fields.date = MaskText(*dateField_);
    fields.amount = MaskText(*amountField_);
    if (checkField_)
        fields.checkNo = MaskText(*checkField_);
    fields.accountItem = ItemAt(accountItems_, ComboBox1->currentIndex());
    fields.folderItem = ItemAt(folderItems_, ComboBox2->currentIndex());
    for (const TextField& text : texts_) {
        std::optional<std::string> typed = ToTableText(text.edit->text());
        if (!typed) {
            messages_.show(MsgType::Warning, UnstorableText(text.field->noun), MsgButtons::Ok);
            text.edit->setFocus(Qt::TabFocusReason);
            return false;
        }
        fields.*(text.field->text) = std::move(*typed);
    }
    return true;
}

// Stops at the first failing step: the focused field's rule, the typed texts, the conversion
// (which leaves the buffer untouched) and SaveEntry returning 0. When a new record gets Yes to add
// another, the choice stays 0 and the dialog stays open.
void EntryForm::BtnSaveClick() {
    handle([this] {
        EntryFields fields;
        if (!focusedFieldRule() || !typedFields(fields))
            return;
        try {
            ReadEntryFields(db_, kind(), fields, state_.locale);
        } catch (const ConversionError&) {
            messages_.show(MsgType::Warning, kConversionFailed, MsgButtons::Ok);
            return;
        }
        const long saved = SaveEntry(db_, kind(), choice(), messages_);
        if (saved == 0)
            return;
        if (choice() == 0 && messages_.show(MsgType::Confirmation, kind().addAnotherMessage,
                                            MsgButtons::YesNo) == MsgResult::Yes) {
            kind().clearForAnother(db_);
            showRecord();
            focusFirstField();
            return;
        }
        choice() = saved;
        accept();
    });
}

// Reachable only for an existing record, since FormShow hides the button otherwise; an error from
// DeleteEntry that ends the program closes the dialog through handle.
void EntryForm::BtnDeleteClick() {
    handle([this] {
        DeleteEntry(db_, kind(), choice());
        choice() = 0;
        accept();
    });
}

// Leaves choice() as it was, so the list stays on the record it had.
void EntryForm::BtnCancelClick() {
    reject();
}

// Not run through handle: showing help touches no table.
void EntryForm::BitBtn1Click() {
    ShowHelpContext(look_.helpContext);
}

} // namespace plr

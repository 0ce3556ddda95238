/*
 * Builds the controls and behaviour that the tool dialogs share, on top of a modal QDialog.
 * dateField records each date field in dateFields_, which lets setDateMasks and
 * leaveFocusedDateField reach all of them. Each field's exited signal runs dateRule through
 * handle, that is, under the event guard. A click on a button leaves the focus where it was, so a
 * command can call leaveFocusedDateField to apply the rule of the field still being edited.
 * fillBox converts table text into the combo boxes, and selectedItem converts the chosen item
 * back.
 */
#include "tools/ToolForm.h"

#include "data/Convert.h"
#include "ui/AppState.h"
#include "ui/EventGuard.h"
#include "ui/Help.h"
#include "ui/MaskEdit.h"
#include "ui/TableText.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace plr {

namespace {

QString DateMask() {
    return QStringLiteral("!99/99/00;1;_");
}

// An item: the number in four places, " - ", a description or name of 30 characters.
constexpr int kItemLength = 37;

} // namespace

ToolForm::ToolForm(const Context& context, const char* name, int helpContext, QWidget* parent)
    : QDialog(parent), db_(context.db), state_(context.state), messages_(context.messages),
      guard_(context.guard), progress_(context.progress), helpContext_(helpContext) {
    setObjectName(QString::fromLatin1(name));
    setModal(true);
}

MaskEdit* ToolForm::dateField(const char* name) {
    // The mask takes the date separator in force when the field is made; setDateMasks applies a
    // later one.
    auto* field = new MaskEdit(DateMask(), state_.locale.dateSeparator, this);
    field->setObjectName(QString::fromLatin1(name));
    connect(field, &MaskEdit::exited, this, &ToolForm::DateFieldExit);
    // Recorded so that setDateMasks and leaveFocusedDateField can find the field.
    dateFields_.push_back(field);
    return field;
}

QComboBox* ToolForm::itemBox(const char* name, bool typing) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(typing);
    // Typed text is never added as an item. It therefore never matches an item, and selectedItem
    // returns the empty text for it.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Numbers and names line up in columns, as they are stored.
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // 37 characters: 4 for the number, 3 for " - " and 30 for the description.
    box->setMinimumContentsLength(kItemLength);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QPushButton* ToolForm::button(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // A click leaves the focus in the field: the button runs the field's rule itself, and a
    // refused field cannot raise its message in the middle of the click. Tab still reaches
    // the buttons, and Enter on one presses it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    return button;
}

QPushButton* ToolForm::helpButton() {
    QPushButton* help = button("BitBtn1", QStringLiteral("&Help"));
    help->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    connect(help, &QPushButton::clicked, this, &ToolForm::BitBtn1Click);
    // The platform's help key opens the same help page from anywhere in the dialog.
    auto* key = new QShortcut(QKeySequence::HelpContents, this);
    connect(key, &QShortcut::activated, this, &ToolForm::BitBtn1Click);
    return help;
}

QGridLayout* ToolForm::labelledFields(std::initializer_list<LabelledField> rows) {
    auto* fields = new QGridLayout;
    int row = 0;
    for (const LabelledField& labelled : rows) {
        auto* label = new QLabel(QString::fromLatin1(labelled.caption), this);
        label->setObjectName(QString::fromLatin1(labelled.labelName));
        // The caption's mnemonic moves the focus to its field.
        label->setBuddy(labelled.field);
        fields->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(labelled.field, row, 1, Qt::AlignLeft);
        ++row;
    }
    // Only the field column takes extra width.
    fields->setColumnStretch(1, 1);
    return fields;
}

QHBoxLayout* ToolForm::commandRow(QWidget* command, int spacing, QWidget* cancel, QWidget* help) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command);
    buttons->addSpacing(spacing);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(help);
    return buttons;
}

void ToolForm::fixSize(QSize clientSize) {
    // The layout must already be set, because layout() is used here. The dialog is never made
    // smaller than the layout's minimum.
    setFixedSize(clientSize.expandedTo(layout()->totalMinimumSize()));
}

void ToolForm::tabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Chains each control to the one before it; the first control has no predecessor.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

bool ToolForm::handle(const std::function<void()>& handler) {
    const bool done = guard_.run(handler);
    // Once the guard reports that the program is ending, the dialog is rejected, even if the
    // handler finished.
    if (guard_.ended())
        reject();
    return done;
}

void ToolForm::setDateMasks() {
    for (MaskEdit* field : dateFields_)
        field->setEditMask(DateMask(), state_.locale.dateSeparator);
}

void ToolForm::showDate(MaskEdit& field, DateTime date) {
    const std::string text = ShortDateText(date, state_.locale);
    field.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ToolForm::maskText(const MaskEdit& field) {
    return field.text().toLatin1().toStdString();
}

void ToolForm::fillBox(QComboBox& box, const std::vector<std::string>& items) {
    box.clear();
    for (const std::string& item : items)
        box.addItem(FromTableText(item));
    // An empty list leaves nothing selected; otherwise the first item is selected.
    box.setCurrentIndex(items.empty() ? -1 : 0);
}

std::string ToolForm::selectedItem(const QComboBox& box) {
    const int index = box.currentIndex();
    // In an editable box, text that differs from the item at the current index means the user
    // typed, so there is no selection.
    if (index < 0 || box.currentText() != box.itemText(index))
        return {};
    // Text that cannot be converted to the tables' code page also gives the empty text.
    return ToTableText(box.itemText(index)).value_or(std::string());
}

bool ToolForm::dateRule(MaskEdit& field) {
    std::string text = maskText(field);
    if (!CheckDateText(text, state_.locale, messages_)) {
        // Back into the field once the focus move that left it is over.
        QTimer::singleShot(0, &field, [&field] { field.setFocus(Qt::TabFocusReason); });
        return false;
    }
    // Writes back the accepted text as CheckDateText left it.
    field.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    return true;
}

void ToolForm::DateFieldExit() {
    // The field whose exited signal fired. When there is no MaskEdit sender, no rule runs.
    auto* field = qobject_cast<MaskEdit*>(sender());
    if (field)
        handle([&] { dateRule(*field); });
}

bool ToolForm::leaveFocusedDateField() {
    const auto focused = std::find(dateFields_.begin(), dateFields_.end(), focusWidget());
    // True when no date field has the focus; otherwise the result of that field's rule.
    return focused == dateFields_.end() || dateRule(**focused);
}

void ToolForm::BitBtn1Click() {
    // Uses the help context the dialog was constructed with.
    ShowHelpContext(helpContext_);
}

} // namespace plr

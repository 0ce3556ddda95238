/*
 * The rate change dialog: a black notice panel, an expense account box, old and new rate fields,
 * and a date range. Every showing resets the fields: both rates to 1 in RateFormat, and the range
 * from January 1 of the current year through today. An event filter watches both rate fields.
 * Typing the locale's decimal separator first normalises the rate typed so far. Apply collects the
 * raw field texts, runs ReadRateChange and then ApplyRateChange, and closes the dialog only when
 * the rate change is carried out.
 */
#include "tools/RateChangeU.h"

#include "data/Convert.h"
#include "ledger/Entries.h"
#include "tools/RateChange.h"
#include "ui/AppState.h"
#include "ui/MaskEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plr {

namespace {

// The fixed client size handed to fixSize.
constexpr QSize kClientSize{427, 311};

// White bold words on a black rounded panel.
QFrame* NoticePanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Shape1"));
    panel->setStyleSheet(QStringLiteral("#Shape1 { background: black; border-radius: 10px; }"
                                        "QLabel { color: white; font-weight: bold; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    // Both texts come from class constants and wrap inside the panel's fixed width.
    for (auto [name, text] : {std::pair{"Label6", TRateChange::kExplanation},
                              std::pair{"Label7", TRateChange::kWarning}}) {
        auto* label = new QLabel(QString::fromLatin1(text), panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return panel;
}

} // namespace

TRateChange::TRateChange(const Context& context, QWidget* parent)
    : ToolForm(context, "TRateChange", kHelpContext, parent) {
    setWindowTitle(QStringLiteral("Rate Change"));
    ComboBox1 = itemBox("ComboBox1", true);
    // The mask uses the locale's decimal separator, followed by four fraction places that match
    // RateFormat's four decimals. FormShow sets it again, so each showing uses the current
    // separator.
    MaskEdit1 = new MaskEdit(rateMask(), '/', this);
    MaskEdit2 = new MaskEdit(rateMask(), '/', this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    // The filter sees every key press on the rate fields; see eventFilter.
    for (MaskEdit* rate : {MaskEdit1, MaskEdit2})
        rate->installEventFilter(this);
    MaskEdit3 = dateField("MaskEdit3");
    MaskEdit4 = dateField("MaskEdit4");
    BtnApply = button("BtnApply", QStringLiteral("&Apply"));
    BtnCancel = button("BtnCancel", QStringLiteral("&Cancel"));
    BitBtn1 = helpButton();
    BtnApply->setDefault(true);
    connect(BtnApply, &QPushButton::clicked, this, &TRateChange::BtnApplyClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TRateChange::BtnCancelClick);

    QGridLayout* fields = labelledFields({
        {"Apply to Account:", ComboBox1, "Label3"},
        {"Old Expense Rate:", MaskEdit1, "Label4"},
        {"New Expense Rate:", MaskEdit2, "Label5"},
        {"Apply to Expenses Dated from:", MaskEdit3, "Label1"},
        {"Through:", MaskEdit4, "Label2"},
    });
    QHBoxLayout* buttons = commandRow(BtnApply, 32, BtnCancel, BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(NoticePanel(this));
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    fixSize(kClientSize);

    tabOrder({ComboBox1, MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4, BtnApply, BtnCancel, BitBtn1});
}

QString TRateChange::rateMask() const {
    return QStringLiteral("!#####") + QLatin1Char(state_.locale.decimalSeparator) +
           QStringLiteral("9999;1;_");
}

void TRateChange::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TRateChange::FormShow() {
    handle([this] {
        BtnApply->setEnabled(true);
        ComboBox1->clear();
        MaskEdit1->setEditMask(rateMask());
        MaskEdit2->setEditMask(rateMask());
        setDateMasks();
        const std::vector<std::string> accounts = AccountItems(db_, ExpenseAccounts);
        if (accounts.empty()) {
            messages_.show(MsgType::Information, NoExpenseAccountsMessage, MsgButtons::Ok);
            BtnApply->setEnabled(false);
        }
        fillBox(*ComboBox1, accounts);
        // Both rates start at 1, for example "    1.0000" when '.' is the separator. Applying
        // without changing a rate is therefore refused as RATES MUST NOT BE EQUAL.
        const std::string one = FormatNumber(RateFormat, 1, state_.locale);
        MaskEdit1->setText(QString::fromLatin1(one.data(), static_cast<qsizetype>(one.size())));
        MaskEdit2->setText(MaskEdit1->text());
        // The range starts on January 1 of the current year, not on the fiscal year start.
        showDate(*MaskEdit3, EncodeDate(CurrentYear(), 1, 1));
        showDate(*MaskEdit4, Now());
        ComboBox1->setFocus(Qt::TabFocusReason);
    });
}

// Returning true drops the key. That happens only when rateKeyPress reports that the rate could
// not be read; every other event goes to ToolForm.
bool TRateChange::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == MaskEdit1 || watched == MaskEdit2))
        return !rateKeyPress(*static_cast<MaskEdit*>(watched),
                             static_cast<QKeyEvent*>(event)->text());
    return ToolForm::eventFilter(watched, event);
}

// The separator normalises the rate typed so far; the key then goes on to the field. A key
// on which the rate could not be read never reaches it.
bool TRateChange::rateKeyPress(MaskEdit& field, const QString& typed) {
    // Keys other than the separator pass through untouched.
    if (typed != QString(QLatin1Char(state_.locale.decimalSeparator)))
        return true;
    // handle's result decides whether the key goes on. For example, after typing 2 and then '.',
    // the field is first rewritten through RateFormat, and only then does the '.' reach it.
    return handle([&] {
        const std::string rate = NormalizeAmount(maskText(field), RateFormat, state_.locale);
        field.setText(QString::fromLatin1(rate.data(), static_cast<qsizetype>(rate.size())));
    });
}

void TRateChange::BtnApplyClick() {
    handle([this] {
        if (!leaveFocusedDateField())
            return;
        const RateChangeFields fields{maskText(*MaskEdit1), maskText(*MaskEdit2),
                                      maskText(*MaskEdit3), maskText(*MaskEdit4),
                                      selectedItem(*ComboBox1)};
        const std::optional<RateChange> change = ReadRateChange(fields, state_.locale, messages_);
        // ApplyRateChange returns a count even when zero expenses matched. The dialog then still
        // closes, because only a refusal or a failed write gives no value.
        if (change && ApplyRateChange(db_, *change, state_.locale, messages_))
            accept();
    });
}

void TRateChange::BtnCancelClick() {
    reject();
}

} // namespace plr

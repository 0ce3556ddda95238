/*
 * Connects the shared definition dialog to whichever chart of accounts the pick choices currently
 * name. Each hook reads or writes that kind's table and buffer record, and Save and Delete pass to
 * the account maintenance routines. The kind is looked up on every call, not kept, so the dialog
 * follows the chart the choices hold when it runs.
 */
#include "ledger/AccountU.h"

#include "ledger/Accounts.h"
#include "ledger/LedgerTexts.h"
#include "ledger/PickChoices.h"

#include <QCheckBox>
#include <QLabel>

namespace plr {

namespace {

constexpr int kAccountHelp = 550;

} // namespace

TAccount::TAccount(Database& db, PickChoices& choices, MessageSink& messages, EventGuard& guard,
                   QWidget* parent)
    : DefinitionForm(db, messages, guard,
                     {QStringLiteral("Account Definition"), QStringLiteral("Account &Number:"),
                      kAccountHelp, QSize(366, 220), QString::fromLatin1(AddAnotherAccountMessage)},
                     parent),
      choices_(choices) {
    setObjectName(QStringLiteral("TAccount"));
    NumberLabel->setObjectName(QStringLiteral("Label1"));
    DescriptionLabel->setObjectName(QStringLiteral("Label2"));
    // The kind's flag checkbox sits in its own row below the description. Its caption is set in
    // showExtras because it depends on the kind.
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    addRow(CheckBox1);
}

const AccountKindRow& TAccount::kind() const {
    return choices_.accountKind();
}

AccountRecord& TAccount::account() const {
    return kind().record(db_);
}

long& TAccount::choice() {
    return choices_.accountChoice();
}

void TAccount::loadRecord(long recNo) {
    db_.Rc = kind().table(db_).data->go(recNo);
    kind().load(db_);
}

void TAccount::clearRecord() {
    account().AccNo = NextAccountNumber(db_, kind());
    account().AcDesc.clear();
}

void TAccount::startRecord() {
    clearRecord();
    // Only a dialog opened for a new account starts with the flag checked. clearRecord, which "Add
    // another" also uses, leaves the flag as the last Save set it.
    account().AcDed = true;
}

int TAccount::recordNumber() const {
    return account().AccNo;
}

std::string TAccount::recordName() const {
    return account().AcDesc;
}

void TAccount::showExtras() {
    CheckBox1->setText(QString::fromLatin1(kind().flagCaption));
    CheckBox1->setChecked(account().AcDed);
}

bool TAccount::numberExit(std::string& text) {
    return AccountNumberExit(text, messages_);
}

long TAccount::saveRecord(const std::string& name, const std::string& numberText) {
    // A click on Save leaves the focus in the number field, so its rule runs here.
    std::string number = numberText;
    // The rule runs on a copy because numberText is const. A refusal returns 0, so the dialog
    // stays open.
    if (!AccountNumberExit(number, messages_))
        return 0;
    account().AcDesc = name;
    account().AcDed = CheckBox1->isChecked();
    return SaveAccount(db_, kind(), choice(), number, messages_);
}

bool TAccount::deleteRecord() {
    return DeleteAccountCascade(db_, kind(), choice(), messages_);
}

} // namespace plr

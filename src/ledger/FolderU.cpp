/*
 * Adapts the folder table to DefinitionForm, which runs the dialog and calls these hooks. They
 * load and clear FolderBuf, report its number and name, normalise the number field, and hand Save
 * and Delete to the folder functions of Folders.h. The current choice lives in
 * PickChoices::FolderChoice, so it is shared with the folder list.
 */
#include "ledger/FolderU.h"

#include "data/Tables.h"
#include "ledger/Folders.h"
#include "ledger/LedgerTexts.h"
#include "ledger/PickChoices.h"

#include <QLabel>

namespace plr {

namespace {

constexpr int kFolderHelp = 570;

} // namespace

TFolderF::TFolderF(Database& db, PickChoices& choices, MessageSink& messages, EventGuard& guard,
                   QWidget* parent)
    : DefinitionForm(db, messages, guard,
                     {QStringLiteral("Folder Definition"), QStringLiteral("Folder &Number:"),
                      kFolderHelp, QSize(368, 167), QString::fromLatin1(AddAnotherFolderMessage)},
                     parent),
      choices_(choices) {
    setObjectName(QStringLiteral("TFolderF"));
    NumberLabel->setObjectName(QStringLiteral("Label2"));
    DescriptionLabel->setObjectName(QStringLiteral("Label1"));
}

long& TFolderF::choice() {
    return choices_.FolderChoice;
}

void TFolderF::loadRecord(long recNo) {
    // Moves FOLDER to the chosen record and keeps the result in Rc before FolderBuf is filled from
    // it.
    db_.Rc = db_.FOLDER.data->go(recNo);
    LoadFOLDER(db_);
}

void TFolderF::clearRecord() {
    // A new folder is shown with the lowest free number; SaveFolder takes the lowest free number
    // again when it appends, so a number taken in the meantime is not reused.
    db_.FolderBuf.FolNo = FirstFreeFolNo(db_);
    db_.FolderBuf.FolName.clear();
}

int TFolderF::recordNumber() const {
    return db_.FolderBuf.FolNo;
}

std::string TFolderF::recordName() const {
    return db_.FolderBuf.FolName;
}

bool TFolderF::numberExit(std::string& text) {
    // Always accepts, e.g. " 7" becomes "   7"; text that is not a number raises ConversionError
    // from the conversion instead.
    text = FolderNumberExit(text);
    return true;
}

long TFolderF::saveRecord(const std::string& name, const std::string& numberText) {
    // The name goes into FolderBuf first because both the store and the merge confirmation read it
    // from there.
    db_.FolderBuf.FolName = name;
    return SaveFolder(db_, choice(), numberText, messages_);
}

bool TFolderF::deleteRecord() {
    return DeleteFolderCascade(db_, choice(), messages_);
}

} // namespace plr

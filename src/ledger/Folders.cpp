#include "Folders.h"

#include "AccountKind.h"
#include "Cascade.h"
#include "LedgerTexts.h"
#include "data/Convert.h"

namespace plr {

namespace {

std::string folderName(int number) {
    return "folder " + std::to_string(number);
}

// Puts FolderBuf with the number into the record and writes it to the file.
long storeFolder(Database& db, long recNo, int number) {
    xbase::Data4& data = *db.FOLDER.data;
    db.Rc = data.go(recNo);
    db.FolderBuf.FolNo = number;
    StoreFOLDER(db);
    data.refresh();
    ErrorExitTest(db);
    return data.recNo();
}

long addFolder(Database& db, MessageSink& messages) {
    db.FolderBuf.FolNo = FirstFreeFolNo(db);
    xbase::Data4& data = *db.FOLDER.data;
    if (data.appendBlank() != xbase::r4success) {
        messages.show(MsgType::Warning, AddRecordFailedMessage, MsgButtons::Ok);
        return 0;
    }
    long recNo = 0;
    RunCascade(db, "Adding " + folderName(db.FolderBuf.FolNo),
               "Look for the folder in the list; if it is not there, add it again to finish.", [&] {
                   StoreFOLDER(db);
                   data.refresh();
                   ErrorExitTest(db);
                   recNo = data.recNo();
               });
    return recNo;
}

// How to finish a renumber or merge that stopped: the folder still has its old number.
std::string changeAgain(int oldNumber, int newNumber) {
    return "The folder keeps number " + std::to_string(oldNumber) +
           "; some of its income and expenses may be in folder " + std::to_string(newNumber) +
           " already. Change its number to " + std::to_string(newNumber) + " again to finish.";
}

long renumberFolder(Database& db, long choice, int oldNumber, int newNumber) {
    long recNo = 0;
    RunCascade(db, "Renumbering " + folderName(oldNumber) + " to " + std::to_string(newNumber),
               changeAgain(oldNumber, newNumber), [&] {
                   RenumberFolderRefs(db, oldNumber, newNumber);
                   recNo = storeFolder(db, choice, newNumber);
               });
    return recNo;
}

// The other folder's record goes before the edited one takes its number, so that the
// edited one, changed last, still says what is left to do when a step fails.
long mergeFolder(Database& db, long choice, long other, int oldNumber, int newNumber) {
    long recNo = 0;
    RunCascade(db, "Merging " + folderName(oldNumber) + " into folder " + std::to_string(newNumber),
               changeAgain(oldNumber, newNumber), [&] {
                   RenumberFolderRefs(db, oldNumber, newNumber);
                   xbase::Data4& data = *db.FOLDER.data;
                   db.Rc = data.go(other);
                   data.markDeleted();
                   db.PackOnExit = true;
                   recNo = storeFolder(db, choice, newNumber);
               });
    return recNo;
}

} // namespace

bool FolderNumberFree(Database& db, int number) {
    return !LiveNumberExists(*db.FOLDER.data, *db.FOLDER.FolNo, number);
}

long FindFolder(Database& db, int number) {
    return FolderNumberFree(db, number) ? 0 : db.FOLDER.data->recNo();
}

bool RenumberFolderRefs(Database& db, int oldNumber, int newNumber) {
    WalkTransactions(db, {&IncomeRecords, &ExpenseRecords}, [&](const TransactionFields& record) {
        if (record.folder->asInt() == oldNumber)
            record.folder->assignInt(newNumber);
    });
    return true;
}

void DeleteFolderRefs(Database& db, int number) {
    WalkTransactions(db, {&IncomeRecords, &ExpenseRecords}, [&](const TransactionFields& record) {
        if (!record.data->deleted() && record.folder->asInt() == number) {
            record.data->markDeleted();
            db.PackOnExit = true;
        }
    });
}

std::string FolderNumberExit(std::string_view text) {
    return PadLeft(StrToInt(Trimmed(text)), 4);
}

long SaveFolder(Database& db, long choice, std::string_view numberText, MessageSink& messages) {
    const std::string_view newText = Trimmed(numberText);
    const int newNumber = StrToInt(newText);
    if (choice == 0)
        return addFolder(db, messages);

    const int oldNumber = db.FolderBuf.FolNo;
    if (newNumber == oldNumber) {
        long recNo = 0;
        RunCascade(db, "Saving " + folderName(oldNumber), "Save the folder again to finish.",
                   [&] { recNo = storeFolder(db, choice, newNumber); });
        return recNo;
    }
    const std::string oldText = std::to_string(oldNumber);
    if (FolderNumberFree(db, newNumber)) {
        if (messages.show(MsgType::Information, FolderRenumberMessage(oldText, newText),
                          MsgButtons::OkCancel) != MsgResult::Ok)
            return 0;
        return renumberFolder(db, choice, oldNumber, newNumber);
    }
    const long other = db.FOLDER.data->recNo();
    if (messages.show(MsgType::Information,
                      FolderMergeMessage(oldText, newText, Trimmed(db.FolderBuf.FolName)),
                      MsgButtons::OkCancel) != MsgResult::Ok)
        return 0;
    return mergeFolder(db, choice, other, oldNumber, newNumber);
}

bool DeleteFolderCascade(Database& db, long choice, MessageSink& messages) {
    if (messages.show(MsgType::Warning, FolderDeleteWarning, MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    const int number = db.FolderBuf.FolNo;
    RunCascade(db, "Deleting " + folderName(number),
               "The folder still exists; some of its income and expenses may be deleted "
               "already. Delete it again to finish.",
               [&] {
                   DeleteFolderRefs(db, number);
                   xbase::Data4& data = *db.FOLDER.data;
                   db.Rc = data.go(choice);
                   data.markDeleted();
                   db.PackOnExit = true;
                   data.refresh();
                   ErrorExitTest(db);
               });
    return true;
}

std::vector<FolderListRow> ListFolders(Database& db) {
    xbase::Data4& data = *db.FOLDER.data;
    std::vector<FolderListRow> rows;
    for (db.Rc = data.top(); db.Rc == xbase::r4success; db.Rc = data.skip(1)) {
        LoadFOLDER(db);
        if (!data.deleted())
            rows.push_back({db.FolderBuf.FolNo, db.FolderBuf.FolName, data.recNo()});
    }
    return rows;
}

} // namespace plr

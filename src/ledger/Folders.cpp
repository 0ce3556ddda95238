/*
 * Implements folder maintenance on top of the generic NumberedTable steps. foldersOf describes
 * FOLDER and FolderBuf as a NumberedTable whose callbacks cascade into the income and expense
 * records. SaveFolder and DeleteFolderCascade pass that table to AppendNumbered, SaveNumbered and
 * DeleteNumbered. The lookups move FOLDER's current record, and SaveNumbered relies on that
 * position to find the other folder of a merge.
 */
#include "Folders.h"

#include "AccountKind.h"
#include "Cascade.h"
#include "LedgerTexts.h"
#include "NumberedTable.h"
#include "data/Convert.h"

namespace plr {

namespace {

// Sets the folder of each income and expense record that has oldNumber to newNumber and returns
// how many changed; unlike DeleteFolderRefs, the match does not look at the deletion mark.
long MoveFolderRefs(Database& db, int oldNumber, int newNumber) {
    return ChangeTransactions(
        db, {&IncomeRecords, &ExpenseRecords},
        [&](const TransactionFields& record) { return record.folder->asInt() == oldNumber; },
        [&](const TransactionFields& record) { record.folder->assignInt(newNumber); });
}

// The callbacks capture db by reference, so the table is only usable while db lives; number refers
// to FolderBuf.FolNo, so assigning it sets the buffer.
NumberedTable foldersOf(Database& db) {
    return {
        .data = *db.FOLDER.data,
        .number = db.FolderBuf.FolNo,
        .store = [&db] { StoreFOLDER(db); },
        .name = "folder",
        .shortName = "folder",
        .recordOne = "income or expense record",
        .recordMany = "income and expense records",
        .numberFree = [&db](int n) { return FolderNumberFree(db, n); },
        .renumberRefs = [&db](int from, int to) { return MoveFolderRefs(db, from, to); },
        .deleteRefs = [&db](int number) { return DeleteFolderRefs(db, number); },
        .renumberMessage = FolderRenumberMessage,
        .mergeMessage =
            [&db](std::string_view from, std::string_view to) {
                // The name in the merge text comes from FolderBuf, so the caller must put the
                // typed name there before saving.
                return FolderMergeMessage(from, to, Trimmed(db.FolderBuf.FolName));
            },
        .deleteWarning = FolderDeleteWarning,
    };
}

} // namespace

bool FolderNumberFree(Database& db, int number) {
    return !LiveNumberExists(*db.FOLDER.data, *db.FOLDER.FolNo, number);
}

long FindFolder(Database& db, int number) {
    // Relies on FolderNumberFree leaving FOLDER on the record its seek found.
    return FolderNumberFree(db, number) ? 0 : db.FOLDER.data->recNo();
}

bool RenumberFolderRefs(Database& db, int oldNumber, int newNumber) {
    // The count of moved records is dropped; callers only ever get true.
    MoveFolderRefs(db, oldNumber, newNumber);
    return true;
}

long DeleteFolderRefs(Database& db, int number) {
    return ChangeTransactions(
        db, {&IncomeRecords, &ExpenseRecords},
        [&](const TransactionFields& record) {
            return !record.data->deleted() && record.folder->asInt() == number;
        },
        [&](const TransactionFields& record) {
            record.data->markDeleted();
            db.PackOnExit = true;
        });
}

std::string FolderNumberExit(std::string_view text) {
    // E.g. " 12 " is trimmed to "12", read as 12 and padded to "  12".
    return PadLeft(StrToInt(Trimmed(text)), 4);
}

long SaveFolder(Database& db, long choice, std::string_view numberText, MessageSink& messages) {
    const std::string_view newText = Trimmed(numberText);
    const int newNumber = StrToInt(newText);
    const NumberedTable folders = foldersOf(db);
    if (choice != 0)
        return SaveNumbered(db, folders, choice, newText, newNumber, messages);
    // A new folder ignores the typed number: the buffer gets the lowest free number just before
    // the append.
    folders.number = FirstFreeFolNo(db);
    return AppendNumbered(db, folders, messages);
}

bool DeleteFolderCascade(Database& db, long choice, MessageSink& messages) {
    return DeleteNumbered(db, foldersOf(db), choice, messages);
}

std::vector<FolderListRow> ListFolders(Database& db) {
    xbase::Data4& data = *db.FOLDER.data;
    std::vector<FolderListRow> rows;
    for (db.Rc = data.top(); db.Rc == xbase::r4success; db.Rc = data.skip(1)) {
        LoadFOLDER(db);
        // Deleted records are loaded but skipped; the loop stops at the first result other than
        // r4success, such as the end of the file.
        if (!data.deleted())
            rows.push_back({db.FolderBuf.FolNo, db.FolderBuf.FolName, data.recNo()});
    }
    return rows;
}

} // namespace plr

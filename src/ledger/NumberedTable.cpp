/*
 * Carries out append, save and delete for any numbered table through NumberedTable's callbacks, so
 * the account and folder cores only describe their table. Plain adds and same-number saves run as
 * a cascade; renumberings, merges and deletions run as journaled operations that record the
 * transaction counts the callbacks return. The confirmation comes first, and any answer other than
 * OK or Yes writes nothing. The table's number is a reference to the record buffer's number, so
 * setting it before store decides what is written.
 */
#include "NumberedTable.h"

#include "Cascade.h"
#include "LedgerTexts.h"

namespace plr {

namespace {

// E.g. name "folder" with number 3 gives "folder 3".
std::string named(const NumberedTable& table, int number) {
    return table.name + " " + std::to_string(number);
}

// The operation of the journal: "renumbering of expense account 5 to 12 (37 expenses)".
Operation operationOn(const NumberedTable& table, const std::string& what) {
    return {.what = what, .one = table.recordOne, .many = table.recordMany};
}

// Puts the buffer with the number into the record and writes it to the file.
long storeNumbered(Database& db, const NumberedTable& table, long recNo, int number) {
    db.Rc = table.data.go(recNo);
    // The number is set in the buffer before store, so store writes the new number into the record
    // just reached.
    table.number = number;
    table.store();
    table.data.refresh();
    ErrorExitTest(db);
    return table.data.recNo();
}

void markDeleted(Database& db, const NumberedTable& table, long recNo) {
    db.Rc = table.data.go(recNo);
    table.data.markDeleted();
    // PackOnExit is set with every mark, as the transaction cascades also do.
    db.PackOnExit = true;
}

bool confirmed(MessageSink& messages, const std::string& text) {
    return messages.show(MsgType::Information, text, MsgButtons::OkCancel) == MsgResult::Ok;
}

} // namespace

long AppendNumbered(Database& db, const NumberedTable& table, MessageSink& messages) {
    // The blank record is appended before the cascade; if that fails, nothing is stored and 0
    // tells the dialog to stay open.
    if (table.data.appendBlank() != xbase::r4success) {
        messages.show(MsgType::Warning, AddRecordFailedMessage, MsgButtons::Ok);
        return 0;
    }
    long recNo = 0;
    RunCascade(db, "Adding " + named(table, table.number),
               "Look for the " + table.shortName +
                   " in the list; if it is not there, add it again to finish.",
               [&] {
                   // store fills the appended record from the buffer, whose number the caller has
                   // already set.
                   table.store();
                   table.data.refresh();
                   ErrorExitTest(db);
                   recNo = table.data.recNo();
               });
    return recNo;
}

long SaveNumbered(Database& db, const NumberedTable& table, long choice, std::string_view newText,
                  int newNumber, MessageSink& messages) {
    // The buffer still holds the number as loaded, so this is the old number, e.g. 5 while the
    // field reads 12.
    const int oldNumber = table.number;
    long recNo = 0;
    // With the same number no transactions move, so only the record is rewritten, as a plain
    // cascade rather than a journaled operation.
    if (newNumber == oldNumber) {
        RunCascade(db, "Saving " + named(table, oldNumber),
                   "Save the " + table.shortName + " again to finish.",
                   [&] { recNo = storeNumbered(db, table, choice, newNumber); });
        return recNo;
    }
    const std::string oldText = std::to_string(oldNumber);
    // numberFree leaves the table on the record its seek found; when the number is taken, that is
    // the other live record, which the merge branch reads below.
    if (table.numberFree(newNumber)) {
        if (!confirmed(messages, table.renumberMessage(oldText, newText)))
            return 0;
        const std::string to = named(table, oldNumber) + " to " + std::to_string(newNumber);
        RunJournaled(db, operationOn(table, "renumbering of " + to), "Renumbering " + to, [&] {
            // Transactions move before the record is stored; the moved count is what the journaled
            // operation records.
            const long moved = table.renumberRefs(oldNumber, newNumber);
            recNo = storeNumbered(db, table, choice, newNumber);
            return moved;
        });
        return recNo;
    }
    // This must be read before any other seek moves the table: it is the live record that already
    // holds newNumber.
    const long other = table.data.recNo();
    if (!confirmed(messages, table.mergeMessage(oldText, newText)))
        return 0;
    const std::string into = named(table, oldNumber) + " into " + named(table, newNumber);
    RunJournaled(db, operationOn(table, "merge of " + into), "Merging " + into, [&] {
        const long moved = table.renumberRefs(oldNumber, newNumber);
        // The other record is marked deleted before the edited one takes its number, so once
        // stored only one live record carries newNumber.
        markDeleted(db, table, other);
        recNo = storeNumbered(db, table, choice, newNumber);
        return moved;
    });
    return recNo;
}

bool DeleteNumbered(Database& db, const NumberedTable& table, long choice, MessageSink& messages) {
    if (messages.show(MsgType::Warning, table.deleteWarning, MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    // Read before the journaled step, because the transactions and the record are both found
    // through the buffer's number.
    const int number = table.number;
    RunJournaled(db, operationOn(table, "deletion of " + named(table, number)),
                 "Deleting " + named(table, number), [&] {
                     // Transactions go first, then the record itself; e.g. deleting folder 3 marks
                     // its income and expenses, then the folder record at choice.
                     const long deleted = table.deleteRefs(number);
                     markDeleted(db, table, choice);
                     table.data.refresh();
                     ErrorExitTest(db);
                     return deleted;
                 });
    return true;
}

} // namespace plr

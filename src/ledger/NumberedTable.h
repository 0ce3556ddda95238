// What Save and Delete of the account dialog and the folder dialog have in common: both
// edit a table of numbered records (an account chart, the folders) whose number the
// transaction records carry. The steps are written once here; each dialog's core describes
// its table with a NumberedTable.
//
// A renumbering, merge or deletion is one operation of the journal: it can be undone, and
// one that fails part way is put back as a whole (see RunJournaled).
#pragma once

#include "data/Messages.h"
#include "data/Tables.h"

#include <functional>
#include <string>
#include <string_view>

namespace plr {

struct NumberedTable {
    xbase::Data4& data;
    int& number; // the record buffer's number: as loaded, then as stored
    std::function<void()> store;
    std::string name;      // "expense account 5" reads name + " 5"
    std::string shortName; // "account"
    // The transaction records, as the undo question counts them: "expense", "expenses".
    std::string recordOne;
    std::string recordMany;

    // No live record has the number; the record the seek found is left current.
    std::function<bool(int)> numberFree;
    // Each gives the number of transaction records it changed.
    std::function<long(int oldNumber, int newNumber)> renumberRefs;
    std::function<long(int number)> deleteRefs;

    // The confirmations, from the old number as loaded and the new one as typed.
    std::function<std::string(std::string_view, std::string_view)> renumberMessage;
    std::function<std::string(std::string_view, std::string_view)> mergeMessage;
    std::string_view deleteWarning;
};

// Adds the buffer (its number set) as a new record. Gives its record number, or 0 after
// "Unable to Add Record at this time . . . ".
long AppendNumbered(Database& db, const NumberedTable& table, MessageSink& messages);

// Save of an existing record (choice) with the number typed (newText, read as newNumber):
// the same number stores the buffer; a free one asks the renumber confirmation, then moves
// the transactions and stores; another live record's number asks the merge confirmation,
// then moves the transactions, deletes that record and stores. Gives the saved record's
// number, or 0 when the confirmation was not answered OK and nothing was written.
long SaveNumbered(Database& db, const NumberedTable& table, long choice, std::string_view newText,
                  int newNumber, MessageSink& messages);

// Delete: the warning; on Yes the transactions of the buffer's number, then the record
// (choice) are marked deleted and PackOnExit is set. True when deleted.
bool DeleteNumbered(Database& db, const NumberedTable& table, long choice, MessageSink& messages);

} // namespace plr

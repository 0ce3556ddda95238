// What the account and folder cascades share: the change of the transaction records that
// carry a number, the test whether a live record holds a number, and the run of a cascade
// as one operation of the journal.
//
// A renumbering, merge or deletion is one operation of the journal (data/Journal.h): it can
// be undone as a whole, and when it stops part way (a full disk, a table another program
// holds, a damaged file) everything it changed is put back and the program ends
// (FatalError), with every table closed and a report of what happened.
#pragma once

#include "AccountKind.h"
#include "data/Journal.h"
#include "data/Messages.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

// Opens the tables; in each, walks from the first record to the last in record-number
// order (no tag selected, so that a change of a key field does not move records within the
// walk) to find the records for which match(fields) holds, keeps them in the journal entry
// open on db (if any), and changes each with change(fields), in record-number order; closes
// the tables. The library's error test runs after every step. A failure closes all tables
// and throws FatalError naming the file. Returns how many records were changed.
template <class Match, class Change>
long ChangeTransactions(Database& db, std::initializer_list<const TransactionTableRow*> tables,
                        Match match, Change change);

// Whether a record that is not marked deleted holds number in the numeric field, found by a
// seek of its key text in the table's selected tag. The record the seek found stays current.
bool LiveNumberExists(xbase::Data4& data, const xbase::Field4& field, int number);

// Runs step; if it fails, all tables are closed and FatalError reports
//   "<what> did not finish:" / the failure / howToFinish
void RunCascade(Database& db, const std::string& what, const std::string& howToFinish,
                const std::function<void()>& step);

// Runs step, which gives the number of records it changed, as one operation of the journal.
// If it fails, what it changed is put back, all tables are closed and FatalError reports
//   "<what> did not finish:" / the failure / that nothing was changed
// (or, when putting back failed too, that the next start of the program will do it).
void RunJournaled(Database& db, Operation operation, const std::string& what,
                  const std::function<long()>& step);

// Closes every open table; a failure to write on the way is not reported, because the
// failure that made the caller close them is the one the user must see.
void CloseAllQuietly(Database& db);

// ---------------------------------------------------------------------------------------

template <class Match, class Change>
long ChangeTransactions(Database& db, std::initializer_list<const TransactionTableRow*> tables,
                        Match match, Change change) {
    long changed = 0;
    try {
        for (const TransactionTableRow* table : tables)
            table->open(db);
        for (const TransactionTableRow* table : tables) {
            const TransactionFields fields = table->fields(db);
            xbase::Data4& data = *fields.data;
            data.select(nullptr);
            std::vector<long> found;
            for (db.Rc = data.top(); db.Rc != xbase::r4eof; db.Rc = data.skip(1)) {
                if (match(fields))
                    found.push_back(data.recNo());
                ErrorExitTest(db);
            }
            KeepInJournal(db, data, found);
            for (long recNo : found) {
                db.Rc = data.go(recNo);
                change(fields);
                ErrorExitTest(db);
            }
            changed += static_cast<long>(found.size());
        }
        for (const TransactionTableRow* table : tables)
            table->fields(db).data->close();
        ErrorExitTest(db);
    } catch (const FatalError&) {
        CloseAllQuietly(db);
        throw;
    } catch (const std::exception& failure) {
        CloseAllQuietly(db);
        throw FatalError(failure.what());
    }
    return changed;
}

} // namespace plr

// What the account and folder cascades share: the walk over the transaction tables, the
// test whether a live record holds a number, and the report of a cascade that stopped.
//
// A cascade changes the transaction records first and the account or folder record last.
// When it stops part way (a full disk, a table another program holds, a damaged file) the
// account or folder is still as it was, so doing the same thing again finishes the job;
// the report says so. Stopping ends the program as any table library failure does
// (FatalError), with every table closed.
#pragma once

#include "AccountKind.h"
#include "data/Messages.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace plr {

// Opens the tables, walks each from its first record to its last in record-number order
// (no tag selected, so that a change of a key field does not move records within the walk)
// calling visit(fields) on every record, and closes them. The library's error test runs
// after every step. A failure closes all tables and throws FatalError naming the file.
template <class Visit>
void WalkTransactions(Database& db, std::initializer_list<const TransactionTableRow*> tables,
                      Visit visit);

// Whether a record that is not marked deleted holds number in the numeric field, found by a
// seek of its key text in the table's selected tag. The record the seek found stays current.
bool LiveNumberExists(xbase::Data4& data, const xbase::Field4& field, int number);

// Runs step; if it fails, all tables are closed and FatalError reports
//   "<what> did not finish:" / the failure / howToFinish
void RunCascade(Database& db, const std::string& what, const std::string& howToFinish,
                const std::function<void()>& step);

// Closes every open table; a failure to write on the way is not reported, because the
// failure that made the caller close them is the one the user must see.
void CloseAllQuietly(Database& db);

// ---------------------------------------------------------------------------------------

template <class Visit>
void WalkTransactions(Database& db, std::initializer_list<const TransactionTableRow*> tables,
                      Visit visit) {
    try {
        for (const TransactionTableRow* table : tables)
            table->open(db);
        for (const TransactionTableRow* table : tables) {
            const TransactionFields fields = table->fields(db);
            xbase::Data4& data = *fields.data;
            data.select(nullptr);
            for (db.Rc = data.top(); db.Rc != xbase::r4eof; db.Rc = data.skip(1)) {
                visit(fields);
                ErrorExitTest(db);
            }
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
}

} // namespace plr

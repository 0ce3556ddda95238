// SQLite's side: one table with EXP5's columns and two indexes in the orders of EXP5's tags,
// used through prepared statements as an application would use it (SqliteSupport.h).
#include "Engine.h"
#include "ExpenseData.h"
#include "SqliteSupport.h"

#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "exp5.sqlite";

// One table with the record's columns and two indexes: edate serves the date-ordered walk and eacc
// serves the account seeks. Because both are created before createAndAppend inserts rows, they are
// kept up to date during the load.
constexpr const char* kSchema = "CREATE TABLE exp5(expdate TEXT, checkno INTEGER, accno INTEGER,"
                                " folno INTEGER, payto TEXT, amount REAL, ememo TEXT,"
                                " archive INTEGER);"
                                "CREATE INDEX edate ON exp5(expdate, accno);"
                                "CREATE INDEX eacc ON exp5(accno, expdate);";

// The parameters follow the table's column order, which createAndAppend binds 1 through 8.
const std::string kInsert = "INSERT INTO exp5 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// The columns in the order of the record buffer, then the rest of the query.
std::string selectRows(std::string_view rest) {
    return "SELECT expdate, checkno, accno, folno, payto, amount, ememo, archive FROM exp5 " +
           std::string(rest);
}

const std::string kByDate = selectRows("ORDER BY expdate, accno");
// Finds the first row in (accno, expdate) order whose account is at least accNo, so an absent
// account lands on the next higher one.
const std::string kSeekAccount = selectRows("WHERE accno >= ?1 ORDER BY accno, expdate LIMIT 1");
// The row-value comparison is lexicographic: (5, d) accepts account 5 from expdate d on and every
// row of a higher account. Here expdate compares as text.
const std::string kSeekAccountDate =
    selectRows("WHERE (accno, expdate) >= (?1, ?2) ORDER BY accno, expdate LIMIT 1");

// The row under the statement into the record buffer, converted as LoadEXP5 converts.
void loadRow(const Statement& row, ExpenseRecord& record) {
    // Reads columns by position in selectRows' column list, so reordering that list shifts every
    // index below.
    record.ExpDate = DTOSToDate(row.text(0));
    record.CheckNo = row.integer(1);
    record.AccNo = row.integer(2);
    record.FolNo = row.integer(3);
    record.PayTo.assign(row.text(4));
    record.Amount = row.real(5);
    record.EMemo.assign(row.text(6));
    record.Archive = row.integer(7) != 0;
}

class SqliteTable final : public OpenTable {
  public:
    explicit SqliteTable(const fs::path& dir)
        : db_(dir / kFileName, SQLITE_OPEN_READWRITE), byDate_(db_, kByDate) {
        // Loads the first row in date order into the buffer, if there is one, then resets so
        // walkByDate starts from the first row again.
        if (byDate_.step())
            loadRow(byDate_, buffer_);
        byDate_.reset();
    }

    int seekAccount(int accNo) override {
        // Prepared on the first seek and kept for reuse; each call binds its parameters again.
        if (!seekAccount_)
            seekAccount_ = std::make_unique<Statement>(db_, kSeekAccount);
        seekAccount_->bind(1, accNo);
        return fetchOne(*seekAccount_);
    }

    int seekAccountDate(int accNo, std::string_view dtos) override {
        if (!seekAccountDate_)
            seekAccountDate_ = std::make_unique<Statement>(db_, kSeekAccountDate);
        seekAccountDate_->bind(1, accNo);
        seekAccountDate_->bind(2, dtos);
        return fetchOne(*seekAccountDate_);
    }

    long walkByDate() override {
        long rows = 0;
        // Counts the rows in date order, loading each into the buffer; the reset lets the next
        // walk start over.
        for (; byDate_.step(); ++rows)
            loadRow(byDate_, buffer_);
        byDate_.reset();
        return rows;
    }

  private:
    // Returns the found row's AccNo, or 0 when no row qualifies. The reset lets the statement run
    // again with new bindings.
    int fetchOne(Statement& seek) {
        const bool found = seek.step();
        if (found)
            loadRow(seek, buffer_);
        seek.reset();
        return found ? buffer_.AccNo : 0;
    }

    Connection db_;
    Statement byDate_;
    std::unique_ptr<Statement> seekAccount_;
    std::unique_ptr<Statement> seekAccountDate_;
    ExpenseRecord buffer_;
};

class SqliteEngine final : public Engine {
  public:
    std::string_view name() const override { return "sqlite"; }

    void createAndAppend(const fs::path& dir, long count) override {
        Connection db(dir / kFileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.exec(kSchema);
        // All inserts share one transaction and reuse one prepared statement, reset after each
        // row.
        db.exec("BEGIN");
        Statement insert(db, kInsert);
        for (long i = 0; i < count; ++i) {
            const ExpenseRow row = expenseRow(i, count);
            insert.bind(1, row.dtos);
            insert.bind(2, static_cast<int>(row.checkNo));
            insert.bind(3, row.accNo);
            insert.bind(4, row.folNo);
            insert.bind(5, row.payTo);
            insert.bind(6, row.amount);
            insert.bind(7, row.memo);
            insert.bind(8, row.archive ? 1 : 0);
            insert.step();
            insert.reset();
        }
        db.exec("COMMIT");
    }

    void rebuildIndexes(const fs::path& dir) override {
        Connection(dir / kFileName, SQLITE_OPEN_READWRITE).exec("REINDEX exp5");
    }

    std::unique_ptr<OpenTable> open(const fs::path& dir) override {
        return std::make_unique<SqliteTable>(dir);
    }

    void deleteRecords(const fs::path& dir, std::span<const long> recNos) override {
        Connection db(dir / kFileName, SQLITE_OPEN_READWRITE);
        db.exec("BEGIN");
        // Record numbers are used directly as rowids. In a table filled only by createAndAppend,
        // SQLite gives the nth inserted row rowid n.
        Statement remove(db, "DELETE FROM exp5 WHERE rowid = ?1");
        for (long recNo : recNos) {
            remove.bind(1, recNo);
            remove.step();
            remove.reset();
        }
        db.exec("COMMIT");
    }

    void pack(const fs::path& dir) override {
        // VACUUM rewrites the file, dropping the space that deleted rows leave behind.
        Connection(dir / kFileName, SQLITE_OPEN_READWRITE).exec("VACUUM");
    }
};

} // namespace

std::unique_ptr<Engine> makeSqliteEngine() {
    return std::make_unique<SqliteEngine>();
}

} // namespace plr::bench

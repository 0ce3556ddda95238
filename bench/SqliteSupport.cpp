#include "SqliteSupport.h"

#include <stdexcept>

namespace plr::bench {

Connection::Connection(const std::filesystem::path& file, int flags) {
    // sqlite3_open_v2 can return a handle even when it fails, so the message is read from that
    // handle before it is closed.
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error(file.string() + ": " + why);
    }
    exec("PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; PRAGMA locking_mode = "
         "EXCLUSIVE");
}

Connection::~Connection() {
    sqlite3_close(db_);
}

void Connection::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw std::runtime_error(why);
    }
}

void Connection::check(int rc, int expected) const {
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

Statement::Statement(Connection& db, const std::string& sql) : db_(db) {
    db_.check(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt_, nullptr), SQLITE_OK);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    // Any code other than ROW or DONE fails the check against SQLITE_DONE, so stepping throws.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db_.check(rc, SQLITE_DONE);
    return rc == SQLITE_ROW;
}

} // namespace plr::bench

// SQLite used through prepared statements, as an application would use it, by the
// benchmarks that compare it with our engine.
//
// Every connection sets the same pragmas, to work as our engine works: no syncs to disk (it
// syncs only when it packs), a 64 MiB page cache (it keeps every index page it has read),
// and file locks taken once and held until the connection closes (it locks a table when
// opening it and trusts its cache until it closes) rather than taken and the file checked
// again for every statement.
//
// Failures throw std::runtime_error with SQLite's own message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace plr::bench {

class Connection {
  public:
    // flags as sqlite3_open_v2 takes them.
    Connection(const std::filesystem::path& file, int flags);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }

    void exec(const char* sql);
    void exec(const std::string& sql) { exec(sql.c_str()); }

    // Throws SQLite's message unless rc is the expected code.
    void check(int rc, int expected) const;

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(Connection& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row.
    bool step();
    void reset() { sqlite3_reset(stmt_); }

    // Texts are not copied: they must outlive the statement's next step.
    void bind(int column, std::string_view text) {
        sqlite3_bind_text(stmt_, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    void bind(int column, int value) { sqlite3_bind_int(stmt_, column, value); }
    void bind(int column, long value) { sqlite3_bind_int64(stmt_, column, value); }
    void bind(int column, double value) { sqlite3_bind_double(stmt_, column, value); }

    std::string_view text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
    }
    int integer(int column) const { return sqlite3_column_int(stmt_, column); }
    std::int64_t integer64(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }

  private:
    Connection& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace plr::bench

// One side of the comparison: our table engine or SQLite, each holding the expense rows of
// ExpenseData.h in a directory of its own, with the two orders EXP5's tags give:
// by date (then account) and by account (then date).
//
// Failures throw std::runtime_error with the engine's own message.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace plr::bench {

// A table opened with both indexes, positioned on its first row in date order.
class OpenTable {
  public:
    virtual ~OpenTable() = default;
    // Moves to the first row whose account (then date) key is at or after the one given and
    // fetches it into a record buffer; gives that row's account.
    virtual int seekAccount(int accNo) = 0;
    virtual int seekAccountDate(int accNo, std::string_view dtos) = 0;
    // Fetches every row in date order into a record buffer; gives how many there were.
    virtual long walkByDate() = 0;
};

class Engine {
  public:
    virtual ~Engine() = default;
    virtual std::string_view name() const = 0;
    // Creates the table with both indexes in an empty directory, then adds rows 0 to
    // count - 1 one by one with the indexes kept current.
    virtual void createAndAppend(const std::filesystem::path& dir, long count) = 0;
    virtual void rebuildIndexes(const std::filesystem::path& dir) = 0;
    virtual std::unique_ptr<OpenTable> open(const std::filesystem::path& dir) = 0;
    // Deletes the rows with these record numbers (from 1), as the program deletes them.
    virtual void deleteRecords(const std::filesystem::path& dir, std::span<const long> recNos) = 0;
    // Removes deleted rows for good and rebuilds the indexes.
    virtual void pack(const std::filesystem::path& dir) = 0;
};

std::unique_ptr<Engine> makeXbaseEngine();
std::unique_ptr<Engine> makeSqliteEngine();

} // namespace plr::bench

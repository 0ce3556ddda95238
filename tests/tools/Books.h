// Books for the bulk operations' tests: expenses and income put in with every field the
// operations read or write, read back in record order with their stored texts, and the
// bytes of every file of a directory, to show that a refused operation changed nothing.
#pragma once

#include "../data/DataFiles.h"
#include "../ledger/LedgerData.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace plr::test {

// Dates as stored (yyyymmdd), amounts as stored without their leading blanks.
struct Expense {
    std::string date;
    int account;
    std::string amount;
    int folder = 1;
    bool archive = false;
    bool deleted = false;
    bool operator==(const Expense&) const = default;
};

struct Income {
    std::string date;
    int account;
    std::string amount;
    std::string description;
    bool imported = false;
    int folder = 1;
    bool archive = false;
    bool deleted = false;
    bool operator==(const Income&) const = default;
};

void PrintTo(const Expense& e, std::ostream* out);
void PrintTo(const Income& i, std::ostream* out);

void AddExpenses(const std::filesystem::path& dir, const std::vector<Expense>& expenses);
void AddIncome(const std::filesystem::path& dir, const std::vector<Income>& income);
std::vector<Expense> ReadExpenses(const std::filesystem::path& dir);
std::vector<Income> ReadIncome(const std::filesystem::path& dir);

// The fiscal year's start month and day in PLR1's one record.
void SetFiscalYear(const std::filesystem::path& dir, int month, int day);

// Every file of the directory with its bytes.
using FileBytes = std::map<std::string, std::string>;
FileBytes ReadFiles(const std::filesystem::path& dir);

// The six tables with expense accounts 5 and 7, income accounts 3 and 4, folders 1 and 2,
// and a fiscal year starting on 1 January.
void MakeBooks(const std::filesystem::path& dir);

// Books in a directory of their own, and the clock at noon on 15 March 2026.
class BooksTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    TestDir dir;
    ScriptedMessages messages;
};

} // namespace plr::test

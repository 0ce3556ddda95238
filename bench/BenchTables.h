// The six tables filled for the benchmarks that need all of them: expense and income
// accounts, folders, and count records in each of EXP5 and INC5 (the rows of
// ExpenseData.h), with the index files made by the program's rebuild.
#pragma once

#include <filesystem>

namespace plr::bench {

constexpr int kIncomeAccounts = 20;

// Random: accounts (1-60 expense, 1-20 income) and folders (1-8) spread at random; the
// odd-numbered accounts are deductible or taxable. AllInOne: every record carries
// account 1 and folder 1.
enum class Spread { Random, AllInOne };

// Makes dir hold the tables, replacing what it held.
void makeTables(const std::filesystem::path& dir, long count, Spread spread);

} // namespace plr::bench

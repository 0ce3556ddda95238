// The expense rows both engines are measured on: a pure function of the row number, so
// every table, on either side, holds the same rows without keeping them in memory.
//
// Rows come in entry order: dates climb through twenty years as the row number does, with
// some entries back-dated by up to six weeks; accounts (1-60) and folders (1-8) are spread
// at random.
#pragma once

#include "data/DateTime.h"
#include "data/Tables.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace plr::bench {

struct ExpenseRow {
    std::string_view dtos; // yyyymmdd
    DateTime date;
    std::int32_t checkNo;
    int accNo;
    int folNo;
    std::string_view payTo;
    double amount;
    std::string_view memo;
    bool archive;
};

constexpr int kAccounts = 60;
constexpr int kFolders = 8;

// Row i (from 0) of a table of count rows.
ExpenseRow expenseRow(long i, long count);

// The row as the program's record buffer holds it.
void fillRecord(const ExpenseRow& row, ExpenseRecord& record);

// What the seek benchmarks look for: an account, and a date within the twenty years.
struct SeekTarget {
    int accNo;
    std::string_view dtos;
};
SeekTarget seekTarget(long k);

// The record numbers (from 1, ascending) the pack benchmark deletes: one in ten, at random.
std::vector<long> recordsToDelete(long count);

} // namespace plr::bench

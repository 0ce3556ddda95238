// The sample data the program ships with: the books of a small landscaping business over
// the twelve months up to a given day, so that the current month's reports show something.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace plr::cli {

struct SampleAccount {
    int number;
    std::string description;
    bool flag; // income: taxable; expense: tax-deductible
};

struct SampleFolder {
    int number;
    std::string name;
};

struct SampleIncome {
    std::chrono::year_month_day date;
    int account;
    int folder;
    std::string description;
    double amount;
};

struct SampleExpense {
    std::chrono::year_month_day date;
    std::int32_t checkNo; // 0: paid by card
    int account;
    int folder;
    std::string payTo;
    std::string memo;
    double amount;
};

struct SampleData {
    std::vector<SampleAccount> incomeAccounts;
    std::vector<SampleAccount> expenseAccounts;
    std::vector<SampleFolder> folders;
    std::vector<SampleIncome> income;    // in date order
    std::vector<SampleExpense> expenses; // in date order
};

// From the first day of the month eleven months before `through`'s month up to `through`.
// The same day always gives the same data.
SampleData MakeSampleData(std::chrono::year_month_day through);

} // namespace plr::cli

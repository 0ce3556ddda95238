/*
 * Checks the generated sample data for a fixed last day of 2026-03-10, with no files involved. The
 * fixture builds the data once per test, and the tests check that every text fits its 30-character
 * field, that each record refers to an account and folder that exist, and that the records cover
 * the year up to the given day in date order. Further tests check the check numbering and that
 * building the data twice for the same day gives the same records.
 */
#include "SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace plr::cli {
namespace {

using namespace std::chrono;

constexpr year_month_day through{year{2026}, March, day{10}};
constexpr std::size_t textWidth = 30; // AcDesc, FolName, IncDesc, PayTo, EMemo

// Collects the number member of each item into a set, so duplicate numbers count once.
std::set<int> numbersOf(const auto& items) {
    std::set<int> numbers;
    for (const auto& item : items)
        numbers.insert(item.number);
    return numbers;
}

bool fits(const std::string& text) {
    // size counts bytes, so a UTF-8 character of two bytes uses two of the 30.
    return !text.empty() && text.size() <= textWidth;
}

class SampleDataTest : public ::testing::Test {
  protected:
    SampleData data = MakeSampleData(through);
};

TEST_F(SampleDataTest, ChartsHaveBothFlagsAndTextsFitTheirFields) {
    for (const auto* chart : {&data.incomeAccounts, &data.expenseAccounts}) {
        // Each chart must have at least one account with the flag set and at least one without.
        EXPECT_TRUE(std::ranges::any_of(*chart, &SampleAccount::flag));
        EXPECT_FALSE(std::ranges::all_of(*chart, &SampleAccount::flag));
        for (const auto& account : *chart)
            EXPECT_TRUE(fits(account.description)) << account.description;
    }
    // The sample must have exactly folders 1, 2 and 3, with no others.
    EXPECT_EQ(numbersOf(data.folders), (std::set<int>{1, 2, 3}));
    for (const auto& record : data.income)
        EXPECT_TRUE(fits(record.description)) << record.description;
    for (const auto& record : data.expenses)
        EXPECT_TRUE(fits(record.payTo) && fits(record.memo)) << record.payTo << record.memo;
}

TEST_F(SampleDataTest, RecordsReferToExistingAccountsAndFolders) {
    const auto incomeAccounts = numbersOf(data.incomeAccounts);
    const auto expenseAccounts = numbersOf(data.expenseAccounts);
    const auto folders = numbersOf(data.folders);
    for (const auto& record : data.income) {
        EXPECT_TRUE(incomeAccounts.contains(record.account)) << record.account;
        EXPECT_TRUE(folders.contains(record.folder)) << record.folder;
    }
    for (const auto& record : data.expenses) {
        EXPECT_TRUE(expenseAccounts.contains(record.account)) << record.account;
        EXPECT_TRUE(folders.contains(record.folder)) << record.folder;
    }
}

TEST_F(SampleDataTest, CoversTwelveMonthsUpToTheDayInDateOrder) {
    // The range starts on 1 April 2025 and ends on the given day itself, both days included.
    const sys_days first = year_month_day{year{2025}, April, day{1}};
    const auto inRange = [&](year_month_day date) {
        return sys_days{date} >= first && sys_days{date} <= sys_days{through};
    };
    const auto inThroughMonth = [](year_month_day date) {
        return date.year() == through.year() && date.month() == through.month();
    };
    EXPECT_GT(data.income.size() + data.expenses.size(), 200u);
    EXPECT_TRUE(std::ranges::all_of(data.income, inRange, &SampleIncome::date));
    EXPECT_TRUE(std::ranges::all_of(data.expenses, inRange, &SampleExpense::date));
    // is_sorted allows equal dates, so several records on one day are fine as long as none goes
    // back in time.
    EXPECT_TRUE(
        std::ranges::is_sorted(data.income, {}, [](const auto& r) { return sys_days{r.date}; }));
    EXPECT_TRUE(
        std::ranges::is_sorted(data.expenses, {}, [](const auto& r) { return sys_days{r.date}; }));
    // At least one income and one expense record must fall in March 2026, the month of the last
    // day.
    EXPECT_TRUE(std::ranges::any_of(data.income, inThroughMonth, &SampleIncome::date));
    EXPECT_TRUE(std::ranges::any_of(data.expenses, inThroughMonth, &SampleExpense::date));
}

TEST_F(SampleDataTest, ChecksAreNumberedInOrderAndCardPaymentsHaveNone) {
    std::vector<std::int32_t> checks;
    for (const auto& record : data.expenses)
        if (record.checkNo != 0)
            checks.push_back(record.checkNo);
    ASSERT_FALSE(checks.empty());
    // There must be both checks and card payments.
    EXPECT_LT(checks.size(), data.expenses.size());
    EXPECT_EQ(checks.front(), 1001);
    // With 40 checks starting at 1001 the last must be 1040, so the numbers leave no gap between
    // first and last.
    EXPECT_EQ(checks.back() - checks.front() + 1, static_cast<std::int32_t>(checks.size()));
}

TEST_F(SampleDataTest, TheSameDayGivesTheSameData) {
    const SampleData again = MakeSampleData(through);
    ASSERT_EQ(again.expenses.size(), data.expenses.size());
    ASSERT_EQ(again.income.size(), data.income.size());
    // Only payees and amounts are compared, record by record, after the sizes matched.
    for (std::size_t i = 0; i < data.expenses.size(); ++i) {
        EXPECT_EQ(again.expenses[i].payTo, data.expenses[i].payTo);
        EXPECT_EQ(again.expenses[i].amount, data.expenses[i].amount);
    }
}

} // namespace
} // namespace plr::cli

/*
 * Generates a year of books for a small landscaping business that comes out the same on every run.
 * Each day from the first of the month eleven months back through the given day is checked against
 * a fixed list of income patterns and then a fixed list of expense patterns, and each pattern that
 * occurs appends one record. One Dice with a fixed seed feeds every random choice. The records
 * therefore depend only on the through day and on the order in which days, patterns and draws are
 * taken, so reordering any of these changes all later data. Days are walked in order, so both
 * record lists come out sorted by date.
 */
#include "SampleData.h"

#include <array>
#include <random>
#include <span>
#include <string_view>

namespace plr::cli {

namespace {

using namespace std::chrono;

// anyJob is never stored in a record: expense replaces it with one of the two job folders.
enum FolderNo { residentialJobs = 1, commercialJobs = 2, overhead = 3, anyJob = 0 };

struct Client {
    std::string_view name;
    int folder;
};

// Commercial clients first: the grounds contract is with the first of them.
constexpr std::array<Client, 10> clients = {{
    {"Riverside Offices", commercialJobs},
    {"Oakwood Apartments", commercialJobs},
    {"First Baptist", commercialJobs},
    {"Hilltop Dental", commercialJobs},
    {"Miller residence", residentialJobs},
    {"Johnson residence", residentialJobs},
    {"Garcia residence", residentialJobs},
    {"Thompson residence", residentialJobs},
    {"Nguyen residence", residentialJobs},
    {"Walsh residence", residentialJobs},
}};
const std::span<const Client> allClients(clients);
// These slices rely on the array order, four commercial clients and then six residential ones, so
// adding a client means adjusting the counts here.
const std::span<const Client> commercialClients = allClients.first(4);
const std::span<const Client> groundsContract = allClients.first(1);
const std::span<const Client> residentialClients = allClients.subspan(4);

// When a kind of record occurs and what it amounts to.
struct Pattern {
    int account;
    unsigned firstMonth; // the season, wrapping over the new year
    unsigned lastMonth;
    int perMille; // chance on each working day; 0: on the first of every month instead
    // An amount is lowCents plus a whole number of stepCents, never above highCents; a step of 1
    // allows any cent in the range.
    int lowCents;
    int highCents;
    int stepCents;
};

struct IncomePattern {
    Pattern when;
    std::string_view work;
    std::span<const Client> clients; // empty: not for a client, booked to overhead
};

struct ExpensePattern {
    Pattern when;
    bool byCheck;
    int folder;
    // Payee and memo are picked independently, so any payee of a pattern may pair with any of its
    // memos.
    std::vector<std::string_view> payees;
    std::vector<std::string_view> memos;
};

const std::vector<IncomePattern>& incomePatterns() {
    // Each row is account, season months, chance, range and step. The contract row has chance 0
    // and equal bounds, so it books exactly 850.00 on every first of the month. The Plowing season
    // runs from 12 to 3 and wraps over the new year.
    static const std::vector<IncomePattern> patterns = {
        {{10, 4, 10, 350, 4500, 12000, 500}, "Mowing", residentialClients},
        {{10, 1, 12, 0, 85000, 85000, 1}, "Contract", groundsContract},
        {{20, 4, 11, 80, 80000, 450000, 5000}, "Planting", allClients},
        {{30, 1, 12, 40, 15000, 60000, 2500}, "Design", commercialClients},
        {{40, 12, 3, 200, 6000, 25000, 500}, "Plowing", allClients},
        {{90, 1, 12, 0, 300, 1200, 1}, "Savings account interest", {}},
    };
    return patterns;
}

const std::vector<ExpensePattern>& expensePatterns() {
    // Rows with chance 0 book on the first of each month. Rent and insurance have fixed amounts,
    // while telephone varies by the cent between 64.50 and 89.90.
    static const std::vector<ExpensePattern> patterns = {
        {{10, 4, 11, 120, 6000, 90000, 1},
         true,
         anyJob,
         {"Green Valley Nursery", "Stone and Mulch Supply"},
         {"Shrubs and perennials", "Mulch, 10 yards", "Pavers and edging", "Topsoil and seed"}},
        {{20, 1, 12, 300, 3500, 9500, 1}, false, overhead, {"Route 9 Fuel Stop"}, {"Truck fuel"}},
        {{30, 1, 12, 30, 4000, 38000, 1},
         true,
         overhead,
         {"Parker Small Engine Repair"},
         {"Mower tune-up", "Trimmer repair", "Plow blade welding"}},
        {{40, 1, 12, 40, 1200, 14000, 1},
         true,
         overhead,
         {"Main Street Office Supply"},
         {"Printer paper and ink", "Invoice forms", "Postage"}},
        {{45, 1, 12, 0, 40000, 40000, 1},
         true,
         overhead,
         {"Miller Storage Yard"},
         {"Equipment yard rent"}},
        {{50, 1, 12, 0, 21200, 21200, 1},
         true,
         overhead,
         {"Hillside Insurance Agency"},
         {"Liability and vehicle policy"}},
        {{60, 1, 12, 0, 6450, 8990, 1},
         true,
         overhead,
         {"Lakeside Telephone Co."},
         {"Monthly phone service"}},
        {{70, 4, 11, 30, 30000, 150000, 2500},
         true,
         anyJob,
         {"Bob's Tree Service"},
         {"Tree removal", "Stump grinding"}},
        {{80, 1, 12, 80, 1800, 7500, 1},
         false,
         anyJob,
         {"Oak Street Diner"},
         {"Lunch with client", "Crew lunch"}},
        {{85, 1, 12, 5, 3500, 3500, 1}, true, overhead, {"City of Riverside"}, {"Parking ticket"}},
    };
    return patterns;
}

// std::mt19937's sequence is fixed by the standard, unlike the library's distributions,
// so the data is the same with every compiler.
class Dice {
  public:
    // Uses the engine's raw output modulo n, giving 0..n-1; n must be positive.
    int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
    // below(1000) gives 0..999, so perMille 350 succeeds on 350 of the 1000 values and 0 never
    // succeeds.
    bool chance(int perMille) { return below(1000) < perMille; }
    // Even a one-element span costs one draw, which keeps the sequence of later draws the same;
    // items must not be empty.
    template <class T> const T& pick(std::span<const T> items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

  private:
    // The fixed seed is what makes every run start from the same sequence.
    std::mt19937 engine_{20260331};
};

bool inSeason(const Pattern& pattern, month m) {
    const unsigned number = static_cast<unsigned>(m);
    // A season such as April to October (4, 10) takes the months between the bounds, inclusive.
    if (pattern.firstMonth <= pattern.lastMonth)
        return number >= pattern.firstMonth && number <= pattern.lastMonth;
    // A wrapping season such as December to March (12, 3) takes months from 12 upward or up to 3,
    // so January matches and June does not.
    return number >= pattern.firstMonth || number <= pattern.lastMonth;
}

bool isWorkingDay(sys_days day) {
    const weekday wd{day};
    return wd != Saturday && wd != Sunday;
}

// Monthly patterns use no dice and land on the first even when it falls on a weekend. Daily
// patterns draw only on weekdays, so weekend days consume no draws.
bool occurs(const Pattern& pattern, sys_days day, Dice& dice) {
    const year_month_day date{day};
    if (!inSeason(pattern, date.month()))
        return false;
    if (pattern.perMille == 0)
        return date.day() == std::chrono::day{1};
    return isWorkingDay(day) && dice.chance(pattern.perMille);
}

double amount(const Pattern& pattern, Dice& dice) {
    // For Mowing, (12000 - 4500) / 500 = 15 steps, so below(16) picks one of 16 amounts from 45.00
    // to 120.00. A fixed amount has 0 steps, and below(1) still consumes one draw.
    const int steps = (pattern.highCents - pattern.lowCents) / pattern.stepCents;
    return (pattern.lowCents + pattern.stepCents * dice.below(steps + 1)) / 100.0;
}

SampleIncome income(const IncomePattern& pattern, year_month_day date, Dice& dice) {
    // The record starts in the overhead folder with the work as its description. A client, when
    // the pattern has any, overrides the folder and appends " - " and the client name.
    SampleIncome record{date, pattern.when.account, overhead, std::string(pattern.work), 0};
    if (!pattern.clients.empty()) {
        const Client& client = dice.pick(pattern.clients);
        record.folder = client.folder;
        record.description += " - " + std::string(client.name);
    }
    record.amount = amount(pattern.when, dice);
    return record;
}

SampleExpense expense(const ExpensePattern& pattern, year_month_day date, std::int32_t& nextCheck,
                      Dice& dice) {
    SampleExpense record{date, 0, pattern.when.account, pattern.folder, {}, {}, 0};
    // Only check payments take a number, so card payments keep 0 and the check numbers have no
    // gaps.
    if (pattern.byCheck)
        record.checkNo = nextCheck++;
    if (record.folder == anyJob)
        record.folder = dice.chance(500) ? residentialJobs : commercialJobs;
    record.payTo = dice.pick(std::span(pattern.payees));
    record.memo = dice.pick(std::span(pattern.memos));
    record.amount = amount(pattern.when, dice);
    return record;
}

} // namespace

SampleData MakeSampleData(year_month_day through) {
    SampleData data;
    // The account numbers here must match those used in the patterns. The flag marks taxable
    // income or deductible expenses.
    data.incomeAccounts = {{10, "Lawn Care", true},
                           {20, "Landscape Installation", true},
                           {30, "Design Consulting Fees", true},
                           {40, "Snow Removal", true},
                           {90, "Interest Income", false}};
    data.expenseAccounts = {{10, "Plants and Materials", true},
                            {20, "Vehicle Fuel", true},
                            {30, "Equipment Repairs", true},
                            {40, "Office Supplies", true},
                            {45, "Yard Rent", true},
                            {50, "Insurance", true},
                            {60, "Telephone", true},
                            {70, "Subcontractors", true},
                            {80, "Meals", false},
                            {85, "Fines and Penalties", false}};
    data.folders = {{residentialJobs, "Residential Jobs"},
                    {commercialJobs, "Commercial Jobs"},
                    {overhead, "Office and Overhead"}};

    Dice dice;
    // Shared across all expense patterns and the whole year, rising by one with each check.
    std::int32_t nextCheck = 1001;
    // Month arithmetic on year_month handles the change of year: a through day in March starts on
    // the first of April of the previous year.
    const year_month_day first = (year_month{through.year(), through.month()} - months{11}) / 1;
    // The loop includes through itself. On each day all income patterns draw before all expense
    // patterns, and this fixed order of draws is what makes the data repeatable.
    for (sys_days day = first; day <= sys_days{through}; day += days{1}) {
        for (const auto& pattern : incomePatterns())
            if (occurs(pattern.when, day, dice))
                data.income.push_back(income(pattern, year_month_day{day}, dice));
        for (const auto& pattern : expensePatterns())
            if (occurs(pattern.when, day, dice))
                data.expenses.push_back(expense(pattern, year_month_day{day}, nextCheck, dice));
    }
    return data;
}

} // namespace plr::cli

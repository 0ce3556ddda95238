/*
 * Generates the benchmark rows deterministically: a row's fields come from hashes of its index and
 * a fixed seed, so any row can be computed alone and the same index always yields the same row.
 * Dates come from a calendar of every day in twenty years built once; rows advance evenly through
 * it with the index and may be backdated a few weeks. The same hashing picks seek targets and the
 * rows to delete.
 */
#include "ExpenseData.h"

#include <algorithm>
#include <array>
#include <string>

namespace plr::bench {

namespace {

// Fixed, so that every run and both engines see the same rows.
constexpr std::uint64_t kSeed = 0x504C522042454E43;
constexpr int kFirstYear = 2006;
constexpr int kYears = 20;
constexpr long kLongestBackdating = 42; // days
// Rows on the last 730 days of the calendar stay unarchived; every earlier one is flagged
// archived.
constexpr long kArchivedBeforeLast = 730;

// Which independent draw of a row a hash serves.
enum Stream : std::uint64_t { kRowFields = 1, kRowAmounts, kSeeks, kDeletions };

constexpr std::array<std::string_view, 24> kPayees = {
    "City Power & Light",   "Northside Grocers",  "Main Street Pharmacy", "Harbor Insurance",
    "County Water Board",   "Lakeview Dental",    "Metro Transit",        "Oak Hill Hardware",
    "Sunrise Bakery",       "First Mutual Bank",  "Greenleaf Garden Ctr", "Pine Valley Clinic",
    "Riverside Auto Care",  "Summit Telephone",   "Bayside Fuel",         "Elm Court Rentals",
    "Westgate Office Supp", "Cedar Books",        "Valley Vet Hospital",  "Quick Print Shop",
    "Hilltop Cable TV",     "Maple Tax Services", "Crescent Cleaners",    "Parkside Fitness",
};

constexpr std::array<std::string_view, 12> kMemos = {
    "",         "monthly", "quarterly", "annual fee", "deposit", "refund pending",
    "receipts", "repair",  "school",    "donation",   "travel",  "equipment",
};

// Adding a constant and two xor-shift-multiply rounds with odd multipliers is invertible, so
// distinct inputs stay distinct while nearby ones come out unrelated.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
    return x ^ (x >> 31);
}

std::uint64_t draw(long i, Stream stream) {
    // Streams are below 8, so i * 8 + stream is distinct for each pair: row 2's seek draw mixes
    // 19.
    return mix(kSeed ^ mix(static_cast<std::uint64_t>(i) * 8 + stream));
}

struct Day {
    std::string dtos;
    DateTime date;
};

const std::vector<Day>& days() {
    // Built on first use: 2006 through 2025, 7,305 days with five leap days.
    static const std::vector<Day> all = [] {
        std::vector<Day> result;
        const DateTime first = EncodeDate(kFirstYear, 1, 1);
        const DateTime end = EncodeDate(kFirstYear + kYears, 1, 1);
        for (DateTime d = first; d < end; d += 1)
            result.push_back({DateToDTOS(d), d});
        return result;
    }();
    return all;
}

template <size_t N>
std::string_view pick(const std::array<std::string_view, N>& list, std::uint64_t h) {
    return list[h % N];
}

} // namespace

ExpenseRow expenseRow(long i, long count) {
    const auto& calendar = days();
    const long dayCount = static_cast<long>(calendar.size());
    const std::uint64_t h = draw(i, kRowFields);
    const std::uint64_t money = draw(i, kRowAmounts);
    // Spreads rows evenly over the days: with 1,000,000 rows, row 500,000 is entered on day 3,652;
    // max guards a zero count.
    const long entered = i * dayCount / std::max(count, 1L);
    // Backdates 0 to 42 days, never before the first day.
    const long day = std::max(0L, entered - static_cast<long>(h % (kLongestBackdating + 1)));
    // One row in four is paid in cash and gets check number 0.
    const bool paidInCash = (money >> 40) % 4 == 0;
    return {
        .dtos = calendar[day].dtos,
        .date = calendar[day].date,
        .checkNo = paidInCash ? 0 : static_cast<std::int32_t>(1000 + i),
        .accNo = 1 + static_cast<int>((h >> 8) % kAccounts),
        .folNo = 1 + static_cast<int>((h >> 16) % kFolders),
        .payTo = pick(kPayees, h >> 24),
        .amount = static_cast<double>(money % 250000 + 1) / 100,
        .memo = pick(kMemos, h >> 40),
        .archive = day < dayCount - kArchivedBeforeLast,
    };
}

void fillRecord(const ExpenseRow& row, ExpenseRecord& record) {
    record.ExpDate = row.date;
    record.CheckNo = row.checkNo;
    record.AccNo = row.accNo;
    record.FolNo = row.folNo;
    record.PayTo.assign(row.payTo);
    record.Amount = row.amount;
    record.EMemo.assign(row.memo);
    record.Archive = row.archive;
}

SeekTarget seekTarget(long k) {
    const auto& calendar = days();
    const std::uint64_t h = draw(k, kSeeks);
    // Account and day are drawn independently of the rows, from their own stream.
    return {1 + static_cast<int>(h % kAccounts), calendar[(h >> 8) % calendar.size()].dtos};
}

std::vector<long> recordsToDelete(long count) {
    std::vector<long> result;
    for (long i = 0; i < count; ++i)
        if (draw(i, kDeletions) % 10 == 0)
            result.push_back(i + 1);
    return result;
}

} // namespace plr::bench

// The rate change: when the rate behind rate-based expenses (distance-based travel, say)
// changes retroactively, the amounts of one expense account's expenses within a date range
// are scaled by new rate / old rate. Nothing records that it happened; applying the same
// change twice scales twice.
//
// ACC and EXP5 must be open (OpenACC, OpenEXP5: EXP5 on its EDate tag).
#pragma once

#include "data/Journal.h"
#include "data/Locale.h"
#include "data/Messages.h"
#include "data/Tables.h"
#include "tools/BulkSupport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

// The rate fields' format, for their start value and their normalising.
inline constexpr std::string_view RateFormat = "%10.4f";

inline constexpr std::string_view NoExpenseAccountsMessage =
    "Expense Accounts must be defined before entering Expense Records";
inline constexpr std::string_view RatesZeroMessage = "RATES MUST BE NON-ZERO";
inline constexpr std::string_view RatesEqualMessage = "RATES MUST NOT BE EQUAL";
inline constexpr std::string_view DatesReversedMessage =
    "Beginning date must be on or before end date.";

struct RateChange {
    int account = 0;
    double oldRate = 0;
    double newRate = 0;
    DateRange range; // in the century window of stored dates
};

// The dialog's fields as typed: the rates, the dates in the short date format, and the
// selected item of the account box (empty when none is selected).
struct RateChangeFields {
    std::string oldRate;
    std::string newRate;
    std::string from;
    std::string through;
    std::string accountItem;
};

// Apply's checks, in this order: every field converted in one guarded step ("Data Conversion
// Error. Please check values and try again"), both dates put into the century window, then
// the rule checks of CheckRateChange. A refusal is shown as a warning and gives nothing.
std::optional<RateChange> ReadRateChange(const RateChangeFields& fields, const Locale& locale,
                                         MessageSink& messages);

// The rules, in this order: no rate 0 ("RATES MUST BE NON-ZERO"), the rates differ ("RATES
// MUST NOT BE EQUAL"), the range is not reversed ("Beginning date must be on or before end
// date."). A refusal is shown as a warning and gives false.
bool CheckRateChange(const RateChange& change, MessageSink& messages);

struct RescaledExpense {
    long recNo;
    double amount; // Amount x new rate / old rate
};

// The walk on EDate from the first expense dated on or after the range's first day to the
// first dated after its last: the account's expenses, each loaded into ExpBuf, with their
// new amounts. Folder and Archive flag play no part; deleted records are not in the tag.
std::vector<RescaledExpense> RescaledExpenses(Database& db, const RateChange& change);

// The refusal for the first new amount the Amount field cannot hold (the engine would
// store it as asterisks, losing the amount), or the empty text when all fit.
std::string UnfitAmountMessage(Database& db, const std::vector<RescaledExpense>& expenses,
                               const Locale& locale);

// Apply after its checks: the new amounts stored (in cents, rounded half away from zero), as
// one operation of the journal (it can be undone). When one does not fit, the warning of
// UnfitAmountMessage is shown, nothing changes and nothing is returned; otherwise the number
// of expenses changed. A failure to write puts every amount back as it was, opens ACC and
// EXP5 again and goes on to the caller.
std::optional<long> ApplyRateChange(Database& db, const RateChange& change, const Locale& locale,
                                    MessageSink& messages);

// The rate change as the history names it: "rate change for account 100 from 1/1/26
// through 12/12/26 (37 expenses)".
Operation RateChangeOperation(const RateChange& change);

} // namespace plr

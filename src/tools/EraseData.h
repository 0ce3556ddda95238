// Erase data: the sample data removed table by table, each table behind its own question.
// Definitions are offered only when the records that use them were just erased: income
// accounts after the income records, expense accounts after the expenses, folders only
// after both.
#pragma once

#include "data/Messages.h"
#include "data/Tables.h"

#include <span>
#include <string_view>
#include <vector>

namespace plr {

// What an erase step needs erased before it is asked, and what it counts as erased.
enum ErasedRecords : unsigned {
    kNothingErased = 0,
    kIncomeErased = 1,
    kExpensesErased = 2,
};

struct EraseStep {
    std::string_view question;
    std::string_view table;
    bool (*open)(Database&);
    unsigned needs; // ErasedRecords that must all be erased before the question is asked
    unsigned marks; // ErasedRecords this step erases
};

// The five steps in the order they are asked.
std::span<const EraseStep> EraseSteps();

// Asks each question in turn (information boxes with OK and Cancel; Cancel skips only that
// step) and empties the table of every step answered OK. Each table is emptied whole or not
// at all; the whole erase is one operation of the journal (it can be undone). Returns the
// names of the tables emptied, in order.
std::vector<std::string_view> EraseData(Database& db, MessageSink& messages);

} // namespace plr

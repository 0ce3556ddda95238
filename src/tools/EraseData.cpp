/*
 * Erase data walks the five steps in order and keeps a bit set of what was actually emptied. It
 * offers each step only when the bits it needs are set, asks its question, and empties that table
 * with zap. The whole walk runs as one journal operation, which reports the number of tables
 * emptied.
 */
#include "tools/EraseData.h"

#include "data/Journal.h"

namespace plr {

namespace {

// Record tables come first, so their marks can unlock the definitions that follow. FOLDER needs
// both income and expenses erased.
constexpr EraseStep kSteps[] = {
    {"ERASE ALL INCOME DATA?", "INC5", OpenINC5, kNothingErased, kIncomeErased},
    {"ERASE ALL EXPENSE DATA?", "EXP5", OpenEXP5, kNothingErased, kExpensesErased},
    {"ERASE ALL INCOME ACCOUNT DEFINITIONS?", "ACCI", OpenACCI, kIncomeErased, kNothingErased},
    {"ERASE ALL EXPENSE ACCOUNT DEFINITIONS?", "ACC", OpenACC, kExpensesErased, kNothingErased},
    {"ERASE ALL FOLDER DEFINITIONS?", "FOLDER", OpenFOLDER, kIncomeErased | kExpensesErased,
     kNothingErased},
};

// zap over records 1 to the record count; the table's tags follow. True when it gave 0.
bool emptyTable(Database& db, const EraseStep& step) {
    // The step's open function makes the table known to the handle, so find can look it up by
    // name. closeAll runs afterwards whether or not zap succeeded.
    step.open(db);
    xbase::Data4& data = *db.Code4Handle.find(step.table);
    const bool emptied = data.zap(1, data.recCount()) == 0;
    db.Code4Handle.closeAll();
    return emptied;
}

} // namespace

std::span<const EraseStep> EraseSteps() {
    return kSteps;
}

std::vector<std::string_view> EraseData(Database& db, MessageSink& messages) {
    // Bits are set only by steps that really emptied their table. If the income question is
    // answered Cancel, the income accounts are never offered.
    unsigned erased = kNothingErased;
    std::vector<std::string_view> emptied;
    RunOperation(db, {.what = "erase", .one = "table", .many = "tables"}, [&](JournalEntry&) {
        for (const EraseStep& step : kSteps) {
            // For example, FOLDER needs 3. With only income erased, erased is 1 and 1 & 3 = 1,
            // which is not 3, so the question is skipped.
            if ((erased & step.needs) != step.needs)
                continue;
            if (messages.show(MsgType::Information, step.question, MsgButtons::OkCancel) !=
                MsgResult::Ok)
                continue;
            if (emptyTable(db, step)) {
                erased |= step.marks;
                emptied.push_back(step.table);
            }
        }
        return static_cast<long>(emptied.size());
    });
    return emptied;
}

} // namespace plr

/*
 * Reads and checks a retroactive expense rate change, then rescales the matching expenses inside
 * one journal operation. ReadRateChange converts the fields and applies CheckRateChange.
 * ApplyRateChange collects the new amounts with RescaledExpenses and lets UnfitAmountMessage veto
 * them, so that nothing is written until every amount fits. These functions share db.Rc, ExpBuf
 * and EXP5's current record, and they move that record as they go.
 */
#include "tools/RateChange.h"

#include "data/Convert.h"
#include "data/Journal.h"
#include "ledger/Entries.h"
#include "ledger/LedgerTexts.h"

namespace plr {

namespace {

void refuse(MessageSink& messages, std::string_view text) {
    messages.show(MsgType::Warning, text, MsgButtons::Ok);
}

} // namespace

std::optional<RateChange> ReadRateChange(const RateChangeFields& fields, const Locale& locale,
                                         MessageSink& messages) {
    RateChange change;
    try {
        change.oldRate = StrToFloat(fields.oldRate, locale);
        change.newRate = StrToFloat(fields.newRate, locale);
        change.range.from = StrToDate(fields.from, locale);
        change.range.through = StrToDate(fields.through, locale);
        change.account = ItemNumber(fields.accountItem);
    } catch (const ConversionError&) {
        refuse(messages, ConversionFailedMessage);
        return std::nullopt;
    }
    // The window is applied after conversion, so CheckRateChange compares the dates in their
    // stored form.
    change.range.from = CenturyWindow(change.range.from);
    change.range.through = CenturyWindow(change.range.through);
    if (!CheckRateChange(change, messages))
        return std::nullopt;
    return change;
}

// Only the last branch returns true; every refusal drops through to false. Zero is tested before
// equality, so old 0 and new 0 shows only the non-zero message.
bool CheckRateChange(const RateChange& change, MessageSink& messages) {
    if (change.oldRate == 0 || change.newRate == 0)
        refuse(messages, RatesZeroMessage);
    else if (change.oldRate == change.newRate)
        refuse(messages, RatesEqualMessage);
    else if (change.range.from > change.range.through)
        refuse(messages, DatesReversedMessage);
    else
        return true;
    return false;
}

std::vector<RescaledExpense> RescaledExpenses(Database& db, const RateChange& change) {
    xbase::Data4& expenses = *db.EXP5.data;
    const ExpenseRecord& expense = db.ExpBuf;
    std::vector<RescaledExpense> rescaled;
    // A seek that finds no exact key stops on the next greater one.
    for (db.Rc = expenses.seek(KeyText(DateToDTOS(change.range.from))); db.Rc != xbase::r4eof;
         db.Rc = expenses.skip(1)) {
        LoadEXP5(db);
        // Dates on the EDate tag ascend, so the first expense after the range ends the walk. The
        // lower-bound test below still excludes anything the seek landed on before the range.
        // Worked example: old 0.50, new 0.55, Amount 100 gives 100 × 0.55 / 0.50 = 110.
        if (expense.ExpDate > change.range.through)
            break;
        if (expense.AccNo == change.account && expense.ExpDate >= change.range.from)
            rescaled.push_back(
                {expenses.recNo(), expense.Amount * change.newRate / change.oldRate});
    }
    return rescaled;
}

std::string UnfitAmountMessage(Database& db, const std::vector<RescaledExpense>& expenses,
                               const Locale& locale) {
    for (const RescaledExpense& expense : expenses) {
        if (FitsNumberField(*db.EXP5.Amount, expense.amount))
            continue;
        // Moving to the record lets the message quote that expense's stored date and amount. It
        // leaves EXP5 positioned there.
        db.Rc = db.EXP5.data->go(expense.recNo);
        return "The expense of " + ShortDateText(DTOSToDate(db.EXP5.ExpDate->view()), locale) +
               " (record " + std::to_string(expense.recNo) + ", amount " +
               std::string(Trimmed(db.EXP5.Amount->str())) + ") would become " +
               FormatNumber("%.2f", expense.amount, locale) +
               ", more than an amount can hold.\r\nNothing was changed.";
    }
    return {};
}

std::optional<long> ApplyRateChange(Database& db, const RateChange& change, const Locale& locale,
                                    MessageSink& messages) {
    // Every new amount is computed and checked before the journal operation starts, so a single
    // misfit means nothing is written.
    const std::vector<RescaledExpense> expenses = RescaledExpenses(db, change);
    if (const std::string unfit = UnfitAmountMessage(db, expenses, locale); !unfit.empty()) {
        refuse(messages, unfit);
        return std::nullopt;
    }
    return RunOperation(
        db, RateChangeOperation(change),
        [&](JournalEntry& entry) {
            xbase::Data4& table = *db.EXP5.data;
            std::vector<long> recNos;
            for (const RescaledExpense& expense : expenses)
                recNos.push_back(expense.recNo);
            // The records are handed to the journal entry before the first amount is written.
            entry.keep(table, recNos);
            for (const RescaledExpense& expense : expenses) {
                db.Rc = table.go(expense.recNo);
                // ExpBuf is set along with the field so that the buffer matches the record just
                // written.
                db.ExpBuf.Amount = expense.amount;
                db.EXP5.Amount->assignDouble(expense.amount);
            }
            return static_cast<long>(expenses.size());
        },
        [&db] {
            OpenACC(db);
            OpenEXP5(db);
        });
}

Operation RateChangeOperation(const RateChange& change) {
    return {.what = "rate change",
            .details = "for account " + std::to_string(change.account),
            .hasRange = true,
            .from = change.range.from,
            .through = change.range.through,
            .one = "expense",
            .many = "expenses"};
}

} // namespace plr

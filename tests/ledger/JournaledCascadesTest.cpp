// The account and folder cascades and the deletion of one record as operations of the
// journal, killed at random moments: the next start puts every table back exactly as it was
// before (or, killed after the end, the operation is whole and its undo puts them back).
#include "../data/DataFiles.h"
#include "../data/KillHarness.h"
#include "LedgerData.h"
#include "TestDir.h"
#include "ledger/Accounts.h"
#include "ledger/Entries.h"
#include "ledger/Folders.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

namespace fs = std::filesystem;

// Enough records that a kill can fall in the middle of each table, some deleted already.
void MakeBooks(const fs::path& dir) {
    test::CreateDataFiles(dir);
    test::AddAccounts(dir, "ACC", {{5, "Supplies"}, {7, "Fuel"}, {9, "Rent"}});
    test::AddAccounts(dir, "ACCI", {{5, "Sales"}, {6, "Interest"}});
    test::AddFolders(dir, {{1, "Main"}, {2, "Job A"}, {3, "Job B"}});
    std::vector<test::Transaction> expenses, income;
    const int expenseAccounts[] = {5, 7, 9};
    for (int i = 0; i < 3000; ++i)
        expenses.push_back({100 + i, expenseAccounts[i % 3], 1 + i % 3, i % 11 == 10});
    for (int i = 0; i < 2000; ++i)
        income.push_back({5000 + i, 5 + i % 2, 1 + (i + 1) % 3, i % 13 == 12});
    test::AddTransactions(dir, "EXP5", expenses);
    test::AddTransactions(dir, "INC5", income);
}

class GoAhead final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view, MsgButtons buttons) override {
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
};

// The account with the number, loaded as its dialog loads it.
long ShowAccount(Database& db, int number) {
    OpenACC(db);
    const long choice = FindAccount(db, ExpenseAccounts, number);
    db.Rc = db.ACC.data->go(choice);
    LoadACC(db);
    return choice;
}

long ShowFolder(Database& db, int number) {
    OpenFOLDER(db);
    const long choice = FindFolder(db, number);
    db.Rc = db.FOLDER.data->go(choice);
    LoadFOLDER(db);
    return choice;
}

void SaveAccountAs(Database& db, int number, const char* newNumber) {
    GoAhead yes;
    if (SaveAccount(db, ExpenseAccounts, ShowAccount(db, number), newNumber, yes) == 0)
        throw std::runtime_error("not saved");
}

void SaveFolderAs(Database& db, int number, const char* newNumber) {
    GoAhead yes;
    if (SaveFolder(db, ShowFolder(db, number), newNumber, yes) == 0)
        throw std::runtime_error("not saved");
}

TEST(JournaledCascadesTest, KilledAnywhereTheNextStartPutsTheTablesBackExactly) {
    const std::vector<std::pair<std::string, test::Work>> operations = {
        {"account renumbering", [](Database& db) { SaveAccountAs(db, 5, "12"); }},
        {"account merge", [](Database& db) { SaveAccountAs(db, 5, "7"); }},
        {"account deletion",
         [](Database& db) {
             GoAhead yes;
             DeleteAccountCascade(db, ExpenseAccounts, ShowAccount(db, 7), yes);
         }},
        {"folder renumbering", [](Database& db) { SaveFolderAs(db, 2, "8"); }},
        {"folder merge", [](Database& db) { SaveFolderAs(db, 3, "1"); }},
        {"folder deletion",
         [](Database& db) {
             GoAhead yes;
             DeleteFolderCascade(db, ShowFolder(db, 1), yes);
         }},
        {"record deletion",
         [](Database& db) {
             ExpenseEntries.openAll(db);
             DeleteEntry(db, ExpenseEntries, 1500);
         }},
    };
    for (const auto& [name, work] : operations) {
        SCOPED_TRACE(name);
        test::TestDir scratch;
        const test::KillOutcome outcome =
            test::KillAtRandomMoments(scratch.path(), MakeBooks, work, 25);
        if (::testing::Test::HasFailure())
            return;
        EXPECT_GT(outcome.killedMidway, 0) << "no kill fell inside the operation";
    }
}

} // namespace
} // namespace plr

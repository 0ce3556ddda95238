// Erase data: which questions are asked after which answers, and which tables end empty.
#include "tools/EraseData.h"
#include "FileMaintenanceFixture.h"
#include "TestDir.h"
#include "data/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plr {
namespace {

namespace fs = std::filesystem;

// Short names so that each case's answer list below reads as the row of buttons pressed.
constexpr MsgResult OK = MsgResult::Ok;
constexpr MsgResult Cancel = MsgResult::Cancel;

// The exact question texts EraseData must show, listed in the order it asks them when every answer
// is OK.
const std::string kIncome = "ERASE ALL INCOME DATA?";
const std::string kExpenses = "ERASE ALL EXPENSE DATA?";
const std::string kIncomeAccounts = "ERASE ALL INCOME ACCOUNT DEFINITIONS?";
const std::string kExpenseAccounts = "ERASE ALL EXPENSE ACCOUNT DEFINITIONS?";
const std::string kFolders = "ERASE ALL FOLDER DEFINITIONS?";

// One scenario: answers go, in order, to the OkCancel questions; asked is every text expected, in
// order; emptied is what EraseData must return, the tables it cleared, in the order it cleared
// them.
struct EraseCase {
    const char* what;
    std::vector<MsgResult> answers;
    std::vector<std::string> asked;
    std::vector<std::string_view> emptied;
};

// In these cases a cancelled ledger drops its account question, and folders are asked about only
// when both ledgers were erased. In "expenses only", for example, Cancel on income skips the
// income accounts question, and the two OKs empty EXP5 and ACC.
const EraseCase kCases[] = {
    {"OK to all five",
     {OK, OK, OK, OK, OK},
     {kIncome, kExpenses, kIncomeAccounts, kExpenseAccounts, kFolders},
     {"INC5", "EXP5", "ACCI", "ACC", "FOLDER"}},
    {"expenses only: no income accounts or folders offered",
     {Cancel, OK, OK},
     {kIncome, kExpenses, kExpenseAccounts},
     {"EXP5", "ACC"}},
    {"income only: no expense accounts or folders offered",
     {OK, Cancel, Cancel},
     {kIncome, kExpenses, kIncomeAccounts},
     {"INC5"}},
    {"nothing", {Cancel, Cancel}, {kIncome, kExpenses}, {}},
    {"both ledgers but no accounts: folders still offered",
     {OK, OK, Cancel, Cancel, OK},
     {kIncome, kExpenses, kIncomeAccounts, kExpenseAccounts, kFolders},
     {"INC5", "EXP5", "FOLDER"}},
};

TEST(EraseData, AsksEachQuestionOnlyAfterWhatItDependsOnWasErased) {
    for (const EraseCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Fresh books for each case, so that a table emptied in one case cannot carry over into
        // the next.
        test::TestDir dir;
        test::MakeBooks(dir.path());
        // Taken before erasing, so that each table not emptied can be shown to keep every byte.
        const auto before = test::TableBytes(dir.path());
        Database db(dir.path());
        test::Answers answers(c.answers);

        EXPECT_EQ(EraseData(db, answers), c.emptied);
        EXPECT_EQ(answers.texts(), c.asked);
        for (const test::Shown& shown : answers.shown) {
            EXPECT_EQ(shown.type, MsgType::Information);
            EXPECT_EQ(shown.buttons, MsgButtons::OkCancel);
        }
        // INC5 must not be left open in the database's handle once EraseData returns.
        EXPECT_EQ(db.Code4Handle.find("INC5"), nullptr);
        for (const char* table : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"}) {
            // Each table either reads back with no records at all or is byte for byte as it was.
            const bool emptied = std::ranges::find(c.emptied, table) != c.emptied.end();
            const auto records = test::Records(dir.path(), table, {});
            if (emptied)
                EXPECT_TRUE(records.empty()) << table;
            else
                EXPECT_EQ(test::TableBytes(dir.path()).at(table), before.at(table)) << table;
        }
        // PLR1 is never offered for erasing and must keep its bytes in every case.
        EXPECT_EQ(test::TableBytes(dir.path()).at("PLR1"), before.at("PLR1"));
        // The empty and the untouched tables must both still rebuild, open and pass the directory
        // check.
        EXPECT_EQ(test::BooksProblems(dir.path()), "");
    }
}

} // namespace
} // namespace plr

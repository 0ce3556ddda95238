/*
 * End-to-end tests of the account and folder commands, each run against a fresh set of books that
 * init fills with sample data through 2026-03-31. The tests drive the tool through run and read
 * its exit code and its output and error texts. liveBy then opens the tables directly and counts
 * the live records per account or folder number, so record moves can be compared before and after
 * a command. Refused commands are checked against the message texts the ledger code builds, passed
 * through shown so their line ends match what the tool prints.
 */
#include "BooksTest.h"
#include "data/xbase/Code4.h"
#include "ledger/AccountKind.h"
#include "ledger/LedgerTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace plr::cli {
namespace {

using ::testing::HasSubstr;

// The program's text with its line ends as the terminal shows them.
std::string shown(std::string text) {
    // Each pass erases only the '\r' of the first remaining pair and searches again from the
    // start, so "a\r\nb\r\n" becomes "a\nb\n"; a lone '\r' without a following '\n' stays.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

class LedgerCommandsTest : public BooksTest {
  protected:
    void SetUp() override {
        // Every test starts from the same sample books, so record numbers such as RecNo 11 or
        // folder 4 below depend on the sample's contents.
        const ToolRun init = run({"init", "--sample", "--through", "2026-03-31"});
        ASSERT_EQ(init.code, 0) << init.err;
    }

    // Live records of the table by the value of a numeric field.
    std::map<int, int> liveBy(std::string_view table, std::string_view field) {
        xbase::Code4 code4(books);
        code4.autoOpen(false);
        // Walks the records in the order top and skip give them until skip stops returning
        // r4success; deleted records are passed over, so with three live records of AccNo 20 and
        // one deleted one, counts[20] is 3.
        xbase::Data4* data = code4.open(table);
        std::map<int, int> counts;
        for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
            if (!data->deleted())
                ++counts[data->field(field)->asInt()];
        return counts;
    }
};

TEST_F(LedgerCommandsTest, AccountListShowsTheGridColumnsOfEitherKind) {
    // The new account 99 is added with its flag off, which the expense list then shows as "No" in
    // the Deduct column.
    ASSERT_EQ(run({"account", "add", "--kind", "E", "99", "Café supplies", "--flag", "no"}).code,
              0);
    const ToolRun expense = run({"account", "list", "--kind", "E", "--csv"});
    ASSERT_EQ(expense.code, 0) << expense.err;
    // The CSV form has a header row with the expense column Deduct; the plain form for income
    // below pads its columns with spaces and names the flag Taxable.
    EXPECT_THAT(expense.out, ::testing::StartsWith("Number,Description,Deduct,RecNo\n10,"));
    // The added account comes last and has RecNo 11, the next record after the sample's expense
    // accounts.
    EXPECT_THAT(expense.out, ::testing::EndsWith("\n99,Café supplies,No,11\n"));
    const ToolRun income = run({"account", "list", "--kind", "I"});
    ASSERT_EQ(income.code, 0) << income.err;
    EXPECT_THAT(income.out, ::testing::MatchesRegex("Number +Description +Taxable +RecNo\n"
                                                    " +10 +Lawn Care +Yes +1\n(.|\n)*"));
}

TEST_F(LedgerCommandsTest, RefusedCommandsSayWhyAndChangeNothing) {
    // A snapshot of the books taken before any refusal; the comparison at the end shows that no
    // refused command wrote a file.
    const auto before = files();
    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case pairs a command with the message it must give; renumbering or merging without
    // --yes is refused as well, and the renumber warning ends with the note that nothing was
    // changed.
    const std::vector<Refusal> refusals = {
        {{"account", "add", "--kind", "E", "10", "Again"}, std::string(AccountExistsMessage)},
        {{"account", "add", "--kind", "I", "0", "Zero"}, std::string(AccountNumberZeroMessage)},
        {{"account", "add", "--kind", "I", "x1", "Text"}, "'x1' is not a valid integer value"},
        {{"account", "add", "--kind", "E", "98", std::string(31, 'a')},
         "the description has more than 30 characters"},
        {{"account", "edit", "--kind", "E", "20", "--number", "25"},
         shown(AccountRenumberMessage(ExpenseAccounts, "20", "25")) +
             "\nNothing was changed; add --yes to go ahead."},
        {{"account", "edit", "--kind", "E", "20", "--number", "10", "--desc", "Both"},
         shown(AccountMergeMessage(ExpenseAccounts, "20", "10", "Both"))},
        {{"account", "delete", "--kind", "I", "10"},
         shown(std::string(IncomeAccounts.deleteWarning))},
        {{"account", "edit", "--kind", "E", "11", "--desc", "None"},
         "there is no expense account 11"},
        {{"folder", "edit", "2", "--number", "7"}, shown(FolderRenumberMessage("2", "7"))},
        {{"folder", "edit", "3", "--number", "1"},
         shown(FolderMergeMessage("3", "1", "Office and Overhead"))},
        {{"folder", "delete", "1"}, shown(std::string(FolderDeleteWarning))},
        {{"folder", "edit", "1", "--number", "10000"}, "a folder number runs from 0 to 9999"},
    };
    for (const Refusal& r : refusals) {
        const ToolRun refused = run(r.args);
        // The second argument ("add", "edit" or "delete") labels a failing case.
        EXPECT_EQ(refused.code, 1) << r.args[1];
        // The message only has to appear somewhere in the error text, after the "plrtool: "
        // prefix.
        EXPECT_THAT(refused.err, HasSubstr("plrtool: " + r.message)) << r.args[1];
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_TRUE(files() == before);
}

TEST_F(LedgerCommandsTest, AccountRenumberAndMergeMoveTheExpensesWithYes) {
    const std::map<int, int> before = liveBy("EXP5", "AccNo");
    const std::map<int, int> income = liveBy("INC5", "IncAcc");
    // at throws if account 20 has no live expense records, and the test needs some so that the
    // merge has records to move.
    ASSERT_GT(before.at(20), 0);

    const ToolRun renumbered =
        run({"account", "edit", "--kind", "E", "20", "--number", "25", "--yes"});
    ASSERT_EQ(renumbered.code, 0) << renumbered.err;
    // A confirmed renumber prints the same warning the refused one shows, followed by the saved
    // line.
    EXPECT_EQ(renumbered.out, shown(AccountRenumberMessage(ExpenseAccounts, "20", "25")) +
                                  "\nSaved expense account 25.\n");
    const ToolRun merged = run({"account", "edit", "--kind", "E", "25", "--number", "10", "--desc",
                                "Plants and fuel", "--flag", "no", "--yes"});
    ASSERT_EQ(merged.code, 0) << merged.err;

    std::map<int, int> expected = before;
    // The expected counts move every record of the old account 20 onto 10; for example {10: 5, 20:
    // 3} becomes {10: 8}.
    expected[10] += expected[20];
    expected.erase(20);
    EXPECT_EQ(liveBy("EXP5", "AccNo"), expected);
    // The income table must be left untouched by an expense account edit.
    EXPECT_EQ(liveBy("INC5", "IncAcc"), income);
    EXPECT_THAT(run({"account", "list", "--kind", "E", "--csv"}).out,
                HasSubstr("\n10,Plants and fuel,No,2\n30,"));
    // check exits with 0 only if the tables and their indexes still agree after the moves.
    EXPECT_EQ(run({"check"}).code, 0);
}

TEST_F(LedgerCommandsTest, DeleteTakesTheAccountAndItsRecordsWithYes) {
    const std::map<int, int> before = liveBy("INC5", "IncAcc");
    const ToolRun deleted = run({"account", "delete", "--kind", "I", "10", "--yes"});
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    std::map<int, int> expected = before;
    expected.erase(10);
    EXPECT_EQ(liveBy("INC5", "IncAcc"), expected);
    // Deleting the account removes both the income records filed under it and the account's own
    // record in ACCI.
    EXPECT_EQ(liveBy("ACCI", "AccNo").count(10), 0u);
}

TEST_F(LedgerCommandsTest, FoldersTakeTheLowestFreeNumberAndCarryTheirRecords) {
    // The sample has folders 1 to 3, so the first free number is 4.
    EXPECT_EQ(run({"folder", "add", "Job D"}).out, "Added folder 4.\n");
    EXPECT_EQ(run({"folder", "edit", "2", "--number", "7", "--yes"}).code, 0);
    // Renumbering 2 to 7 freed number 2, and the next new folder takes it rather than 5.
    EXPECT_EQ(run({"folder", "add", "Job B"}).out, "Added folder 2.\n");
    const std::map<int, int> expenses = liveBy("EXP5", "FolNo");
    const std::map<int, int> income = liveBy("INC5", "FolNo");
    EXPECT_EQ(expenses.count(2), 0u);
    // at throws unless both tables hold a live record in folder 7, so the old folder 2's records
    // must have moved there in both.
    EXPECT_GT(expenses.at(7) + income.at(7), 0);

    const ToolRun deleted = run({"folder", "delete", "7", "--yes"});
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(liveBy("EXP5", "FolNo").count(7), 0u);
    EXPECT_EQ(liveBy("INC5", "FolNo").count(7), 0u);
    // RecNo 2 is gone from the list, while Job B, added after Job D, sits in record 5.
    EXPECT_EQ(run({"folder", "list", "--csv"}).out,
              "Number,Description,RecNo\n1,Residential Jobs,1\n2,Job B,5\n3,Office and Overhead,"
              "3\n4,Job D,4\n");
}

} // namespace
} // namespace plr::cli

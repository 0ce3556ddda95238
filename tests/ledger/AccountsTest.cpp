/*
 * Tests the account maintenance routines of ledger/Accounts.h for both account kinds: expense
 * accounts in ACC and income accounts in ACCI, each described by an AccountKindRow that supplies
 * its open, load, table and transactions. Most tests seed the data directory with
 * test::AddAccounts and test::AddTransactions. They then drive FindAccount, SaveAccount or
 * DeleteAccountCascade the way the dialog does through edit, answering confirmations with
 * ScriptedMessages in the order given. Finally they compare what ReadAccounts and ReadTransactions
 * find in the files after endLoop has closed everything and checked the files.
 */
#include "ledger/Accounts.h"

#include "../data/DataFiles.h"
#include "LedgerData.h"
#include "TestDir.h"
#include "ledger/LedgerTexts.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

using test::Account;
using test::ReadAccounts;
using test::ReadTransactions;
using test::ScriptedMessages;
using test::Transaction;

// Pointers to both kind rows, so loops cover expense and income accounts alike.
constexpr const AccountKindRow* bothKinds[] = {&ExpenseAccounts, &IncomeAccounts};

std::string accountsTable(const AccountKindRow& kind) {
    // Code "E" selects ACC; every other code selects ACCI.
    return kind.code == "E" ? "ACC" : "ACCI";
}

class AccountsTest : public ::testing::Test {
  protected:
    void SetUp() override { test::CreateDataFiles(dir.path()); }

    // The account dialog shown on the live account with the number: its record loaded
    // into the kind's buffer. Gives the choice.
    long edit(const AccountKindRow& kind, int number) {
        // Tables are opened only when the kind's data handle is null or the Code4 no longer holds
        // the table; the Code4 lookup catches tables that endLoop closed even if the handle still
        // holds a pointer.
        if (!kind.table(db).data || !db.Code4Handle.find(accountsTable(kind)))
            kind.open(db);
        // FindAccount gives the record number of the live account, or 0 when there is none.
        const long choice = FindAccount(db, kind, number);
        EXPECT_NE(choice, 0) << "no live account " << number;
        // The go result lands in Rc, and load then copies that record into the kind's buffer.
        db.Rc = kind.table(db).data->go(choice);
        kind.load(db);
        return choice;
    }

    // The end of the maintenance loop: every table closed, the files sound.
    void endLoop() {
        db.Code4Handle.closeAll();
        // Problems gives an empty text when no table or index file has a fault.
        EXPECT_EQ(test::Problems(dir.path()), "");
    }

    test::TestDir dir;
    Database db{dir.path()};
};

// ---- Number proposals and checks ----------------------------------------------------------

TEST_F(AccountsTest, NextAccountNumberIsOneAboveTheHighestLiveAccount) {
    struct Case {
        std::vector<Account> accounts;
        int expected;
    };
    // Accounts are {number, description, flag, deleted}. Deleted accounts are ignored and gaps are
    // not filled, so 3 and a deleted 9 give 4.
    const std::vector<Case> cases = {
        {{}, 1},
        {{{3, "a"}, {9, "b"}}, 10},
        {{{1, "a"}, {2, "b"}, {7, "c"}}, 8},     // gaps are not reused
        {{{5, "gone", true, true}}, 1},          // only deleted accounts
        {{{3, "a"}, {9, "gone", true, true}}, 4} // a deleted highest account does not count
    };
    for (const AccountKindRow* kind : bothKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind->code) + " " + std::to_string(c.expected));
            // Each case needs tables holding only its own accounts, so it builds a fresh directory
            // and Database.
            test::TestDir fresh;
            test::CreateDataFiles(fresh.path());
            test::AddAccounts(fresh.path(), accountsTable(*kind), c.accounts);
            Database data(fresh.path());
            kind->open(data);
            EXPECT_EQ(NextAccountNumber(data, *kind), c.expected);
        }
}

TEST_F(AccountsTest, AddingAccountsFollowsTheProposal) {
    test::AddAccounts(dir.path(), "ACC", {{3, "a"}, {9, "b"}});
    ExpenseAccounts.open(db);
    ScriptedMessages messages;
    // 3 and 9 give 10; once 10 is saved, the proposal moves to 11.
    for (int expected : {10, 11}) {
        const int proposal = NextAccountNumber(db, ExpenseAccounts);
        EXPECT_EQ(proposal, expected);
        // The buffer's AccNo is left 0: the number saved comes from the text argument, as the file
        // shows afterwards.
        db.AccBuf = {0, "new", true};
        // Choice 0 means a new account; a nonzero result means it was saved.
        EXPECT_NE(SaveAccount(db, ExpenseAccounts, 0, std::to_string(proposal), messages), 0);
    }
    EXPECT_TRUE(messages.shown.empty());
    endLoop();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"),
              (std::vector<Account>{{3, "a"}, {9, "b"}, {10, "new"}, {11, "new"}}));
}

TEST_F(AccountsTest, AnAccountDeletedButNotPackedLeavesItsNumberFree) {
    test::AddAccounts(dir.path(), "ACC", {{5, "live"}, {12, "gone", true, true}});
    ExpenseAccounts.open(db);
    // 12 exists only as a deleted record, so it counts as free and FindAccount does not return it;
    // live 5 is record 1.
    EXPECT_FALSE(AccountNumberFree(db, ExpenseAccounts, 5));
    EXPECT_TRUE(AccountNumberFree(db, ExpenseAccounts, 12));
    EXPECT_TRUE(AccountNumberFree(db, ExpenseAccounts, 6));
    EXPECT_EQ(FindAccount(db, ExpenseAccounts, 12), 0);
    EXPECT_EQ(FindAccount(db, ExpenseAccounts, 5), 1);
}

TEST_F(AccountsTest, NumberFieldExitPadsAPositiveNumberAndRefusesZero) {
    ScriptedMessages messages;
    // The text is right-aligned to four characters.
    std::string text = " 7";
    EXPECT_TRUE(AccountNumberExit(text, messages));
    EXPECT_EQ(text, "   7");
    text = "0";
    // Zero is refused with one information message, and the text is left as typed.
    EXPECT_FALSE(AccountNumberExit(text, messages));
    EXPECT_EQ(text, "0");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AccountNumberZeroMessage);
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    // Empty, blank and non-digit text throw instead of showing a message.
    for (const char* bad : {"", "    ", "1a"}) {
        text = bad;
        EXPECT_THROW(AccountNumberExit(text, messages), ConversionError) << bad;
    }
    // The error shows the text trimmed of blanks, so two spaces appear as ''.
    try {
        text = "  ";
        AccountNumberExit(text, messages);
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

// ---- Save ---------------------------------------------------------------------------------

TEST_F(AccountsTest, NewAccountWithTheNumberOfALiveAccountIsRefused) {
    test::AddAccounts(dir.path(), "ACCI", {{5, "Sales"}, {12, "gone", true, true}});
    IncomeAccounts.open(db);
    ScriptedMessages messages;
    db.AcciBuf = {0, "Other sales", false};
    // 5 is live, so the new account is refused, nothing is written, and one Ok message is shown.
    EXPECT_EQ(SaveAccount(db, IncomeAccounts, 0, "5", messages), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AccountExistsMessage);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);

    // The number of a deleted account may be used again.
    EXPECT_EQ(SaveAccount(db, IncomeAccounts, 0, "12", messages), 3);
    endLoop();
    // The deleted 12 record stays beside the new live 12.
    EXPECT_EQ(
        ReadAccounts(dir.path(), "ACCI"),
        (std::vector<Account>{{5, "Sales"}, {12, "gone", true, true}, {12, "Other sales", false}}));
}

TEST_F(AccountsTest, NumberTextThatIsNoWholeNumberWritesNothing) {
    test::AddAccounts(dir.path(), "ACC", {{5, "Supplies"}});
    ScriptedMessages messages;
    const long choice = edit(ExpenseAccounts, 5);
    db.AccBuf.AcDesc = "changed";
    // An empty number text while editing and a non-number text for a new account both throw, and
    // the changed description must not reach the file.
    EXPECT_THROW(SaveAccount(db, ExpenseAccounts, choice, "", messages), ConversionError);
    EXPECT_THROW(SaveAccount(db, ExpenseAccounts, 0, "x", messages), ConversionError);
    endLoop();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"), (std::vector<Account>{{5, "Supplies"}}));
}

TEST_F(AccountsTest, SavingWithTheNumberUnchangedWritesDescriptionAndFlagOnly) {
    test::AddAccounts(dir.path(), "ACC", {{5, "Supplies"}, {7, "Fuel"}});
    test::AddTransactions(dir.path(), "EXP5", {{1, 5, 1}});
    ScriptedMessages messages;
    const long choice = edit(ExpenseAccounts, 7);
    db.AccBuf.AcDesc = "Fuel and oil";
    db.AccBuf.AcDed = false;
    // The padded text still equals the loaded number 7, so no confirmation is asked and no
    // renumber happens; the result is the edited record.
    EXPECT_EQ(SaveAccount(db, ExpenseAccounts, choice, "   7", messages), choice);
    EXPECT_TRUE(messages.shown.empty());
    // Changing only the description and flag leaves nothing to pack.
    EXPECT_FALSE(db.PackOnExit);
    endLoop();
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"),
              (std::vector<Account>{{5, "Supplies"}, {7, "Fuel and oil", false}}));
}

TEST_F(AccountsTest, RenumberingToTheNumberOfADeletedAccountMovesTheTransactions) {
    test::AddAccounts(dir.path(), "ACC", {{5, "Supplies"}, {12, "gone", true, true}, {7, "Fuel"}});
    test::AddTransactions(dir.path(), "EXP5",
                          {{1, 5, 1}, {2, 7, 1}, {3, 5, 2, true}, {4, 12, 3, true}, {5, 5, 3}});
    // The single confirmation is answered Ok.
    ScriptedMessages messages({MsgResult::Ok});
    const long choice = edit(ExpenseAccounts, 5);
    EXPECT_EQ(SaveAccount(db, ExpenseAccounts, choice, "12", messages), choice);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AccountRenumberMessage(ExpenseAccounts, "5", "12"));
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    // A renumber marks nothing deleted, so no pack is due.
    EXPECT_FALSE(db.PackOnExit);
    endLoop();
    // Only the edited record changes its number; the deleted 12 record stays as it was.
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"),
              (std::vector<Account>{{12, "Supplies"}, {12, "gone", true, true}, {7, "Fuel"}}));
    // Every transaction of account 5 moves to 12, including deleted transaction 3; transaction 4
    // was already on 12.
    EXPECT_EQ(ReadTransactions(dir.path(), "EXP5"),
              (std::vector<Transaction>{
                  {1, 12, 1}, {2, 7, 1}, {3, 12, 2, true}, {4, 12, 3, true}, {5, 12, 3}}));
}

TEST_F(AccountsTest, MergeKeepsBothSetsOfTransactionsUnderTheSurvivingNumber) {
    test::AddAccounts(dir.path(), "ACC", {{5, "Supplies"}, {7, "Fuel"}, {9, "Rent"}});
    test::AddTransactions(dir.path(), "EXP5",
                          {{1, 5, 1}, {2, 7, 1}, {3, 9, 2}, {4, 5, 2, true}, {5, 7, 3}, {6, 5, 3}});
    ScriptedMessages messages({MsgResult::Ok});
    const long choice = edit(ExpenseAccounts, 5);
    db.AccBuf.AcDesc = "Supplies and fuel";
    db.AccBuf.AcDed = false;
    // Saving 5 with the number of live account 7 is a merge: the message carries the old and new
    // numbers and the dialog's description.
    EXPECT_EQ(SaveAccount(db, ExpenseAccounts, choice, "7", messages), choice);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              AccountMergeMessage(ExpenseAccounts, "5", "7", "Supplies and fuel"));
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    // The surviving number's old record is marked deleted, so a pack is due.
    EXPECT_TRUE(db.PackOnExit);

    // One live account 7: the edited record, with what the dialog holds.
    const std::vector<AccountListRow> rows = ListAccounts(db, ExpenseAccounts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 7);
    EXPECT_EQ(rows[0].recNo, choice);
    endLoop();
    // The old record of 7 is marked deleted and keeps its own description and flag.
    EXPECT_EQ(ReadAccounts(dir.path(), "ACC"),
              (std::vector<Account>{
                  {7, "Supplies and fuel", false}, {7, "Fuel", true, true}, {9, "Rent"}}));
    // Transactions of both 5 and 7 end under 7, deleted ones included; account 9's transaction is
    // untouched.
    EXPECT_EQ(ReadTransactions(dir.path(), "EXP5"),
              (std::vector<Transaction>{
                  {1, 7, 1}, {2, 7, 1}, {3, 9, 2}, {4, 7, 2, true}, {5, 7, 3}, {6, 7, 3}}));
}

TEST_F(AccountsTest, ExpenseAndIncomeAccountsWithTheSameNumberAreIndependent) {
    test::AddAccounts(dir.path(), "ACC", {{5, "Supplies"}});
    test::AddAccounts(dir.path(), "ACCI", {{5, "Sales"}});
    test::AddTransactions(dir.path(), "EXP5", {{1, 5, 1}, {2, 5, 2}});
    test::AddTransactions(dir.path(), "INC5", {{3, 5, 1}, {4, 5, 2}});
    // Each pass renumbers this kind's 5 to 12, then deletes it with its transactions, and checks
    // that the other kind's account and transaction tables did not change.
    for (const AccountKindRow* kind : bothKinds) {
        SCOPED_TRACE(kind->code);
        const AccountKindRow& other = kind == &ExpenseAccounts ? IncomeAccounts : ExpenseAccounts;
        const std::string otherTable(other.transactions->name);
        const auto otherAccounts = ReadAccounts(dir.path(), accountsTable(other));
        const auto otherRecords = ReadTransactions(dir.path(), otherTable);

        // Ok answers the renumber, Yes the delete warning.
        ScriptedMessages messages({MsgResult::Ok, MsgResult::Yes});
        long choice = edit(*kind, 5);
        EXPECT_EQ(SaveAccount(db, *kind, choice, "12", messages), choice);
        choice = edit(*kind, 12);
        EXPECT_TRUE(DeleteAccountCascade(db, *kind, choice, messages));
        endLoop();

        EXPECT_EQ(ReadAccounts(dir.path(), accountsTable(other)), otherAccounts);
        EXPECT_EQ(ReadTransactions(dir.path(), otherTable), otherRecords);
        for (const Transaction& t : ReadTransactions(dir.path(), kind->transactions->name)) {
            EXPECT_EQ(t.account, 12);
            EXPECT_TRUE(t.deleted);
        }
        // After the pass this kind has a live 5 again, and the next pass, where this kind is the
        // other one, expects this file to stay unchanged too.
        test::AddAccounts(dir.path(), accountsTable(*kind), {{5, "again"}});
    }
}

TEST_F(AccountsTest, CancelledConfirmationWritesNothingAndDeleteStillDeletesTheEditedAccount) {
    // 7 is a live account, so the cancelled save would have been a merge.
    for (const char* number : {"12", "7"}) { // a renumber, then a merge
        SCOPED_TRACE(number);
        test::TestDir fresh;
        test::CreateDataFiles(fresh.path());
        test::AddAccounts(fresh.path(), "ACC", {{5, "Supplies"}, {7, "Fuel"}});
        test::AddTransactions(fresh.path(), "EXP5", {{1, 5, 1}, {2, 7, 1}, {3, 5, 2}});
        Database data(fresh.path());
        ExpenseAccounts.open(data);
        const long choice = FindAccount(data, ExpenseAccounts, 5);
        data.ACC.data->go(choice);
        LoadACC(data);
        data.AccBuf.AcDesc = "typed";

        // Cancel answers the save's confirmation, Yes the delete warning.
        ScriptedMessages messages({MsgResult::Cancel, MsgResult::Yes});
        // A cancelled confirmation gives 0 and writes nothing, not even the typed description.
        EXPECT_EQ(SaveAccount(data, ExpenseAccounts, choice, number, messages), 0);
        // The delete still acts on the record chosen before the save, account 5.
        EXPECT_TRUE(DeleteAccountCascade(data, ExpenseAccounts, choice, messages));
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[1].text, ExpenseAccounts.deleteWarning);
        EXPECT_EQ(messages.shown[1].type, MsgType::Warning);
        EXPECT_EQ(messages.shown[1].buttons, MsgButtons::YesNo);
        data.Code4Handle.closeAll();

        // Account 5 keeps its description but is marked deleted; account 7 and its transaction are
        // untouched in both cases.
        EXPECT_EQ(ReadAccounts(fresh.path(), "ACC"),
                  (std::vector<Account>{{5, "Supplies", true, true}, {7, "Fuel"}}));
        EXPECT_EQ(ReadTransactions(fresh.path(), "EXP5"),
                  (std::vector<Transaction>{{1, 5, 1, true}, {2, 7, 1}, {3, 5, 2, true}}));
        EXPECT_EQ(test::Problems(fresh.path()), "");
    }
}

// ---- Delete -------------------------------------------------------------------------------

TEST_F(AccountsTest, DeleteMarksTheAccountAndItsTransactionsDeleted) {
    test::AddAccounts(dir.path(), "ACCI", {{5, "Sales"}, {6, "Interest"}, {8, "Rent"}});
    test::AddTransactions(dir.path(), "INC5",
                          {{1, 5, 1}, {2, 6, 1}, {3, 5, 2, true}, {4, 6, 2, true}, {5, 5, 3}});
    // No refuses the first delete; Yes confirms the second and then the delete of account 8.
    ScriptedMessages messages({MsgResult::No, MsgResult::Yes, MsgResult::Yes});
    const long choice = edit(IncomeAccounts, 5);
    // Refused: nothing is deleted, and no pack is set.
    EXPECT_FALSE(DeleteAccountCascade(db, IncomeAccounts, choice, messages));
    EXPECT_FALSE(db.PackOnExit);
    EXPECT_TRUE(DeleteAccountCascade(db, IncomeAccounts, choice, messages));
    EXPECT_TRUE(db.PackOnExit);
    // The first message shown is the kind's delete warning.
    EXPECT_EQ(messages.shown[0].text, IncomeAccounts.deleteWarning);

    // An account without transactions: only its record goes, and a pack is still due.
    db.PackOnExit = false;
    EXPECT_TRUE(DeleteAccountCascade(db, IncomeAccounts, edit(IncomeAccounts, 8), messages));
    EXPECT_TRUE(db.PackOnExit);
    endLoop();

    EXPECT_EQ(
        ReadAccounts(dir.path(), "ACCI"),
        (std::vector<Account>{{5, "Sales", true, true}, {6, "Interest"}, {8, "Rent", true, true}}));
    // All three transactions of account 5 end deleted, those already deleted stay so, and account
    // 6's transactions are untouched.
    EXPECT_EQ(ReadTransactions(dir.path(), "INC5"),
              (std::vector<Transaction>{
                  {1, 5, 1, true}, {2, 6, 1}, {3, 5, 2, true}, {4, 6, 2, true}, {5, 5, 3, true}}));
}

TEST_F(AccountsTest, TheListShowsLiveAccountsInNumberOrder) {
    // 9 has its flag false, 5 is deleted, and 2 has the default flag.
    test::AddAccounts(dir.path(), "ACC",
                      {{9, "Rent", false}, {5, "gone", true, true}, {2, "Fuel"}});
    ExpenseAccounts.open(db);
    // Rows come in number order with each record's number; the deleted account is left out, and
    // the description keeps its 30-character padding.
    const std::vector<AccountListRow> rows = ListAccounts(db, ExpenseAccounts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[0].description, "Fuel" + std::string(26, ' '));
    EXPECT_TRUE(rows[0].flag);
    EXPECT_EQ(rows[0].recNo, 3);
    EXPECT_EQ(rows[1].number, 9);
    EXPECT_FALSE(rows[1].flag);
    EXPECT_EQ(rows[1].recNo, 1);
}

} // namespace
} // namespace plr

/*
 * Drives the plrtool income and expense commands through BooksTest's run() and checks their exit
 * codes, their exact output and the records as the program's own loaders read them back. SetUp
 * fixes the clock and builds two account charts and three folders. add() parses the record number
 * out of the tool's confirmation. income() and expense() reopen the table for each read and close
 * every handle before returning the loaded buffer. Refusal tests take files() before and compare
 * it after, so a refused command must leave every byte as it was.
 */
#include "BooksTest.h"
#include "data/Convert.h"
#include "data/DateTime.h"
#include "data/Tables.h"
#include "ledger/LedgerTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plr::cli {
namespace {

using ::testing::HasSubstr;

// Dates are stored with the century window of 15 June 2026: 1986 to 2085.
const DateTime kNow = EncodeDate(2026, 6, 15) + 0.5;

// Income accounts 10 and 30, expense accounts 10 and 20, folders 1 to 3: each chart has a
// number the other lacks, and a deleted account and folder that only a dump still shows.
class EntryCommandsTest : public BooksTest {
  protected:
    void SetUp() override {
        // Every command in a test reads this fixed time. The 0.5 day fraction puts it at noon, and
        // the date sets the year window that two-digit years are stored with.
        SetClockForTesting([] { return kNow; });
        const std::vector<std::vector<std::string>> setup = {
            {"init"},
            {"account", "add", "--kind", "I", "10", "Lawn Care"},
            {"account", "add", "--kind", "I", "30", "Snow Removal"},
            {"account", "add", "--kind", "I", "40", "Gone"},
            {"account", "delete", "--kind", "I", "40", "--yes"},
            {"account", "add", "--kind", "E", "10", "Plants"},
            {"account", "add", "--kind", "E", "20", "Fuel"},
            {"folder", "add", "Residential"},
            {"folder", "add", "Commercial"},
            {"folder", "add", "Overhead"},
            {"folder", "add", "Gone"},
            {"folder", "delete", "4", "--yes"},
        };
        for (const auto& args : setup) {
            const ToolRun done = run(args);
            // ASSERT inside the loop ends SetUp at the first command that fails and names its verb
            // and its error text, so no test runs on half-built books.
            ASSERT_EQ(done.code, 0) << args[0] << ": " << done.err;
        }
    }
    // Clears the fixed clock so later tests in the same binary see the real time again.
    void TearDown() override { SetClockForTesting(nullptr); }

    // Adds a record and gives its number.
    long add(std::vector<std::string> args) {
        // The number is read back from the confirmation, e.g. "Added income record 3" gives 3. On
        // failure 0 is returned, a number no record has.
        const ToolRun added = run(args);
        EXPECT_EQ(added.code, 0) << added.err;
        // args[0] is the table verb, so the prefix reads "Added income record " or "Added expense
        // record ".
        const std::string prefix = "Added " + args[0] + " record ";
        EXPECT_THAT(added.out, ::testing::StartsWith(prefix));
        // stol reads the digits after the prefix and stops at the trailing newline.
        return added.code == 0 ? std::stol(added.out.substr(prefix.size())) : 0;
    }

    // Income account 10 exists in the income chart, so only the date, folder, amount and text
    // vary.
    long addIncome(const std::string& date, const std::string& folder, const std::string& amount,
                   const std::string& description) {
        return add({"income", "add", "--date", date, "--account", "10", "--folder", folder,
                    "--amount", amount, "--desc", description});
    }

    // The folder is always 1 and the account varies. An empty payTo still passes --payto, with an
    // empty value.
    long addExpense(const std::string& date, const std::string& account, const std::string& amount,
                    const std::string& payTo) {
        return add({"expense", "add", "--date", date, "--account", account, "--folder", "1",
                    "--amount", amount, "--payto", payTo});
    }

    // The record as the program loads it.
    IncomeRecord income(long recNo) {
        // A fresh Database is used for each read and closed with closeAll before returning, so
        // each lookup sees what the last run wrote and leaves no handle open for the next command.
        Database db(books);
        OpenINC5(db);
        // This is EXPECT rather than ASSERT: a bad record number is reported, but the load below
        // still runs.
        EXPECT_EQ(db.INC5.data->go(recNo), xbase::r4success);
        LoadINC5(db);
        db.Code4Handle.closeAll();
        return db.IncBuf;
    }

    ExpenseRecord expense(long recNo) {
        Database db(books);
        OpenEXP5(db);
        EXPECT_EQ(db.EXP5.data->go(recNo), xbase::r4success);
        LoadEXP5(db);
        db.Code4Handle.closeAll();
        return db.ExpBuf;
    }

    // Sets the Archive flag straight through the data layer and stores it back. The go result is
    // not checked, so recNo must be a record the test has just added.
    void archiveIncome(long recNo) {
        Database db(books);
        OpenINC5(db);
        db.INC5.data->go(recNo);
        LoadINC5(db);
        db.IncBuf.Archive = true;
        StoreINC5(db);
        db.Code4Handle.closeAll();
    }
};

TEST_F(EntryCommandsTest, IncomeAddStoresWhatTheDialogSaves) {
    const long recNo = add({"income", "add", "--date", "2026-03-05", "--account", "30", "--folder",
                            "2", "--amount", "1234.5", "--desc", "  Café plowing  "});
    // SetUp adds no income records, so the first add gets record 1.
    EXPECT_EQ(recNo, 1);
    const IncomeRecord stored = income(recNo);
    EXPECT_EQ(stored.IncAcc, 30);
    EXPECT_EQ(stored.IncDate, EncodeDate(2026, 3, 5));
    EXPECT_EQ(stored.IncAmt, 1234.5);
    // The description was typed with blanks on both sides. The stored field must start at the text
    // and carry blanks after it, and Trimmed removes those for the exact comparison below.
    EXPECT_THAT(stored.IncDesc, ::testing::StartsWith("Caf\xE9 plowing "));
    EXPECT_EQ(Trimmed(stored.IncDesc), "Caf\xE9 plowing");
    EXPECT_EQ(stored.FolNo, 2);
    EXPECT_FALSE(stored.IncImp);
    EXPECT_FALSE(stored.Archive);
    // The books must still pass plrtool check after the add.
    EXPECT_EQ(run({"check"}).code, 0);
}

TEST_F(EntryCommandsTest, ExpenseAddStoresWhatTheDialogSaves) {
    const long recNo =
        add({"expense", "add", "--date", "2026-03-05", "--account", "20", "--folder", "3",
             "--amount", "-12.5", "--check", "00123", "--payto", " Fuel Stop", "--memo", "Mower "});
    const ExpenseRecord stored = expense(recNo);
    EXPECT_EQ(stored.ExpDate, EncodeDate(2026, 3, 5));
    EXPECT_EQ(stored.CheckNo, 123);
    EXPECT_EQ(stored.AccNo, 20);
    EXPECT_EQ(stored.FolNo, 3);
    EXPECT_EQ(Trimmed(stored.PayTo), "Fuel Stop");
    EXPECT_THAT(stored.PayTo, ::testing::StartsWith("Fuel"));
    EXPECT_EQ(stored.Amount, -12.5);
    EXPECT_EQ(Trimmed(stored.EMemo), "Mower");
    EXPECT_FALSE(stored.Archive);

    // The check number and memo are left out and the payee is empty. The number is stored as 0 and
    // both text fields as blanks.
    const ExpenseRecord plain = expense(addExpense("2026-03-06", "10", "7", ""));
    EXPECT_EQ(plain.CheckNo, 0);
    EXPECT_EQ(Trimmed(plain.PayTo), "");
    EXPECT_EQ(Trimmed(plain.EMemo), "");
    EXPECT_EQ(run({"check"}).code, 0);
}

// Every year from 40 years back to 59 ahead is stored as typed: the dialog's two-digit
// year gets its century from the window, and so does the year typed here.
TEST_F(EntryCommandsTest, DatesAndAmountsAtTheLimitsAreStoredAsTyped) {
    struct Case {
        std::string date;
        int year, month, day;
        std::string amount;
        double value;
    };
    // Each case sits at a limit: the first and last days of the 1986 to 2085 window, the leap days
    // of 2000 and 1988, and the clock's own day. The amounts are six places before the point with
    // the sign counted as one place (999999.99 and -99999.99), a bare .5, an explicit plus, and a
    // two-decimal amount below one.
    const std::vector<Case> cases = {
        {"1986-01-01", 1986, 1, 1, "999999.99", 999999.99},
        {"1999-12-31", 1999, 12, 31, "-99999.99", -99999.99},
        {"2000-02-29", 2000, 2, 29, ".5", 0.5},
        {"1988-02-29", 1988, 2, 29, "+3.1", 3.1},
        {"2085-12-31", 2085, 12, 31, "7", 7},
        {"2026-06-15", 2026, 6, 15, "0.07", 0.07},
    };
    for (const Case& c : cases) {
        const long recNo = addIncome(c.date, "1", c.amount, "limit");
        const IncomeRecord stored = income(recNo);
        EXPECT_EQ(stored.IncDate, EncodeDate(c.year, c.month, c.day)) << c.date;
        // This is exact double equality, so the stored amount must read back as the same double
        // the literal gives, with no rounding between the text, the field and the load.
        EXPECT_EQ(stored.IncAmt, c.value) << c.amount;
    }
}

TEST_F(EntryCommandsTest, IncomeListShowsTheListsRowsByDateWithoutArchived) {
    addIncome("2026-03-05", "1", "1234.5", "Spring cleanup");
    addIncome("2026-01-10", "2", "80", "Snow, lot");
    // Kept so that archiveIncome can flag it once all four records exist.
    const long archived = addIncome("2026-02-01", "1", "55", "Archived");
    addIncome("1999-12-31", "2", "-5", "Refund");
    archiveIncome(archived);

    const ToolRun csv = run({"income", "list", "--csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    // Rows come in date order across centuries: 1999 lists before 2026 even though its two-digit
    // year 99 is larger. The archived record 3 is left out. The CSV quotes any field that holds a
    // comma, including amounts with a thousands separator.
    EXPECT_EQ(csv.out, "Date,Folder,Amount,Description,RecNo\n"
                       "12/31/99,2,-5.00,Refund,4\n"
                       "1/10/26,2,80.00,\"Snow, lot\",2\n"
                       "3/5/26,1,\"1,234.50\",Spring cleanup,1\n");
    // --folder 2 keeps the same date order and drops the folder 1 row.
    EXPECT_EQ(run({"income", "list", "--folder", "2", "--csv"}).out,
              "Date,Folder,Amount,Description,RecNo\n"
              "12/31/99,2,-5.00,Refund,4\n"
              "1/10/26,2,80.00,\"Snow, lot\",2\n");
    // In the text layout the columns are at least two spaces apart and the numbers are
    // right-aligned. With folder 3 empty, only the header line remains.
    EXPECT_EQ(run({"income", "list", "--folder", "1"}).out,
              "Date    Folder        Amount  Description     RecNo\n"
              "3/5/26       1      1,234.50  Spring cleanup      1\n");
    EXPECT_EQ(run({"income", "list", "--folder", "3"}).out,
              "Date  Folder  Amount  Description  RecNo\n");
}

TEST_F(EntryCommandsTest, ExpenseListShowsOneDaysExpensesByAccount) {
    // Check number 99999999 is the largest the tool accepts, as the refusal test shows.
    add({"expense", "add", "--date", "2026-02-01", "--account", "20", "--folder", "2", "--amount",
         "40", "--check", "99999999", "--payto", "Fuel Stop"});
    addExpense("2026-02-01", "10", "12.5", "Garden Center");
    addExpense("2026-01-31", "20", "999999", "Big");

    // Rows go by date, then by account within a day: the account 10 expense was added second but
    // lists before the account 20 one. 999999 prints with a separator and so is quoted in the CSV.
    EXPECT_EQ(run({"expense", "list", "--csv"}).out, "Date,Acc#,Fol#,Check#,Amount,Paid To,RecNo\n"
                                                     "1/31/26,20,1,0,\"999,999.00\",Big,3\n"
                                                     "2/1/26,10,1,0,12.50,Garden Center,2\n"
                                                     "2/1/26,20,2,99999999,40.00,Fuel Stop,1\n");
    EXPECT_EQ(run({"expense", "list", "--folder", "2"}).out,
              "Date    Acc#  Fol#    Check#        Amount  Paid To    RecNo\n"
              "2/1/26    20     2  99999999         40.00  Fuel Stop      1\n");
}

TEST_F(EntryCommandsTest, DeleteTakesTheRecordOutOfTheListWithYes) {
    const long kept = addIncome("2026-03-05", "1", "10", "Kept");
    const long deleted = addIncome("2026-03-06", "1", "20", "Deleted");

    // Without --yes the tool exits 1, prints on stderr the record it would delete, and changes
    // nothing.
    const ToolRun asked = run({"income", "delete", std::to_string(deleted)});
    EXPECT_EQ(asked.code, 1);
    EXPECT_EQ(asked.err, "plrtool: this deletes income record 2: Date: 3/6/26, Folder: 1, "
                         "Amount: 20.00, Description: Deleted\n"
                         "Nothing was changed; add --yes to go ahead.\n");

    const ToolRun done = run({"income", "delete", std::to_string(deleted), "--yes"});
    ASSERT_EQ(done.code, 0) << done.err;
    // With --yes the record is only marked deleted. The list then leaves it out, and removing it
    // takes a pack.
    EXPECT_EQ(done.out, "Deleted income record 2 (marked deleted until plrtool pack).\n");
    EXPECT_EQ(run({"income", "list", "--csv"}).out,
              "Date,Folder,Amount,Description,RecNo\n3/5/26,1,10.00,Kept," + std::to_string(kept) +
                  "\n");
    EXPECT_EQ(run({"check"}).code, 0);

    // This test has no other expense, so the one added here is record 1.
    addExpense("2026-03-05", "10", "1", "Gone");
    ASSERT_EQ(run({"expense", "delete", "1", "--yes"}).code, 0);
    EXPECT_EQ(run({"expense", "list", "--csv"}).out,
              "Date,Acc#,Fol#,Check#,Amount,Paid To,RecNo\n");
}

TEST_F(EntryCommandsTest, RefusedCommandsSayWhyAndChangeNothing) {
    addIncome("2026-03-05", "1", "10", "Live");
    addIncome("2026-03-06", "1", "20", "Deleted");
    addExpense("2026-03-05", "10", "1", "Live");
    // Record 2 is deleted before the snapshot is taken, so deleting it again can be among the
    // refusals. Every refusal below must then leave every file exactly as it is.
    ASSERT_EQ(run({"income", "delete", "2", "--yes"}).code, 0);
    const auto before = files();

    // Builds an income add from four defaults, any of which can be replaced or joined by other
    // options. The std::map orders the options by name, e.g. income({{"--account", "20"}}) gives
    // income add --account 20 --amount 12.50 --date 2026-03-05 --folder 1.
    const auto income = [](std::vector<std::pair<std::string, std::string>> changed) {
        std::map<std::string, std::string> options = {{"--date", "2026-03-05"},
                                                      {"--account", "10"},
                                                      {"--folder", "1"},
                                                      {"--amount", "12.50"}};
        for (const auto& [option, value] : changed)
            options[option] = value;
        std::vector<std::string> args = {"income", "add"};
        for (const auto& [option, value] : options)
            args.insert(args.end(), {option, value});
        return args;
    };
    // Uses the same options with the verb swapped. Account 10 exists in both charts, so the
    // defaults are valid for either table.
    const auto expense = [&](std::vector<std::pair<std::string, std::string>> changed) {
        std::vector<std::string> args = income(std::move(changed));
        args[0] = "expense";
        return args;
    };
    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // The account refusals use a number only the other chart has (income 20, expense 30) or one
    // deleted in SetUp (income 40, folder 4). Other cases: 2026-02-29 is no date, and month and
    // day must have two digits. An amount holds six places before the point with the sign counted,
    // so -123456.5 is one too many. The 31-character description and the memo of 29 letters plus
    // two more characters are each one over 30.
    const std::vector<Refusal> refusals = {
        {income({{"--account", "20"}}), "there is no income account 20 (plrtool account list "
                                        "--kind I lists them)"},
        {income({{"--account", "40"}}), "there is no income account 40"},
        {expense({{"--account", "30"}}), "there is no expense account 30"},
        {income({{"--account", "x"}}), "'x' is not a valid integer value"},
        {income({{"--folder", "4"}}), "there is no folder 4 (plrtool folder list lists them)"},
        {expense({{"--folder", "0"}}), "there is no folder 0"},
        {{"income", "list", "--folder", "9"}, "there is no folder 9"},
        {income({{"--date", "2026-02-29"}}), "'2026-02-29' is not a date like 2026-03-31"},
        {income({{"--date", "3/5/26"}}), "'3/5/26' is not a date like 2026-03-31"},
        {income({{"--date", "2026-3-05"}}), "'2026-3-05' is not a date like 2026-03-31"},
        {income({{"--date", "1985-12-31"}}),
         "1985-12-31 is outside 1986 to 2085, the years a date's two typed year digits can "
         "stand for"},
        {expense({{"--date", "1950-06-01"}}), "1950-06-01 is outside 1986 to 2085"},
        {expense({{"--date", "2095-06-01"}}), "2095-06-01 is outside 1986 to 2085"},
        {income({{"--amount", "12.345"}}), "the amount 12.345 has more than two decimals"},
        {income({{"--amount", "1234567"}}),
         "the amount 1234567 has more than the six places before the decimal point (sign "
         "included) that the amount field holds"},
        {expense({{"--amount", "-123456.5"}}), "the amount -123456.5 has more than the six"},
        {income({{"--amount", "12a"}}), "'12a' is not an amount like 1234.56 or -12.5"},
        {income({{"--amount", "1e3"}}), "'1e3' is not an amount"},
        {income({{"--amount", "1,234.50"}}), "'1,234.50' is not an amount"},
        {income({{"--amount", "."}}), "'.' is not an amount"},
        {expense({{"--amount", "1-2"}}), "'1-2' is not an amount"},
        {expense({{"--check", "-1"}}), "a check number runs from 0 to 99999999, not -1"},
        {expense({{"--check", "123456789"}}), "a check number runs from 0 to 99999999, not "
                                              "123456789"},
        {expense({{"--check", "12x"}}), "a check number runs from 0 to 99999999, not 12x"},
        {income({{"--desc", std::string(31, 'a')}}), "the description has more than 30 characters"},
        {expense({{"--payto", "Ω Supplies"}}),
         "the payee holds a character that Windows-1252 text fields cannot store"},
        {expense({{"--memo", std::string(29, 'm') + "é€"}}),
         "the memo has more than 30 characters"},
        {{"income", "delete", "1"},
         "this deletes income record 1: Date: 3/5/26, Folder: 1, "
         "Amount: 10.00, Description: Live\nNothing was changed; "
         "add --yes to go ahead."},
        {{"expense", "delete", "1"},
         "this deletes expense record 1: Date: 3/5/26, Acc#: 10, "
         "Fol#: 1, Check#: 0, Amount: 1.00, Paid To: Live\n"},
        {{"income", "delete", "2", "--yes"}, "income record 2 is deleted already"},
        {{"income", "delete", "0", "--yes"},
         "there is no income record 0 (INC5 holds records 1 to 2)"},
        {{"expense", "delete", "2", "--yes"},
         "there is no expense record 2 (EXP5 holds records 1 to 1)"},
        {{"expense", "delete", "99999999999", "--yes"}, "'99999999999' is not a record number"},
        {{"income", "delete", "one", "--yes"}, "'one' is not a record number"},
    };
    for (const Refusal& r : refusals) {
        const ToolRun refused = run(r.args);
        EXPECT_EQ(refused.code, 1) << testing::PrintToString(r.args);
        // HasSubstr lets a case give only the beginning of its message. The empty stdout shows
        // that no partial success was printed.
        EXPECT_THAT(refused.err, HasSubstr("plrtool: " + r.message))
            << testing::PrintToString(r.args);
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_TRUE(files() == before);
}

TEST_F(EntryCommandsTest, AddWithoutAccountsOrFoldersSaysWhatTheDialogSays) {
    // This first add shows the command works while both charts are still populated.
    ASSERT_EQ(run({"expense", "add", "--date", "2026-03-05", "--account", "10", "--folder", "1",
                   "--amount", "1"})
                  .code,
              0);
    // These deletions leave no expense account and no folder, while income account 10 still
    // exists.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"account", "delete", "--kind", "E", "10", "--yes"},
                                               {"account", "delete", "--kind", "E", "20", "--yes"},
                                               {"folder", "delete", "1", "--yes"},
                                               {"folder", "delete", "2", "--yes"},
                                               {"folder", "delete", "3", "--yes"}})
        ASSERT_EQ(run(args).code, 0) << args[3];
    const auto before = files();
    EXPECT_EQ(run({"expense", "add", "--date", "2026-03-05", "--account", "10", "--folder", "1",
                   "--amount", "1"})
                  .err,
              "plrtool: Expense Accounts must be defined before entering Expense Records\n");
    // Income add is refused for lack of folders even though its account exists. Both messages use
    // the dialog's wording, and neither command writes anything.
    EXPECT_EQ(run({"income", "add", "--date", "2026-03-05", "--account", "10", "--folder", "1",
                   "--amount", "1"})
                  .err,
              "plrtool: Folders must be defined before entering Income Records\n");
    EXPECT_TRUE(files() == before);
}

} // namespace
} // namespace plr::cli

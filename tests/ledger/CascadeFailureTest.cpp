// A cascade that stops part way - the disk fills up in the middle of a table, or another
// program holds a table - must say so and put back what it changed: right away when it can,
// else at the next start. Doing the same thing again then gives exactly what one
// undisturbed run gives. Adding an account, which is no cascade, says how to finish.
#include "../data/DataFiles.h"
#include "LedgerData.h"
#include "TestDir.h"
#include "WriteFault.h"
#include "data/History.h"
#include "ledger/Accounts.h"
#include "ledger/Cascade.h"
#include "ledger/Folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace plr {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Enough records that a failure can fall in the middle of each table, some already deleted.
void makeBooks(const fs::path& dir) {
    test::CreateDataFiles(dir);
    test::AddAccounts(dir, "ACC",
                      {{5, "Supplies"}, {7, "Fuel"}, {9, "Rent"}, {12, "Old", true, true}});
    test::AddAccounts(dir, "ACCI", {{5, "Sales"}, {6, "Interest"}});
    test::AddFolders(dir, {{1, "Main"}, {2, "Job A"}, {3, "Job B"}});
    std::vector<test::Transaction> expenses, income;
    // The accounts cycle 5, 7, 9, 5, 12, so account 5 gets two of every five expenses; with i % 6
    // == 5, records with ids 105, 111, 117 and so on go in already deleted.
    const int expenseAccounts[] = {5, 7, 9, 5, 12};
    for (int i = 0; i < 40; ++i)
        expenses.push_back({100 + i, expenseAccounts[i % 5], 1 + i % 3, i % 6 == 5});
    for (int i = 0; i < 30; ++i)
        income.push_back({200 + i, 5 + i % 2, 1 + (i + 1) % 3, i % 7 == 6});
    test::AddTransactions(dir, "EXP5", expenses);
    test::AddTransactions(dir, "INC5", income);
}

// A snapshot of all five tables. The defaulted == compares every record in file order, so any
// changed, added or reordered record makes two snapshots differ.
struct Books {
    std::vector<test::Account> acc, acci;
    std::vector<test::Folder> folders;
    std::vector<test::Transaction> expenses, income;
    bool operator==(const Books&) const = default;
};

Books readBooks(const fs::path& dir) {
    return {test::ReadAccounts(dir, "ACC"), test::ReadAccounts(dir, "ACCI"), test::ReadFolders(dir),
            test::ReadTransactions(dir, "EXP5"), test::ReadTransactions(dir, "INC5")};
}

// What the user does in a dialog, from its showing to the answer to every question.
using Operation = std::function<void(Database&, MessageSink&)>;

// Opens the kind's table, finds the record for the number, moves there and loads it into the
// buffer, as the dialog does when it shows an account. Returns the record number that the save or
// delete calls need.
long showAccount(Database& db, const AccountKindRow& kind, int number) {
    kind.open(db);
    const long choice = FindAccount(db, kind, number);
    db.Rc = kind.table(db).data->go(choice);
    kind.load(db);
    return choice;
}

long showFolder(Database& db, int number) {
    OpenFOLDER(db);
    const long choice = FindFolder(db, number);
    db.Rc = db.FOLDER.data->go(choice);
    LoadFOLDER(db);
    return choice;
}

// The kind is captured by reference, so it must outlive the operation. Changing the description as
// well means the save writes more than the number.
Operation saveAccount(const AccountKindRow& kind, int number, const char* newNumber) {
    return [&kind, number, newNumber](Database& db, MessageSink& messages) {
        const long choice = showAccount(db, kind, number);
        kind.record(db).AcDesc = "Typed";
        ASSERT_EQ(SaveAccount(db, kind, choice, newNumber, messages), choice);
    };
}

// Record 0 asks SaveAccount for a new record; any nonzero result is the record it wrote.
Operation addAccount(const AccountKindRow& kind, const char* number) {
    return [&kind, number](Database& db, MessageSink& messages) {
        kind.open(db);
        kind.record(db) = {0, "Typed", true};
        ASSERT_NE(SaveAccount(db, kind, 0, number, messages), 0);
    };
}

Operation deleteAccount(const AccountKindRow& kind, int number) {
    return [&kind, number](Database& db, MessageSink& messages) {
        ASSERT_TRUE(DeleteAccountCascade(db, kind, showAccount(db, kind, number), messages));
    };
}

Operation saveFolder(int number, const char* newNumber) {
    return [number, newNumber](Database& db, MessageSink& messages) {
        const long choice = showFolder(db, number);
        db.FolderBuf.FolName = "Typed";
        ASSERT_EQ(SaveFolder(db, choice, newNumber, messages), choice);
    };
}

Operation deleteFolder(int number) {
    return [number](Database& db, MessageSink& messages) {
        ASSERT_TRUE(DeleteFolderCascade(db, showFolder(db, number), messages));
    };
}

// Answers OK and Yes to every question, as a user who goes ahead.
class GoAhead final : public MessageSink {
  public:
    // Yes for a yes/no question and Ok for any other, so every confirmation goes ahead.
    MsgResult show(MsgType, std::string_view, MsgButtons buttons) override {
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
};

// Builds fresh books in a directory of its own and runs the operation with no fault. Closing all
// tables before reading makes sure the changes are in the files. This gives the expected result
// for any retry.
Books afterUndisturbedRun(const Operation& operation) {
    test::TestDir dir;
    makeBooks(dir.path());
    Database db(dir.path());
    GoAhead yes;
    operation(db, yes);
    db.Code4Handle.closeAll();
    return readBooks(dir.path());
}

struct FailureCase {
    std::string name;
    Operation operation;
    // The table whose writes fail.
    std::string failingFile;
    // Given to WriteFault as the number of writes to that table that go through before the
    // failure, so one operation can be stopped in different places.
    int writesBeforeFailure;
    std::string reported;   // what the report says did not finish
    std::string rolledBack; // the operation the next start names
};

// Each operation appears with more than one failing table or failure point, so the stop comes both
// in the transaction tables and in the account or folder record itself.
const std::vector<FailureCase> failureCases = {
    {"renumber in EXP5", saveAccount(ExpenseAccounts, 5, "12"), "EXP5.dbf", 4,
     "Renumbering expense account 5 to 12 did not finish",
     "renumbering of expense account 5 to 12"},
    {"renumber, account record", saveAccount(ExpenseAccounts, 5, "12"), "ACC.dbf", 0,
     "Renumbering expense account 5 to 12 did not finish",
     "renumbering of expense account 5 to 12"},
    {"merge in EXP5", saveAccount(ExpenseAccounts, 5, "7"), "EXP5.dbf", 3,
     "Merging expense account 5 into expense account 7 did not finish",
     "merge of expense account 5 into expense account 7"},
    {"merge, other account deleted", saveAccount(ExpenseAccounts, 5, "7"), "ACC.dbf", 1,
     "Merging expense account 5 into expense account 7 did not finish",
     "merge of expense account 5 into expense account 7"},
    {"delete in EXP5", deleteAccount(ExpenseAccounts, 5), "EXP5.dbf", 5,
     "Deleting expense account 5 did not finish", "deletion of expense account 5"},
    {"income renumber in INC5", saveAccount(IncomeAccounts, 6, "8"), "INC5.dbf", 2,
     "Renumbering income account 6 to 8 did not finish", "renumbering of income account 6 to 8"},
    {"folder renumber in EXP5", saveFolder(2, "7"), "EXP5.dbf", 3,
     "Renumbering folder 2 to 7 did not finish", "renumbering of folder 2 to 7"},
    {"folder merge in INC5", saveFolder(3, "1"), "INC5.dbf", 2,
     "Merging folder 3 into folder 1 did not finish", "merge of folder 3 into folder 1"},
    {"folder merge, other folder deleted", saveFolder(3, "1"), "FOLDER.dbf", 1,
     "Merging folder 3 into folder 1 did not finish", "merge of folder 3 into folder 1"},
    {"folder delete in EXP5", deleteFolder(2), "EXP5.dbf", 6, "Deleting folder 2 did not finish",
     "deletion of folder 2"},
    {"folder delete, folder record", deleteFolder(2), "FOLDER.dbf", 0,
     "Deleting folder 2 did not finish", "deletion of folder 2"},
};

// Runs the operation with the disk full for the file, and gives the report.
std::string reportOfFailure(const fs::path& dir, const FailureCase& c, int failingWrites) {
    GoAhead yes;
    Database db(dir);
    // The fault lasts only as long as this function. With failingWrites set to 1, a single write
    // fails and later writes succeed, which lets the put-back write.
    test::WriteFault fault(dir / c.failingFile, c.writesBeforeFailure, failingWrites);
    try {
        c.operation(db, yes);
        // A failure case must throw; finishing without one is a test failure.
        ADD_FAILURE() << "the operation went through";
    } catch (const FatalError& e) {
        // Only EXP5 is checked, as a sample, to show that the failure path closed the tables.
        EXPECT_EQ(db.Code4Handle.find("EXP5"), nullptr) << "tables left open";
        EXPECT_THAT(e.what(), HasSubstr(c.reported));
        EXPECT_THAT(e.what(), HasSubstr(c.failingFile + " cannot be written: the disk is full"));
        // The whole report goes back so the caller can check which recovery it names.
        return e.what();
    }
    // An empty report also makes the caller's substring checks fail.
    return "";
}

// A fresh Database means nothing is carried over from the failed run. Comparing with a run on
// untouched books shows that whatever the failure left behind does not change the outcome.
void expectDoingItAgainFinishesTheJob(const fs::path& dir, const Operation& operation) {
    GoAhead yes;
    Database again(dir);
    operation(again, yes);
    again.Code4Handle.closeAll();
    EXPECT_EQ(readBooks(dir), afterUndisturbedRun(operation));
    EXPECT_EQ(test::Problems(dir), "");
}

TEST(CascadeFailureTest, ACascadeStoppedByAFullDiskIsPutBackAtOnce) {
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.name);
        test::TestDir dir;
        makeBooks(dir.path());
        const Books before = readBooks(dir.path());

        // The disk has room again right after the failure.
        EXPECT_THAT(reportOfFailure(dir.path(), c, 1), HasSubstr(std::string(kPutBack)));
        EXPECT_EQ(readBooks(dir.path()), before);
        EXPECT_EQ(test::Problems(dir.path()), "");
        // An undo done at once leaves no history entry behind for the next start to act on.
        EXPECT_TRUE(ListHistory(dir.path()).empty());

        expectDoingItAgainFinishesTheJob(dir.path(), c.operation);
    }
}

TEST(CascadeFailureTest, ACascadeThatCannotBePutBackAtOnceIsPutBackByTheNextStart) {
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.name);
        test::TestDir dir;
        makeBooks(dir.path());
        const Books before = readBooks(dir.path());

        // With every write failing the put-back cannot run, so the report must point to the next
        // start instead.
        EXPECT_THAT(reportOfFailure(dir.path(), c, test::kAlways),
                    HasSubstr(std::string(kPutBackAtNextStart)));

        // A new Database stands for the next start. RecoverUnfinished must undo exactly one
        // unfinished operation and name it in one message.
        Database next(dir.path());
        EXPECT_EQ(RecoverUnfinished(next),
                  std::vector<std::string>{"The last " + c.rolledBack +
                                           " was not finished and has been undone."});
        EXPECT_EQ(readBooks(dir.path()), before);
        EXPECT_EQ(test::Problems(dir.path()), "");

        expectDoingItAgainFinishesTheJob(dir.path(), c.operation);
    }
}

TEST(CascadeFailureTest, AnAddThatStopsSaysHowToFinish) {
    test::TestDir dir;
    makeBooks(dir.path());
    // An empty rolledBack, because this case never reaches RecoverUnfinished.
    const FailureCase add{"add", addAccount(ExpenseAccounts, "20"),          "ACC.dbf",
                          0,     "Adding expense account 20 did not finish", ""};
    // An add changes one record and no cascade, so the report tells the user to repeat it rather
    // than saying anything was put back.
    EXPECT_THAT(reportOfFailure(dir.path(), add, test::kAlways), HasSubstr("again to finish"));
    expectDoingItAgainFinishesTheJob(dir.path(), add.operation);
}

// Another program holds EXP5 for itself.
class ExclusiveLock {
  public:
    // Opens the file and takes a non-blocking exclusive flock on it; the EXPECT checks that the
    // lock was really obtained before the operation runs.
    explicit ExclusiveLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the descriptor releases the lock.
    ~ExclusiveLock() { ::close(fd_); }
    // Copying is deleted so the descriptor is closed only once.
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  private:
    int fd_;
};

TEST(CascadeFailureTest, ATableHeldByAnotherProgramStopsTheCascadeBeforeAnyChange) {
    const std::vector<std::pair<std::string, Operation>> cases = {
        {"account renumber", saveAccount(ExpenseAccounts, 5, "12")},
        {"folder renumber", saveFolder(2, "7")}, // INC5 comes first and is not held
        {"folder delete", deleteFolder(2)},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        test::TestDir dir;
        makeBooks(dir.path());
        const Books before = readBooks(dir.path());
        GoAhead yes;
        {
            ExclusiveLock lock(dir.path() / "EXP5.dbf");
            Database db(dir.path());
            try {
                operation(db, yes);
                ADD_FAILURE() << "the operation went through";
            } catch (const FatalError& e) {
                EXPECT_THAT(e.what(), HasSubstr("did not finish"));
                // The report names the table that could not be opened.
                EXPECT_THAT(e.what(), HasSubstr("Unable to open file EXP5.DBF"));
                EXPECT_THAT(e.what(), HasSubstr(std::string(kPutBack)));
            }
        }
        EXPECT_EQ(readBooks(dir.path()), before);
        // No history means nothing was changed that the next start would have to undo.
        EXPECT_TRUE(ListHistory(dir.path()).empty());

        // With the lock released, the same operation must finish as an undisturbed run does.
        Database again(dir.path());
        operation(again, yes);
        again.Code4Handle.closeAll();
        EXPECT_EQ(readBooks(dir.path()), afterUndisturbedRun(operation));
    }
}

} // namespace
} // namespace plr

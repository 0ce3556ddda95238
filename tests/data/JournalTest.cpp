// The journal of operations on the table engine: every kind of change an operation makes
// (records changed with and without being listed first, marked deleted, appended, packed
// away, a table emptied, a table file replaced) is undone record for record, deletion marks
// and order included, with sound index files; an unfinished operation is rolled back by
// the next start, wherever it was killed; an undo refuses when it would lose a change made
// since; the journal keeps the last twenty operations within twice the tables' size.
#include "data/Journal.h"
#include "DataFiles.h"
#include "KillHarness.h"
#include "OtherProgram.h"
#include "TableSnapshot.h"
#include "TestDir.h"
#include "data/History.h"
#include "data/Maintenance.h"
#include "data/Tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace plr {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 15 March 2026, 14:24.
const DateTime kNow = 46096.6;

// The month is i % 12 + 1 and the day is i % 28 + 1, so no day passes 28 and every date is valid
// in any month. For example, i = 30 gives "20260703".
std::string Date(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "2026%02d%02d", i % 12 + 1, i % 28 + 1);
    return text;
}

// 240 expenses on accounts 5, 7 and 9 in turn, every tenth deleted; 60 income records on
// accounts 5 and 6, every fifteenth deleted. Expenses of account 5: 80, 8 of them deleted.
void MakeBooks(const fs::path& dir) {
    test::CreateDataFiles(dir);
    test::AppendRecords(dir, "ACC",
                        {{{{"ACCNO", "5"}, {"ACDESC", "Supplies"}, {"ACDED", "T"}}},
                         {{{"ACCNO", "7"}, {"ACDESC", "Fuel"}, {"ACDED", "T"}}},
                         {{{"ACCNO", "9"}, {"ACDESC", "Rent"}, {"ACDED", "T"}}}});
    test::AppendRecords(dir, "ACCI",
                        {{{{"ACCNO", "5"}, {"ACDESC", "Sales"}, {"ACDED", "T"}}},
                         {{{"ACCNO", "6"}, {"ACDESC", "Interest"}, {"ACDED", "T"}}}});
    test::AppendRecords(
        dir, "FOLDER",
        {{{{"FOLNO", "1"}, {"FOLNAME", "Main"}}}, {{{"FOLNO", "2"}, {"FOLNAME", "Job A"}}}});
    // Accounts cycle 5, 7, 9 by i % 3, and i % 10 == 9 marks 24 records deleted. Account 5 takes i
    // % 3 == 0, and its deleted ones are i = 9, 39, ..., 219, which is 8 of 80. That leaves the 72
    // live expenses the questions count. Record 1 (i = 0) is account 5 with amount 1.25.
    std::vector<test::TestRecord> expenses;
    const int accounts[] = {5, 7, 9};
    for (int i = 0; i < 240; ++i)
        expenses.push_back({{{"EXPDATE", Date(i)},
                             {"CHECKNO", std::to_string(1000 + i)},
                             {"ACCNO", std::to_string(accounts[i % 3])},
                             {"FOLNO", std::to_string(1 + i % 2)},
                             {"PAYTO", "Payee " + std::to_string(i)},
                             {"AMOUNT", std::to_string((i + 1) * 1.25)},
                             {"EMEMO", "memo"},
                             {"ARCHIVE", "F"}},
                            i % 10 == 9});
    test::AppendRecords(dir, "EXP5", expenses);
    std::vector<test::TestRecord> income;
    // The i % 15 == 14 test deletes 4 of the 60 income records. Together with the 24 expenses,
    // that makes the 28 deleted records the pack reports.
    for (int i = 0; i < 60; ++i)
        income.push_back({{{"INCACC", std::to_string(5 + i % 2)},
                           {"INCDATE", Date(i)},
                           {"INCDESC", "Income " + std::to_string(i)},
                           {"INCAMT", std::to_string(10 * (i + 1))},
                           {"FOLNO", std::to_string(1 + i % 2)},
                           {"INCIMP", "F"},
                           {"ARCHIVE", "F"}},
                          i % 15 == 14});
    test::AppendRecords(dir, "INC5", income);
}

// ---- The operations -------------------------------------------------------------------------

Operation RateChange() {
    // The range puts "from 1/1/26 through 12/31/26" into the question. The committed count picks
    // between one and many, as in "(72 expenses)".
    return {.what = "rate change",
            .details = "for account 5",
            .hasRange = true,
            .from = EncodeDate(2026, 1, 1),
            .through = EncodeDate(2026, 12, 31),
            .one = "expense",
            .many = "expenses"};
}

// The live expenses of the account, in record order.
std::vector<long> ExpensesOf(Database& db, int account) {
    // Selecting no tag walks the table in record order rather than tag order. Deleted records are
    // skipped, so account 5 yields 72 record numbers.
    xbase::Data4& data = *db.EXP5.data;
    data.select(nullptr);
    std::vector<long> found;
    for (int rc = data.top(); rc == xbase::r4success; rc = data.skip(1))
        if (!data.deleted() && db.EXP5.AccNo->asInt() == account)
            found.push_back(data.recNo());
    return found;
}

// Scales the amounts of account 5's expenses, listing them first or not.
void Rescale(Database& db, bool listFirst) {
    OpenEXP5(db);
    const std::vector<long> recNos = ExpensesOf(db, 5);
    // The entry is opened before the first change. With listFirst the records are kept before they
    // change; otherwise the entry must catch each one as the amount is assigned. Both paths must
    // give the same question and the same undo.
    JournalEntry entry(db, RateChange());
    if (listFirst)
        entry.keep(*db.EXP5.data, recNos);
    for (long recNo : recNos) {
        db.EXP5.data->go(recNo);
        db.EXP5.Amount->assignDouble(db.EXP5.Amount->asDouble() * 1.2);
    }
    // The count passed here is the number shown in the question: 72 for account 5.
    entry.commit(static_cast<long>(recNos.size()));
}

// Marks every expense of account 7 deleted and changes its key fields' neighbours.
void DeleteAccountSeven(Database& db) {
    OpenEXP5(db);
    const std::vector<long> recNos = ExpensesOf(db, 7);
    JournalEntry entry(
        db, {.what = "deletion of expense account 7", .one = "expense", .many = "expenses"});
    // The records are kept before markDeleted, so the undo can bring back both their deletion
    // marks and their contents.
    entry.keep(*db.EXP5.data, recNos);
    for (long recNo : recNos) {
        db.EXP5.data->go(recNo);
        db.EXP5.data->markDeleted();
    }
    entry.commit(static_cast<long>(recNos.size()));
}

// Changes two income records, then appends three (as the payment import does), all in the
// date order of the tag.
void ImportPayments(Database& db) {
    // Two existing records are marked deleted and three are appended as records 61 to 63. The
    // commit count of 5 is the sum, shown as "5 income records".
    OpenINC5(db);
    JournalEntry entry(
        db, {.what = "payment import", .one = "income record", .many = "income records"});
    xbase::Data4& data = *db.INC5.data;
    for (long recNo : {3L, 8L}) {
        data.go(recNo);
        data.markDeleted();
    }
    for (int i = 0; i < 3; ++i) {
        data.appendBlank();
        // Each appended record is filled through IncBuf with its own February date (the 10th, 11th
        // and 12th) and its own invoice text before StoreINC5.
        db.IncBuf = {6,
                     EncodeDate(2026, 2, 10 + i),
                     "Payment on Invoice #" + std::to_string(i),
                     99.5,
                     2,
                     true,
                     false};
        StoreINC5(db);
    }
    entry.commit(5);
}

// Empties INC5 as the erase does.
void EraseIncome(Database& db) {
    OpenINC5(db);
    // This operation has no one or many, so the question shows no count even though 60 is
    // committed.
    JournalEntry entry(db, {.what = "erase", .details = "of all income data"});
    // Zapping records 1 through recCount removes every record. The undo must put all 60 back with
    // their deletion marks.
    db.INC5.data->zap(1, db.INC5.data->recCount());
    entry.commit(60);
}

// Puts another EXP5.dbf in place, as a restore does: the new file is made beside the
// tables and renamed over the old one.
void RestoreExpenses(Database& db) {
    const fs::path dir = db.Code4Handle.directory();
    test::TestDir other;
    // The other books get one extra expense, so the replacing EXP5.dbf holds 241 records, the
    // count committed below.
    MakeBooks(other.path());
    test::AppendRecords(other.path(), "EXP5", {{{{"EXPDATE", "20260401"}, {"ACCNO", "9"}}}});
    fs::copy_file(other / "EXP5.dbf", dir / "EXP5.dbf.new");
    // The new file is copied in beside the tables before the entry opens. setAside then runs while
    // the old EXP5.dbf is still in place, and only after that is it renamed over.
    JournalEntry entry(db, {.what = "restore", .details = "from the backup"});
    entry.setAside("EXP5");
    fs::rename(dir / "EXP5.dbf.new", dir / "EXP5.dbf");
    RebuildTableIndexes(db, "EXP5");
    entry.commit(241);
}

void Pack(Database& db) {
    // PackAll needs a progress sink, and NoProgress reports nothing. On fresh books the pack
    // removes 28 records.
    NoProgress silent;
    PackAll(db, silent);
}

struct Case {
    std::string name;
    test::Work work;
    std::string question; // worked out from MakeBooks
};

// Each question is worked out from MakeBooks on untouched books, and every case runs on its own
// copy of them.
const std::vector<Case> cases = {
    {"records listed first", [](Database& db) { Rescale(db, true); },
     "Undo rate change for account 5 from 1/1/26 through 12/31/26 (72 expenses), made 3/15/26 "
     "2:24 PM?"},
    {"records kept as they change", [](Database& db) { Rescale(db, false); },
     "Undo rate change for account 5 from 1/1/26 through 12/31/26 (72 expenses), made 3/15/26 "
     "2:24 PM?"},
    {"records marked deleted", DeleteAccountSeven,
     "Undo deletion of expense account 7 (72 expenses), made 3/15/26 2:24 PM?"},
    {"records changed and appended", ImportPayments,
     "Undo payment import (5 income records), made 3/15/26 2:24 PM?"},
    {"pack", Pack, "Undo pack (28 deleted records), made 3/15/26 2:24 PM?"},
    {"table emptied", EraseIncome, "Undo erase of all income data, made 3/15/26 2:24 PM?"},
    {"table file replaced", RestoreExpenses, "Undo restore from the backup, made 3/15/26 2:24 PM?"},
};

class JournalTest : public ::testing::Test {
  protected:
    // The clock is fixed at kNow so every question ends "made 3/15/26 2:24 PM". TearDown clears
    // the fixed clock again so it does not carry into other tests.
    void SetUp() override {
        SetClockForTesting([] { return kNow; });
        MakeBooks(dir.path());
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    // Each run uses its own Database and closes every table afterwards. This way each operation is
    // its own journal entry, and the files on disk hold its changes before the next step looks at
    // them.
    void run(const test::Work& work) {
        Database db(dir.path());
        work(db);
        db.Code4Handle.closeAll();
    }
    // Number 0 takes the newest entry; other numbers match HistoryEntry::number, with 1 for the
    // first operation journalled. The result is nullopt when the undo is done, and the refusal
    // text otherwise.
    std::optional<std::string> undo(int number = 0) {
        Database db(dir.path());
        return Undo(db, number, Locale::Default());
    }
    // The questions come back in ListHistory's order, newest first.
    std::vector<std::string> questions() {
        std::vector<std::string> texts;
        for (const HistoryEntry& e : ListHistory(dir.path()))
            texts.push_back(UndoQuestion(e, Locale::Default()));
        return texts;
    }

    test::TestDir dir;
};

// ---- Undo ---------------------------------------------------------------------------------

TEST_F(JournalTest, EveryKindOfChangeIsUndoneRecordForRecordWithSoundIndexFiles) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDir books;
        MakeBooks(books.path());
        // The snapshot is taken before any work, so after the undo the tables must compare equal
        // to it record for record, deletion marks and order included.
        const test::TablesSnapshot before = test::SnapshotTables(books.path());
        {
            Database db(books.path());
            c.work(db);
            db.Code4Handle.closeAll();
        }
        EXPECT_NE(test::SnapshotTables(books.path()), before);
        const std::vector<HistoryEntry> history = ListHistory(books.path());
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(UndoQuestion(history[0], Locale::Default()), c.question);

        // A new Database does the undo, as the next start of the program would.
        Database db(books.path());
        EXPECT_EQ(Undo(db, 0, Locale::Default()), std::nullopt);
        const test::TablesSnapshot after = test::SnapshotTables(books.path());
        EXPECT_EQ(after, before) << test::Differences(before, after);
        // An empty result from FileProblems means the tables and their index files passed the
        // check.
        EXPECT_EQ(test::FileProblems(books.path()), "");
        EXPECT_TRUE(ListHistory(books.path()).empty());
        // Once undone, the entry must be gone from the list, and its files must be gone from the
        // disk as well.
        EXPECT_EQ(HistorySize(books.path()), 0u) << "the entry's files are gone";
    }
}

// Three entries are built: rate change, then pack, then payment import. Two undos take off the
// import and the pack, which brings back the rescaled tables. A third brings back the originals,
// and a fourth finds nothing.
TEST_F(JournalTest, UndoingAgainTakesBackTheOperationBefore) {
    const test::TablesSnapshot original = test::SnapshotTables(dir.path());
    run([](Database& db) { Rescale(db, true); });
    const test::TablesSnapshot rescaled = test::SnapshotTables(dir.path());
    run(Pack);
    run(ImportPayments);
    EXPECT_THAT(questions(),
                ::testing::ElementsAre(StartsWith("Undo payment import"), StartsWith("Undo pack"),
                                       StartsWith("Undo rate change")));
    EXPECT_EQ(undo(), std::nullopt);
    EXPECT_EQ(undo(), std::nullopt);
    EXPECT_EQ(test::SnapshotTables(dir.path()), rescaled);
    EXPECT_EQ(undo(), std::nullopt);
    EXPECT_EQ(test::SnapshotTables(dir.path()), original);
    EXPECT_EQ(undo(), std::string(kNothingToUndo));
    EXPECT_EQ(test::FileProblems(dir.path()), "");
}

TEST_F(JournalTest, AnOperationThatChangesNothingLeavesNoEntry) {
    // Keeping an empty list and committing 0 changes nothing, so no entry may be left.
    run([](Database& db) {
        OpenEXP5(db);
        JournalEntry entry(db, RateChange());
        entry.keep(*db.EXP5.data, std::vector<long>{});
        entry.commit(0);
    });
    // The first pack removes the 28 deleted records and becomes entry 000001, since the earlier
    // run left none. The second pack finds nothing, so 000002 must never appear.
    run([](Database& db) {
        Pack(db);
        Pack(db); // the second finds nothing marked deleted
    });
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "history" / "000002"));
}

TEST_F(JournalTest, AnOperationInsideAnotherIsPartOfIt) {
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    // The rate of deletion and the pack run inside the open upgrade entry, so they are folded into
    // it. One question remains, and one undo reverses both.
    run([](Database& db) {
        JournalEntry upgrade(db, {.what = "upgrade", .details = "from /old"});
        DeleteAccountSeven(db);
        db.Code4Handle.closeAll();
        Pack(db);
        upgrade.commit(100);
    });
    EXPECT_EQ(questions(),
              std::vector<std::string>{"Undo upgrade from /old, made 3/15/26 2:24 PM?"});
    EXPECT_EQ(undo(), std::nullopt);
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
}

// The entry goes out of scope through the exception without a commit. Its destructor must roll
// back every amount set to 0, close the tables and leave no history.
TEST_F(JournalTest, AFailedOperationIsPutBackAtOnce) {
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    Database db(dir.path());
    try {
        OpenEXP5(db);
        JournalEntry entry(db, RateChange());
        for (long recNo : ExpensesOf(db, 5)) {
            db.EXP5.data->go(recNo);
            db.EXP5.Amount->assignDouble(0);
        }
        db.EXP5.data->top();
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db.Code4Handle.find("EXP5"), nullptr) << "the roll-back closes the tables";
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
    EXPECT_EQ(test::FileProblems(dir.path()), "");
    EXPECT_TRUE(ListHistory(dir.path()).empty());
}

// ---- Roll-back at the next start ----------------------------------------------------------

TEST_F(JournalTest, TheNextStartRollsBackAnOperationThatDidNotFinish) {
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    // The work runs but its operation never commits. flushAll gets the changes onto the disk
    // first, so the files differ and the entry is left unfinished.
    test::DieInTheMiddle(dir.path(), RateChange(), [](Database& db) {
        Rescale(db, true);
        db.Code4Handle.flushAll();
    });
    EXPECT_NE(test::SnapshotTables(dir.path()), before);
    ASSERT_EQ(ListHistory(dir.path()).size(), 1u);
    EXPECT_FALSE(ListHistory(dir.path())[0].finished);

    Database db(dir.path());
    // Recovery names the operation it rolled back. A second call finds nothing more to do.
    EXPECT_EQ(
        RecoverUnfinished(db),
        std::vector<std::string>{"The last rate change was not finished and has been undone."});
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
    EXPECT_EQ(test::FileProblems(dir.path()), "");
    EXPECT_TRUE(ListHistory(dir.path()).empty());
    EXPECT_TRUE(RecoverUnfinished(db).empty());
}

TEST_F(JournalTest, AHalfWrittenLastRecordOfTheLogIsLeftOut) {
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    test::DieInTheMiddle(dir.path(), RateChange(), [](Database& db) { Rescale(db, false); });
    {
        // A record start cut short is appended to the end of the log. Recovery must leave it out
        // and still roll back every complete record before it.
        std::ofstream log(dir / "history" / "000001" / "entry.log",
                          std::ios::binary | std::ios::app);
        log << "R\x40\x00\x00\x00 the start of a record";
    }
    Database db(dir.path());
    EXPECT_EQ(RecoverUnfinished(db).size(), 1u);
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
}

// The working program still holds its entry open, so another Database sees it as in use and must
// not roll it back. The commit then clears inUse.
TEST_F(JournalTest, AnOperationUnderWayInALiveProgramIsLeftToIt) {
    Database working(dir.path());
    OpenEXP5(working);
    JournalEntry entry(working, RateChange());
    working.EXP5.data->go(1);
    working.EXP5.Amount->assignDouble(1);
    working.EXP5.data->flush();

    Database other(dir.path());
    EXPECT_TRUE(RecoverUnfinished(other).empty());
    ASSERT_EQ(ListHistory(dir.path()).size(), 1u);
    EXPECT_TRUE(ListHistory(dir.path())[0].inUse);
    entry.commit(1);
    EXPECT_FALSE(ListHistory(dir.path())[0].inUse);
}

// ---- Killed at random moments -------------------------------------------------------------

TEST_F(JournalTest, KilledAnywhereInAnOperationTheNextStartPutsTheTablesBackExactly) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDir scratch;
        // Each case is killed at 40 random moments. After every kill, the next start must put the
        // tables back exactly.
        const test::KillOutcome outcome =
            test::KillAtRandomMoments(scratch.path(), MakeBooks, c.work, 40);
        // This return stops at the first failing case so the later cases add no further failures
        // on top of it.
        if (HasFailure())
            return;
        EXPECT_GT(outcome.killedMidway, 0) << "no kill fell inside the operation";
    }
}

TEST_F(JournalTest, KilledAnywhereInAnUndoTheUndoIsNotBegunOrFinished) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDir scratch;
        // The books are made and the operation is done outside the kills; only the undo below runs
        // under them.
        const auto madeAndDone = [&c](const fs::path& books) {
            MakeBooks(books);
            Database db(books);
            c.work(db);
            db.Code4Handle.closeAll();
        };
        const auto undo = [](Database& db) {
            // A refused undo throws, so the harness treats a refusal as a failed undo rather than
            // a finished one.
            if (Undo(db, 0, Locale::Default()))
                throw std::runtime_error("refused");
        };
        const test::KillOutcome outcome =
            test::KillAtRandomMoments(scratch.path(), madeAndDone, undo, 30, test::WorkKind::Undo);
        if (HasFailure())
            return;
        EXPECT_GT(outcome.killedMidway, 0) << "no kill fell inside the undo";
    }
}

// ---- Refusals -----------------------------------------------------------------------------

// Another program writes the record's amount straight into the file.
void ChangeOutside(const fs::path& dir, const char* table, long recNo, const char* field,
                   const char* value) {
    // This goes through the table engine directly, not a Database, so no journal entry records the
    // change.
    xbase::Code4 code4(dir);
    xbase::Data4* data = code4.open(table);
    data->go(recNo);
    data->field(field)->assign(value);
    code4.closeAll();
}

TEST_F(JournalTest, AnUndoThatWouldLoseALaterChangeRefusesAndChangesNothing) {
    struct Refusal {
        std::string name;
        test::Work work;
        std::function<void(const fs::path&)> later;
        std::string table;
    };
    const std::vector<Refusal> refusals = {
        {"a changed record changed again", [](Database& db) { Rescale(db, true); },
         [](const fs::path& d) { ChangeOutside(d, "EXP5", 1, "AMOUNT", "5.00"); }, "EXP5.dbf"},
        {"an appended record changed", ImportPayments,
         [](const fs::path& d) { ChangeOutside(d, "INC5", 61, "INCDESC", "Edited"); }, "INC5.dbf"},
        {"a record appended after the appended ones", ImportPayments,
         [](const fs::path& d) {
             // This record lands as number 64, after the three the import appended as 61 to 63.
             test::AppendRecords(d, "INC5", {{{{"INCACC", "5"}}}});
         },
         "INC5.dbf"},
        {"a replaced table changed at all", RestoreExpenses,
         [](const fs::path& d) { ChangeOutside(d, "EXP5", 240, "PAYTO", "Edited"); }, "EXP5.dbf"},
        {"a file put in place by hand", EraseIncome,
         [](const fs::path& d) {
             // Freshly made books hold a different INC5.dbf from the one the erase left, so
             // copying it over counts as a change.
             test::TestDir other;
             MakeBooks(other.path());
             fs::copy_file(other / "INC5.dbf", d / "INC5.dbf",
                           fs::copy_options::overwrite_existing);
         },
         "INC5.dbf"},
    };
    // For each refusal the operation is journalled and then a change is made outside it. The undo
    // must name the table, change nothing and keep the entry.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        test::TestDir books;
        MakeBooks(books.path());
        {
            Database db(books.path());
            r.work(db);
        }
        r.later(books.path());
        const test::TablesSnapshot changed = test::SnapshotTables(books.path());
        Database db(books.path());
        const auto refusal = Undo(db, 0, Locale::Default());
        ASSERT_TRUE(refusal.has_value());
        EXPECT_THAT(*refusal, StartsWith(r.table + " was changed after the "));
        EXPECT_THAT(*refusal, HasSubstr("would lose that change. Nothing was undone."));
        EXPECT_EQ(test::SnapshotTables(books.path()), changed);
        EXPECT_EQ(ListHistory(books.path()).size(), 1u);
    }
}

// Record 2 is i = 1, which belongs to account 7, and the appended record is number 241. Neither is
// among the records the rate change kept, so the undo goes ahead.
TEST_F(JournalTest, AChangeToOtherRecordsDoesNotStandInTheWay) {
    run([](Database& db) { Rescale(db, true); });
    ChangeOutside(dir.path(), "EXP5", 2, "AMOUNT", "5.00"); // account 7
    test::AppendRecords(dir.path(), "EXP5", {{{{"ACCNO", "5"}, {"EXPDATE", "20260501"}}}});
    EXPECT_EQ(undo(), std::nullopt);
    const std::vector<std::string> expenses = test::TableRecords(dir / "EXP5.dbf");
    ASSERT_EQ(expenses.size(), 241u);
    // Record 1 is account 5's first expense, and undoing the 1.2 scaling brings its amount back to
    // 1.25.
    EXPECT_THAT(expenses[0], HasSubstr("      1.25")); // account 5's first amount is back
    EXPECT_THAT(expenses[1], HasSubstr("      5.00")); // the other change stays
}

// undo(1) names the rate change. Entry 3 changed EXP5 after it, so it must wait, while entry 2
// touched only INC5 and can go at once. Once 3 is undone, 1 goes too.
TEST_F(JournalTest, AnOlderOperationWaitsForANewerOneOnTheSameTable) {
    run([](Database& db) { Rescale(db, true); }); // 1: EXP5
    run(ImportPayments);                          // 2: INC5
    run(DeleteAccountSeven);                      // 3: EXP5
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    EXPECT_EQ(undo(1), "The deletion of expense account 7 made 3/15/26 2:24 PM changed EXP5.dbf "
                       "after the rate change; undo it first. Nothing was undone.");
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
    EXPECT_EQ(undo(2), std::nullopt) << "INC5 was changed by nothing newer";
    EXPECT_EQ(undo(3), std::nullopt);
    EXPECT_EQ(undo(1), std::nullopt);
    EXPECT_TRUE(ListHistory(dir.path()).empty());
}

TEST_F(JournalTest, ATableAnotherProgramHoldsIsNotTouched) {
    run([](Database& db) { Rescale(db, true); });
    const test::TablesSnapshot before = test::SnapshotTables(dir.path());
    // While the other program holds EXP5, the undo must refuse without touching anything. After
    // release, the same undo succeeds.
    test::OtherProgram other(dir.path(), "EXP5", 0);
    EXPECT_EQ(undo(), "EXP5.dbf is in use by another program; try again when it is free. "
                      "Nothing was undone.");
    EXPECT_EQ(test::SnapshotTables(dir.path()), before);
    other.release();
    EXPECT_EQ(undo(), std::nullopt);
}

// ---- Bounds and listing -------------------------------------------------------------------

TEST_F(JournalTest, TwentyOneOperationsKeepTheLastTwenty) {
    // Each changes one record: twenty-one of them take far less than the tables.
    for (int i = 0; i < 21; ++i)
        run([i](Database& db) {
            // Each run changes one record, so the size bound never applies, and only the count of
            // twenty drops the oldest entry.
            OpenEXP5(db);
            JournalEntry entry(db, {.what = "change"});
            db.EXP5.data->go(1 + i);
            db.EXP5.Amount->assignDouble(i);
            entry.commit(1);
        });
    const std::vector<HistoryEntry> history = ListHistory(dir.path());
    ASSERT_EQ(history.size(), 20u);
    // Entries are numbered in order of making. Newest first, the list runs 21 down to 2, and entry
    // 000001 is deleted from the disk.
    EXPECT_EQ(history.front().number, 21);
    EXPECT_EQ(history.back().number, 2);
    EXPECT_FALSE(fs::exists(dir / "history" / "000001"));
}

TEST_F(JournalTest, TheJournalStaysWithinTwiceTheTablesOldestFirstButKeepsTheNewest) {
    run([](Database& db) { Rescale(db, true); });
    run(DeleteAccountSeven);
    const std::uint64_t small = HistorySize(dir.path());
    // The first two entries keep only changed records, so they stay under twice the tables' size.
    ASSERT_LT(small, 2 * TablesSize(dir.path()));
    run(Pack);
    EXPECT_EQ(ListHistory(dir.path()).size(), 3u);
    run(EraseIncome);
    EXPECT_EQ(ListHistory(dir.path()).size(), 4u);
    // Emptied, the tables take a few hundred bytes; the entry that keeps the old EXP5 alone
    // is more than twice that: every older entry goes, and it stays.
    run([](Database& db) {
        OpenEXP5(db);
        JournalEntry entry(db, {.what = "erase", .details = "of all expense data"});
        db.EXP5.data->zap(1, db.EXP5.data->recCount());
        entry.commit(0);
    });
    const std::vector<HistoryEntry> history = ListHistory(dir.path());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].operation.details, "of all expense data");
    EXPECT_GT(HistorySize(dir.path()), 2 * TablesSize(dir.path()));
}

// Newest first, each entry's text is built from its operation, with its count where it has one and
// or many.
TEST_F(JournalTest, TheListShowsTheNewestFirstWithWhatEachKeeps) {
    run([](Database& db) { Rescale(db, true); });
    run(EraseIncome);
    const std::vector<HistoryEntry> history = ListHistory(dir.path());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(OperationText(history[0], Locale::Default()), "erase of all income data");
    EXPECT_EQ(OperationText(history[1], Locale::Default()),
              "rate change for account 5 from 1/1/26 through 12/31/26 (72 expenses)");
    // The erase keeps the old INC5 (60 records of 59 bytes and the header); the rate change
    // 72 records of 96 bytes with their numbers.
    EXPECT_GT(history[0].size, 60u * 59);
    // Each kept record takes its 96 bytes plus 4 for its record number. The upper bound leaves at
    // most 1024 bytes for everything else in the entry.
    EXPECT_GT(history[1].size, 72u * (96 + 4));
    EXPECT_LT(history[1].size, 72u * (96 + 4) + 1024);
    // The history's total size is exactly the sum of the listed entries' sizes.
    EXPECT_EQ(HistorySize(dir.path()), history[0].size + history[1].size);
}

TEST(MadeText, ShowsTheTimeOnATwelveHourClock) {
    const Locale locale;
    // The fraction (14 * 60 + 3) / 1440 of a day is 14:03, shown as 2:03 PM. The cases below check
    // that hour 0 reads 12 AM and noon reads 12 PM.
    EXPECT_EQ(MadeText(EncodeDate(2026, 12, 12) + (14 * 60 + 3) / 1440.0, locale),
              "12/12/26 2:03 PM");
    EXPECT_EQ(MadeText(EncodeDate(2026, 1, 2) + 5 / 1440.0, locale), "1/2/26 12:05 AM");
    EXPECT_EQ(MadeText(EncodeDate(2026, 1, 2) + 0.5, locale), "1/2/26 12:00 PM");
    EXPECT_EQ(MadeText(EncodeDate(2026, 1, 2) + (23 * 60 + 59) / 1440.0, locale),
              "1/2/26 11:59 PM");
}

} // namespace
} // namespace plr

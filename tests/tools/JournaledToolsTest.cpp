// The bulk operations and the file maintenance as operations of the journal: each is undone
// back to the same bytes of every record with sound index files, and one killed at any
// moment is rolled back by the next start (or, killed after its end, undone then).
#include "FileMaintenanceFixture.h"

#include "../data/KillHarness.h"
#include "../data/TableSnapshot.h"
#include "TestDir.h"
#include "data/History.h"
#include "tools/Archive.h"
#include "tools/EraseData.h"
#include "tools/PaymentImport.h"
#include "tools/RateChange.h"
#include "tools/Restore.h"
#include "tools/Upgrade.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

namespace fs = std::filesystem;

// 15 March 2026, noon.
const DateTime kNow = 46096.5;
// The expected undo questions in Cases are worded with this locale, which writes dates as 1/1/26
// and times as 12:00 PM, and the rate change is applied with it too.
const Locale locale = Locale::Default();

// Says OK (and Yes) to every question.
class AlwaysOk final : public MessageSink {
  public:
    // Answers Yes to a Yes/No question and Ok to anything else, so every operation and every undo
    // runs to its end without stopping at a question.
    MsgResult show(MsgType, std::string_view, MsgButtons buttons) override {
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
};

// One journaled operation: setUp builds the books in a fresh directory, work runs the operation on
// a Database opened there, and question is the exact undo question its history entry must give.
struct Case {
    std::string name;
    std::function<void(const fs::path&)> setUp; // the books the operation starts from
    test::Work work;
    std::string question; // worked out from MakeBooks
};

// Where the cases find what they read besides the books: a payment file, a backup, the
// directory of an old version. Made once for the run.
const fs::path& Elsewhere() {
    // Both statics are built on the first call, and the lambda behind made fills the directory
    // only that once, so every case of both tests reads the same files.
    static const test::TestDir dir;
    static const bool made = [] {
        const fs::path other = dir / "other";
        fs::create_directories(other);
        // Variant 2 differs from the variant 1 books in every table but PLR1, so a restore or an
        // upgrade from these copies changes the books' bytes.
        test::MakeBooks(other, 2);
        const fs::path backup = dir / "backup";
        const fs::path old = dir / "old";
        fs::create_directories(backup);
        fs::create_directories(old);
        // Only these five tables go into the backup, as .bak files; PLR1 is not among them, which
        // matches "(5 tables)" in the restore question.
        for (const char* stem : {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"})
            fs::copy_file(other / (std::string(stem) + ".dbf"),
                          backup / (std::string(stem) + ".bak"));
        // The old version's directory gets the same tables under mixed-case names ending in 3, the
        // names the upgrade reads.
        fs::copy_file(other / "INC5.dbf", old / "Inc3.dbf");
        fs::copy_file(other / "EXP5.dbf", old / "Exp3.dbf");
        fs::copy_file(other / "ACC.dbf", old / "Acc.dbf");
        fs::copy_file(other / "FOLDER.dbf", old / "Folder.dbf");

        // The payment file is written to the directory's root, where ImportPayments finds it as
        // Elsewhere() / "pmt.dbf".
        xbase::Code4 code4(dir.path());
        const std::vector<xbase::FieldDef> fields = {
            {"PDATE", 'D', 8}, {"PAMT", 'N', 10, 2}, {"IVNO", 'C', 8}};
        xbase::Data4* payments = code4.create("pmt", fields);
        // Two of the three payments fall between 1/1/26 and 3/31/26 and the third is later, which
        // gives the "2 income records" of the import question.
        for (const auto& [date, amount, invoice] : {std::tuple{"20260110", "120.00", "7001"},
                                                    {"20260220", "80.50", "7002"},
                                                    {"20260515", "44.00", "7003"}}) {
            payments->appendBlank();
            payments->field("PDATE")->assign(date);
            payments->field("PAMT")->assign(amount);
            payments->field("IVNO")->assign(invoice);
        }
        // Closes the new table so its records are on disk before any case reads it.
        code4.closeAll();
        return true;
    }();
    (void)made;
    return dir.path();
}

void Books(const fs::path& dir) {
    test::MakeBooks(dir, 1);
}

// Per its question, this changes the rate of account 2 over 2026 and touches one expense; a
// refusal becomes an exception so the failure shows up in the test and in the kill harness.
void RateChangeOn(Database& db) {
    OpenACC(db);
    OpenEXP5(db);
    AlwaysOk ok;
    if (!ApplyRateChange(db, {2, 0.5, 0.6, {EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)}},
                         locale, ok))
        throw std::runtime_error("refused");
}

void ImportPayments(Database& db) {
    OpenINC5(db);
    OpenFOLDER(db);
    OpenACCI(db);
    AlwaysOk ok;
    NoProgress silent;
    // The 7 and 2 reappear in the question as "income account 7, folder 2".
    const auto read = ReadPayments(
        db, {Elsewhere() / "pmt.dbf", {EncodeDate(2026, 1, 1), EncodeDate(2026, 3, 31)}, 7, 2}, ok);
    if (!read || !RunPaymentImport(db, *read, silent, ok))
        throw std::runtime_error("refused");
}

void ArchiveFirstQuarter(Database& db, const ArchiveModeRow& mode) {
    NoProgress silent;
    ArchiveRecords(db, mode, {EncodeDate(2026, 1, 1), EncodeDate(2026, 3, 31)}, silent);
}

// The sink and the progress live only for this call, so command must not keep run after it
// returns.
void FileMaintenanceOn(Database& db, const std::function<void(FileMaintenance&)>& command) {
    AlwaysOk ok;
    NoProgress silent;
    FileMaintenance run{.db = db, .messages = ok, .progress = silent};
    command(run);
}

// Built once; the restore and upgrade questions hold Elsewhere()'s paths, so the first call also
// makes that directory.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"rate change", Books, RateChangeOn,
         "Undo rate change for account 2 from 1/1/26 through 12/31/26 (1 expense), made "
         "3/15/26 12:00 PM?"},
        {"payment import", Books, ImportPayments,
         "Undo payment import into income account 7, folder 2 from 1/1/26 through 3/31/26 (2 "
         "income records), made 3/15/26 12:00 PM?"},
        {"archive", Books, [](Database& db) { ArchiveFirstQuarter(db, ArchiveMode); },
         "Undo archive from 1/1/26 through 3/31/26 (3 income and expense records), made 3/15/26 "
         "12:00 PM?"},
        {"de-archive",
         [](const fs::path& dir) {
             // De-archive starts from books whose first quarter is already archived, so it has
             // records to bring back; the archive done here is already a history entry.
             Books(dir);
             Database db(dir);
             ArchiveFirstQuarter(db, ArchiveMode);
         },
         [](Database& db) { ArchiveFirstQuarter(db, DeArchiveMode); },
         "Undo de-archive from 1/1/26 through 3/31/26 (4 income and expense records), made "
         "3/15/26 12:00 PM?"},
        {"erase", Books,
         [](Database& db) {
             AlwaysOk ok;
             EraseData(db, ok);
         },
         "Undo erase (5 tables), made 3/15/26 12:00 PM?"},
        {"restore", Books,
         [](Database& db) {
             FileMaintenanceOn(db, [](FileMaintenance& run) {
                 if (!Restore(run, Elsewhere() / "backup"))
                     throw std::runtime_error("restore failed");
             });
         },
         "Undo restore from " + (Elsewhere() / "backup").string() +
             " (5 tables), made 3/15/26 12:00 PM?"},
        {"upgrade", Books,
         [](Database& db) {
             FileMaintenanceOn(db, [](FileMaintenance& run) {
                 if (!Upgrade(run, Elsewhere() / "old"))
                     throw std::runtime_error("upgrade failed");
             });
         },
         "Undo upgrade from " + (Elsewhere() / "old").string() + ", made 3/15/26 12:00 PM?"},
    };
    return cases;
}

// The clock stays at kNow, so each entry is stamped "made 3/15/26 12:00 PM" as the questions
// expect; TearDown hands the clock back.
class JournaledToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockForTesting([] { return kNow; });
    }
    void TearDown() override { SetClockForTesting(nullptr); }
};

TEST_F(JournaledToolsTest, EachIsUndoneToTheSameBytesWithSoundIndexFiles) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        test::TestDir books;
        c.setUp(books.path());
        const test::TablesSnapshot before = test::SnapshotTables(books.path());
        // Counted after setUp because the de-archive case begins with one entry already in the
        // history.
        const size_t earlier = ListHistory(books.path()).size();
        {
            Database db(books.path());
            c.work(db);
            // Closing all tables inside the block puts the operation's final bytes on disk before
            // they are snapshot.
            db.Code4Handle.closeAll();
        }
        EXPECT_NE(test::SnapshotTables(books.path()), before);
        const std::vector<HistoryEntry> history = ListHistory(books.path());
        ASSERT_EQ(history.size(), earlier + 1);
        // history[0] is the newest entry, the one UndoNewest takes back.
        EXPECT_EQ(UndoQuestion(history[0], locale), c.question);

        Database db(books.path());
        AlwaysOk ok;
        // Undoing must restore every table byte for byte, leave sound index files and remove its
        // own history entry.
        EXPECT_TRUE(UndoNewest(db, ok, locale));
        const test::TablesSnapshot after = test::SnapshotTables(books.path());
        EXPECT_EQ(after, before) << test::Differences(before, after);
        EXPECT_EQ(test::FileProblems(books.path()), "");
        EXPECT_EQ(ListHistory(books.path()).size(), earlier);
    }
}

TEST_F(JournaledToolsTest, KilledAnywhereEachIsPutBackByTheNextStart) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        test::TestDir scratch;
        const test::KillOutcome outcome =
            test::KillAtRandomMoments(scratch.path(), c.setUp, c.work, 30);
        // After a failure the remaining cases are skipped, so only the first broken operation is
        // reported.
        if (HasFailure())
            return;
        // At least one kill must land inside the operation itself, or the recovery of a half-done
        // operation was never exercised.
        EXPECT_GT(outcome.killedMidway, 0) << "no kill fell inside the operation";
    }
}

} // namespace
} // namespace plr

// plrtool history and undo on the sample books: every command that is an operation of the
// journal can be undone, back to the same bytes of every record and sound index files; the
// history lists what it keeps; an unfinished operation is rolled back by the next command
// that writes, and only by one that writes.
#include "../data/KillHarness.h"
#include "../data/TableSnapshot.h"
#include "BooksTest.h"
#include "data/DateTime.h"
#include "data/xbase/Code4.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plr::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 15 March 2026, 14:24.
const DateTime kNow = 46096.6;

// Every operation is made at the fixed time, so each history entry and undo question reads 3/15/26
// 2:24 PM. The sample books hold records through 2026-03-31.
class HistoryCommandsTest : public BooksTest {
  protected:
    void SetUp() override {
        SetClockForTesting([] { return kNow; });
        const ToolRun init = run({"init", "--sample", "--through", "2026-03-31"});
        ASSERT_EQ(init.code, 0) << init.err;
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    // Records of the table, live or deleted, whose numeric field holds the value.
    int count(std::string_view table, std::string_view field, int value, bool deleted = false) {
        // Walks the table in record order from top() until skip() stops returning r4success. It
        // counts records whose field equals value and whose deletion mark matches deleted.
        xbase::Code4 code4(books);
        code4.autoOpen(false);
        xbase::Data4* data = code4.open(table);
        int n = 0;
        for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
            n += data->deleted() == deleted && data->field(field)->asInt() == value ? 1 : 0;
        return n;
    }
    int deleted(std::string_view table) {
        int n = 0;
        // Reads the raw records of the .dbf. A record whose first byte is '*' carries the dBASE
        // deletion mark.
        for (const std::string& record : test::TableRecords(books / (std::string(table) + ".dbf")))
            n += record[0] == '*' ? 1 : 0;
        return n;
    }
};

// Each case runs one command, then asks undo without and with --yes. The tables must then match
// the snapshot taken before the command byte for byte, and check must pass. Each case is undone
// before the next runs, so all cases start from the same books.
TEST_F(HistoryCommandsTest, EveryOperationIsUndoneToTheSameBytesWithSoundIndexFiles) {
    struct Case {
        std::vector<std::string> command;
        std::function<std::string()> operation; // its text in the undo question, by hand
    };
    // The question counts deleted records for renumberings and merges, but only live ones for
    // deletions. Income account 10 into 20 and folder 3 into 1 read as merges; folder 3 to 7 and
    // expense account 20 to 25 read as renumberings.
    const std::vector<Case> cases = {
        {{"account", "edit", "--kind", "E", "20", "--number", "25", "--yes"},
         [&] {
             return "renumbering of expense account 20 to 25 (" +
                    std::to_string(count("EXP5", "ACCNO", 20) + count("EXP5", "ACCNO", 20, true)) +
                    " expenses)";
         }},
        {{"account", "edit", "--kind", "I", "10", "--number", "20", "--yes"},
         [&] {
             return "merge of income account 10 into income account 20 (" +
                    std::to_string(count("INC5", "INCACC", 10) +
                                   count("INC5", "INCACC", 10, true)) +
                    " income records)";
         }},
        {{"account", "delete", "--kind", "E", "30", "--yes"},
         [&] {
             return "deletion of expense account 30 (" +
                    std::to_string(count("EXP5", "ACCNO", 30)) + " expenses)";
         }},
        {{"folder", "edit", "3", "--number", "7", "--yes"},
         [&] {
             return "renumbering of folder 3 to 7 (" +
                    std::to_string(count("EXP5", "FOLNO", 3) + count("EXP5", "FOLNO", 3, true) +
                                   count("INC5", "FOLNO", 3) + count("INC5", "FOLNO", 3, true)) +
                    " income and expense records)";
         }},
        {{"folder", "edit", "3", "--number", "1", "--yes"},
         [&] {
             return "merge of folder 3 into folder 1 (" +
                    std::to_string(count("EXP5", "FOLNO", 3) + count("EXP5", "FOLNO", 3, true) +
                                   count("INC5", "FOLNO", 3) + count("INC5", "FOLNO", 3, true)) +
                    " income and expense records)";
         }},
        {{"folder", "delete", "2", "--yes"},
         [&] {
             return "deletion of folder 2 (" +
                    std::to_string(count("EXP5", "FOLNO", 2) + count("INC5", "FOLNO", 2)) +
                    " income and expense records)";
         }},
        {{"income", "delete", "3", "--yes"},
         [] { return std::string("deletion of income record 3"); }},
        {{"expense", "delete", "7", "--yes"},
         [] { return std::string("deletion of expense record 7"); }},
        {{"pack"},
         [&] {
             // Some records deleted first, outside the history, for the pack to remove.
             return "pack (" + std::to_string(deleted("EXP5") + deleted("INC5")) +
                    " deleted records)";
         }},
    };
    {
        xbase::Code4 code4(books);
        xbase::Data4* expenses = code4.open("EXP5");
        // Marks expense records 2, 5 and 11 deleted directly, outside the history, so pack has
        // records to remove. They stay marked in every case, since each undo brings the tables
        // back to this state.
        for (long recNo : {2L, 5L, 11L}) {
            expenses->go(recNo);
            expenses->markDeleted();
        }
        code4.closeAll();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.command));
        const test::TablesSnapshot before = test::SnapshotTables(books);
        // operation() runs here, before the command, so its counts describe the books the command
        // is about to change.
        const std::string question = "Undo " + c.operation() + ", made 3/15/26 2:24 PM?";
        const ToolRun done = run(c.command);
        ASSERT_EQ(done.code, 0) << done.err;
        EXPECT_NE(test::SnapshotTables(books), before);

        const ToolRun asked = run({"undo"});
        EXPECT_EQ(asked.code, 1);
        EXPECT_EQ(asked.err,
                  "plrtool: " + question + "\nNothing was changed; add --yes to go ahead.\n");
        const ToolRun undone = run({"undo", "--yes"});
        ASSERT_EQ(undone.code, 0) << undone.err;
        // Drops "Undo " and the final '?'. For example, "Undo deletion of income record 3, made
        // 3/15/26 2:24 PM?" becomes "Undone: deletion of income record 3, made 3/15/26 2:24 PM.".
        EXPECT_EQ(undone.out, "Undone: " + question.substr(5, question.size() - 6) + ".\n");
        const test::TablesSnapshot after = test::SnapshotTables(books);
        EXPECT_EQ(after, before) << test::Differences(before, after);
        const ToolRun check = run({"check"});
        EXPECT_EQ(check.code, 0) << check.out;
    }
    // Each case's undo removed its own entry, so nothing is left to undo.
    EXPECT_EQ(run({"undo", "--yes"}).err, "plrtool: There is nothing to undo.\n");
}

TEST_F(HistoryCommandsTest, TheHistoryListsTheNewestFirstWithTheRoomEachTakes) {
    ASSERT_EQ(run({"income", "delete", "3", "--yes"}).code, 0);
    ASSERT_EQ(run({"account", "delete", "--kind", "E", "30", "--yes"}).code, 0);
    const auto sizeOf = [&](const char* entry) {
        std::uintmax_t size = 0;
        // An entry's size is the sum of the file sizes in its history directory, which is named by
        // the entry number in six digits.
        for (const auto& e : fs::directory_iterator(books / "history" / entry))
            size += e.file_size();
        return std::to_string(size);
    };
    const ToolRun csv = run({"history", "--csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    // Newest first: entry 2 is the account deletion, and its count is the marked expense records
    // with ACCNO 30.
    EXPECT_EQ(csv.out, "Entry,Made,Size,Operation\n"
                       "2,3/15/26 2:24 PM," +
                           sizeOf("000002") + ",deletion of expense account 30 (" +
                           std::to_string(count("EXP5", "ACCNO", 30, true)) +
                           " expenses)\n"
                           "1,3/15/26 2:24 PM," +
                           sizeOf("000001") + ",deletion of income record 3\n");
    const ToolRun listed = run({"history"});
    EXPECT_THAT(listed.out, StartsWith("Entry  Made              Size  Operation"));
    EXPECT_THAT(listed.out, HasSubstr("\n2 operations take "));
    EXPECT_THAT(listed.out, HasSubstr(" in history; the tables take "));
    EXPECT_THAT(listed.out, HasSubstr("The history keeps the last 20 operations, in at most "
                                      "twice the tables' room.\n"));
}

TEST_F(HistoryCommandsTest, AnOlderOperationCanBeUndoneByItsNumberWhenNothingNewerStandsInTheWay) {
    ASSERT_EQ(run({"account", "delete", "--kind", "E", "30", "--yes"}).code, 0); // EXP5
    ASSERT_EQ(run({"account", "delete", "--kind", "I", "10", "--yes"}).code, 0); // INC5
    ASSERT_EQ(run({"expense", "delete", "1", "--yes"}).code, 0);                 // EXP5
    // Operations 1 and 3 both change EXP5 and operation 2 only changes INC5. So 1 is refused while
    // 3 stands, but 2 can be undone ahead of 3.
    const ToolRun refused = run({"undo", "1", "--yes"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "plrtool: The deletion of expense record 1 made 3/15/26 2:24 PM changed EXP5.dbf "
              "after the deletion of expense account 30; undo it first. Nothing was undone.\n");
    // The order 2, 3, 1 undoes all three operations.
    EXPECT_EQ(run({"undo", "2", "--yes"}).code, 0);
    EXPECT_EQ(run({"undo", "3", "--yes"}).code, 0);
    EXPECT_EQ(run({"undo", "1", "--yes"}).code, 0);
    // Operation 9 was never made, so the error points to plrtool history.
    EXPECT_EQ(run({"undo", "9", "--yes"}).err,
              "plrtool: the history holds no operation 9 (plrtool history lists them)\n");
}

TEST_F(HistoryCommandsTest, AnUnfinishedOperationIsRolledBackByTheNextCommandThatWrites) {
    const test::TablesSnapshot before = test::SnapshotTables(books);
    // The harness starts an operation named rate change, zeroes the amounts of expense records 1
    // to 20 and flushes. The operation is left unfinished, and the history then reports it as not
    // finished.
    test::DieInTheMiddle(books, {.what = "rate change"}, [](Database& db) {
        OpenEXP5(db);
        for (long recNo = 1; recNo <= 20; ++recNo) {
            db.EXP5.data->go(recNo);
            db.EXP5.Amount->assignDouble(0);
        }
        db.Code4Handle.flushAll();
    });
    const test::TablesSnapshot broken = test::SnapshotTables(books);
    ASSERT_NE(broken, before);
    // history, dump and expense list only read. They neither roll back nor mention a rollback, and
    // the tables stay as the harness left them.
    for (const std::vector<std::string>& reading :
         {std::vector<std::string>{"history"}, {"dump", "EXP5"}, {"expense", "list"}}) {
        EXPECT_THAT(run(reading).out, ::testing::Not(HasSubstr("was not finished")));
        EXPECT_EQ(test::SnapshotTables(books), broken) << reading[0] << " writes nothing";
    }
    EXPECT_THAT(run({"history"}).out,
                HasSubstr("rate change (not finished: the next command that writes undoes it)"));

    // A command that then refuses still rolls back first.
    const ToolRun refused = run({"account", "delete", "--kind", "E", "30"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "The last rate change was not finished and has been undone.\n");
    EXPECT_EQ(test::SnapshotTables(books), before);
    EXPECT_EQ(run({"check"}).code, 0);
    // pack prints only its own line, which shows the rollback is not repeated.
    EXPECT_EQ(run({"pack"}).out, "Packed the tables in " + books.string() + ".\n");
}

TEST_F(HistoryCommandsTest, AnUndoThatWouldLoseALaterChangeIsRefused) {
    // After the renumbering, the first expense now on account 25 gets a new payee directly through
    // xbase, outside the history. The break keeps the change to one record.
    ASSERT_EQ(run({"account", "edit", "--kind", "E", "20", "--number", "25", "--yes"}).code, 0);
    {
        xbase::Code4 code4(books);
        xbase::Data4* expenses = code4.open("EXP5");
        for (int rc = expenses->top(); rc == xbase::r4success; rc = expenses->skip())
            if (expenses->field("ACCNO")->asInt() == 25) {
                expenses->field("PAYTO")->assign("Changed by another program");
                break;
            }
        code4.closeAll();
    }
    const test::TablesSnapshot changed = test::SnapshotTables(books);
    // undo finds EXP5 different from what the renumbering left and refuses, naming the table and
    // the operation. The tables keep the outside change.
    const ToolRun refused = run({"undo", "--yes"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "plrtool: EXP5.dbf was changed after the renumbering of expense account 20 to 25 by "
              "something that did not go through the history (an edit, another program, or a "
              "file put in place by hand); undoing the renumbering of expense account 20 to 25 "
              "now would lose that change. Nothing was undone.\n");
    EXPECT_EQ(test::SnapshotTables(books), changed);
}

} // namespace
} // namespace plr::cli

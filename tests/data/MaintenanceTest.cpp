/*
 * Tests the index rebuild and the pack of the data tables on a fresh set of data files per test.
 * Most tests take a snapshot of every file's bytes and write time before the call and compare it
 * with one taken after, so they can tell which files were rewritten and which were left alone.
 * Index files are then checked against their table with the xbase verifier. Each test also checks
 * that the call leaves the library settings at their normal values and no table open, including
 * when a table is missing or held by another process.
 */
#include "data/Maintenance.h"

#include "DataFiles.h"
#include "OtherProgram.h"
#include "TestDir.h"
#include "data/Messages.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::TestRecord;

// The tables whose records the rebuild-all and pack tests add to, then check with their index
// files.
const std::vector<std::string> indexedTables = {"ACC", "ACCI", "FOLDER", "EXP5", "INC5"};

// Both bytes and write time are compared, so a file rewritten with identical bytes still counts as
// changed.
struct FileState {
    std::string bytes;
    fs::file_time_type written;
    bool operator==(const FileState&) const = default;
};

using Snapshot = std::map<std::string, FileState>;

// Only the directory's top level is read, keyed by file name with its case kept.
Snapshot snapshot(const fs::path& dir) {
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = {bytes.str(), entry.last_write_time()};
    }
    return files;
}

// File times are only as fine as the kernel's clock tick.
void letTheClockMove() {
    // Without this pause, a file rewritten right after a snapshot could keep the same time and
    // look untouched.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

bool sameName(std::string_view a, std::string_view b) {
    // The size check comes first, so a name that is only a prefix of the other never counts as
    // equal.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isIndexFileOf(std::string_view file, std::string_view table) {
    for (std::string_view name : SchemaOf(table).indexFiles)
        if (sameName(file, name))
            return true;
    return false;
}

// Every index file of the table holds exactly the table's live records in key order.
void expectIndexesMatch(const fs::path& dir, std::string_view table) {
    const TableSchema& schema = SchemaOf(table);
    const fs::path dbf = xbase::findFileIgnoringCase(dir, std::string(table) + ".dbf");
    for (const auto& tag : schema.tags) {
        const fs::path ntx = xbase::findFileIgnoringCase(dir, tag.name + ".ntx");
        for (const auto& problem : xbase::verifyIndex(dbf, ntx, tag.expression))
            ADD_FAILURE() << problem.file << ": " << problem.message;
    }
}

// The records in record-number order, deletion flag first.
std::vector<std::string> recordsOf(const fs::path& dir, std::string_view table) {
    // With autoOpen off, only the table itself is opened.
    xbase::Code4 code4(dir);
    code4.autoOpen(false);
    xbase::Data4* data = code4.open(table);
    if (!data)
        throw std::runtime_error("cannot open " + std::string(table));
    std::vector<std::string> records;
    // Record numbers run from 1 to recCount; records marked deleted are included.
    for (long n = 1; n <= data->recCount(); ++n) {
        data->go(n);
        records.emplace_back(data->recordBytes());
    }
    return records;
}

// Appends records behind the back of the index files, which then no longer fit.
void appendWithoutIndexes(const fs::path& dir, std::string_view table, int count) {
    // With autoOpen off, the appends leave the index files untouched, which is what makes them
    // stale.
    xbase::Code4 code4(dir);
    code4.autoOpen(false);
    xbase::Data4* data = code4.open(table);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < count; ++i) {
        data->appendBlank();
        for (auto& field : data->fields()) {
            // Numeric fields get count - i, e.g. 5,4,3,2,1 for count 5, so key order differs from
            // record order. Date fields cycle 20260101 to 20260109.
            if (field.type() == 'N')
                field.assignInt(count - i);
            else if (field.type() == 'D')
                field.assign("2026010" + std::to_string(1 + i % 9));
        }
    }
    code4.closeAll();
}

// The values every maintenance call must leave behind, even after it fails: autoOpen and safety
// on, access mode 0.
void expectNormalLibrarySettings(const Database& db) {
    EXPECT_TRUE(db.Code4Handle.autoOpen());
    EXPECT_TRUE(db.Code4Handle.safety());
    EXPECT_EQ(db.Code4Handle.accessMode(), 0);
}

void expectNoTableOpen(Database& db) {
    for (const auto& table : AllTables())
        EXPECT_EQ(db.Code4Handle.find(table.name), nullptr) << table.name;
}

class MaintenanceTest : public ::testing::Test {
  protected:
    void SetUp() override { test::CreateDataFiles(dir.path()); }

    test::TestDir dir;
    // This is built with the fixture, before SetUp creates the data files.
    Database db{dir.path()};
    test::ProgressRecorder progress;
};

// ---- Index rebuild ------------------------------------------------------------------------

TEST_F(MaintenanceTest, StartUpRebuildsOnlyTheTableWithAMissingIndexFile) {
    // The dates are out of key order, so the rebuilt index has to sort them.
    test::AppendRecords(
        dir.path(), "EXP5",
        {{{{"ExpDate", "20260301"}, {"AccNo", "2"}}}, {{{"ExpDate", "20260101"}, {"AccNo", "9"}}}});
    fs::remove(dir / "EAcc.ntx");
    const Snapshot before = snapshot(dir.path());
    letTheClockMove();

    RebuildIndexes(db, true, progress);

    const Snapshot after = snapshot(dir.path());
    // A start-up rebuild shows no progress.
    EXPECT_TRUE(progress.steps.empty());
    ASSERT_TRUE(after.contains("EAcc.ntx"));
    // The single extra file is the one recreated.
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const auto& [name, state] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.contains(name));
        // Every EXP5 index file is rewritten. Every other file keeps its bytes and its time.
        if (isIndexFileOf(name, "EXP5"))
            EXPECT_NE(after.at(name).written, state.written);
        else
            EXPECT_EQ(after.at(name), state);
    }
    expectIndexesMatch(dir.path(), "EXP5");
    expectNormalLibrarySettings(db);
    expectNoTableOpen(db);
}

TEST_F(MaintenanceTest, StartUpWithAllIndexFilesPresentChangesNoFile) {
    const Snapshot before = snapshot(dir.path());
    letTheClockMove();
    RebuildIndexes(db, true, progress);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_TRUE(progress.steps.empty());
}

TEST_F(MaintenanceTest, StartUpFindsIndexFilesWhateverTheCaseOfTheirNames) {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string upper = entry.path().filename().string();
        for (char& c : upper)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Table files keep their names, and all other files are renamed to upper case.
        if (!upper.ends_with(".DBF"))
            fs::rename(entry.path(), dir / upper);
    }
    const Snapshot before = snapshot(dir.path());
    letTheClockMove();
    RebuildIndexes(db, true, progress);
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(MaintenanceTest, StartUpRebuildsATableWhoseGroupFileIsMissing) {
    fs::remove(xbase::findFileIgnoringCase(dir.path(), "Folder.cgp"));
    RebuildIndexes(db, true, progress);
    EXPECT_TRUE(fs::exists(xbase::findFileIgnoringCase(dir.path(), "Folder.cgp")));
    // Opening FOLDER through the recreated group file is expected to succeed and leave Rc at
    // r4eof.
    OpenFOLDER(db);
    EXPECT_EQ(db.Rc, xbase::r4eof);
}

TEST_F(MaintenanceTest, RebuildOfAllTablesOverwritesEveryIndexFileWithProgress) {
    for (const auto& table : indexedTables)
        appendWithoutIndexes(dir.path(), table, 5);
    const Snapshot before = snapshot(dir.path());
    letTheClockMove();

    RebuildIndexes(db, false, progress);

    // The progress shows its title, then the percentages reached, then an empty hide.
    const std::vector<std::string> expected = {
        "show Rebuilding Indexes", "20", "35", "45", "50", "80", "100", "hide "};
    EXPECT_EQ(progress.steps, expected);
    const Snapshot after = snapshot(dir.path());
    for (const auto& [name, state] : before) {
        SCOPED_TRACE(name);
        // Both .ntx and .cgp files are rewritten on a full rebuild, even where they still fit.
        const bool isIndexFile = name.ends_with(".ntx") || name.ends_with(".cgp");
        if (isIndexFile)
            EXPECT_NE(after.at(name).written, state.written);
        else
            EXPECT_EQ(after.at(name), state);
    }
    for (const auto& table : indexedTables) {
        SCOPED_TRACE(table);
        expectIndexesMatch(dir.path(), table);
    }
    expectNormalLibrarySettings(db);
    expectNoTableOpen(db);
}

TEST_F(MaintenanceTest, RebuildOfATableThatCannotBeOpenedEndsTheProgram) {
    fs::remove(dir / "FOLDER.dbf");
    // Both modes must throw, the start-up mode included.
    for (bool onlyMissing : {false, true}) {
        SCOPED_TRACE(onlyMissing ? "only missing" : "all");
        // Removing an index file on each pass gives the start-up mode a missing file to rebuild,
        // so it has to reach FOLDER. On the second pass the removal finds nothing and does not
        // throw.
        fs::remove(dir / "FolTag.ntx");
        EXPECT_THROW(RebuildIndexes(db, onlyMissing, progress), FatalError);
        expectNormalLibrarySettings(db);
        expectNoTableOpen(db);
        // The library's error code must be cleared after the failure.
        EXPECT_EQ(db.Code4Handle.peekErrorCode(), 0);
    }
}

// ---- Pack ---------------------------------------------------------------------------------

const std::vector<TestRecord>& recordsWithOneDeleted(const std::string& table) {
    // Each table has exactly one record marked deleted (the true after the fields), placed first,
    // in the middle or last.
    static const std::map<std::string, std::vector<TestRecord>> records = {
        {"ACC", {{{{"AccNo", "1"}}}, {{{"AccNo", "2"}}, true}, {{{"AccNo", "3"}}}}},
        {"ACCI", {{{{"AccNo", "1"}}, true}, {{{"AccNo", "2"}}}}},
        {"FOLDER", {{{{"FolNo", "1"}}}, {{{"FolNo", "2"}}, true}}},
        {"EXP5",
         {{{{"ExpDate", "20260105"}, {"AccNo", "1"}}, true},
          {{{"ExpDate", "20260101"}, {"AccNo", "2"}}},
          {{{"ExpDate", "20260102"}, {"AccNo", "3"}}}}},
        {"INC5",
         {{{{"IncDate", "20260105"}, {"IncAcc", "1"}}},
          {{{"IncDate", "20260101"}, {"IncAcc", "2"}}, true}}},
    };
    return records.at(table);
}

// The records left after a pack: the live ones, in their order.
std::vector<std::string> liveRecords(const std::vector<std::string>& records) {
    // The first byte is the deletion flag, '*' when marked.
    std::vector<std::string> live;
    for (const auto& record : records)
        if (record.front() != '*')
            live.push_back(record);
    return live;
}

TEST_F(MaintenanceTest, PackAllRemovesTheMarkedRecordsOfTheFiveTables) {
    std::map<std::string, std::vector<std::string>> before;
    for (const auto& table : indexedTables) {
        test::AppendRecords(dir.path(), table, recordsWithOneDeleted(table));
        before[table] = recordsOf(dir.path(), table);
    }
    // PLR1 is not among the packed tables; its file must come through byte- and time-identical.
    test::AppendRecords(dir.path(), "PLR1", {{{{"FyMonth", "1"}}}});
    const Snapshot plr1Before = snapshot(dir.path());

    PackAll(db, progress);

    // Same shape as the rebuild's steps: title, percentages, empty hide.
    const std::vector<std::string> expected = {
        "show Packing Data Files", "10", "40", "50", "90", "95", "100", "hide "};
    EXPECT_EQ(progress.steps, expected);
    for (const auto& table : indexedTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(recordsOf(dir.path(), table), liveRecords(before[table]));
        expectIndexesMatch(dir.path(), table);
    }
    EXPECT_EQ(snapshot(dir.path()).at("PLR1.dbf"), plr1Before.at("PLR1.dbf"));
    expectNormalLibrarySettings(db);
    expectNoTableOpen(db);
}

TEST_F(MaintenanceTest, PackOfATableWithoutMarkedRecordsKeepsItsRecordsInOrder) {
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"ExpDate", "20260301"}, {"AccNo", "2"}}},
                         {{{"ExpDate", "20260101"}, {"AccNo", "9"}}},
                         {{{"ExpDate", "20260201"}, {"AccNo", "5"}}}});
    const std::vector<std::string> before = recordsOf(dir.path(), "EXP5");

    // With nothing marked, the pack returns false and must keep the records and their order; the
    // failing cases below expect true.
    EXPECT_FALSE(PackTable(db, "EXP5"));

    EXPECT_EQ(recordsOf(dir.path(), "EXP5"), before);
    expectIndexesMatch(dir.path(), "EXP5");
    EXPECT_EQ(db.Code4Handle.accessMode(), 0);
    expectNoTableOpen(db);
}

TEST_F(MaintenanceTest, PackOfATableThatCannotBeOpenedFailsQuietly) {
    fs::remove(dir / "INC5.dbf");
    EXPECT_TRUE(PackTable(db, "INC5"));
    EXPECT_EQ(db.Code4Handle.peekErrorCode(), 0);
    EXPECT_EQ(db.Code4Handle.accessMode(), 0);
}

TEST_F(MaintenanceTest, PackSkipsATableAnotherProgramHoldsAndPacksTheOthers) {
    std::map<std::string, std::vector<std::string>> before;
    for (const auto& table : indexedTables) {
        test::AppendRecords(dir.path(), table, recordsWithOneDeleted(table));
        before[table] = recordsOf(dir.path(), table);
    }
    {
        // Another process holds ACC with access mode 1 until the end of this block. The pack of
        // ACC returns true and sets no error code.
        test::OtherProgram holder(dir.path(), "ACC", 1);
        EXPECT_TRUE(PackTable(db, "ACC"));
        EXPECT_EQ(db.Code4Handle.peekErrorCode(), 0);

        // PackAll still runs its full progress with ACC held.
        PackAll(db, progress);

        const std::vector<std::string> expected = {
            "show Packing Data Files", "10", "40", "50", "90", "95", "100", "hide "};
        EXPECT_EQ(progress.steps, expected);
        EXPECT_EQ(db.Code4Handle.peekErrorCode(), 0);
        expectNormalLibrarySettings(db);
    }
    for (const auto& table : indexedTables) {
        SCOPED_TRACE(table);
        // ACC keeps its marked record; every other table has lost its one.
        const auto expected = table == "ACC" ? before[table] : liveRecords(before[table]);
        EXPECT_EQ(recordsOf(dir.path(), table), expected);
    }
}

} // namespace
} // namespace plr

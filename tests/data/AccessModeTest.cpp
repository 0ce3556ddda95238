// Two programs at one data directory. A table another program holds exclusively (as the
// index rebuild and the pack hold it) cannot be opened at all, and one it has open shared
// cannot be taken exclusively: the opener is told the table is in use, by its file name.
// The pack skips a table it cannot take and packs the others; the rebuild ends the program.
#include "DataFiles.h"
#include "OtherProgram.h"
#include "TestDir.h"
#include "data/Maintenance.h"
#include "data/Messages.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plr {
namespace {

namespace fs = std::filesystem;

constexpr int shared = 0;
constexpr int exclusive = 1;

std::vector<std::string> recordsOf(const fs::path& dir, std::string_view table) {
    xbase::Code4 code4(dir);
    code4.readOnly(true);
    std::vector<std::string> records;
    xbase::Data4* data = code4.open(table);
    for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
        records.emplace_back(data->recordBytes());
    return records;
}

void expectIndexesMatch(const fs::path& dir, std::string_view table) {
    const fs::path dbf = xbase::findFileIgnoringCase(dir, std::string(table) + ".dbf");
    for (const auto& tag : SchemaOf(table).tags)
        for (const auto& problem : xbase::verifyIndex(
                 dbf, xbase::findFileIgnoringCase(dir, tag.name + ".ntx"), tag.expression))
            ADD_FAILURE() << problem.file << ": " << problem.message;
}

class AccessModeTest : public ::testing::Test {
  protected:
    void SetUp() override { test::CreateDataFiles(dir.path()); }

    test::TestDir dir;
};

TEST_F(AccessModeTest, ATableAnotherProgramHasOpenOpensOnlyWhenBothMayShareIt) {
    struct Case {
        const char* what;
        int heldAs;
        int openAs;
        bool readOnly;
        bool opens;
    };
    const Case cases[] = {
        {"held exclusively, opened shared", exclusive, shared, false, false},
        {"held exclusively, opened exclusively", exclusive, exclusive, false, false},
        {"held exclusively, opened for reading", exclusive, shared, true, false},
        {"held shared, opened shared", shared, shared, false, true},
        {"held shared, opened for reading", shared, shared, true, true},
        {"held shared, opened exclusively", shared, exclusive, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::OtherProgram other(dir.path(), "EXP5", c.heldAs);
        xbase::Code4 code4(dir.path());
        code4.accessMode(c.openAs);
        code4.readOnly(c.readOnly);
        xbase::Data4* data = code4.open("EXP5");
        EXPECT_EQ(data != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(code4.errorCode(), 0);
            continue;
        }
        EXPECT_EQ(code4.errorText(), "EXP5.dbf is in use by another program");
        EXPECT_EQ(code4.errorCode(), xbase::e4lock);
        EXPECT_EQ(code4.find("EXP5"), nullptr);
    }
}

TEST_F(AccessModeTest, ATableOpensExclusivelyOnceTheOtherProgramLetsGo) {
    test::OtherProgram other(dir.path(), "ACC", exclusive);
    xbase::Code4 code4(dir.path());
    code4.accessMode(exclusive);
    EXPECT_EQ(code4.open("ACC"), nullptr);
    code4.errorCode();
    other.release();
    EXPECT_NE(code4.open("ACC"), nullptr) << code4.errorText();
}

// The pack takes each table exclusively, so a table another program merely has open is
// skipped as well as one it holds; its records stay as they are and its tags still fit.
TEST_F(AccessModeTest, PackAllSkipsTheTableAnotherProgramHasOpenAndPacksTheOthers) {
    const std::vector<std::string> others = {"ACC", "FOLDER", "EXP5", "INC5"};
    for (int heldAs : {exclusive, shared}) {
        SCOPED_TRACE(heldAs == exclusive ? "held exclusively" : "open shared");
        test::TestDir data;
        test::CreateDataFiles(data.path());
        for (const auto& table : others) // three blank records, the second marked deleted
            test::AppendRecords(
                data.path(), table,
                {test::TestRecord{}, test::TestRecord{{}, true}, test::TestRecord{}});
        test::AppendRecords(data.path(), "ACCI", {{{{"AccNo", "7"}}}, {{{"AccNo", "8"}}, true}});
        const auto acciBefore = recordsOf(data.path(), "ACCI");
        Database db(data.path());
        NoProgress progress;
        {
            test::OtherProgram other(data.path(), "ACCI", heldAs);
            PackAll(db, progress);
            EXPECT_EQ(db.Code4Handle.peekErrorCode(), 0) << db.Code4Handle.errorText();
            EXPECT_EQ(db.Code4Handle.accessMode(), shared);
        }
        EXPECT_EQ(recordsOf(data.path(), "ACCI"), acciBefore);
        expectIndexesMatch(data.path(), "ACCI");
        for (const auto& table : others) {
            SCOPED_TRACE(table);
            EXPECT_EQ(recordsOf(data.path(), table).size(), 2u);
            expectIndexesMatch(data.path(), table);
        }
    }
}

TEST_F(AccessModeTest, RebuildWhileAnotherProgramHoldsATableEndsTheProgramNamingIt) {
    test::OtherProgram other(dir.path(), "INC5", shared);
    Database db(dir.path());
    NoProgress progress;
    try {
        RebuildIndexes(db, false, progress);
        ADD_FAILURE() << "the rebuild went on";
    } catch (const FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "INC5.dbf is in use by another program");
    }
    EXPECT_EQ(db.Code4Handle.accessMode(), shared);
    for (const auto& table : {"ACC", "ACCI", "FOLDER", "EXP5"})
        expectIndexesMatch(dir.path(), table);
}

} // namespace
} // namespace plr

/*
 * End-to-end tests of the maintenance commands init, check, dump, reindex, pack and --help, each
 * run in a fresh books directory. Helpers read and write raw file bytes to damage a table or an
 * index on purpose, and editRecord changes one record through the xbase library so that dump and
 * pack have deleted or odd records to handle. Three suites with parameters cover init with and
 * without sample data, one kind of file damage for each check case, and refusals that must go to
 * the error stream with exit code 1. A fixture resolves each file name by searching without case,
 * since init may write group files in another case.
 */
#include "BooksTest.h"
#include "data/Schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace plr::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Splits on '\n' only, so any '\r' stays at the end of its line, and a final newline adds no empty
// last entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Reads the whole file in binary mode; a missing file gives an empty string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    // Opened with the default mode, so the file is truncated and replaced by exactly these bytes.
    std::ofstream(file, std::ios::binary) << bytes;
}

unsigned readU16(const std::string& bytes, std::size_t at) {
    // Little-endian: bytes 0x34, 0x12 at the offset give 0x1234.
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Changes the last key digit of the first entry of the root page: the key no longer
// belongs to its record.
void flipKeyByte(const fs::path& ntx) {
    std::string bytes = readFile(ntx);
    // The root page offset is a 32-bit little-endian value built from two 16-bit halves at bytes 4
    // and 6; the key length is read from byte 14.
    const unsigned root = readU16(bytes, 4) | readU16(bytes, 6) << 16;
    const unsigned keyLength = readU16(bytes, 14);
    // The first entry's position is the root page offset plus the 16-bit offset stored 2 bytes
    // into that page.
    const unsigned firstItem = root + readU16(bytes, root + 2);
    // Skips the 8 bytes in front of the key and flips the lowest bit of the key's last byte, so
    // the key text changes while the record it points to stays the same.
    bytes[firstItem + 8 + keyLength - 1] ^= 1;
    writeFile(ntx, bytes);
}

// Changes one record the way the program does, its index files following.
void editRecord(const fs::path& dir, std::string_view table, long recNo,
                const std::function<void(xbase::Data4&)>& edit) {
    xbase::Code4 code4(dir);
    xbase::Data4* data = code4.open(table);
    // The ASSERT macros return from this void helper on failure, so edit runs only on a table that
    // is open and positioned on recNo.
    ASSERT_NE(data, nullptr) << code4.errorText();
    ASSERT_EQ(data->go(recNo), xbase::r4success);
    edit(*data);
    // Closing is what commits the edit; a failure here fails the test instead of leaving a
    // half-written table.
    ASSERT_EQ(code4.closeAll(), xbase::r4success);
}

void truncate(const fs::path& file) {
    // Cuts the last 20 bytes, leaving the table shorter than its records need.
    fs::resize_file(file, fs::file_size(file) - 20);
}

class PlrToolTest : public BooksTest {
  protected:
    void initSample() {
        const ToolRun init = run({"init", "--sample", "--through", "2026-03-31"});
        ASSERT_EQ(init.code, 0) << init.err;
    }
    // The file as init named it: a group file carries the case of its group name.
    fs::path file(std::string_view name) const { return xbase::findFileIgnoringCase(books, name); }
};

class PlrToolInitTest : public PlrToolTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlrToolInitTest, CreatesEveryFileAndCheckFindsThemSound) {
    // With the parameter true the books also get the sample data; both variants must pass check.
    std::vector<std::string> init{"init"};
    if (GetParam())
        init.push_back("--sample");
    const ToolRun created = run(init);
    ASSERT_EQ(created.code, 0) << created.err;

    // Every table of the schema must have its .dbf and every index file it lists.
    for (const auto& schema : AllTables()) {
        EXPECT_TRUE(fs::exists(file(std::string(schema.name) + ".dbf"))) << schema.name;
        for (const auto& indexFile : schema.indexFiles)
            EXPECT_TRUE(fs::exists(file(indexFile))) << indexFile;
    }
    const ToolRun check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    // Even the empty books hold one live settings record, with fiscal month and day 1 and an empty
    // font.
    EXPECT_EQ(lines(run({"dump", "PLR1"}).out),
              (std::vector<std::string>{"deleted,FYMONTH,FYDAY,FONTNAME,FONTSIZE", ",1,1,,0"}));
}

INSTANTIATE_TEST_SUITE_P(EmptyAndSample, PlrToolInitTest, ::testing::Bool());

TEST_F(PlrToolTest, InitRefusesExistingTablesAndLeavesThemAlone) {
    initSample();
    const std::string accounts = readFile(file("ACC.dbf"));
    const ToolRun again = run({"init"});
    EXPECT_EQ(again.code, 1);
    // Checks that the refusal names the existing file; the byte comparison below shows the table
    // was not rewritten.
    EXPECT_THAT(again.err, MatchesRegex("plrtool: .*ACC\\.dbf already exists.*\n"));
    EXPECT_EQ(readFile(file("ACC.dbf")), accounts);
}

TEST_F(PlrToolTest, InitRefusesAStrayIndexFileBeforeWritingAnything) {
    fs::create_directory(books);
    // An empty index file alone is enough for init to refuse, and ACC.dbf not existing afterwards
    // shows the check runs before any table is written.
    writeFile(books / "EAcc.ntx", "");
    const ToolRun init = run({"init"});
    EXPECT_EQ(init.code, 1);
    EXPECT_THAT(init.err, HasSubstr("EAcc.ntx already exists"));
    EXPECT_FALSE(fs::exists(file("ACC.dbf")));
}

TEST_F(PlrToolTest, DumpWritesTheTableAsCsvWithTrimmedValues) {
    initSample();
    // The table name is given in lower case and still found.
    const ToolRun dump = run({"dump", "exp5"});
    ASSERT_EQ(dump.code, 0) << dump.err;
    const auto rows = lines(dump.out);
    ASSERT_GT(rows.size(), 100u);
    // The first column is "deleted" and stays empty for live records.
    EXPECT_EQ(rows[0], "deleted,EXPDATE,CHECKNO,ACCNO,FOLNO,PAYTO,AMOUNT,EMEMO,ARCHIVE");
    const auto rent = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find("Miller Storage Yard") != std::string::npos;
    });
    ASSERT_NE(rent, rows.end());
    EXPECT_THAT(*rent, MatchesRegex(",20250401,[0-9]+,45,3,Miller Storage Yard,400\\.00,"
                                    "Equipment yard rent,F"));
    // A value that contains a comma is wrapped in double quotes.
    EXPECT_THAT(dump.out, HasSubstr(",\"Mulch, 10 yards\","));
}

TEST_F(PlrToolTest, DumpFlagsDeletedRecordsAndConvertsTextToUtf8) {
    initSample();
    editRecord(books, "ACC", 2, [](xbase::Data4& accounts) {
        // The new description has a double quote, a comma and the bytes 0xE9 and 0x80, so the dump
        // must quote it, double its quotes and convert those bytes to UTF-8.
        accounts.field("ACDESC")->assign("Caf\xe9 \"Le Jardin\", \x80");
        accounts.markDeleted();
    });
    const auto rows = lines(run({"dump", "acc"}).out);
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows[1], ",10,Plants and Materials,T");
    // A deleted record starts with "*" instead of an empty first column; the expected output shows
    // 0xE9 as é and 0x80 as €.
    EXPECT_EQ(rows[2], "*,20,\"Caf\u00e9 \"\"Le Jardin\"\", \u20ac\",T");
}

TEST_F(PlrToolTest, ReindexMendsADamagedIndex) {
    initSample();
    flipKeyByte(file("EAcc.ntx"));
    // The flipped key makes check fail first, so the later check passing shows that reindex
    // rebuilt the index.
    ASSERT_EQ(run({"check"}).code, 1);
    const ToolRun reindex = run({"reindex"});
    EXPECT_EQ(reindex.code, 0) << reindex.err;
    const ToolRun check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.out;
}

TEST_F(PlrToolTest, PackRemovesDeletedRecordsForGood) {
    initSample();
    const auto before = lines(run({"dump", "EXP5"}).out);
    editRecord(books, "EXP5", 2, [](xbase::Data4& expenses) { expenses.markDeleted(); });
    // rows[0] is the header, so rows[2] is record 2, now marked deleted.
    ASSERT_EQ(lines(run({"dump", "EXP5"}).out)[2].substr(0, 2), "*,");

    const ToolRun pack = run({"pack"});
    EXPECT_EQ(pack.code, 0) << pack.err;
    auto expected = before;
    // After packing, the dump must equal the original one with exactly that row removed.
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(lines(run({"dump", "EXP5"}).out), expected);
    const ToolRun check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.out;
}

TEST_F(PlrToolTest, ProgressBarIsDrawnOnlyOnATerminal) {
    initSample();
    std::ostringstream out, terminal;
    // The last argument makes RunPlrTool treat the error stream as a terminal, which is when the
    // bar is drawn.
    ASSERT_EQ(RunPlrTool({"--dir", books.string(), "reindex"}, out, terminal, true), 0);
    EXPECT_THAT(terminal.str(),
                HasSubstr("\r\x1b[KRebuilding Indexes [" + std::string(30, '#') + "] 100%"));
    EXPECT_TRUE(terminal.str().ends_with("\r\x1b[K")) << "the bar is cleared at the end";
    // Through run, reindex writes nothing to the error stream.
    EXPECT_EQ(run({"reindex"}).err, "");
}

// One way of damaging the books: label names the test instance, file is the name looked up in the
// books, and apply changes that file.
struct Damage {
    std::string label;
    std::string file;
    std::function<void(const fs::path&)> apply;
};

class PlrToolCheckTest : public PlrToolTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PlrToolCheckTest, ReportsTheDamagedFile) {
    initSample();
    GetParam().apply(file(GetParam().file));
    const ToolRun check = run({"check"});
    EXPECT_EQ(check.code, 1);
    // check names the damaged file as init named it, followed by ": ", on its standard output.
    EXPECT_THAT(check.out, HasSubstr(file(GetParam().file).filename().string() + ": "));
}

INSTANTIATE_TEST_SUITE_P(Damages, PlrToolCheckTest,
                         ::testing::Values(Damage{"FlippedKeyByte", "EAcc.ntx", flipKeyByte},
                                           Damage{"TruncatedTable", "EXP5.dbf", truncate},
                                           Damage{"MissingIndex", "IncDate.ntx",
                                                  [](const fs::path& f) { fs::remove(f); }},
                                           Damage{"MissingTable", "FOLDER.dbf",
                                                  [](const fs::path& f) { fs::remove(f); }},
                                           Damage{"GroupWithoutATag", "Exp5.cgp",
                                                  [](const fs::path& f) {
                                                      // The group file is rewritten to hold a single line,
                                                      // EDate.
                                                      writeFile(f, "EDate\r\n");
                                                  }}),
                         [](const auto& info) { return info.param.label; });

// What to set up before the refused command runs: no directory, an empty directory, or sample
// books.
enum class Before { nothing, emptyDirectory, initSample };

struct Refusal {
    std::string label;
    std::vector<std::string> args;
    Before before;
    std::string message;
};

class PlrToolErrorTest : public PlrToolTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PlrToolErrorTest, GoesToStderrWithExitCode1) {
    if (GetParam().before == Before::emptyDirectory)
        fs::create_directory(books);
    if (GetParam().before == Before::initSample)
        initSample();
    const ToolRun refused = run(GetParam().args);
    EXPECT_EQ(refused.code, 1);
    // rfind with position 0 can match only at the start, so this checks that the error text begins
    // with "plrtool: ".
    EXPECT_EQ(refused.err.rfind("plrtool: ", 0), 0u) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr(GetParam().message));
}

// Each case names the command, the set-up it needs and the text its refusal must contain;
// 2026-02-30 is rejected because February has no 30th.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PlrToolErrorTest,
    ::testing::Values(
        Refusal{"MissingDirectory", {"check"}, Before::nothing, "books does not exist"},
        Refusal{"UnknownTable", {"dump", "EXP4"}, Before::initSample, "unknown table EXP4"},
        Refusal{"ReindexWithoutTables", {"reindex"}, Before::emptyDirectory, "ACC.dbf is missing"},
        Refusal{"MissingTableFile", {"dump", "ACC"}, Before::emptyDirectory, "ACC.dbf is missing"},
        Refusal{"InvalidDate",
                {"init", "--sample", "--through", "2026-02-30"},
                Before::nothing,
                "'2026-02-30' is not a date"},
        Refusal{"NoCommand", {}, Before::nothing, "--help"}),
    [](const auto& info) { return info.param.label; });

TEST_F(PlrToolTest, HelpListsTheCommands) {
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* command : {"init", "reindex", "pack", "check", "dump"})
        EXPECT_THAT(help.out, HasSubstr(command));
    // The help of a single command shows its TABLE argument.
    EXPECT_THAT(run({"dump", "--help"}).out, HasSubstr("TABLE"));
}

} // namespace
} // namespace plr::cli

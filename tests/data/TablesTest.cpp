/*
 * Exercises the table routines of data/Tables.h against real files. Each fixture test gets its own
 * data directory holding the standard empty tables, a Database bound to that directory, and a
 * clock pinned to fixedNow. A test appends records with AppendRecords, calls an Open routine and
 * then its Load or Store routine, and reads back through the data, field and tag handles that the
 * open left in the Database; closeAll stands for the next command reopening everything. Failure
 * tests damage a fresh directory first and expect a FatalError, and the TablesForeign tests build
 * tables of their own layout without the fixture.
 */
#include "data/Tables.h"

#include "DataFiles.h"
#include "TestDir.h"
#include "data/DateTime.h"
#include "data/Messages.h"
#include "data/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

namespace plr {
namespace {

using test::AppendRecords;
using test::TestRecord;

// The 0.5 gives the clock a fractional part, so ABlankDateLoadsAsNow can tell this value, fraction
// and all, from a date read from a file, which ExpenseRoundTrip shows comes back as a whole day.
const DateTime fixedNow = EncodeDate(2026, 3, 15) + 0.5;

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Pinned before the files are created and reset in TearDown, so every step of a test sees
        // the same now and the override ends with the test.
        SetClockForTesting([] { return fixedNow; });
        test::CreateDataFiles(dir.path());
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    // Reopens the data directory, as the next command would.
    void closeAll() { db.Code4Handle.closeAll(); }

    // dir must stay declared before db: members are built in declaration order, so the directory
    // exists and has its path when db is constructed from it.
    test::TestDir dir;
    Database db{dir.path()};
};

// Appends spaces up to width, the way fixed-width character fields come back on load; e.g.
// padded("First", 30) is the 5 letters and 25 spaces. The text must not be longer than width.
std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// Compares names regardless of case; the lengths are checked first because strncasecmp stops after
// a.size() characters, and string_view data need not end in a terminator.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// ---- Open ---------------------------------------------------------------------------------

struct OpenCase {
    std::string table;
    bool (*open)(Database&);
    std::vector<TestRecord> records;
    std::string selectedTag; // empty: record-number order
    // The record number the open should leave current: the first record in the selected tag's
    // order, or record 1 without a tag.
    long topRecNo;
};

// Looks the table up among those open in the database's Code4 handle; nullptr when it is not open.
xbase::Data4* dataOf(Database& db, const std::string& table) {
    return db.Code4Handle.find(table);
}

TEST_F(TablesTest, OpenSelectsTheTagAndGoesToTheTopRecord) {
    // Records are appended in the order given, so they are records 1, 2, 3. For ACC the keys 30,
    // 10, 20 put record 2 on top. For EXP5 the two 15 January records share a date, yet record 3
    // is expected before record 2, so record number does not settle the tie. PLR1 has no tag and
    // stays on record 1 although its second FyMonth is lower.
    const std::vector<OpenCase> cases = {
        {"ACC",
         OpenACC,
         {{{{"AccNo", "30"}}}, {{{"AccNo", "10"}}}, {{{"AccNo", "20"}}}},
         "AccTag",
         2},
        {"ACCI",
         OpenACCI,
         {{{{"AccNo", "30"}}}, {{{"AccNo", "10"}}}, {{{"AccNo", "20"}}}},
         "AccITag",
         2},
        {"FOLDER",
         OpenFOLDER,
         {{{{"FolNo", "5"}}}, {{{"FolNo", "2"}}}, {{{"FolNo", "9"}}}},
         "FolTag",
         2},
        {"EXP5",
         OpenEXP5,
         {{{{"ExpDate", "20260301"}, {"AccNo", "5"}}},
          {{{"ExpDate", "20260115"}, {"AccNo", "7"}}},
          {{{"ExpDate", "20260115"}, {"AccNo", "3"}}}},
         "EDate",
         3},
        {"INC5",
         OpenINC5,
         {{{{"IncDate", "20260301"}, {"IncAcc", "1"}}},
          {{{"IncDate", "20250101"}, {"IncAcc", "9"}}}},
         "IncDate",
         2},
        {"PLR1", OpenPLR1, {{{{"FyMonth", "7"}}}, {{{"FyMonth", "1"}}}}, "", 1},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case fills a different table of the shared directory, so the cases do not see each
        // other's records.
        AppendRecords(dir.path(), c.table, c.records);
        // Set to a value no open returns, so the check below shows that the open itself wrote 0.
        db.Rc = -1;
        EXPECT_TRUE(c.open(db));
        EXPECT_EQ(db.Rc, 0);
        xbase::Data4* data = dataOf(db, c.table);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->recNo(), c.topRecNo);
        if (c.selectedTag.empty()) {
            EXPECT_EQ(data->selected(), nullptr);
        } else {
            ASSERT_NE(data->selected(), nullptr);
            EXPECT_TRUE(sameName(data->selected()->name(), c.selectedTag))
                << data->selected()->name();
        }
        // Closes everything, so the next case's open starts from the files.
        closeAll();
    }
}

// Opens all six tables into one Database and checks that every table, field and tag handle was
// filled; the two account tables share the AccountTable layout and are checked in one loop.
TEST_F(TablesTest, OpenFillsEveryHandle) {
    OpenACC(db);
    OpenACCI(db);
    OpenFOLDER(db);
    OpenEXP5(db);
    OpenINC5(db);
    OpenPLR1(db);
    for (const AccountTable* t : {&db.ACC, &db.ACCI}) {
        EXPECT_TRUE(t->data && t->AccNo && t->AcDesc && t->AcDed && t->AccTag);
    }
    // The handle must be the very Data4 that the Code4 holds under the table name.
    EXPECT_EQ(db.ACC.data, dataOf(db, "ACC"));
    EXPECT_EQ(db.ACCI.data, dataOf(db, "ACCI"));
    EXPECT_TRUE(db.FOLDER.data && db.FOLDER.FolNo && db.FOLDER.FolName && db.FOLDER.FolTag);
    const ExpenseTable& e = db.EXP5;
    EXPECT_TRUE(e.data && e.ExpDate && e.CheckNo && e.AccNo && e.FolNo && e.PayTo && e.Amount &&
                e.EMemo && e.Archive && e.EDate && e.EAcc);
    // EXP5 and INC5 each have two tags, so the names show that each member holds the right one
    // rather than just some tag.
    EXPECT_TRUE(sameName(e.EDate->name(), "EDate"));
    EXPECT_TRUE(sameName(e.EAcc->name(), "EAcc"));
    const IncomeTable& i = db.INC5;
    EXPECT_TRUE(i.data && i.IncAcc && i.IncImp && i.IncDate && i.IncDesc && i.IncAmt && i.FolNo &&
                i.Archive && i.IncDateTag && i.IncAccTag);
    EXPECT_TRUE(sameName(i.IncDateTag->name(), "IncDate"));
    EXPECT_TRUE(sameName(i.IncAccTag->name(), "IncAcc"));
    const SetupTable& s = db.PLR1;
    EXPECT_TRUE(s.data && s.FyMonth && s.FyDay && s.FontName && s.FontSize);
}

TEST_F(TablesTest, OpenOfAnEmptyTableGivesEndOfFileAndLeavesTheBufferAlone) {
    // Every buffer is filled with values an empty table cannot give, so any load during the opens
    // would show in the comparisons below.
    db.AccBuf = {12, "kept", true};
    db.AcciBuf = {34, "kept too", true};
    db.FolderBuf = {5, "folder"};
    db.ExpBuf = {fixedNow - 3, 777, 1, 2, "payee", 9.5, "memo", true};
    db.IncBuf = {3, fixedNow - 5, "desc", 4.25, 6, true, true};
    db.SetupBuf = {4, 6, "Courier", 11};
    const AccountRecord acc = db.AccBuf, acci = db.AcciBuf;
    const FolderRecord folder = db.FolderBuf;
    const ExpenseRecord exp = db.ExpBuf;
    const IncomeRecord inc = db.IncBuf;
    const SetupRecord setup = db.SetupBuf;

    for (auto open : {OpenACC, OpenACCI, OpenFOLDER, OpenEXP5, OpenINC5, OpenPLR1}) {
        // Reset for each open, so r4eof can only come from this open, which finds no top record in
        // an empty table.
        db.Rc = 0;
        open(db);
        EXPECT_EQ(db.Rc, xbase::r4eof);
    }
    EXPECT_EQ(db.AccBuf, acc);
    EXPECT_EQ(db.AcciBuf, acci);
    EXPECT_EQ(db.FolderBuf, folder);
    EXPECT_EQ(db.ExpBuf, exp);
    EXPECT_EQ(db.IncBuf, inc);
    EXPECT_EQ(db.SetupBuf, setup);
}

TEST_F(TablesTest, PLR1OpensWithoutIndexFilesAndLeavesAutomaticOpeningOn) {
    // A stray group file named after PLR1 must not be opened with it.
    {
        // A separate Code4, closed at the end of the block, writes a group file named PLR1 with
        // one tag before the database opens the table.
        xbase::Code4 code4(dir.path());
        xbase::Data4* data = code4.open("PLR1");
        ASSERT_NE(data, nullptr);
        const std::vector<xbase::TagInfo> tags = {{"PlrTag", "FYMONTH", ""}};
        data->createIndex("PLR1", tags);
        code4.closeAll();
    }
    OpenPLR1(db);
    // The stray file's tag must not be attached to the table.
    EXPECT_TRUE(db.PLR1.data->tags().empty());
    // Opening without index files must not leave automatic opening switched off on the shared
    // handle.
    EXPECT_TRUE(db.Code4Handle.autoOpen());
}

// ---- Open failures ------------------------------------------------------------------------

std::string fatalText(const std::string& name) {
    // The FatalError text for a file that cannot be opened: the name as the program shows it, then
    // CRLF and the closing sentence.
    return "Unable to open file " + name + "\r\nProgram will now terminate.";
}

// Rewrites the table's group file without the tag (a spare tag takes the place of a
// table's only tag, so that the group file stays).
void dropTagFromGroup(const std::filesystem::path& dir, std::string_view table,
                      std::string_view tagName) {
    const TableSchema& schema = SchemaOf(table);
    std::vector<xbase::TagInfo> tags;
    for (const auto& tag : schema.tags)
        if (!sameName(tag.name, tagName))
            tags.push_back(tag);
    if (tags.empty()) {
        tags.push_back(schema.tags.front());
        tags.back().name = "Spare";
    }
    xbase::Code4 code4(dir);
    // With automatic opening off the table opens without its current group file, and with safety
    // off createIndex may write over that file.
    code4.autoOpen(false);
    code4.safety(false);
    xbase::Data4* data = code4.open(table);
    ASSERT_NE(data, nullptr);
    // The group file is rebuilt under the schema's group name from the tags that remain.
    data->createIndex(schema.group, tags);
    code4.closeAll();
}

struct FatalCase {
    std::string label;
    // Changes the fresh directory's files before the database opens them.
    std::function<void(const std::filesystem::path&)> damage;
    bool (*open)(Database&);
    // The file name as the message must spell it, which can differ in case from the file on disk,
    // e.g. eDate.Ntx for EDate.ntx.
    std::string shownName;
};

TEST_F(TablesTest, AFileThatCannotBeOpenedEndsTheProgramWithItsName) {
    auto removeFile = [](std::string file) {
        return [file](const std::filesystem::path& d) { std::filesystem::remove(d / file); };
    };
    auto dropTag = [](std::string table, std::string tag) {
        return [table, tag](const std::filesystem::path& d) { dropTagFromGroup(d, table, tag); };
    };
    // Exchanges two files by way of a third name, so afterwards each file holds what the other
    // held.
    auto swapFiles = [](std::string a, std::string b) {
        return [a, b](const std::filesystem::path& d) {
            std::filesystem::rename(d / a, d / "swap");
            std::filesystem::rename(d / b, d / a);
            std::filesystem::rename(d / "swap", d / b);
        };
    };
    // Truncating and then extending leaves 4096 zero bytes: a file that exists but holds no valid
    // index.
    auto garble = [](std::string file) {
        return [file](const std::filesystem::path& d) {
            std::filesystem::resize_file(d / file, 0);
            std::filesystem::resize_file(d / file, 4096);
        };
    };
    // The first two cases leave every file present but wrong: with EDate.ntx and EAcc.ntx swapped
    // the message names eDate.Ntx, and a zeroed IncAcc.ntx names itself. The dropTag cases remove
    // a tag from the group while the open still expects it.
    const std::vector<FatalCase> cases = {
        {"EDate holding EAcc's key", swapFiles("EDate.ntx", "EAcc.ntx"), OpenEXP5, "eDate.Ntx"},
        {"IncAcc of zeros", garble("IncAcc.ntx"), OpenINC5, "IncAcc.Ntx"},
        {"ACC table", removeFile("ACC.dbf"), OpenACC, "ACC.DBF"},
        {"ACCI table", removeFile("ACCI.dbf"), OpenACCI, "ACCI.DBF"},
        {"FOLDER table", removeFile("FOLDER.dbf"), OpenFOLDER, "FOLDER.DBF"},
        {"EXP5 table", removeFile("EXP5.dbf"), OpenEXP5, "EXP5.DBF"},
        {"INC5 table", removeFile("INC5.dbf"), OpenINC5, "INC5.DBF"},
        {"PLR1 table", removeFile("PLR1.dbf"), OpenPLR1, "PLR1.DBF"},
        {"AccTag", dropTag("ACC", "AccTag"), OpenACC, "AccTag.Ntx"},
        {"AccITag", dropTag("ACCI", "AccITag"), OpenACCI, "AcciTag.Ntx"},
        {"FolTag", dropTag("FOLDER", "FolTag"), OpenFOLDER, "FolTag.Ntx"},
        {"EDate", dropTag("EXP5", "EDate"), OpenEXP5, "eDate.Ntx"},
        {"EAcc", dropTag("EXP5", "EAcc"), OpenEXP5, "eAcc.Ntx"},
        {"EAcc file", removeFile("EAcc.ntx"), OpenEXP5, "eAcc.Ntx"},
        {"IncDate", dropTag("INC5", "IncDate"), OpenINC5, "IncDate.Ntx"},
        {"IncAcc", dropTag("INC5", "IncAcc"), OpenINC5, "IncAcc.Ntx"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case damages files, so it gets its own directory and Database rather than the
        // fixture's.
        test::TestDir caseDir;
        test::CreateDataFiles(caseDir.path());
        c.damage(caseDir.path());
        Database caseDb(caseDir.path());
        // A table opened before the failing one is closed with the rest.
        auto other = c.open == OpenFOLDER ? OpenACC : OpenFOLDER;
        other(caseDb);
        try {
            c.open(caseDb);
            // Reached only if the open returned instead of throwing.
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.what(), fatalText(c.shownName));
        }
        // After the fatal error neither ACC nor FOLDER is open, whichever of them was opened first
        // or failed, and the handle holds no error code.
        EXPECT_EQ(caseDb.Code4Handle.find("ACC"), nullptr);
        EXPECT_EQ(caseDb.Code4Handle.find("FOLDER"), nullptr);
        EXPECT_EQ(caseDb.Code4Handle.peekErrorCode(), 0);
    }
}

// Builds its own directory because the tables must lack a field: ACC without ACDED and PLR1
// without FONTSIZE. The message must name the table as shown and the field as the program spells
// it.
TEST(TablesForeign, AMissingFieldNamesTheTableAndTheField) {
    struct Case {
        std::string table;
        std::vector<xbase::FieldDef> fields;
        bool (*open)(Database&);
        std::string shownTable;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"ACC", {{"ACCNO", 'N', 4, 0}, {"ACDESC", 'C', 30, 0}}, OpenACC, "ACC.DBF", "AcDed"},
        {"PLR1",
         {{"FYMONTH", 'N', 2, 0}, {"FYDAY", 'N', 2, 0}, {"FONTNAME", 'C', 60, 0}},
         OpenPLR1,
         "PLR1.DBF",
         "FontSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        test::TestDir dir;
        {
            xbase::Code4 code4(dir.path());
            xbase::Data4* data = code4.create(c.table, c.fields);
            const TableSchema& schema = SchemaOf(c.table);
            // PLR1 has no tags, so only ACC gets its group file; ACC then fails on the missing
            // field, not on an index.
            if (!schema.tags.empty())
                data->createIndex(schema.group, schema.tags);
            code4.closeAll();
        }
        Database db(dir.path());
        try {
            c.open(db);
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.shownTable), std::string::npos) << text;
            EXPECT_NE(text.find(c.field), std::string::npos) << text;
        }
        // The table with the missing field is closed again before the error leaves the open.
        EXPECT_EQ(db.Code4Handle.find(c.table), nullptr);
        EXPECT_EQ(db.Code4Handle.peekErrorCode(), 0);
    }
}

// ---- Load and store -----------------------------------------------------------------------

// ACC and ACCI go through the same routines with different tables and buffers.
struct AccountKindCase {
    std::string table;
    bool (*open)(Database&);
    void (*load)(Database&);
    void (*store)(Database&);
    // Member pointers let one loop run each kind against its own buffer and its own handles in the
    // same Database.
    AccountRecord Database::*buffer;
    AccountTable Database::*handles;
};

TEST_F(TablesTest, AccountsRoundTripThroughTheirOwnBuffer) {
    const std::vector<AccountKindCase> kinds = {
        {"ACC", OpenACC, LoadACC, StoreACC, &Database::AccBuf, &Database::ACC},
        {"ACCI", OpenACCI, LoadACCI, StoreACCI, &Database::AcciBuf, &Database::ACCI},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.table);
        // One record with number 1 and description First, then a blank record 2.
        AppendRecords(dir.path(), kind.table, {{{{"AccNo", "1"}, {"AcDesc", "First"}}}, {}});
        kind.open(db);
        // The reference is to the Database member, so it stays usable after closeAll because the
        // next open refills that same member.
        AccountTable& t = db.*kind.handles;
        ASSERT_EQ(t.data->go(2), 0);
        db.*kind.buffer = {1234, "Office supplies", true};
        kind.store(db);
        // Store writes the buffer into the current record without moving off it.
        EXPECT_EQ(t.data->recNo(), 2);
        EXPECT_EQ(t.AcDed->view(), "T");
        closeAll();

        db.*kind.buffer = {};
        kind.open(db);
        ASSERT_EQ(t.data->go(2), 0);
        kind.load(db);
        EXPECT_EQ(t.data->recNo(), 2);
        // The description comes back padded to the field's 30 characters.
        const AccountRecord expected{1234, padded("Office supplies", 30), true};
        EXPECT_EQ(db.*kind.buffer, expected);

        (db.*kind.buffer).AcDed = false;
        kind.store(db);
        EXPECT_EQ(t.AcDed->view(), "F");
        ASSERT_EQ(t.data->go(1), 0);
        kind.load(db);
        EXPECT_EQ((db.*kind.buffer).AccNo, 1);
        EXPECT_EQ((db.*kind.buffer).AcDesc, padded("First", 30));
        EXPECT_FALSE((db.*kind.buffer).AcDed);
        closeAll();
    }
    // Each kind kept its own record.
    EXPECT_EQ(db.AccBuf.AccNo, 1);
    EXPECT_EQ(db.AcciBuf.AccNo, 1);
}

TEST_F(TablesTest, FolderRoundTripKeepsTheFourCharacterNumber) {
    AppendRecords(dir.path(), "FOLDER", {{}});
    OpenFOLDER(db);
    db.FolderBuf = {7, "Main office"};
    StoreFOLDER(db);
    // The number is stored right-aligned in the four-character field.
    EXPECT_EQ(db.FOLDER.FolNo->view(), "   7");
    closeAll();
    db.FolderBuf = {};
    OpenFOLDER(db);
    LoadFOLDER(db);
    EXPECT_EQ(db.FolderBuf, (FolderRecord{7, padded("Main office", 30)}));
}

TEST_F(TablesTest, ExpenseRoundTrip) {
    AppendRecords(dir.path(), "EXP5", {{}});
    OpenEXP5(db);
    db.ExpBuf = {
        EncodeDate(1996, 3, 5) + 0.75, 99999999, 42, 3, "Hardware store", -1234.56, "Screws", true};
    // The 0.75 time of day is dropped when stored: the field holds only the date, and the load
    // gives the whole day back.
    StoreEXP5(db);
    EXPECT_EQ(db.EXP5.ExpDate->view(), "19960305");
    EXPECT_EQ(db.EXP5.Archive->view(), "T");
    closeAll();
    db.ExpBuf = {};
    OpenEXP5(db);
    LoadEXP5(db);
    const ExpenseRecord expected{
        EncodeDate(1996, 3, 5), 99999999, 42, 3, padded("Hardware store", 30), -1234.56,
        padded("Screws", 30),   true};
    EXPECT_EQ(db.ExpBuf, expected);
}

TEST_F(TablesTest, IncomeRoundTrip) {
    AppendRecords(dir.path(), "INC5", {{}});
    OpenINC5(db);
    // The last two values are IncImp and Archive, as the field views below show.
    db.IncBuf = {17, EncodeDate(2026, 2, 28), "Payment on Invoice #12", 98765.43, 4, true, false};
    StoreINC5(db);
    EXPECT_EQ(db.INC5.IncDate->view(), "20260228");
    EXPECT_EQ(db.INC5.IncImp->view(), "T");
    EXPECT_EQ(db.INC5.Archive->view(), "F");
    closeAll();
    db.IncBuf = {};
    OpenINC5(db);
    LoadINC5(db);
    const IncomeRecord expected{
        17,   EncodeDate(2026, 2, 28), padded("Payment on Invoice #12", 30), 98765.43, 4, true,
        false};
    EXPECT_EQ(db.IncBuf, expected);
}

TEST_F(TablesTest, DatesAreStoredAfterTheCenturyWindow) {
    AppendRecords(dir.path(), "EXP5", {{}});
    OpenEXP5(db);
    db.ExpBuf.ExpDate = EncodeDate(2095, 3, 5); // the window of 2026 ends with 2085
    StoreEXP5(db);
    // 2095 lies past that window's end, so the stored year is a century earlier.
    EXPECT_EQ(db.EXP5.ExpDate->view(), "19950305");
    // The load reads the current record again without reopening the table.
    LoadEXP5(db);
    EXPECT_EQ(db.ExpBuf.ExpDate, EncodeDate(1995, 3, 5));
}

TEST(TablesForeign, TextsAreCutTo63CharactersAndTheSettingsFontNameTo59) {
    test::TestDir dir;
    {
        xbase::Code4 code4(dir.path());
        // ACDESC here is 80 wide, wider than the 30 the round-trip tests pad to, so only the
        // 63-character cut limits the stored text.
        const std::vector<xbase::FieldDef> wideAccount = {
            {"ACCNO", 'N', 4, 0}, {"ACDESC", 'C', 80, 0}, {"ACDED", 'L', 1, 0}};
        const TableSchema& acc = SchemaOf("ACC");
        code4.create("ACC", wideAccount)->createIndex(acc.group, acc.tags);
        // A settings table of another tool, with a field of its own.
        const std::vector<xbase::FieldDef> setup = {{"FONTNAME", 'C', 80, 0},
                                                    {"OTHER", 'C', 10, 0},
                                                    {"FYMONTH", 'N', 2, 0},
                                                    {"FYDAY", 'N', 2, 0},
                                                    {"FONTSIZE", 'N', 3, 0}};
        xbase::Data4* plr1 = code4.create("PLR1", setup);
        plr1->appendBlank();
        // A field the program does not know is filled, so the test can check that a store leaves
        // it as it was.
        plr1->field("OTHER")->assign("keep me");
        code4.closeAll();
        // A blank ACC record is added after the handle has closed the new files.
        AppendRecords(dir.path(), "ACC", {{}});
    }
    Database db(dir.path());
    const std::string seventy(70, 'x');

    OpenACC(db);
    db.AccBuf = {1, seventy, false};
    StoreACC(db);
    LoadACC(db);
    // 70 characters go in; 63 are kept, and the load pads them to the 80-wide field.
    EXPECT_EQ(db.AccBuf.AcDesc, padded(std::string(63, 'x'), 80));

    OpenPLR1(db);
    db.SetupBuf = {7, 15, seventy, 10};
    StorePLR1(db);
    // Closing makes the load below read what the store wrote to the file.
    db.Code4Handle.closeAll();
    db.SetupBuf = {};
    OpenPLR1(db);
    LoadPLR1(db);
    // The font name is cut to 59 characters; the other values come back as stored.
    EXPECT_EQ(db.SetupBuf, (SetupRecord{7, 15, padded(std::string(59, 'x'), 80), 10}));
    // The foreign field keeps its text, padded to its 10 characters.
    EXPECT_EQ(db.PLR1.data->field("OTHER")->view(), "keep me   ");
}

TEST_F(TablesTest, ABlankDateLoadsAsNow) {
    // Appended blank, so both date fields are empty.
    AppendRecords(dir.path(), "EXP5", {{}});
    AppendRecords(dir.path(), "INC5", {{}});
    OpenEXP5(db);
    OpenINC5(db);
    LoadEXP5(db);
    LoadINC5(db);
    // The clock's value with its fraction, not a whole date.
    EXPECT_EQ(db.ExpBuf.ExpDate, fixedNow);
    EXPECT_EQ(db.IncBuf.IncDate, fixedNow);
}

TEST_F(TablesTest, AStoredDateThatIsNoDateStopsTheLoad) {
    // Month 13, and 29 February of a year that is not a leap year: both are eight digits but no
    // date.
    AppendRecords(dir.path(), "EXP5", {{{{"ExpDate", "20261332"}}}});
    AppendRecords(dir.path(), "INC5", {{{{"IncDate", "20250229"}}}});
    OpenEXP5(db);
    OpenINC5(db);
    // Each load must throw ConversionError with the date encoder's message.
    for (auto load : {LoadEXP5, LoadINC5}) {
        try {
            load(db);
            ADD_FAILURE() << "loaded";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to date encode");
        }
    }
}

// ---- Walks --------------------------------------------------------------------------------

struct FirstFreeCase {
    std::vector<int> folders;
    std::vector<int> deleted;
    int expected;
};

TEST(FirstFreeFolNo, GivesTheLowestNumberNotInUse) {
    // The walk counts up from 1 along the number order and stops at the first mismatch. {4, 1, 2}
    // gives 3 although record order is unsorted, and a deleted 2 leaves 2 free. For 1, 1, 2 the
    // answer is 2: expecting 1 meets 1, then expecting 2 meets the second 1.
    const std::vector<FirstFreeCase> cases = {
        {{}, {}, 1},         {{1, 2, 4}, {}, 3}, {{2, 3}, {}, 1},    {{4, 1, 2}, {}, 3},
        {{1, 2, 3}, {2}, 2}, {{1, 2}, {}, 3},    {{1, 1, 2}, {}, 2}, // a duplicate number ends the
                                                                     // run of used numbers
    };
    for (const FirstFreeCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.folders));
        test::TestDir dir;
        test::CreateDataFiles(dir.path());
        std::vector<TestRecord> records;
        for (int folNo : c.folders)
            records.push_back(
                {{{"FolNo", std::to_string(folNo)}},
                 std::find(c.deleted.begin(), c.deleted.end(), folNo) != c.deleted.end()});
        AppendRecords(dir.path(), "FOLDER", records);
        Database db(dir.path());
        OpenFOLDER(db);
        EXPECT_EQ(FirstFreeFolNo(db), c.expected);
    }
}

struct WalkCase {
    std::string table;
    bool (*open)(Database&);
    std::function<xbase::Tag4*(Database&)> tag;
    std::vector<TestRecord> records;
    std::vector<long> walk; // record numbers in tag order
};

TEST_F(TablesTest, RecordsMarkedDeletedAreSkippedByEveryTagOrderedWalk) {
    // Record 2 is marked deleted in each set, so the expected walks list only records 1 and 3, in
    // the order of their keys.
    const std::vector<TestRecord> expenses = {
        {{{"ExpDate", "20260301"}, {"AccNo", "2"}}},
        {{{"ExpDate", "20260201"}, {"AccNo", "3"}}, true},
        {{{"ExpDate", "20260101"}, {"AccNo", "4"}}},
    };
    const std::vector<TestRecord> income = {
        {{{"IncDate", "20260301"}, {"IncAcc", "2"}}},
        {{{"IncDate", "20260201"}, {"IncAcc", "3"}}, true},
        {{{"IncDate", "20260101"}, {"IncAcc", "4"}}},
    };
    const std::vector<TestRecord> accounts = {
        {{{"AccNo", "3"}}}, {{{"AccNo", "1"}}, true}, {{{"AccNo", "2"}}}};
    const std::vector<WalkCase> cases = {
        {"ACC", OpenACC, [](Database& d) { return d.ACC.AccTag; }, accounts, {3, 1}},
        {"ACCI", OpenACCI, [](Database& d) { return d.ACCI.AccTag; }, accounts, {3, 1}},
        {"FOLDER",
         OpenFOLDER,
         [](Database& d) { return d.FOLDER.FolTag; },
         {{{{"FolNo", "3"}}}, {{{"FolNo", "1"}}, true}, {{{"FolNo", "2"}}}},
         {3, 1}},
        {"EXP5", OpenEXP5, [](Database& d) { return d.EXP5.EDate; }, expenses, {3, 1}},
        {"EXP5", OpenEXP5, [](Database& d) { return d.EXP5.EAcc; }, expenses, {1, 3}},
        {"INC5", OpenINC5, [](Database& d) { return d.INC5.IncDateTag; }, income, {3, 1}},
        {"INC5", OpenINC5, [](Database& d) { return d.INC5.IncAccTag; }, income, {1, 3}},
    };
    for (const WalkCase& c : cases) {
        // A fresh directory for each case, since EXP5 and INC5 each appear twice and would
        // otherwise get their records appended twice.
        test::TestDir caseDir;
        test::CreateDataFiles(caseDir.path());
        AppendRecords(caseDir.path(), c.table, c.records);
        Database caseDb(caseDir.path());
        c.open(caseDb);
        xbase::Data4* data = caseDb.Code4Handle.find(c.table);
        xbase::Tag4* tag = c.tag(caseDb);
        SCOPED_TRACE(c.table + " " + tag->name());
        // The tag is selected explicitly, since the open may have chosen another of the table's
        // tags.
        data->select(tag);
        std::vector<long> walk;
        // top and skip return nonzero at the end, which stops the walk.
        for (int rc = data->top(); rc == 0; rc = data->skip(1))
            walk.push_back(data->recNo());
        EXPECT_EQ(walk, c.walk);
    }
}

} // namespace
} // namespace plr

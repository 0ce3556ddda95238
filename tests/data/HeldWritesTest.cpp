// Changed records held and written in runs of neighbouring records: what the table shows
// meanwhile, what the file holds before and after, and appends and packs in between.
#include "TestDir.h"
#include "data/xbase/Code4.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace plr::xbase {
namespace {

namespace fs = std::filesystem;

const std::vector<FieldDef> fields = {{"NUM", 'N', 6, 0}, {"DDATE", 'D', 8, 0}, {"OK", 'L', 1, 0}};
const std::vector<TagInfo> tags = {{"ByDate", "DTOS(DDATE) + STR(NUM,6)", ".NOT. DELETED()"}};

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A table of count records dated backwards, so that the date order runs against the
// record order.
void makeTable(const fs::path& dir, int count) {
    Code4 code4(dir);
    Data4* data = code4.create("ITEMS", fields);
    data->createIndex("Items", tags);
    for (int n = 1; n <= count; ++n) {
        data->appendBlank();
        data->field("NUM")->assignInt(n);
        const int month = 12 - n % 12;
        data->field("DDATE")->assign("2026" + std::string(month < 10 ? "0" : "") +
                                     std::to_string(month) + "01");
        data->field("OK")->assign("F");
    }
    code4.closeAll();
}

// The flag of every record, read by another reader from the file.
std::string flagsOnFile(const fs::path& dir) {
    Code4 code4(dir);
    code4.readOnly(true);
    code4.autoOpen(false);
    Data4* data = code4.open("ITEMS");
    std::string flags;
    for (int rc = data->top(); rc == r4success; rc = data->skip())
        flags += data->field("OK")->str();
    return flags;
}

// Sets the flag of every second record in date order, holding the writes or not.
void flagEverySecond(Data4& data, bool hold) {
    data.holdWrites(hold);
    bool flag = false;
    for (int rc = data.top(); rc == r4success; rc = data.skip())
        if ((flag = !flag))
            data.field("OK")->assign("T");
}

TEST(HeldWritesTest, HeldRecordsReachTheFileWithTheFlushAsTheyWouldOneByOne) {
    test::TestDir held, direct;
    for (const auto* dir : {&held, &direct})
        makeTable(dir->path(), 500);
    Code4 code4(held.path());
    Data4* data = code4.open("ITEMS");
    data->select(data->tag("ByDate"));
    flagEverySecond(*data, true);
    EXPECT_EQ(flagsOnFile(held.path()), std::string(500, 'F'));
    // The table shows what it holds.
    ASSERT_EQ(data->go(2), r4success);
    const std::string shown = data->field("OK")->str();
    data->flush();
    EXPECT_EQ(flagsOnFile(held.path()).substr(1, 1), shown);
    code4.closeAll();

    Code4 other(direct.path());
    Data4* plain = other.open("ITEMS");
    plain->select(plain->tag("ByDate"));
    flagEverySecond(*plain, false);
    other.closeAll();
    EXPECT_EQ(bytesOf(held / "ITEMS.dbf"), bytesOf(direct / "ITEMS.dbf"));
    EXPECT_TRUE(verifyIndex(held / "ITEMS.dbf", held / "ByDate.ntx", tags[0].expression).empty());
}

TEST(HeldWritesTest, AppendsAndPacksWriteWhatIsHeldFirst) {
    test::TestDir dir;
    makeTable(dir.path(), 40);
    Code4 code4(dir.path());
    Data4* data = code4.open("ITEMS");
    data->holdWrites(true);
    for (long recNo : {3L, 4L, 9L}) {
        data->go(recNo);
        data->field("OK")->assign("T");
    }
    data->go(5);
    data->markDeleted();
    data->appendBlank();
    data->field("NUM")->assignInt(41);
    data->field("DDATE")->assign("20260101");
    data->field("OK")->assign("T");
    data->top();
    EXPECT_EQ(flagsOnFile(dir.path()), "FFTTFFFFTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFT");
    data->go(10);
    data->field("OK")->assign("T");
    data->go(1);
    EXPECT_EQ(data->pack(), r4success);
    EXPECT_EQ(data->recCount(), 40);
    data->holdWrites(false);
    code4.closeAll();
    EXPECT_EQ(flagsOnFile(dir.path()), "FFTTFFFTTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFT");
    EXPECT_TRUE(verifyTable(dir / "ITEMS.dbf").empty());
    EXPECT_TRUE(verifyIndex(dir / "ITEMS.dbf", dir / "ByDate.ntx", tags[0].expression).empty());
}

} // namespace
} // namespace plr::xbase

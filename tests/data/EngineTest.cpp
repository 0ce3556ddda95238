// The table engine on its own: tables, index keys, tag maintenance, navigation codes,
// the checks that catch stale or damaged files.
#include "TestDir.h"
#include "data/xbase/Code4.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace plr::xbase {
namespace {

// Each field has a length and decimals, making a 33-byte record: one delete flag plus 4, 8, 10, 9
// and 1. The header is 32 bytes plus 32 per field plus one end byte, 193 in all, which the
// file-size checks build on.
const std::vector<FieldDef> itemFields = {{"NUM", 'N', 4, 0},
                                          {"DDATE", 'D', 8, 0},
                                          {"NAME", 'C', 10, 0},
                                          {"AMT", 'N', 9, 2},
                                          {"OK", 'L', 1, 0}};
// ByNum and ByDate carry a condition that leaves deleted records out; ByName has none and keeps
// them. verifyAll expects each tag in its own file named after the tag.
const std::vector<TagInfo> itemTags = {
    {"ByNum", "NUM", ".NOT. DELETED()"},
    {"ByDate", "DTOS(DDATE) + STR(NUM,4)", ".NOT. DELETED()"},
    {"ByName", "NAME", ""},
};

// Every test gets a fresh directory and a Code4 rooted in it; dir is declared before cb so that it
// exists when cb is built from its path.
class EngineTest : public ::testing::Test {
  protected:
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function returning a value; a
    // failed create is recorded and its result still returned.
    Data4* create() {
        Data4* d = cb.create("ITEMS", itemFields);
        EXPECT_NE(d, nullptr) << cb.errorText();
        return d;
    }
    Data4* createIndexed() {
        Data4* d = create();
        EXPECT_EQ(d->createIndex("Items", itemTags), 0) << cb.errorText();
        return d;
    }
    // A failing ASSERT here leaves only this helper and the calling test carries on. AMT and OK
    // stay blank.
    static void add(Data4* d, int num, const char* date, const char* name) {
        ASSERT_EQ(d->appendBlank(), 0);
        d->field("NUM")->assignInt(num);
        d->field("DDATE")->assign(date);
        d->field("NAME")->assign(name);
    }
    // Record numbers in the selected tag's order, or in record order with no tag; any code other
    // than r4success ends the walk.
    static std::vector<long> walk(Data4* d) {
        std::vector<long> order;
        for (int rc = d->top(); rc == r4success; rc = d->skip())
            order.push_back(d->recNo());
        return order;
    }
    // Every caller closes the table first so the files hold all changes; an empty result means
    // table and tags agree.
    std::vector<Problem> verifyAll() {
        std::vector<Problem> problems = verifyTable(dir / "ITEMS.dbf");
        for (const auto& t : itemTags) {
            auto more = verifyIndex(dir / "ITEMS.dbf", dir / (t.name + ".ntx"), t.expression);
            problems.insert(problems.end(), more.begin(), more.end());
        }
        return problems;
    }
    test::TestDir dir;
    Code4 cb{dir.path()};
};

// Compared against "" so that a failure prints every problem with its file name.
std::string describe(const std::vector<Problem>& problems) {
    std::string text;
    for (const auto& p : problems)
        text += p.file.filename().string() + ": " + p.message + "\n";
    return text;
}

// Field and table names are found whatever their case; NAME is cut to its 10 characters, AMT
// rounded to two decimals in 9 characters, and numbers stored right-aligned. close writes the
// record before the table is opened again.
TEST_F(EngineTest, ValuesRoundTripThroughTheFileByFieldType) {
    Data4* d = create();
    ASSERT_EQ(d->appendBlank(), 0);
    d->field("num")->assignInt(-7);
    d->field("Ddate")->assign("20240115");
    d->field("NAME")->assign("A name that is too long");
    d->field("AMT")->assignDouble(1.005);
    d->field("OK")->assign("T");
    ASSERT_EQ(d->close(), 0);

    Data4* again = cb.open("items");
    ASSERT_NE(again, nullptr) << cb.errorText();
    ASSERT_EQ(again->top(), 0);
    EXPECT_EQ(again->field("NUM")->str(), "  -7");
    EXPECT_EQ(again->field("NUM")->asInt(), -7);
    EXPECT_EQ(again->field("DDATE")->str(), "20240115");
    EXPECT_EQ(again->field("NAME")->str(), "A name tha");
    EXPECT_EQ(again->field("AMT")->str(), "     1.01");
    EXPECT_DOUBLE_EQ(again->field("AMT")->asDouble(), 1.01);
    EXPECT_TRUE(again->field("OK")->isTrue());
    EXPECT_EQ(again->recCount(), 1);
}

// 1.005 and 2.675 are held as doubles just below the written values, so rounding the binary value
// would give 1.00 and 2.67; -0.004 rounds to zero and loses its sign, and 999999.994 fills all 9
// characters.
TEST_F(EngineTest, AmountsAreRoundedHalfAwayFromZeroOnTheirDecimalValue) {
    Data4* d = create();
    d->appendBlank();
    const std::pair<double, const char*> cases[] = {
        {1.005, "     1.01"},  {2.675, "     2.68"},      {-0.125, "    -0.13"},
        {12.345, "    12.35"}, {0.1 + 0.2, "     0.30"},  {-3.25, "    -3.25"},
        {-0.004, "     0.00"}, {999999.994, "999999.99"},
    };
    for (const auto& [value, stored] : cases) {
        d->field("AMT")->assignDouble(value);
        EXPECT_EQ(d->field("AMT")->str(), stored) << value;
    }
}

// AMT holds at most 999999.99, so 1000000.00 would need 10 characters; NUM's 4 characters cannot
// take five digits.
TEST_F(EngineTest, NumbersTooWideForTheirFieldAreStarsAndReadAsZero) {
    Data4* d = create();
    d->appendBlank();
    d->field("AMT")->assignDouble(1000000);
    d->field("NUM")->assignInt(12345);
    EXPECT_EQ(d->field("AMT")->str(), "*********");
    EXPECT_EQ(d->field("NUM")->str(), "****");
    EXPECT_EQ(d->field("AMT")->asDouble(), 0);
}

// recCount counts the new record at once, but the file stays at the 193 header bytes plus one end
// byte, 194, until top moves away; then the 33-byte record makes 227.
TEST_F(EngineTest, AnAppendedRecordReachesTheFileOnlyWhenTheTableMovesOn) {
    Data4* d = create();
    add(d, 1, "20240101", "a");
    EXPECT_EQ(d->recCount(), 1);
    EXPECT_EQ(std::filesystem::file_size(dir / "ITEMS.dbf"), 32u * 6 + 1 + 1);
    d->top();
    EXPECT_EQ(std::filesystem::file_size(dir / "ITEMS.dbf"), 32u * 6 + 1 + 33 + 1);
}

// Keys are built from the current record's bytes by each tag's expression: ByNum stores numbers in
// its own form in which -7 sorts first, and ByDate puts 8 blanks for an empty date ahead of
// STR(NUM,4), as "20240115" followed by "  12".
TEST_F(EngineTest, KeysAreClippersOwn) {
    Data4* d = createIndexed();
    add(d, 12, "20240115", "x");
    add(d, -7, "        ", "y");
    d->top();
    Tag4* byNum = d->tag("BYNUM");
    Tag4* byDate = d->tag("bydate");
    ASSERT_NE(byNum, nullptr);
    ASSERT_NE(byDate, nullptr);
    d->select(byNum);
    std::vector<std::string> numKeys, dateKeys;
    for (int rc = d->top(); rc == 0; rc = d->skip())
        numKeys.push_back(std::string(byNum->index().key().build(d->recordBytes())));
    d->select(byDate);
    for (int rc = d->top(); rc == 0; rc = d->skip())
        dateKeys.push_back(std::string(byDate->index().key().build(d->recordBytes())));
    EXPECT_EQ(numKeys, (std::vector<std::string>{",,,%", "0012"}));
    EXPECT_EQ(dateKeys, (std::vector<std::string>{"          -7", "20240115  12"}));
}

// ByDate keys are "20240301  10", "20240101  20" and "20240201  30" for records 1 to 3. A shorter
// key matches on its own length, so "20240101" finds record 2; "2024015" falls between keys and
// stops on the next, record 3, with r4after; a key past the last gives r4eof at record 4, one past
// the end.
TEST_F(EngineTest, SeekCodesAndPositions) {
    Data4* d = createIndexed();
    add(d, 10, "20240301", "c");
    add(d, 20, "20240101", "a");
    add(d, 30, "20240201", "b");
    d->select(d->tag("ByDate"));
    struct Case {
        const char* key;
        int rc;
        long recNo;
    } cases[] = {
        {"20240101", r4success, 2}, {"20240201  30", r4success, 3}, {"2024015", r4after, 3},
        {"20240301  11", r4eof, 4}, {"1999", r4after, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d->seek(c.key), c.rc) << c.key;
        EXPECT_EQ(d->recNo(), c.recNo) << c.key;
    }
    d->select(d->tag("ByNum"));
    EXPECT_EQ(d->seek("  20"), r4success);
    EXPECT_EQ(d->recNo(), 2);
    EXPECT_EQ(d->seek("15"), r4after);
    EXPECT_EQ(d->recNo(), 2);
}

// With no records every move gives r4eof. In record order the deleted record 1 still shows;
// skipping past record 2 gives r4eof at record 3, one past the end, and go beyond the count gives
// r4entry.
TEST_F(EngineTest, EmptyTableAndRecordOrderNavigation) {
    Data4* d = createIndexed();
    d->select(d->tag("ByNum"));
    EXPECT_EQ(d->top(), r4eof);
    EXPECT_EQ(d->bottom(), r4eof);
    EXPECT_EQ(d->seek("1"), r4eof);
    d->select(nullptr);
    EXPECT_EQ(d->top(), r4eof);
    add(d, 5, "20240101", "a");
    add(d, 3, "20240101", "b");
    d->field("OK")->assign("T");
    EXPECT_EQ(d->top(), 0);
    d->markDeleted(); // deleted records still show in record order
    EXPECT_EQ(d->skip(), 0);
    EXPECT_EQ(d->recNo(), 2);
    EXPECT_EQ(d->skip(), r4eof);
    EXPECT_EQ(d->recNo(), 3);
    EXPECT_EQ(d->skip(-1), 0);
    EXPECT_EQ(d->recNo(), 2);
    EXPECT_EQ(d->go(9), r4entry);
    EXPECT_EQ(d->go(1), 0);
    EXPECT_TRUE(d->deleted());
    d->select(d->tag("ByNum"));
    EXPECT_EQ(walk(d), std::vector<long>{2});
    d->select(d->tag("ByName")); // no condition: deleted records stay in this tag
    EXPECT_EQ(walk(d), (std::vector<long>{1, 2}));
}

TEST_F(EngineTest, EqualKeysStandInRecordNumberOrder) {
    Data4* d = createIndexed();
    // Record r holds (r-1) % 3, so record 2 holds 1 both before and after the rewrite; the walk
    // must list keys 0, 1 and 2 with each key's records in rising number, and the closed files
    // must verify.
    for (int i = 0; i < 300; ++i)
        add(d, i % 3, "20240101", "same");
    d->go(2);
    d->field("NUM")->assignInt(1); // moves to the end of the equal keys by record number
    d->select(d->tag("ByNum"));
    std::vector<long> order = walk(d);
    std::vector<long> expected;
    for (int key = 0; key < 3; ++key)
        for (long r = 1; r <= 300; ++r)
            if ((r == 2 ? 1 : (r - 1) % 3) == key)
                expected.push_back(r);
    EXPECT_EQ(order, expected);
    d->close();
    EXPECT_EQ(describe(verifyAll()), "");
}

// Many appends, key changes, deletes and recalls against a model of what every tag must
// hold: exercises page splits, merges and redistribution at several tree levels.
TEST_F(EngineTest, TagsFollowEveryChangeThroughManySplitsAndMerges) {
    Data4* d = createIndexed();
    // The fixed seed makes the 6000 steps the same on every run.
    std::mt19937 random(7);
    std::map<long, std::pair<int, bool>> model; // record -> (num, deleted)
    for (int step = 0; step < 6000; ++step) {
        const int action = static_cast<int>(random() % 10);
        // Half the actions append, and appending is forced while the model is empty because go
        // needs a record; actions 5 to 7 change the key, 8 and 9 flip the deleted mark.
        if (action < 5 || model.empty()) {
            const int num = static_cast<int>(random() % 500);
            add(d, num, "20240101", "n");
            model[d->recNo()] = {num, false};
        } else {
            // Records are only appended, never removed, so 1 to model.size() are exactly the
            // existing record numbers.
            const long r = 1 + static_cast<long>(random() % model.size());
            ASSERT_EQ(d->go(r), 0);
            if (action < 8) {
                const int num = static_cast<int>(random() % 500);
                d->field("NUM")->assignInt(num);
                model[r].first = num;
            } else if (model[r].second) {
                d->recall();
                model[r].second = false;
            } else {
                d->markDeleted();
                model[r].second = true;
            }
        }
    }
    d->select(d->tag("ByNum"));
    std::vector<long> order = walk(d);
    std::vector<std::pair<int, long>> expected;
    for (const auto& [r, value] : model)
        if (!value.second)
            expected.push_back({value.first, r});
    // Sorting by number, then record, puts equal keys in record-number order, as the tag keeps
    // them.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(order.size(), expected.size());
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], expected[i].second) << "at " << i;
    // Backwards as well.
    std::vector<long> backwards;
    // Walking back from bottom must give the same order reversed.
    for (int rc = d->bottom(); rc == 0; rc = d->skip(-1))
        backwards.push_back(d->recNo());
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, order);
    ASSERT_EQ(cb.closeAll(), 0);
    EXPECT_EQ(describe(verifyAll()), "");
}

// Cascades change records in record-number order with no tag selected; the tags must hold
// every change once a tag is used again, whether they follow change by change or are
// rebuilt because most of the table changed.
TEST_F(EngineTest, ChangesMadeInRecordOrderReachTheTags) {
    // With 500 only six records change, so the tags follow each change; with 1 every record
    // changes and the tags are rebuilt. Each case has its own directory and Code4, so the second
    // starts from empty files.
    for (const int changedEvery : {500, 1}) {
        SCOPED_TRACE(changedEvery);
        test::TestDir caseDir;
        Code4 code4(caseDir.path());
        Data4* d = code4.create("ITEMS", itemFields);
        ASSERT_EQ(d->createIndex("Items", itemTags), 0);
        for (int i = 0; i < 3000; ++i)
            add(d, i % 100, "20240101", "n");
        d->select(nullptr);
        for (int rc = d->top(); rc == 0; rc = d->skip())
            if (d->recNo() % changedEvery == 0) {
                d->field("NUM")->assignInt(d->field("NUM")->asInt() + 1000);
                if (d->recNo() % 3 == 0) // twice, the second change on top of the first
                    d->field("NUM")->assignInt(d->field("NUM")->asInt() + 1);
                if (d->recNo() % 7 == 0)
                    d->markDeleted();
            }
        d->select(d->tag("ByNum"));
        std::vector<long> order = walk(d);
        std::vector<std::pair<int, long>> expected;
        for (long r = 1; r <= 3000; ++r) {
            const bool changed = r % changedEvery == 0;
            if (changed && r % 7 == 0)
                continue;
            // With changedEvery 500, record 1500 started at 1499 % 100 = 99, gains 1000 and, being
            // divisible by 3, one more, giving 1100; 1500 % 7 is 2, so it stays.
            const int num = static_cast<int>((r - 1) % 100) + (changed ? 1000 + (r % 3 == 0) : 0);
            expected.push_back({num, r});
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(order.size(), expected.size());
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(order[i], expected[i].second) << "at " << i;
        code4.closeAll();
        std::vector<Problem> problems;
        for (const auto& t : itemTags) {
            auto more =
                verifyIndex(caseDir / "ITEMS.dbf", caseDir / (t.name + ".ntx"), t.expression);
            problems.insert(problems.end(), more.begin(), more.end());
        }
        EXPECT_EQ(describe(problems), "");
    }
}

TEST_F(EngineTest, DeletingMostRecordsShrinksTheTreeSoundly) {
    Data4* d = createIndexed();
    // Keys repeat after 996; keeping only every 50th record leaves 60 in the conditioned tags, so
    // most pages empty and the tree must shrink and still verify.
    for (int i = 0; i < 3000; ++i)
        add(d, i % 997, "20240101", "n");
    for (long r = 1; r <= 3000; ++r)
        if (r % 50 != 0) {
            d->go(r);
            d->markDeleted();
        }
    d->select(d->tag("ByNum"));
    EXPECT_EQ(walk(d).size(), 60u);
    cb.closeAll();
    EXPECT_EQ(describe(verifyAll()), "");
}

TEST_F(EngineTest, WalkingOnAfterTheCurrentRecordLeftTheTag) {
    Data4* d = createIndexed();
    for (int i = 1; i <= 5; ++i)
        add(d, i * 10, "20240101", "n");
    // Deleting 30 takes it out of ByNum while it is current, and skip must still go on from its
    // old place to 40; after 20 becomes 45, skip goes on from the new place, to 50.
    d->select(d->tag("ByNum"));
    d->seek("30");
    d->markDeleted();
    EXPECT_EQ(d->skip(), 0);
    EXPECT_EQ(d->field("NUM")->asInt(), 40);
    d->seek("20");
    d->field("NUM")->assignInt(45); // moves behind 40
    EXPECT_EQ(d->skip(), 0);
    EXPECT_EQ(d->field("NUM")->asInt(), 50);
}

TEST_F(EngineTest, PackAndZapRemoveRecordsAndRebuildTheTags) {
    Data4* d = createIndexed();
    for (int i = 1; i <= 10; ++i)
        add(d, i, "20240101", "n");
    // pack drops records 2, 5 and 9, renumbers the rest and rebuilds the tags; after zap the file
    // is back to the 194-byte empty table.
    for (long r : {2, 5, 9}) {
        d->go(r);
        d->markDeleted();
    }
    ASSERT_EQ(d->pack(), 0);
    EXPECT_EQ(d->recCount(), 7);
    d->select(d->tag("ByNum"));
    std::vector<int> nums;
    for (int rc = d->top(); rc == 0; rc = d->skip())
        nums.push_back(d->field("NUM")->asInt());
    EXPECT_EQ(nums, (std::vector<int>{1, 3, 4, 6, 7, 8, 10}));
    ASSERT_EQ(d->zap(1, 7), 0);
    EXPECT_EQ(d->recCount(), 0);
    EXPECT_EQ(d->top(), r4eof);
    cb.closeAll();
    EXPECT_EQ(std::filesystem::file_size(dir / "ITEMS.dbf"), 32u * 6 + 1 + 1);
    EXPECT_EQ(describe(verifyAll()), "");
}

TEST_F(EngineTest, AnIndexClosedWithItsTableIsTrustedAndNotRewritten) {
    Data4* d = createIndexed();
    add(d, 1, "20240101", "a");
    cb.closeAll();
    // An index left consistent by its own close is opened without a rebuild, so the tag file's
    // write time must not change while all three tags still load.
    const auto before = std::filesystem::last_write_time(dir / "ByNum.ntx");
    Data4* again = cb.open("ITEMS");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tags().size(), 3u);
    cb.closeAll();
    EXPECT_EQ(std::filesystem::last_write_time(dir / "ByNum.ntx"), before);
}

TEST_F(EngineTest, TagsRebuiltAfterManyChangesAreTrustedAtTheNextOpen) {
    Data4* d = createIndexed();
    for (int i = 0; i < 1100; ++i)
        add(d, i, "20240101", "a");
    d->select(nullptr);
    // Every one of the 1100 records changes, so the tags are rebuilt; what the rebuild leaves must
    // be accepted at the next open without another rewrite.
    for (int rc = d->top(); rc == 0; rc = d->skip())
        d->field("NUM")->assignInt(d->field("NUM")->asInt() + 1); // past the rebuild share
    cb.closeAll();
    const auto before = std::filesystem::last_write_time(dir / "ByNum.ntx");
    ASSERT_NE(cb.open("ITEMS"), nullptr);
    cb.closeAll();
    EXPECT_EQ(std::filesystem::last_write_time(dir / "ByNum.ntx"), before);
    EXPECT_EQ(describe(verifyAll()), "");
}

TEST_F(EngineTest, AnIndexThatNoLongerMatchesItsTableIsRebuiltOnOpen) {
    Data4* d = createIndexed();
    add(d, 1, "20240101", "a");
    add(d, 2, "20240101", "b");
    cb.closeAll();
    {
        // Another program changes a key in place.
        std::fstream f(dir / "ITEMS.dbf", std::ios::in | std::ios::out | std::ios::binary);
        // 193 header bytes plus the delete flag reach NUM of record 1, now 99 while its tag still
        // says 1; open must rebuild, so ByNum lists record 2 before record 1.
        f.seekp(32 * 6 + 1 + 1);
        f.write("  99", 4);
    }
    EXPECT_NE(describe(verifyAll()), "");
    Data4* again = cb.open("ITEMS");
    ASSERT_NE(again, nullptr);
    again->select(again->tag("ByNum"));
    EXPECT_EQ(walk(again), (std::vector<long>{2, 1}));
    cb.closeAll();
    EXPECT_EQ(describe(verifyAll()), "");
}

TEST_F(EngineTest, AppendsWhoseHeaderUpdateWasLostAreRecovered) {
    Data4* d = create();
    add(d, 1, "20240101", "a");
    add(d, 2, "20240101", "b");
    cb.closeAll();
    {
        std::fstream f(dir / "ITEMS.dbf", std::ios::in | std::ios::out | std::ios::binary);
        // Bytes 4 to 7 hold the record count as a little-endian 32-bit number; writing 1 leaves
        // two records' data behind a header counting one. Open must still report 2, and after
        // closing the header agrees again.
        f.seekp(4);
        const char one[4] = {1, 0, 0, 0};
        f.write(one, 4);
    }
    EXPECT_FALSE(verifyTable(dir / "ITEMS.dbf").empty());
    Data4* again = cb.open("ITEMS");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->recCount(), 2);
    cb.closeAll();
    EXPECT_TRUE(verifyTable(dir / "ITEMS.dbf").empty());
}

TEST_F(EngineTest, DamagedTablesGiveAnErrorNamingTheFile) {
    create();
    add(cb.find("ITEMS"), 1, "20240101", "a");
    cb.closeAll();
    std::string good;
    {
        std::ifstream in(dir / "ITEMS.dbf", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 10)},
        {"random", std::string(300, '\x5a')},
        {"header length past the end",
         [&] {
             std::string b = good;
             b[8] = '\xff';
             b[9] = '\x7f';
             return b;
         }()},
        {"record length wrong",
         [&] {
             std::string b = good;
             b[10] = 5;
             return b;
         }()},
        {"count too high",
         [&] {
             std::string b = good;
             b[4] = 9;
             return b;
         }()},
    };
    // Bytes 8 and 9 hold the header length, byte 10 begins the record length and byte 4 is the low
    // byte of the count. Each damaged copy must fail open with a negative code and a message
    // naming the file, and verifyTable must report it as well.
    for (const auto& c : cases) {
        {
            std::ofstream out(dir / "ITEMS.dbf", std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        EXPECT_EQ(cb.open("ITEMS"), nullptr) << c.what;
        EXPECT_LT(cb.errorCode(), 0) << c.what;
        EXPECT_NE(cb.errorText().find("ITEMS.dbf"), std::string::npos)
            << c.what << ": " << cb.errorText();
        EXPECT_FALSE(verifyTable(dir / "ITEMS.dbf").empty()) << c.what;
    }
}

TEST_F(EngineTest, AnUnusableTagFileLeavesTheTagLookupFailingWithTheReason) {
    createIndexed();
    cb.closeAll();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"random bytes", std::string(4096, '\x33')},
        {"zero bytes", ""},
        {"another table's key",
         [] {
             std::string page(2048, '\0');
             page[0] = 6;
             page[2] = 1;
             page[5] = 4; // root 1024
             page[12] = 12;
             page[14] = 4;
             page[18] = 70;
             page[20] = 35;
             std::memcpy(page.data() + 22, "ACCNO", 5);
             return page;
         }()},
    };
    // A bad tag file must not stop the table opening: only ByNum is missing, with e4index and the
    // file name in the error text, while ByDate still loads.
    for (const auto& c : cases) {
        {
            std::ofstream out(dir / "ByNum.ntx", std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        Data4* d = cb.open("ITEMS");
        ASSERT_NE(d, nullptr) << c.what;
        EXPECT_EQ(d->tag("ByNum"), nullptr) << c.what;
        EXPECT_EQ(cb.errorCode(), e4index) << c.what;
        EXPECT_NE(cb.errorText().find("ByNum.ntx"), std::string::npos) << cb.errorText();
        EXPECT_NE(d->tag("ByDate"), nullptr);
        cb.closeAll();
    }
}

// Fields are found by name, not position, and written to their own widths, so NAME gives 20
// characters and AMT three decimals in 12. The key is STR(NUM,4), so "  42" is a whole key; an
// unknown field gives null and e4fieldName.
TEST_F(EngineTest, TablesOfOtherToolsAreReadByFieldName) {
    // Fields in another order, wider, with an extra field; Clipper's 0x0D 0x00 header end.
    const std::vector<FieldDef> foreign = {{"EXTRA", 'C', 5, 0},
                                           {"NAME", 'C', 20, 0},
                                           {"AMT", 'N', 12, 3},
                                           {"NUM", 'N', 6, 0},
                                           {"DDATE", 'D', 8, 0}};
    Data4* d = cb.create("OTHER", foreign);
    ASSERT_NE(d, nullptr);
    add(d, 42, "20230505", "Wide name here");
    d->field("AMT")->assignDouble(-3.25);
    ASSERT_EQ(
        d->createIndex("Other", std::vector<TagInfo>{{"ONum", "STR(NUM,4)", ".NOT. DELETED()"}}),
        0);
    d->select(d->tag("ONUM"));
    ASSERT_EQ(d->seek("  42"), 0);
    EXPECT_EQ(d->field("name")->str(), "Wide name here      ");
    EXPECT_EQ(d->field("amt")->str(), "      -3.250");
    EXPECT_EQ(d->field("nothere"), nullptr);
    EXPECT_EQ(cb.errorCode(), e4fieldName);
}

} // namespace
} // namespace plr::xbase

// Appends collected in memory for a new table (the upgrade fills its new tables so), and a
// pack or zap that cannot write its new table leaving nothing of it behind.
#include "TestDir.h"
#include "data/xbase/Code4.h"
#include "data/xbase/Dbf.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plr::xbase {
namespace {

namespace fs = std::filesystem;

const std::vector<FieldDef> kFields = {{"NUM", 'N', 6, 0}, {"NAME", 'C', 20, 0}};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Appends count records to table name, collecting them or not.
void Fill(const fs::path& dir, const char* name, int count, bool collect) {
    Code4 code4(dir);
    Data4* data = code4.create(name, kFields);
    ASSERT_NE(data, nullptr) << code4.errorText();
    data->table().collectAppends(collect);
    for (int n = 1; n <= count; ++n) {
        data->appendBlank();
        data->field("NUM")->assignInt(n);
        data->field("NAME")->assign("Record " + std::to_string(n));
        if (n % 10 == 0)
            data->markDeleted();
    }
    code4.closeAll();
}

TEST(CollectedAppends, GiveTheSameFileAsAppendsWrittenOneByOne) {
    test::TestDir dir;
    // Enough records that the collection is written out part way as well.
    Fill(dir.path(), "ONEBYONE", 40000, false);
    Fill(dir.path(), "COLLECT", 40000, true);
    const std::string oneByOne = Bytes(dir / "ONEBYONE.dbf");
    EXPECT_EQ(Bytes(dir / "COLLECT.dbf"), oneByOne);
    EXPECT_TRUE(verifyTable(dir / "COLLECT.dbf").empty());
}

TEST(CollectedAppends, ReachTheFileOnlyWhenTheTableIsFlushedOrRead) {
    test::TestDir dir;
    Code4 code4(dir.path());
    Data4* data = code4.create("ITEMS", kFields);
    ASSERT_NE(data, nullptr);
    const auto empty = fs::file_size(dir / "ITEMS.dbf");
    data->table().collectAppends(true);
    for (int n = 1; n <= 3; ++n) {
        data->appendBlank();
        data->field("NUM")->assignInt(n);
    }
    data->appendBlank(); // the third record leaves the record buffer for the collection
    EXPECT_EQ(fs::file_size(dir / "ITEMS.dbf"), empty);
    // Going to a collected record reads it from the file.
    ASSERT_EQ(data->go(2), r4success);
    EXPECT_EQ(data->field("NUM")->asInt(), 2);
    EXPECT_EQ(fs::file_size(dir / "ITEMS.dbf"), empty + 4 * 27);
    code4.closeAll();
    EXPECT_TRUE(verifyTable(dir / "ITEMS.dbf").empty());
}

TEST(Rewrite, ATableThatCannotBeWrittenWholeStaysAsItWasWithNothingBesideIt) {
    test::TestDir dir;
    Fill(dir.path(), "ITEMS", 2000, false);
    const std::string before = Bytes(dir / "ITEMS.dbf");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file may grow past 20,000 bytes: the packed table (about 49,000) cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        Code4 code4(dir.path());
        code4.autoOpen(false);
        Data4* data = code4.open("ITEMS");
        try {
            data->pack();
        } catch (const Error&) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pack did not fail";
    EXPECT_EQ(Bytes(dir / "ITEMS.dbf"), before);
    EXPECT_FALSE(fs::exists(dir / "ITEMS.dbf.new"));
}

} // namespace
} // namespace plr::xbase

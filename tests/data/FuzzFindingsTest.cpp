// Inputs the fuzz targets found the table engine mishandling, each cut down to the case
// that shows it.
#include "TestDir.h"
#include "data/xbase/Code4.h"
#include "data/xbase/KeyExpr.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace plr::xbase {
namespace {

namespace fs = std::filesystem;

class FuzzFindingsTest : public ::testing::Test {
  protected:
    Data4* createTable(const std::vector<FieldDef>& fields) {
        Data4* data = code4.create("T", fields);
        if (!data)
            throw std::runtime_error(code4.errorText());
        return data;
    }

    test::TestDir dir;
    Code4 code4{dir.path()};
};

// A numeric field of 20 characters with 15 decimals holds 19 digits: scaled to an integer
// of 10^-15 units the value overflowed 64 bits (undefined behaviour, a wrong number).
TEST_F(FuzzFindingsTest, WideNumericFieldReadsAndKeysItsValue) {
    Data4* data = createTable({{"F", 'N', 20, 15}});
    data->appendBlank();
    data->field("F")->assign("9999.999999999999999");
    data->top();
    EXPECT_NEAR(data->field("F")->asDouble(), 10000.0, 1e-9);

    const KeyExpr key("F", data->table().fields());
    EXPECT_EQ(key.build(data->recordBytes()), "9999.999999999999999");
}

// The width of STR() was read with std::stoi, whose std::out_of_range escaped the open of
// the table instead of the engine's own refusal of the index.
TEST_F(FuzzFindingsTest, StrWidthBeyondAnyIntegerIsAnInvalidExpression) {
    Data4* data = createTable({{"ACCNO", 'N', 4, 0}});
    try {
        KeyExpr("STR(ACCNO,99999999999)", data->table().fields());
        ADD_FAILURE() << "the expression was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), e4expression);
    }

    const TagInfo tag{"ACCTAG", "STR(ACCNO,4)", ""};
    ASSERT_EQ(data->createIndex("T", std::span(&tag, 1)), 0);
    code4.closeAll();
    const std::string expression = "STR(ACCNO,99999999999)";
    std::fstream ntx(dir / "ACCTAG.ntx", std::ios::in | std::ios::out | std::ios::binary);
    ntx.seekp(22);
    ntx.write(expression.c_str(), static_cast<std::streamsize>(expression.size() + 1));
    ntx.close();

    data = code4.open("T");
    ASSERT_NE(data, nullptr) << code4.errorText();
    EXPECT_EQ(data->tag("ACCTAG"), nullptr);
    EXPECT_EQ(code4.errorCode(), e4index);
    EXPECT_NE(code4.errorText().find("ACCTAG.ntx"), std::string::npos) << code4.errorText();
}

// A unique index keeps one entry per key; the check counted the equal keys it leaves out
// as missing entries.
TEST_F(FuzzFindingsTest, UniqueIndexBuiltByTheEngineChecksSound) {
    Data4* data = createTable({{"NAME", 'C', 10, 0}});
    for (const char* name : {"Zeta", "Beta", "Zeta"}) {
        data->appendBlank();
        data->field("NAME")->assign(name);
    }
    const TagInfo tag{"NAMES", "NAME", "", true};
    ASSERT_EQ(data->createIndex("T", std::span(&tag, 1)), 0);
    code4.closeAll();
    for (const auto& problem : verifyIndex(dir / "T.dbf", dir / "NAMES.ntx"))
        ADD_FAILURE() << problem.file << ": " << problem.message;
}

} // namespace
} // namespace plr::xbase

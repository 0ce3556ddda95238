/*
 * Checks the report amount conversions: reading the stored amount field of an expense table as
 * whole cents, and writing cents as a fixed-width report amount.
 */
#include "reports/ReportAmounts.h"

#include "../data/DataFiles.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plr::test {
namespace {

// Stored texts as the program writes them, and the texts other programs or damage leave:
// each reads as the record load reads it, in whole cents.
TEST(AmountCents, ReadsTheStoredAmountInWholeCents) {
    TestDir dir;
    CreateDataFiles(dir.path());
    xbase::Code4 code4(dir.path());
    xbase::Data4* data = code4.open("EXP5");
    ASSERT_NE(data, nullptr);
    xbase::Field4& amount = *data->field("Amount");
    data->appendBlank();
    struct Case {
        std::string text;
        long long cents;
    };
    // The third decimal rounds half away from zero, so 0.005 gives 1 cent and -1.005 gives -101.
    // Empty text, stars or a lone sign give 0, and 12ab reads only up to the letters.
    const std::vector<Case> cases = {
        {"1234.50", 123450},
        {"-0.30", -30},
        {".05", 5},
        {"-.05", -5},
        {"0.00", 0},
        {"-0.00", 0},
        {"+3.10", 310},
        {"12", 1200},
        {"1.5", 150},
        {"0.004", 0},
        {"0.005", 1},
        {"-1.005", -101},
        {"9999999.99", 999999999},
        {"", 0},
        {"**********", 0},
        {"-", 0},
        {"12ab", 1200},
    };
    for (const Case& c : cases) {
        amount.assign(c.text);
        EXPECT_EQ(AmountCents(amount), c.cents) << "'" << c.text << "'";
    }
    code4.closeAll();
}

TEST(AmountText, WritesCentsInTheReportFormat) {
    // Amounts are thirteen characters, right aligned with comma grouping; the last case fills all
    // of them.
    const Locale locale;
    EXPECT_EQ(AmountText(0, locale), "         0.00");
    EXPECT_EQ(AmountText(-5, locale), "        -0.05");
    EXPECT_EQ(AmountText(123456, locale), "     1,234.56");
    EXPECT_EQ(AmountText(-123456789, locale), "-1,234,567.89");
}

} // namespace
} // namespace plr::test

/*
 * Checks the functions that turn a finished weekly or monthly profit report into chart data. A
 * ProfitDocument helper builds a ReportDocument the way the profit report does: page headers,
 * dated data rows, a totals row and a folders trailer. ProfitBuckets must read back only the
 * bucket rows, using each locale's separators. The remaining tests call BucketsPerBar, SumBuckets,
 * DateAxisTitle and ScaleForAmounts on hand-built input and compare the results with values worked
 * out by hand.
 */
#include "reports/ProfitSeries.h"

#include "data/Messages.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace plr {
namespace {

using Cells = std::array<std::string, 7>;

// A weekly profit report laid out as the report builder lays it out: page headers with two
// heading rows, one data row per bucket dated with its last day, the totals row without a
// date, and the included-folders trailer.
class ProfitDocument {
  public:
    // The layout is set after StartReport, which resizes ColumnCodes and HeadingRows to match
    // ColumnCount. Eight columns means the seven cells plus the attribute column, so each heading
    // row ends with an attribute: none on the first row, U on the second.
    explicit ProfitDocument(const Locale& locale, int linesPerPage = 60) {
        doc.ReportWidth = 99;
        doc.ColumnCount = 8;
        doc.StartReport({linesPerPage, locale, EncodeDate(1997, 4, 1)});
        doc.Titles = {"Profit Report", "for 3/5/97 through 3/25/97"};
        doc.ColumnCodes = {"L00", "R29", "R43", "R57", "R71", "R85", "R99"};
        doc.HeadingRows = {{"L00Week", "R29Taxable", "R43Deductible", "R57Taxable", "R71Nontaxable",
                            "R85Nondeductible", "R99Net", ""},
                           {"L00Ending", "R29Income", "R43Expenses", "R57Profit", "R71Income",
                            "R85Expenses", "R99Profit", "U"}};
    }

    // Room for one line with headings is asked for before the line is added, so a full page breaks
    // and repeats its header first. WriteCell puts the column code in front of each text.
    // MarkDataRow stores the bucket's last day, which the tests expect back as the bucket's end.
    void AddRow(DateTime date, const Cells& cells) {
        doc.CheckPage(doc.PageLine + 1, true);
        doc.NewLine();
        for (int c = 0; c < 7; ++c)
            doc.WriteCell(c, cells[static_cast<std::size_t>(c)]);
        doc.MarkDataRow(date);
    }

    // The attribute goes on the last bucket row before the totals row is added with date 0. The
    // trailer cells go in through SetCell with their codes written out. The first test expects
    // none of these rows among the buckets.
    void AddTotalsAndTrailer(const Cells& totals) {
        doc.SetAttribute("U");
        AddRow(0, totals);
        doc.NewLine();
        doc.NewLine();
        doc.SetCell(0, "L00Included Folders:");
        doc.SetCell(1, "L18Main Street");
    }

    ReportDocument doc;
};

void ExpectBucket(const ProfitBucket& bucket, DateTime end, double ti, double de, double ni,
                  double ne, double net) {
    EXPECT_EQ(bucket.end, end);
    EXPECT_DOUBLE_EQ(bucket.taxableIncome, ti);
    EXPECT_DOUBLE_EQ(bucket.deductibleExpenses, de);
    EXPECT_DOUBLE_EQ(bucket.nontaxableIncome, ni);
    EXPECT_DOUBLE_EQ(bucket.nondeductibleExpenses, ne);
    EXPECT_DOUBLE_EQ(bucket.netProfit, net);
}

TEST(ProfitBuckets, AreTheBucketRowsAcrossPageBreaksWithoutTotalsOrTrailer) {
    // Six lines a page: every bucket row begins a new page with its headers and headings.
    ProfitDocument report(Locale::Default(), 6);
    report.AddRow(EncodeDate(1997, 3, 11),
                  {"03/11/97", "     1,234.56", "       200.00", "     1,034.56", "        50.00",
                   "        10.25", "     1,074.31"});
    report.AddRow(EncodeDate(1997, 3, 18),
                  {"03/18/97", "         0.00", "     2,500.00", "    -2,500.00", "         0.00",
                   "       -40.00", "    -2,460.00"});
    // These amounts fill twelve characters with no leading blank, so the reader cannot count on
    // padding in front of a number.
    report.AddRow(EncodeDate(1997, 3, 25),
                  {"03/25/97", "1,234,567.89", "         0.00", "1,234,567.89", "         0.00",
                   "         0.00", "1,234,567.89"});
    report.AddTotalsAndTrailer({"Totals", "1,235,802.45", "     2,700.00", "1,233,102.45",
                                "        50.00", "       -29.75", "1,233,182.20"});
    // A header longer than six lines makes every row break the page. This guard proves the breaks
    // happened, so the read really crosses pages.
    ASSERT_GT(report.doc.PageNumber, 2);

    const std::vector<ProfitBucket> buckets = ProfitBuckets(report.doc);

    ASSERT_EQ(buckets.size(), 3u);
    ExpectBucket(buckets[0], EncodeDate(1997, 3, 11), 1234.56, 200, 50, 10.25, 1074.31);
    ExpectBucket(buckets[1], EncodeDate(1997, 3, 18), 0, 2500, 0, -40, -2460);
    ExpectBucket(buckets[2], EncodeDate(1997, 3, 25), 1234567.89, 0, 0, 0, 1234567.89);
}

TEST(ProfitBuckets, ReadTheAmountsWithTheDocumentsSeparators) {
    Locale locale;
    locale.shortDateFormat = "dd.mm.yyyy";
    locale.dateSeparator = '.';
    locale.decimalSeparator = ',';
    locale.thousandsSeparator = '.';
    // Dots group thousands and a comma marks decimals, so -1.234,56 must read as -1234.56 and
    // 1.000.000,00 as one million.
    ProfitDocument report(locale);
    report.AddRow(EncodeDate(1997, 1, 31),
                  {"31.01.1997", "    -1.234,56", "        0,05", "    -1.234,61", "1.000.000,00",
                   "       999,99", "   998.765,40"});

    const std::vector<ProfitBucket> buckets = ProfitBuckets(report.doc);

    ASSERT_EQ(buckets.size(), 1u);
    ExpectBucket(buckets[0], EncodeDate(1997, 1, 31), -1234.56, 0.05, 1000000, 999.99, 998765.4);
}

TEST(ProfitBuckets, ReadBlankThousandsSeparators) {
    Locale locale;
    locale.decimalSeparator = ',';
    locale.thousandsSeparator = ' ';
    ProfitDocument report(locale);
    // Blanks inside an amount count as grouping here. The first cell is a day-first label while
    // the locale keeps its default month-first format, yet the expected end is 31 January, the
    // date given to MarkDataRow.
    report.AddRow(EncodeDate(1997, 1, 31),
                  {"31/01/97", " 1 234 567,89", "    -1 000,00", " 1 235 567,89", "         0,00",
                   "         0,00", " 1 235 567,89"});

    const std::vector<ProfitBucket> buckets = ProfitBuckets(report.doc);

    ASSERT_EQ(buckets.size(), 1u);
    ExpectBucket(buckets[0], EncodeDate(1997, 1, 31), 1234567.89, -1000, 0, 0, 1235567.89);
}

TEST(ProfitBuckets, NameACellThatIsNoAmount) {
    ProfitDocument report(Locale::Default());
    report.AddRow(EncodeDate(1997, 1, 31),
                  {"01/31/97", "        10.00", "         n/a", "        10.00", "         0.00",
                   "         0.00", "        10.00"});

    // The second cell, n/a, is no amount. The test requires the error message to quote that text.
    try {
        ProfitBuckets(report.doc);
        FAIL() << "no ConversionError";
    } catch (const ConversionError& error) {
        EXPECT_NE(std::string(error.what()).find("n/a"), std::string::npos) << error.what();
    }
}

TEST(ProfitBuckets, OfAReleasedDocumentAreNone) {
    ProfitDocument report(Locale::Default());
    report.AddRow(EncodeDate(1997, 1, 31),
                  {"01/31/97", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"});
    // After FreeReport, ProfitBuckets gives an empty list instead of throwing.
    report.doc.FreeReport();

    EXPECT_TRUE(ProfitBuckets(report.doc).empty());
}

TEST(IsProfitDocument, KnowsTheProfitLayoutOnly) {
    ProfitDocument profit(Locale::Default());
    EXPECT_TRUE(IsProfitDocument(profit.doc));

    // A summary layout with width 76, six columns and other codes must not be taken for a profit
    // report.
    ReportDocument summary;
    summary.ReportWidth = 76;
    summary.ColumnCount = 6;
    summary.StartReport({});
    summary.ColumnCodes = {"L00", "R40", "R52", "R64", "R76"};
    EXPECT_FALSE(IsProfitDocument(summary));

    ProfitDocument otherCodes(Locale::Default());
    // A single changed code, R98 in place of R99, is enough to refuse the document.
    otherCodes.doc.ColumnCodes[6] = "R98";
    EXPECT_FALSE(IsProfitDocument(otherCodes.doc));

    // Once released, the document no longer counts, even though it was built with the profit
    // layout.
    profit.doc.FreeReport();
    EXPECT_FALSE(IsProfitDocument(profit.doc));
}

TEST(DateAxisTitle, IsTheDateHeadingAndWhatABarSums) {
    ProfitDocument report(Locale::Default());
    // With one bucket per bar the title is just the date heading. With more, the heading word is
    // put in lower-case plural after the count, so 17 gives "each bar sums 17 weeks".
    EXPECT_EQ(DateAxisTitle(report.doc, 1), "Week Ending");
    EXPECT_EQ(DateAxisTitle(report.doc, 17), "Week Ending (each bar sums 17 weeks)");
    report.doc.HeadingRows[0][0] = "L00Month";
    EXPECT_EQ(DateAxisTitle(report.doc, 2), "Month Ending (each bar sums 2 months)");
}

TEST(BucketsPerBar, SumsTheFewestBucketsOfAWholeSpanThatFitTheBars) {
    struct Case {
        const char* heading;
        std::size_t buckets, maxBars, perBar;
    };
    // The fewest buckets that fit 150 weeks into 60 bars would be 3, yet 4 is expected. 1000 weeks
    // take 26 per bar, or 104 with ten bars, and months go from 200 to 6 and from 1000 to 24. The
    // Period heading takes the plain rounded-up quotient, 1000/60 giving 17, and zero buckets
    // still give 1.
    for (const Case& c : std::vector<Case>{
             {"L00Week", 0, 60, 1},
             {"L00Week", 60, 60, 1},
             {"L00Week", 61, 60, 2},
             {"L00Week", 150, 60, 4},
             {"L00Week", 1000, 60, 26},
             {"L00Week", 1000, 10, 104},
             {"L00Month", 12, 60, 1},
             {"L00Month", 200, 60, 6},
             {"L00Month", 1000, 60, 24},
             {"L00Period", 1000, 60, 17},
         }) {
        ProfitDocument report(Locale::Default());
        report.doc.HeadingRows[0][0] = c.heading;
        EXPECT_EQ(BucketsPerBar(report.doc, c.buckets, c.maxBars), c.perBar)
            << c.heading << " " << c.buckets;
    }
}

TEST(SumBuckets, LineTheBarsUpWithTheLastBucket) {
    std::vector<ProfitBucket> buckets;
    // Bucket d holds d, 10d, 100d, 1000d and -d, filling end, taxable income, deductible expenses,
    // nontaxable income, nondeductible expenses and net profit in that order.
    for (int day = 1; day <= 5; ++day) {
        const double d = day;
        buckets.push_back({EncodeDate(1997, 1, day), d, 10 * d, 100 * d, 1000 * d, -d});
    }

    // Five buckets at two per bar make three bars, grouped backwards from the last bucket. Bucket
    // 1 stands alone, then 2 and 3, then 4 and 5. Each bar carries its last bucket's end, and 2
    // plus 3 gives taxable 5.
    const std::vector<ProfitBucket> bars = SumBuckets(buckets, 2);

    ASSERT_EQ(bars.size(), 3u);
    ExpectBucket(bars[0], EncodeDate(1997, 1, 1), 1, 10, 100, 1000, -1);
    ExpectBucket(bars[1], EncodeDate(1997, 1, 3), 5, 50, 500, 5000, -5);
    ExpectBucket(bars[2], EncodeDate(1997, 1, 5), 9, 90, 900, 9000, -9);

    // One bucket per bar returns the buckets unchanged, and no buckets give no bars.
    const std::vector<ProfitBucket> same = SumBuckets(buckets, 1);
    ASSERT_EQ(same.size(), 5u);
    ExpectBucket(same[3], EncodeDate(1997, 1, 4), 4, 40, 400, 4000, -4);
    EXPECT_TRUE(SumBuckets({}, 3).empty());
}

TEST(ScaleForAmounts, TakesZeroAndRoundSteps) {
    struct Case {
        double smallest, largest;
        int maxSteps;
        AmountScale scale;
    };
    // Every scale reaches zero and climbs by a round step in at most maxSteps steps. -1200 to 4800
    // in 8 becomes -2000 to 5000 by 1000, which is seven steps. 250 to 9000 starts at 0, giving 0
    // to 10000 by 2000. An all-zero range still spans 0 to 1 in steps of 0.2.
    for (const Case& c : std::vector<Case>{
             {-1200, 4800, 8, {-2000, 5000, 1000}},
             {250, 9000, 6, {0, 10000, 2000}},
             {-350, -20, 5, {-400, 0, 100}},
             {0, 0, 8, {0, 1, 0.2}},
             {0, 1234567.89, 8, {0, 1400000, 200000}},
         }) {
        const AmountScale scale = ScaleForAmounts(c.smallest, c.largest, c.maxSteps);
        EXPECT_DOUBLE_EQ(scale.low, c.scale.low) << c.smallest << " " << c.largest;
        EXPECT_DOUBLE_EQ(scale.high, c.scale.high) << c.smallest << " " << c.largest;
        EXPECT_DOUBLE_EQ(scale.step, c.scale.step) << c.smallest << " " << c.largest;
    }
}

} // namespace
} // namespace plr

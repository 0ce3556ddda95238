// The figures of a weekly or monthly profit report read back from its document, and the
// arithmetic of its chart: buckets summed into fewer bars and the steps of the amount axis.
// The chart reads only the document, so it shows exactly what the report shows.
#pragma once

#include "reports/ReportDocument.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace plr {

struct ProfitBucket {
    DateTime end = 0; // the bucket's last day
    double taxableIncome = 0;
    double deductibleExpenses = 0;
    double nontaxableIncome = 0;
    double nondeductibleExpenses = 0;
    double netProfit = 0;
};

// True for the document of a weekly or monthly profit report: its width, column count and
// column codes are those of no other report.
bool IsProfitDocument(const ReportDocument& doc);

// The bucket rows of a profit report in their order (data rows with a date; the "Totals"
// row has none), the amounts read from the cells with the document's locale. Throws
// ConversionError naming the text of a cell that is not an amount.
std::vector<ProfitBucket> ProfitBuckets(const ReportDocument& doc);

// The title of the chart's date axis: the two heading lines of the date column ("Week
// Ending", "Month Ending"), and when a bar sums more than one bucket, how many it sums
// ("Week Ending (each bar sums 17 weeks)").
std::string DateAxisTitle(const ReportDocument& doc, std::size_t perBar);

// How many consecutive buckets one bar sums so that there are at most maxBars bars: as
// few as will do among spans a bookkeeper thinks in (weeks: 2, 4, 13, 26, 52; months: 2,
// 3, 6, 12), beyond those whole years.
std::size_t BucketsPerBar(const ReportDocument& doc, std::size_t bucketCount, std::size_t maxBars);

// Consecutive buckets summed, perBar to a bar, each bar ending on its last bucket's end.
// The bars line up with the end of the report, so that only the first bar may sum fewer
// buckets and the latest figures are never a part bar.
std::vector<ProfitBucket> SumBuckets(std::span<const ProfitBucket> buckets, std::size_t perBar);

// The amount axis: from low to high in steps of 1, 2 or 5 times a power of ten, zero
// always one of the steps, at most maxSteps steps, covering every amount given.
struct AmountScale {
    double low = 0;
    double high = 0;
    double step = 0;
};
AmountScale ScaleForAmounts(double smallest, double largest, int maxSteps);

} // namespace plr

/*
 * Reads a finished profit report back out of its document for the chart. IsProfitDocument
 * recognises the report by its width and column codes, and ProfitBuckets turns each dated data row
 * into a ProfitBucket. BucketsPerBar and SumBuckets merge the buckets into few enough bars, and
 * DateAxisTitle and ScaleForAmounts supply the axis title and a round amount scale.
 */
#include "reports/ProfitSeries.h"

#include "reports/Export.h"

#include "data/Convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace plr {

namespace {

// These must equal the width and column codes that Profit.cpp writes, or no document is taken for
// a profit report.
constexpr int kProfitReportWidth = 99;
constexpr std::array<std::string_view, 7> kProfitColumnCodes = {"L00", "R29", "R43", "R57",
                                                                "R71", "R85", "R99"};

// The document columns of the bucket row.
enum ProfitColumn {
    // Column 3, taxable profit, is not read; the chart uses only these five.
    kTaxableIncome = 1,
    kDeductibleExpenses = 2,
    kNontaxableIncome = 4,
    kNondeductibleExpenses = 5,
    kNetProfit = 6,
};

// A "%13.2n" amount as the report wrote it.
double AmountOfCell(const ReportDocument& doc, int column, int row) {
    // The formatted text goes back to a number by stripping the locale's formatting and parsing it
    // in the default locale. A failure is rethrown naming the cell's text without its leading
    // blanks, so the message shows the amount as written.
    const std::string_view cell = SplitCell(doc.Cell(column, row)).text;
    try {
        return StrToFloat(PlainAmount(cell, doc.locale()), Locale::Default());
    } catch (const ConversionError&) {
        const auto first = cell.find_first_not_of(' ');
        const std::string_view shown =
            first == std::string_view::npos ? std::string_view{} : cell.substr(first);
        throw ConversionError("The profit report's amount '" + std::string(shown) +
                              "' cannot be read");
    }
}

// The bar spans of a bucket of the heading's kind, the last a year.
constexpr std::array<std::size_t, 6> kWeekSpans = {1, 2, 4, 13, 26, 52};
constexpr std::array<std::size_t, 5> kMonthSpans = {1, 2, 3, 6, 12};
constexpr std::array<std::size_t, 1> kNoSpans = {1};
struct BarSpans {
    std::string_view heading;
    std::span<const std::size_t> spans;
};
constexpr std::array<BarSpans, 2> kBarSpans = {{{"Week", kWeekSpans}, {"Month", kMonthSpans}}};

// The heading lines of the date column ("Week", "Ending").
std::vector<std::string_view> DateHeadingLines(const ReportDocument& doc) {
    std::vector<std::string_view> lines;
    for (const auto& headingRow : doc.HeadingRows) {
        if (!headingRow.empty() && !SplitCell(headingRow.front()).text.empty())
            lines.push_back(SplitCell(headingRow.front()).text);
    }
    return lines;
}

// Each added bucket overwrites the end date, so a bar carries its last bucket's date, the latest
// one as the buckets come in row order.
void AddBucket(ProfitBucket& sum, const ProfitBucket& bucket) {
    sum.end = bucket.end;
    sum.taxableIncome += bucket.taxableIncome;
    sum.deductibleExpenses += bucket.deductibleExpenses;
    sum.nontaxableIncome += bucket.nontaxableIncome;
    sum.nondeductibleExpenses += bucket.nondeductibleExpenses;
    sum.netProfit += bucket.netProfit;
}

} // namespace

bool IsProfitDocument(const ReportDocument& doc) {
    return doc.ReportWidth == kProfitReportWidth &&
           std::ranges::equal(doc.ColumnCodes, kProfitColumnCodes);
}

std::vector<ProfitBucket> ProfitBuckets(const ReportDocument& doc) {
    std::vector<ProfitBucket> buckets;
    for (int row = 0; row < doc.RowCount(); ++row) {
        // Rows of other kinds are skipped, as is the totals row, which ProfitReport writes with
        // row date 0.
        if (doc.Kind(row) != RowKind::Data || doc.RowDate(row) == 0)
            continue;
        buckets.push_back({
            .end = doc.RowDate(row),
            .taxableIncome = AmountOfCell(doc, kTaxableIncome, row),
            .deductibleExpenses = AmountOfCell(doc, kDeductibleExpenses, row),
            .nontaxableIncome = AmountOfCell(doc, kNontaxableIncome, row),
            .nondeductibleExpenses = AmountOfCell(doc, kNondeductibleExpenses, row),
            .netProfit = AmountOfCell(doc, kNetProfit, row),
        });
    }
    return buckets;
}

std::string DateAxisTitle(const ReportDocument& doc, std::size_t perBar) {
    const std::vector<std::string_view> lines = DateHeadingLines(doc);
    std::string title;
    for (std::string_view line : lines)
        title.append(title.empty() ? "" : " ").append(line);
    // For example, "Week Ending (each bar sums 4 weeks)".
    if (perBar > 1 && !lines.empty()) {
        // "Week" gives "weeks", "Month" "months".
        std::string unit(lines.front());
        std::ranges::transform(unit, unit.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        title += " (each bar sums " + std::to_string(perBar) + " " + unit + "s)";
    }
    return title;
}

std::size_t BucketsPerBar(const ReportDocument& doc, std::size_t bucketCount, std::size_t maxBars) {
    maxBars = std::max<std::size_t>(maxBars, 1);
    // The fewest buckets a bar can hold while keeping within maxBars; 200 buckets at 60 bars gives
    // 4.
    const std::size_t least = std::max<std::size_t>((bucketCount + maxBars - 1) / maxBars, 1);
    const std::vector<std::string_view> lines = DateHeadingLines(doc);
    const std::string_view unit = lines.empty() ? std::string_view{} : lines.front();
    const auto kind = std::ranges::find(kBarSpans, unit, &BarSpans::heading);
    const std::span<const std::size_t> spans =
        kind == kBarSpans.end() ? std::span<const std::size_t>(kNoSpans) : kind->spans;
    const auto fits = std::ranges::lower_bound(spans, least);
    if (fits != spans.end())
        return *fits;
    const std::size_t year = spans.back();
    // Past the largest span, the count is rounded up to whole years: 87 weeks a bar becomes 104.
    return (least + year - 1) / year * year;
}

std::vector<ProfitBucket> SumBuckets(std::span<const ProfitBucket> buckets, std::size_t perBar) {
    perBar = std::max<std::size_t>(perBar, 1);
    std::vector<ProfitBucket> bars;
    bars.reserve((buckets.size() + perBar - 1) / perBar);
    // The first bar takes what is left over, so that every later bar is a full one.
    const std::size_t leftOver = buckets.size() % perBar;
    std::size_t size = leftOver == 0 ? perBar : leftOver;
    for (std::size_t start = 0; start < buckets.size(); start += size, size = perBar) {
        ProfitBucket& bar = bars.emplace_back();
        for (const ProfitBucket& bucket : buckets.subspan(start, size))
            AddBucket(bar, bucket);
    }
    return bars;
}

AmountScale ScaleForAmounts(double smallest, double largest, int maxSteps) {
    const double low = std::min(smallest, 0.0);
    double high = std::max(largest, 0.0);
    if (high == low)
        high = low + 1; // nothing but zeros: an axis from 0 to 1
    maxSteps = std::max(maxSteps, 1);
    const double rough = (high - low) / maxSteps;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // A quotient that misses a whole number only by the rounding of the division counts as
    // that whole number.
    constexpr double kSlack = 1e-9;
    AmountScale scale;
    // The first step of 1, 2, 5 or 10 times the power of ten that keeps within maxSteps wins; if
    // none does, the step of 10 times stays. For -130 to 870 in 8 steps, rough is 125 and power
    // 100. A step of 100 needs 11 steps, so 200 wins, giving -200 to 1000 in 6 steps.
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        scale.step = factor * power;
        scale.low = std::floor(low / scale.step + kSlack) * scale.step;
        scale.high = std::ceil(high / scale.step - kSlack) * scale.step;
        if ((scale.high - scale.low) / scale.step <= maxSteps + kSlack)
            break;
    }
    return scale;
}

} // namespace plr

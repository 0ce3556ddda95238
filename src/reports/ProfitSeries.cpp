#include "reports/ProfitSeries.h"

#include "data/Convert.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plr {

namespace {

constexpr int kProfitReportWidth = 99;
constexpr std::array<std::string_view, 7> kProfitColumnCodes = {"L00", "R29", "R43", "R57",
                                                                "R71", "R85", "R99"};

// The document columns of the bucket row.
enum ProfitColumn {
    kTaxableIncome = 1,
    kDeductibleExpenses = 2,
    kNontaxableIncome = 4,
    kNondeductibleExpenses = 5,
    kNetProfit = 6,
};

// A "%13.2n" amount as the report wrote it: the thousands separators go before the
// number is read with the locale's decimal separator.
double AmountOfCell(const ReportDocument& doc, int column, int row) {
    const std::string_view cell = SplitCell(doc.Cell(column, row)).text;
    std::string plain(cell);
    std::erase(plain, doc.locale().thousandsSeparator);
    try {
        return StrToFloat(plain, doc.locale());
    } catch (const ConversionError&) {
        const auto first = cell.find_first_not_of(' ');
        const std::string_view shown =
            first == std::string_view::npos ? std::string_view{} : cell.substr(first);
        throw ConversionError("The profit report's amount '" + std::string(shown) +
                              "' cannot be read");
    }
}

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

std::string BucketHeading(const ReportDocument& doc) {
    std::string heading;
    for (const auto& headingRow : doc.HeadingRows) {
        if (headingRow.empty())
            continue;
        const std::string_view text = SplitCell(headingRow.front()).text;
        if (text.empty())
            continue;
        if (!heading.empty())
            heading += ' ';
        heading += text;
    }
    return heading;
}

std::size_t BucketsPerBar(std::size_t bucketCount, std::size_t maxBars) {
    if (maxBars == 0 || bucketCount <= maxBars)
        return 1;
    return (bucketCount + maxBars - 1) / maxBars;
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

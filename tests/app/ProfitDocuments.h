// Documents of weekly and monthly profit reports laid out as the profit report lays them
// out, built from the figures of their buckets: a year of months with a loss in April, and
// a thousand weeks, for the chart's tests and for looking at the chart.
#pragma once

#include "data/Convert.h"
#include "reports/ReportDocument.h"

#include <cmath>
#include <string>
#include <vector>

namespace plr::test {

// One bucket holds the date it ends and the four raw amounts; taxable profit and net profit are
// worked out from them when the row is written.
struct BucketFigures {
    DateTime end;
    double taxableIncome, deductibleExpenses, nontaxableIncome, nondeductibleExpenses;
};

enum class ProfitKind { Weekly, Monthly };

// buckets must not be empty, since its front and back give the period. Rows are written in the
// given order, followed by a Totals row.
inline void BuildProfitDocument(ReportDocument& doc, ProfitKind kind, const Locale& locale,
                                const std::vector<BucketFigures>& buckets) {
    doc.ReportWidth = 99;
    doc.ColumnCount = 8;
    doc.StartReport({60, locale, EncodeDate(2026, 1, 15)});
    // The period starts six days before the first week's end or 30 days before the first month's
    // end, so 1/31/97 less 30 is 1/1/97.
    const DateTime from = buckets.front().end - (kind == ProfitKind::Weekly ? 6 : 30);
    doc.Titles = {"Profit Report", "for " + ShortDateText(from, locale) + " through " +
                                       ShortDateText(buckets.back().end, locale)};
    doc.ColumnCodes = {"L00", "R29", "R43", "R57", "R71", "R85", "R99"};
    doc.HeadingRows = {{kind == ProfitKind::Weekly ? "L00Week" : "L00Month", "R29Taxable",
                        "R43Deductible", "R57Taxable", "R71Nontaxable", "R85Nondeductible",
                        "R99Net", ""},
                       {"L00Ending", "R29Income", "R43Expenses", "R57Profit", "R71Income",
                        "R85Expenses", "R99Profit", "U"}};
    BucketFigures totals{};
    // Each row is the label followed by taxable income, deductible expenses, taxable profit,
    // nontaxable income, nondeductible expenses and net profit. For January 1997, 12500 - 4200.50
    // = 8299.50 taxable profit, and 8299.50 + 800 - 350.25 = 8749.25 net.
    const auto addRow = [&](const std::string& label, DateTime date, const BucketFigures& f) {
        doc.CheckPage(doc.PageLine + 1, true);
        doc.NewLine();
        const double taxableProfit = f.taxableIncome - f.deductibleExpenses;
        const double net = taxableProfit + f.nontaxableIncome - f.nondeductibleExpenses;
        doc.WriteCell(0, label);
        int column = 1;
        for (double amount : {f.taxableIncome, f.deductibleExpenses, taxableProfit,
                              f.nontaxableIncome, f.nondeductibleExpenses, net})
            doc.WriteCell(column++, FormatNumber("%13.2n", amount, locale));
        // The bucket's end date marks the row as a data row, and these rows are where the chart
        // reads its amounts from.
        doc.MarkDataRow(date);
    };
    for (const BucketFigures& bucket : buckets) {
        addRow(FormatDate(bucket.end, doc.RowDateFormat, locale), bucket.end, bucket);
        // Totals add up only the raw amounts, and addRow derives the Totals row's profits from
        // them the same way as for a bucket; that row is written with date 0 after the "U"
        // attribute is set.
        totals.taxableIncome += bucket.taxableIncome;
        totals.deductibleExpenses += bucket.deductibleExpenses;
        totals.nontaxableIncome += bucket.nontaxableIncome;
        totals.nondeductibleExpenses += bucket.nondeductibleExpenses;
    }
    doc.SetAttribute("U");
    addRow("Totals", 0, totals);
}

// 1997 month by month; April's expenses make a loss.
inline std::vector<BucketFigures> YearOfMonths() {
    return {
        {EncodeDate(1997, 1, 31), 12500.00, 4200.50, 800.00, 350.25},
        {EncodeDate(1997, 2, 28), 11800.00, 5100.00, 0.00, 420.00},
        {EncodeDate(1997, 3, 31), 14250.75, 6300.00, 1200.00, 500.00},
        {EncodeDate(1997, 4, 30), 13100.00, 15800.00, 0.00, 900.00},
        {EncodeDate(1997, 5, 31), 15900.00, 6100.00, 450.00, 380.00},
        {EncodeDate(1997, 6, 30), 16750.50, 7200.00, 0.00, 610.00},
        {EncodeDate(1997, 7, 31), 15100.00, 6900.00, 300.00, 720.00},
        {EncodeDate(1997, 8, 31), 14800.00, 7050.00, 0.00, 505.00},
        {EncodeDate(1997, 9, 30), 17300.00, 7600.00, 950.00, 640.00},
        {EncodeDate(1997, 10, 31), 18150.00, 8100.00, 0.00, 700.00},
        {EncodeDate(1997, 11, 30), 19400.00, 8800.00, 1500.00, 820.00},
        {EncodeDate(1997, 12, 31), 21600.00, 9900.00, 2200.00, 1250.00},
    };
}

// Weeks from Wednesday 1 January 1997: income with the seasons and a slow rise, a large
// expense every half year.
inline std::vector<BucketFigures> ThousandWeeks() {
    // Week w ends on 7 January 1997 + 7w, and season is a sine with a 52-week period. Weeks where
    // w % 26 == 25 add 6000 of expenses, weeks where w % 9 == 0 have 400 of nontaxable income, and
    // cents rounds amounts to two decimals. Week 0 gives 3000 income, 1800 expenses, 400
    // nontaxable and 150 nondeductible.
    std::vector<BucketFigures> weeks;
    const double pi = std::acos(-1.0);
    for (int week = 0; week < 1000; ++week) {
        const double season = std::sin(2 * pi * week / 52.0);
        const auto cents = [](double amount) { return std::round(amount * 100) / 100; };
        weeks.push_back({EncodeDate(1997, 1, 1) + 6 + 7 * week,
                         cents(3000 + 1200 * season + 2.5 * week),
                         cents(1800 + 400 * season + (week % 26 == 25 ? 6000 : 0)),
                         week % 9 == 0 ? 400.0 : 0.0, cents(150 + (week % 5) * 20.5)});
    }
    return weeks;
}

} // namespace plr::test

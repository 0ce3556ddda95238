// The profit chart: the buckets of a weekly or monthly profit report as grouped bars of
// income and expenses, taxable and not, with net profit as a line, dates along the bottom
// and amounts up the side in the locale's format. Drawn from the report's document alone.
#pragma once

#include "reports/ReportDocument.h"

#include <QChart>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace plr {

// At most this many bars of each kind; a longer report sums consecutive buckets into a bar
// (twenty years of weeks: 17 weeks a bar), so that the bars stay wide enough to read.
inline constexpr std::size_t kMaxChartBars = 60;

// The chart of a profit report's document. Throws std::runtime_error with the reason when
// the document is no profit report, has no bucket, or holds an amount that cannot be read.
std::unique_ptr<QChart> NewProfitChart(const ReportDocument& doc);

enum class ChartFormat { Png, Pdf };

// The format a file name's suffix names (.png or .pdf, in either case), if any.
std::optional<ChartFormat> ChartFormatOfFile(const QString& file);

// Writes the chart of the document as PNG (1600 x 900 pixels) or PDF (one landscape A4
// page), replacing the file. False, with error saying what went wrong and nothing left of
// a new file, when the document has no chart or the file cannot be written. Needs an
// application object (QApplication), on the offscreen platform where there is no display.
bool SaveProfitChart(const ReportDocument& doc, const QString& file, ChartFormat format,
                     QString& error);
// As above, in the format the file's suffix names; any other suffix is an error.
bool SaveProfitChart(const ReportDocument& doc, const QString& file, QString& error);

} // namespace plr

/*
 * Builds a QChart from a finished profit report's document and writes it out as PNG or PDF.
 * NewProfitChart reads the buckets out of the document's rows and merges them into at most
 * kMaxChartBars bars. It then hangs a bar series, an unnamed zero line and the net-profit line on
 * one shared date axis and one shared amount axis. SaveProfitChart builds that chart and lays it
 * out in an offscreen scene at kChartSize. It hands the scene to the writer that kFileFormats
 * pairs with the format, through a QSaveFile, so a failed write leaves no partial file.
 */
#include "reports/ProfitChart.h"

#include "data/Convert.h"
#include "reports/ProfitSeries.h"
#include "reports/ReportPainter.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace plr {

namespace {

// The size the chart is laid out in; a PNG draws it at 4/3 of it, 1600 x 900 pixels.
constexpr QSizeF kChartSize(1200, 675);
constexpr qreal kPngScale = 4.0 / 3.0;
// At most this many date labels go under the bars; with more bars, only every so many gets one, as
// NewDateAxis works out.
constexpr int kMaxDateLabels = 12;
constexpr int kMaxAmountSteps = 8;
constexpr std::size_t kMaxMarkedBars = 24;

// One kind of bar: its legend name, the ProfitBucket field it shows and its colour. The field is
// reached through a member pointer, so NewBarSeries fills every set in one loop.
struct BarKind {
    const char* name;
    double ProfitBucket::*amount;
    QRgb colour;
};

// Income in greens and expenses in reds, the taxable and deductible ones dark.
constexpr std::array<BarKind, 4> kBarKinds = {{
    {"Taxable Income", &ProfitBucket::taxableIncome, 0x2e7d32},
    {"Nontaxable Income", &ProfitBucket::nontaxableIncome, 0x9ccc65},
    {"Deductible Expenses", &ProfitBucket::deductibleExpenses, 0xc62828},
    {"Nondeductible Expenses", &ProfitBucket::nondeductibleExpenses, 0xf4a582},
}};
constexpr QRgb kNetProfitColour = 0x1f4e9c;
constexpr QRgb kTextColour = 0x303030;
constexpr QRgb kGridColour = 0xdddddd;

QFont ChartFont(qreal pointSize, bool bold = false) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Each report title becomes one centred line of the chart's title. The titles are HTML-escaped
// because the title is rich text with <center> and <br>, where an ampersand or an angle bracket
// would be read as markup.
QString ChartTitle(const ReportDocument& doc) {
    QStringList lines;
    for (const std::string& title : doc.Titles)
        lines << ReportText(title).toHtmlEscaped();
    return QStringLiteral("<center>%1</center>").arg(lines.join(QStringLiteral("<br>")));
}

// One QBarSet per kind, in kBarKinds order, each holding one value per bar, so bar i of every set
// lines up on category i of the date axis. A bar width of 0.8 leaves a gap between groups.
QBarSeries* NewBarSeries(const std::vector<ProfitBucket>& bars) {
    auto* series = new QBarSeries;
    for (const BarKind& kind : kBarKinds) {
        auto* set = new QBarSet(QString::fromLatin1(kind.name));
        set->setColor(QColor(kind.colour));
        set->setBorderColor(QColor(kind.colour));
        for (const ProfitBucket& bar : bars)
            set->append(bar.*kind.amount);
        series->append(set);
    }
    series->setBarWidth(0.8);
    return series;
}

QLineSeries* NewNetProfitLine(const std::vector<ProfitBucket>& bars) {
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Net Profit"));
    line->setPen(QPen(QColor(kNetProfitColour), 3));
    // A point on every bar while there is room for it.
    line->setPointsVisible(bars.size() <= kMaxMarkedBars);
    line->setMarkerSize(6);
    for (std::size_t i = 0; i < bars.size(); ++i)
        line->append(static_cast<qreal>(i), bars[i].netProfit);
    return line;
}

void StyleAxis(QAbstractAxis& axis) {
    axis.setLabelsFont(ChartFont(10));
    axis.setLabelsColor(QColor(kTextColour));
    axis.setTitleFont(ChartFont(11));
    axis.setTitleBrush(QColor(kTextColour));
    axis.setLinePenColor(QColor(kTextColour));
    axis.setGridLineColor(QColor(kGridColour));
    axis.setTruncateLabels(false);
}

// The bars stand on the whole numbers 0, 1, ...; a date under every so many of them,
// counted back from the last, so that the latest date is always shown.
QCategoryAxis* NewDateAxis(const std::vector<ProfitBucket>& bars, const Locale& locale,
                           const QString& title) {
    auto* axis = new QCategoryAxis;
    StyleAxis(*axis);
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    // Bars must not be empty, which NewProfitChart ensures, or every would be 0. With 30 bars,
    // every = (30 + 11) / 12 = 3 and the first label is at 29 % 3 = 2, giving labels at 2, 5, ...,
    // 29. With 12 or fewer bars, every is 1 and each bar is labelled.
    const int count = static_cast<int>(bars.size());
    const int every = (count + kMaxDateLabels - 1) / kMaxDateLabels;
    axis->setStartValue(-0.5);
    for (int i = (count - 1) % every; i < count; i += every)
        axis->append(ReportText(ShortDateText(bars[static_cast<std::size_t>(i)].end, locale)), i);
    // Half a category of margin on each side keeps bar 0 and the last bar centred on their labels;
    // NewZeroLine spans the same range.
    axis->setRange(-0.5, count - 0.5);
    return axis;
}

// Round amounts in the locale's format, with the decimals only where the steps need them.
QCategoryAxis* NewAmountAxis(const std::vector<ProfitBucket>& bars, const Locale& locale) {
    double smallest = 0;
    double largest = 0;
    for (const ProfitBucket& bar : bars) {
        for (double amount : {bar.taxableIncome, bar.nontaxableIncome, bar.deductibleExpenses,
                              bar.nondeductibleExpenses, bar.netProfit}) {
            smallest = std::min(smallest, amount);
            largest = std::max(largest, amount);
        }
    }
    const AmountScale scale = ScaleForAmounts(smallest, largest, kMaxAmountSteps);
    auto* axis = new QCategoryAxis;
    StyleAxis(*axis);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A step below one needs cents on the labels. For example, an all-zero report gets an axis
    // from 0 to 1 in steps of 0.2, labelled 0.00 to 1.00.
    const char* format = scale.step < 1 ? "%.2n" : "%.0n";
    // The quotient is meant to be whole but may miss by rounding, so it is rounded and not
    // truncated. With low -200, high 1000 and step 200 it gives 6, so seven labels from -200 to
    // 1000.
    const int steps = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
    // A label shows at the end of its category: the lowest amount ends one below it.
    axis->setStartValue(scale.low - scale.step);
    for (int i = 0; i <= steps; ++i) {
        const double amount = scale.low + i * scale.step;
        axis->append(ReportText(FormatNumber(format, amount, locale)), amount);
    }
    axis->setRange(scale.low, scale.high);
    return axis;
}

// Where gains end and losses begin, darker than the grid.
QLineSeries* NewZeroLine(std::size_t barCount) {
    auto* line = new QLineSeries;
    line->setPen(QPen(QColor(kTextColour), 1));
    line->append(-0.5, 0);
    line->append(static_cast<qreal>(barCount) - 0.5, 0);
    return line;
}

void AddSeries(QChart& chart, QAbstractSeries* series, QAbstractAxis* dates,
               QAbstractAxis* amounts) {
    // A series must be in the chart before attachAxis, and the axes must already be added with
    // addAxis, which NewProfitChart does first.
    chart.addSeries(series);
    series->attachAxis(dates);
    series->attachAxis(amounts);
}

// What a chart is saved as: the file's suffix and how the picture is written.
struct ChartFileFormat {
    ChartFormat format;
    const char* suffix;
    bool (*write)(QGraphicsScene& scene, QIODevice& out, const QString& title);
};

bool WritePng(QGraphicsScene& scene, QIODevice& out, const QString&) {
    // The image is 1600 x 900 pixels, but its device pixel ratio of 4/3 lets the painter work in
    // the 1200 x 675 layout units. The scene thus renders at the size it was laid out in while
    // every pixel is used, on a white background.
    QImage image((kChartSize * kPngScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPngScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(), kChartSize), scene.sceneRect());
    painter.end();
    return image.save(&out, "PNG");
}

bool WritePdf(QGraphicsScene& scene, QIODevice& out, const QString& title) {
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("PLR"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    // Text is measured on the screen when the chart is laid out; at the screen's resolution
    // the page's text comes out the size the layout made room for.
    const QScreen* screen = QApplication::primaryScreen();
    writer.setResolution(screen ? qRound(screen->logicalDotsPerInchY()) : 96);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart is scaled to the page's printable viewport, keeping its shape, and centred there,
    // so any spare space is split evenly on both sides.
    QSizeF size = kChartSize.scaled(painter.viewport().size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(painter.viewport()).center());
    scene.render(&painter, target, scene.sceneRect());
    return painter.end();
}

constexpr std::array<ChartFileFormat, 2> kFileFormats = {{
    {ChartFormat::Png, "png", WritePng},
    {ChartFormat::Pdf, "pdf", WritePdf},
}};

} // namespace

std::unique_ptr<QChart> NewProfitChart(const ReportDocument& doc) {
    if (!IsProfitDocument(doc))
        throw std::runtime_error("Only the weekly and monthly profit reports have a chart.");
    const std::vector<ProfitBucket> buckets = ProfitBuckets(doc);
    if (buckets.empty())
        throw std::runtime_error("The profit report has no weeks or months to chart.");
    // For example, 200 weekly buckets need at least 4 a bar to stay within 60 bars. 4 weeks is an
    // allowed span, so the chart gets 50 bars.
    const std::size_t perBar = BucketsPerBar(doc, buckets.size(), kMaxChartBars);
    const std::vector<ProfitBucket> bars = SumBuckets(buckets, perBar);

    auto chart = std::make_unique<QChart>();
    chart->setTitle(ChartTitle(doc));
    chart->setTitleFont(ChartFont(14, true));
    chart->setTitleBrush(QColor(kTextColour));
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    auto* dates = NewDateAxis(bars, doc.locale(), ReportText(DateAxisTitle(doc, perBar)));
    auto* amounts = NewAmountAxis(bars, doc.locale());
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    AddSeries(*chart, NewBarSeries(bars), dates, amounts);
    QLineSeries* zero = NewZeroLine(bars.size());
    AddSeries(*chart, zero, dates, amounts);
    AddSeries(*chart, NewNetProfitLine(bars), dates, amounts);
    // The zero line has no name; its one legend marker is hidden so that the legend lists only the
    // four bar kinds and net profit.
    chart->legend()->markers(zero).constFirst()->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(ChartFont(10));
    chart->legend()->setLabelColor(QColor(kTextColour));
    return chart;
}

std::optional<ChartFormat> ChartFormatOfFile(const QString& file) {
    // Only the text after the last dot counts, compared in lower case, so "Chart.PNG" is a PNG and
    // "chart.png.txt" matches nothing.
    const QString suffix = QFileInfo(file).suffix().toLower();
    const auto kind = std::ranges::find_if(
        kFileFormats, [&](const ChartFileFormat& f) { return suffix == QLatin1String(f.suffix); });
    if (kind == kFileFormats.end())
        return std::nullopt;
    return kind->format;
}

bool SaveProfitChart(const ReportDocument& doc, const QString& file, QString& error) {
    const std::optional<ChartFormat> format = ChartFormatOfFile(file);
    if (!format) {
        error = QStringLiteral("Cannot save the chart as \"%1\": the file name must end in "
                               ".png or .pdf.")
                    .arg(file);
        return false;
    }
    return SaveProfitChart(doc, file, *format, error);
}

bool SaveProfitChart(const ReportDocument& doc, const QString& file, ChartFormat format,
                     QString& error) {
    // The find cannot miss: kFileFormats has an entry for both ChartFormat values.
    const ChartFileFormat& kind =
        *std::ranges::find(kFileFormats, format, &ChartFileFormat::format);
    std::unique_ptr<QChart> chart;
    try {
        chart = NewProfitChart(doc);
    } catch (const std::exception& failure) {
        error = ReportText(failure.what());
        return false;
    }
    QString title;
    for (const std::string& line : doc.Titles)
        title += (title.isEmpty() ? QString() : QStringLiteral(" ")) + ReportText(line);

    QGraphicsScene scene;
    // The chart is laid out at kChartSize before it enters the scene, and the scene rectangle is
    // the same, so both writers render exactly the chart's area. The scene owns the released chart
    // and deletes it at scope end.
    chart->setGeometry(QRectF(QPointF(), kChartSize));
    scene.addItem(chart.release());
    scene.setSceneRect(QRectF(QPointF(), kChartSize));
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit. Returning
    // without a commit, after open, the writer or commit fails, discards that file and leaves any
    // existing one as it was.
    if (!out.open(QIODevice::WriteOnly) || !kind.write(scene, out, title) || !out.commit()) {
        error = QStringLiteral("Cannot write the chart to \"%1\": %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

} // namespace plr

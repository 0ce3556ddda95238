// The profit chart: what it draws from a profit report's document, the PNG and PDF files it
// saves, and its window.
#include "reports/ProfitChart.h"
#include "reports/ProfitChartU.h"

#include "ProfitDocuments.h"
#include "RecordedMessages.h"
#include "TestDir.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>

namespace plr {
namespace {

// Dates are day-first with '.' separators and decimals use ','. This shows whether the chart
// follows the document's locale rather than the default: 1/31/97 becomes 31.01.1997 and 5,000
// becomes 5.000.
Locale CommaLocale() {
    Locale locale;
    locale.shortDateFormat = "dd.mm.yyyy";
    locale.dateSeparator = '.';
    locale.decimalSeparator = ',';
    locale.thousandsSeparator = '.';
    return locale;
}

// Pointers into a chart, which owns its series and axes; they stay valid only while that chart
// lives.
struct ChartParts {
    // Keyed by bar set label, such as "Taxable Income".
    std::map<QString, QBarSet*> bars;
    QLineSeries* netProfit = nullptr;
    QCategoryAxis* dates = nullptr;
    QCategoryAxis* amounts = nullptr;
};

// Every bar set of every bar series is filed under its label, the series named "Net Profit" is
// taken as the line, and other series are ignored. An axis pointer is null when the chart has no
// axis in that direction or its first one is not a category axis, since both value(0) on an empty
// list and a failed qobject_cast give null.
ChartParts PartsOf(QChart& chart) {
    ChartParts parts;
    for (QAbstractSeries* series : chart.series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets())
                parts.bars[set->label()] = set;
        } else if (series->name() == "Net Profit") {
            parts.netProfit = qobject_cast<QLineSeries*>(series);
        }
    }
    parts.dates = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0));
    parts.amounts = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Vertical).value(0));
    return parts;
}

class ProfitChart : public ::testing::Test {
  protected:
    // The chart classes need the shared application object before anything is built.
    void SetUp() override { test::TestApplication(); }
    test::TestDir dir;
};

// There are four bar sets of twelve monthly values, indexed from January, so at(5) is June; the
// line holds each month's net profit.
TEST_F(ProfitChart, OfAYearOfMonthsHasABarOfEachKindAndAPointAMonth) {
    ReportDocument doc;
    test::BuildProfitDocument(doc, test::ProfitKind::Monthly, Locale::Default(),
                              test::YearOfMonths());

    const std::unique_ptr<QChart> chart = NewProfitChart(doc);
    const ChartParts parts = PartsOf(*chart);

    // The period starts 30 days before the first month's end of 1/31/97, which gives 1/1/97.
    EXPECT_EQ(chart->title(), "<center>Profit Report<br>for 1/1/97 through 12/31/97</center>");
    ASSERT_EQ(parts.bars.size(), 4u);
    for (const auto& [name, set] : parts.bars)
        EXPECT_EQ(set->count(), 12) << name.toStdString();
    EXPECT_DOUBLE_EQ(parts.bars.at("Taxable Income")->at(5), 16750.50);
    EXPECT_DOUBLE_EQ(parts.bars.at("Deductible Expenses")->at(3), 15800);
    EXPECT_DOUBLE_EQ(parts.bars.at("Nontaxable Income")->at(11), 2200);
    EXPECT_DOUBLE_EQ(parts.bars.at("Nondeductible Expenses")->at(0), 350.25);
    ASSERT_NE(parts.netProfit, nullptr);
    ASSERT_EQ(parts.netProfit->count(), 12);
    EXPECT_DOUBLE_EQ(parts.netProfit->at(0).y(), 8749.25); // 12500 - 4200.50 + 800 - 350.25
    EXPECT_DOUBLE_EQ(parts.netProfit->at(3).y(), -3600);   // 13100 - 15800 - 900

    ASSERT_NE(parts.dates, nullptr);
    EXPECT_EQ(parts.dates->categoriesLabels(),
              QStringList({"1/31/97", "2/28/97", "3/31/97", "4/30/97", "5/31/97", "6/30/97",
                           "7/31/97", "8/31/97", "9/30/97", "10/31/97", "11/30/97", "12/31/97"}));
    EXPECT_EQ(parts.dates->titleText(), "Month Ending");
    ASSERT_NE(parts.amounts, nullptr);
    // From the April loss of 3,600 to December's income of 21,600.
    EXPECT_EQ(parts.amounts->categoriesLabels(),
              QStringList({"-5,000", "0", "5,000", "10,000", "15,000", "20,000", "25,000"}));
}

TEST_F(ProfitChart, WritesDatesAndAmountsInTheDocumentsLocale) {
    ReportDocument doc;
    test::BuildProfitDocument(doc, test::ProfitKind::Monthly, CommaLocale(), test::YearOfMonths());

    const std::unique_ptr<QChart> chart = NewProfitChart(doc);
    const ChartParts parts = PartsOf(*chart);

    EXPECT_DOUBLE_EQ(parts.bars.at("Taxable Income")->at(5), 16750.50);
    EXPECT_EQ(parts.dates->categoriesLabels().constFirst(), "31.01.1997");
    EXPECT_EQ(parts.amounts->categoriesLabels(),
              QStringList({"-5.000", "0", "5.000", "10.000", "15.000", "20.000", "25.000"}));
}

// A thousand weekly rows are too many bars, so weeks are summed in 26s with the short bar first:
// 12 + 38 × 26 = 1000.
TEST_F(ProfitChart, OfTwentyYearsOfWeeksSumsHalfYearsToABar) {
    ReportDocument doc;
    test::BuildProfitDocument(doc, test::ProfitKind::Weekly, Locale::Default(),
                              test::ThousandWeeks());

    const std::unique_ptr<QChart> chart = NewProfitChart(doc);
    const ChartParts parts = PartsOf(*chart);

    // 1000 weeks: a first bar of 12 weeks, then 38 of 26.
    EXPECT_EQ(parts.bars.at("Taxable Income")->count(), 39);
    EXPECT_EQ(parts.netProfit->count(), 39);
    EXPECT_EQ(parts.dates->titleText(), "Week Ending (each bar sums 26 weeks)");
    const QStringList dates = parts.dates->categoriesLabels();
    // Not every bar gets a date label; here there are at most twelve.
    EXPECT_LE(dates.size(), 12);
    // The last week ends 7 January 1997 + 999 weeks.
    EXPECT_EQ(dates.constLast(), "3/1/16");
}

TEST_F(ProfitChart, SavedAsPngIsAPictureWithEveryColour) {
    ReportDocument doc;
    test::BuildProfitDocument(doc, test::ProfitKind::Monthly, Locale::Default(),
                              test::YearOfMonths());
    const QString file = QString::fromStdString((dir / "chart.png").string());
    // A file already at the path must be replaced, since the PNG read back afterwards has to load.
    std::ofstream(dir / "chart.png") << "an older file";

    QString error;
    ASSERT_TRUE(SaveProfitChart(doc, file, error)) << error.toStdString();

    QImage image;
    ASSERT_TRUE(image.load(file, "PNG"));
    EXPECT_EQ(image.size(), QSize(1600, 900));
    // Colours are counted without the alpha byte. Each of the five series colours must cover more
    // than 100 pixels, which shows every series was drawn.
    std::map<QRgb, int> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++pixels[image.pixel(x, y) & 0xffffff];
    // Taxable and nontaxable income, deductible and nondeductible expenses, net profit.
    for (QRgb colour : {0x2e7d32u, 0x9ccc65u, 0xc62828u, 0xf4a582u, 0x1f4e9cu})
        EXPECT_GT(pixels[colour], 100) << std::hex << colour;
}

TEST_F(ProfitChart, SavedAsPdfIsOneLandscapePage) {
    ReportDocument doc;
    test::BuildProfitDocument(doc, test::ProfitKind::Weekly, Locale::Default(),
                              test::ThousandWeeks());
    // The upper-case .PDF suffix still chooses PDF.
    const QString file = QString::fromStdString((dir / "chart.PDF").string());

    QString error;
    ASSERT_TRUE(SaveProfitChart(doc, file, error)) << error.toStdString();

    // pdfinfo is run directly, so the test needs poppler-utils on the path.
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {file});
    ASSERT_TRUE(pdfinfo.waitForFinished()) << "pdfinfo (poppler-utils) did not run";
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    EXPECT_EQ(pdfinfo.exitCode(), 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    // 842 x 595 points is an A4 page turned to landscape.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Profit Report for 1/1/97")))
        << info.toStdString();
}

// With the format given, the name's suffix is not checked, so chart.out is still a 1600 by 900
// PNG.
TEST_F(ProfitChart, SavedInAGivenFormatTakesAnyFileName) {
    ReportDocument doc;
    test::BuildProfitDocument(doc, test::ProfitKind::Monthly, Locale::Default(),
                              test::YearOfMonths());
    const QString file = QString::fromStdString((dir / "chart.out").string());

    QString error;
    ASSERT_TRUE(SaveProfitChart(doc, file, ChartFormat::Png, error)) << error.toStdString();

    EXPECT_EQ(QImage(file, "PNG").size(), QSize(1600, 900));
    // The format comes from the last suffix in any letter case, and a name that is only "png" has
    // no suffix.
    EXPECT_EQ(ChartFormatOfFile("a/b.Png"), ChartFormat::Png);
    EXPECT_EQ(ChartFormatOfFile("b.pdf"), ChartFormat::Pdf);
    EXPECT_EQ(ChartFormatOfFile("b.pdf.txt"), std::nullopt);
    EXPECT_EQ(ChartFormatOfFile("png"), std::nullopt);
}

// Each failure must return false, give its reason, and leave no file at the path.
TEST_F(ProfitChart, SaveFailuresSayWhyAndLeaveNoFile) {
    ReportDocument profit;
    test::BuildProfitDocument(profit, test::ProfitKind::Monthly, Locale::Default(),
                              test::YearOfMonths());
    ReportDocument summary;
    // Six columns in 76 places is not a profit report's layout, so this document has no chart.
    summary.ReportWidth = 76;
    summary.ColumnCount = 6;
    summary.StartReport({});
    summary.NewLine();

    struct Case {
        const ReportDocument& doc;
        std::string name;
        QString error;
    };
    // The missing directory's message goes on with the system's reason, so only the start of each
    // message is compared.
    const QString noDir = QString::fromStdString((dir / "missing" / "chart.png").string());
    const QString jpg = QString::fromStdString((dir / "chart.jpg").string());
    for (const Case& c : std::vector<Case>{
             {profit, "chart.jpg",
              "Cannot save the chart as \"" + jpg + "\": the file name must end in .png or .pdf."},
             {profit, "missing/chart.png", "Cannot write the chart to \"" + noDir + "\": "},
             {summary, "summary.png", "Only the weekly and monthly profit reports have a chart."},
         }) {
        const QString file = QString::fromStdString((dir / c.name).string());
        QString error;
        EXPECT_FALSE(SaveProfitChart(c.doc, file, error)) << c.name;
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(file)) << c.name;
    }
}

// Column 2 holds "   12.3x", and the message must quote it without its leading blanks.
TEST_F(ProfitChart, NamesTheAmountItCannotRead) {
    ReportDocument doc;
    doc.ReportWidth = 99;
    doc.ColumnCount = 8;
    doc.StartReport({});
    doc.ColumnCodes = {"L00", "R29", "R43", "R57", "R71", "R85", "R99"};
    doc.NewLine();
    for (int c = 0; c < 7; ++c)
        doc.WriteCell(c, c == 2 ? "   12.3x" : "1.00");
    doc.MarkDataRow(EncodeDate(1997, 1, 31));

    QString error;
    EXPECT_FALSE(SaveProfitChart(doc, QString::fromStdString((dir / "c.png").string()), error));
    EXPECT_EQ(error, "The profit report's amount '12.3x' cannot be read");
}

// The save dialog answered from a script, the questions remembered.
class ScriptedFiles final : public FileDialogs {
  public:
    struct Question {
        QString caption, filter, suffix;
    };

    // The chart window only saves, so any open request fails the test.
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override {
        ADD_FAILURE() << "the chart opens no file";
        return std::nullopt;
    }
    std::optional<QString> saveFile(QWidget*, const QString& caption, const QString&,
                                    const QString& filter, const QString& suffix) override {
        asked.push_back({caption, filter, suffix});
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Answers are used front to back, and a nullopt entry also stands for a cancel.
    std::deque<std::optional<QString>> answers;
    std::vector<Question> asked;
};

class ProfitChartWindow : public ProfitChart {
  protected:
    // The monthly document is built after the base SetUp has made the application object.
    void SetUp() override {
        ProfitChart::SetUp();
        test::BuildProfitDocument(doc, test::ProfitKind::Monthly, Locale::Default(),
                                  test::YearOfMonths());
    }

    QString Path(const std::string& name) const {
        return QString::fromStdString((dir / name).string());
    }

    // Throws instead of returning null, so a renamed button fails the test with its name rather
    // than dereferencing null.
    static QPushButton& Button(QWidget& window, const char* name) {
        auto* button = window.findChild<QPushButton*>(name);
        if (!button)
            throw std::runtime_error(std::string("no button ") + name);
        return *button;
    }

    ReportDocument doc;
    test::RecordedMessages messages;
    ScriptedFiles files;
};

// The chart is shown in a QChartView named ChartView, and Close hides the dialog and accepts it.
TEST_F(ProfitChartWindow, ShowsTheChartOverItsButtons) {
    TProfitChart window(doc, messages, files);

    EXPECT_EQ(window.windowTitle(), "Profit Chart");
    auto* view = window.findChild<QChartView*>("ChartView");
    ASSERT_NE(view, nullptr);
    const ChartParts parts = PartsOf(*view->chart());
    EXPECT_EQ(parts.bars.size(), 4u);
    ASSERT_NE(parts.netProfit, nullptr);
    EXPECT_EQ(parts.netProfit->count(), 12);
    EXPECT_EQ(Button(window, "BtnSavePng").text(), "Save as &PNG...");
    EXPECT_EQ(Button(window, "BtnSavePdf").text(), "Save as P&DF...");
    EXPECT_EQ(Button(window, "BtnClose").text(), "&Close");

    window.show();
    Button(window, "BtnClose").click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Each click takes the next answer, the PNG first and then the PDF. The PDF is recognized by its
// %PDF- header, and a successful save shows no message.
TEST_F(ProfitChartWindow, SavesThePictureKindOfItsButton) {
    TProfitChart window(doc, messages, files);
    files.answers = {Path("year.png"), Path("year.pdf")};

    Button(window, "BtnSavePng").click();
    Button(window, "BtnSavePdf").click();

    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_EQ(files.asked[0].caption, "Save Chart as PNG");
    EXPECT_EQ(files.asked[0].filter, "PNG pictures (*.png)");
    EXPECT_EQ(files.asked[0].suffix, "png");
    EXPECT_EQ(files.asked[1].caption, "Save Chart as PDF");
    EXPECT_EQ(files.asked[1].filter, "PDF documents (*.pdf)");
    EXPECT_EQ(files.asked[1].suffix, "pdf");
    EXPECT_FALSE(QImage(Path("year.png"), "PNG").isNull());
    QFile pdf(Path("year.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(messages.shown.empty());
}

// With no answers the dialog counts as cancelled: one question is asked, the directory stays empty
// and no message is shown.
TEST_F(ProfitChartWindow, CancelledSavesNothing) {
    TProfitChart window(doc, messages, files);

    Button(window, "BtnSavePng").click();

    EXPECT_EQ(files.asked.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(messages.shown.empty());
}

// The save error is shown as a single Ok-only warning that starts with SaveProfitChart's text for
// a missing directory.
TEST_F(ProfitChartWindow, AFailedSaveIsAWarning) {
    TProfitChart window(doc, messages, files);
    files.answers = {Path("missing/year.pdf")};

    Button(window, "BtnSavePdf").click();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    const std::string expected =
        "Cannot write the chart to \"" + Path("missing/year.pdf").toStdString() + "\": ";
    EXPECT_EQ(messages.shown[0].text.substr(0, expected.size()), expected);
}

// For a document it cannot chart, ShowProfitChart opens no window and instead shows the warning
// through messages; here it is given no parent.
TEST_F(ProfitChartWindow, OfADocumentWithoutAChartIsAWarningInstead) {
    ReportDocument summary;
    summary.ReportWidth = 76;
    summary.ColumnCount = 6;
    summary.StartReport({});

    ShowProfitChart(summary, messages, nullptr);

    ASSERT_EQ(messages.texts(),
              std::vector<std::string>{"Only the weekly and monthly profit reports have a chart."});
    EXPECT_EQ(messages.shown[0].type, MsgType::Warning);
}

} // namespace
} // namespace plr

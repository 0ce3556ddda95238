// Drawing a report: the layout arithmetic worked out by hand, the shrinking of the font with
// a stand-in measure, rows drawn into an image (rules, separators, bold rows, empty cells),
// and whole documents written as PDF files and read back with poppler's tools.
#include "reports/ReportPainter.h"

#include "PdfTools.h"
#include "RecordedMessages.h"
#include "ReportDocs.h"
#include "TestDir.h"

#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>

namespace plr {
namespace {

using test::CommandOutput;
using test::FillNumberedRows;
using test::FillReport;
using test::Find;
using test::PdfPages;
using test::PdfText;
using test::PdfWords;
using test::Quoted;
using test::TestApplication;
using test::TestDir;
using test::Word;

// ---- Arithmetic

TEST(ReportLayoutArithmetic, AverageCharWidthCutsTheFractionOff) {
    // The expected values follow a division by 27 that drops the remainder: 189 and 215 both give
    // 7, and only 216 reaches 8.
    EXPECT_EQ(AverageCharWidth(27 * 7), 7);
    EXPECT_EQ(AverageCharWidth(27 * 7 + 26), 7);
    EXPECT_EQ(AverageCharWidth(27 * 8), 8);
}

// Each margin is half the drawing width less half of reportWidth × charWidth, worked with
// fractions and cut towards zero. A negative margin is kept, meaning the report is wider than the
// drawing and spills past both edges alike.
TEST(ReportLayoutArithmetic, LeftMarginCentresTheReport) {
    struct Case {
        int drawingWidth, reportWidth, charWidth, leftMargin;
    };
    const Case cases[] = {
        {800, 76, 7, 134},  // 400 - 266
        {801, 73, 7, 145},  // 400.5 - 255.5
        {784, 99, 8, -4},   // 392 - 396: a page 8 pixels too wide overflows both sides
        {300, 99, 5, -97},  // 150 - 247.5 = -97.5, cut off towards zero
        {1000, 40, 9, 320}, // 500 - 180
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredLeftMargin(c.drawingWidth, c.reportWidth, c.charWidth), c.leftMargin)
            << c.drawingWidth << " " << c.reportWidth << " " << c.charWidth;
}

// Column n lies at leftMargin + n × charWidth. 'L' starts the text there, 'R' ends it there and
// 'C' centres it there with the half width cut down, so C10 with width 31 gives 110 − 15 = 95.
// Nothing clamps the result, so R2 with a 200-pixel text gives 54 − 200 = −146.
TEST(ReportLayoutArithmetic, TextsArePlacedByTheirCellLetter) {
    ReportLayout layout;
    layout.charWidth = 7;
    layout.leftMargin = 40;
    struct Case {
        char letter;
        int column, textWidth, x;
    };
    const Case cases[] = {
        {'L', 0, 50, 40},    {'L', 10, 50, 110},
        {'R', 10, 30, 80},   {'R', 76, 91, 481}, // 76 × 7 + 40 - 91
        {'C', 10, 31, 95},                       // 110 - 15
        {'C', 36, 100, 242}, {'R', 2, 200, -146},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextLeft(layout, c.letter, c.column, c.textWidth), c.x)
            << c.letter << c.column << " width " << c.textWidth;
}

// The result is how many whole lines fit: 600 / 16 = 37.5 gives 37, as 592 / 16 does. A height
// below one line gives 0, and a zero line height gives 0 rather than dividing by zero.
TEST(ReportLayoutArithmetic, WholeRowsCutTheFractionOff) {
    EXPECT_EQ(WholeRows(600, 16), 37);
    EXPECT_EQ(WholeRows(592, 16), 37);
    EXPECT_EQ(WholeRows(15, 16), 0);
    EXPECT_EQ(WholeRows(600, 0), 0);
}

// ---- Shrinking, with a measure that makes a character as wide as the font has points

struct ShrinkCase {
    const char* name;
    double startPoints;
    double floorPoints;
    // The measure accepts a candidate when reportWidth × points ≤ width, so each character counts
    // one pixel per point.
    int reportWidth;
    int width;
    double finalPoints;
};

class ShrinkFontTest : public ::testing::TestWithParam<ShrinkCase> {
  protected:
    QApplication& app = TestApplication();
};

// The measure records each size it is asked about, so the test checks where shrinking stops, that
// the candidates fall by exactly one point, and that the family is kept.
TEST_P(ShrinkFontTest, ShrinksOnePointAtATimeUntilItFitsOrReachesTheFloor) {
    const ShrinkCase& c = GetParam();
    QFont font("DejaVu Sans");
    font.setPointSizeF(c.startPoints);
    std::vector<double> tried;
    const QFont shrunk = ShrinkFont(font, c.floorPoints, [&](const QFont& candidate) {
        tried.push_back(candidate.pointSizeF());
        return c.reportWidth * candidate.pointSizeF() <= c.width;
    });
    EXPECT_DOUBLE_EQ(shrunk.pointSizeF(), c.finalPoints);
    EXPECT_EQ(shrunk.family(), font.family());
    for (std::size_t i = 1; i < tried.size(); ++i)
        EXPECT_DOUBLE_EQ(tried[i - 1] - tried[i], 1) << "one point at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShrinkFontTest,
    ::testing::Values(
        // 99 × 7 = 693 fits 700; the screen stops at 8 (792 still too wide), paper goes on.
        ShrinkCase{"ScreenStopsAt8", 12, kScreenMinimumPointSize, 99, 700, 8},
        ShrinkCase{"PaperGoesBelow8", 12, kPaperMinimumPointSize, 99, 700, 7},
        // 99 × 6 = 594 does not fit 500: paper stops at its floor too.
        ShrinkCase{"PaperStopsAt6", 12, kPaperMinimumPointSize, 99, 500, 6},
        ShrinkCase{"FitsAsItIs", 10, kScreenMinimumPointSize, 76, 800, 10},
        // 73 × 10 = 730 > 700, 73 × 9 = 657 fits.
        ShrinkCase{"OneStep", 10, kScreenMinimumPointSize, 73, 700, 9},
        // Already below the floor: kept as it is.
        ShrinkCase{"BelowTheFloorIsKept", 7, kScreenMinimumPointSize, 99, 100, 7},
        // 10.5, 9.5, 8.5, then 8 rather than 7.5.
        ShrinkCase{"NeverBelowTheFloor", 10.5, kScreenMinimumPointSize, 99, 100, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// With every candidate accepted nothing shrinks, so only the conversion shows: a font set to 16
// pixels has no point size of its own, and comes back at 16 × 72 / 96 = 12 points.
TEST(ShrinkFont, FontSizedInPixelsIsGivenPoints) {
    TestApplication();
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    const QFont shrunk = ShrinkFont(font, 8, [](const QFont&) { return true; });
    EXPECT_DOUBLE_EQ(shrunk.pointSizeF(), 12);
}

// ---- Drawing into an image

QImage WhiteImage(int width, int height) {
    // Font metrics taken on this image use the resolution set below, so sizes in pixels do not
    // follow the screen of the machine running the tests.
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 per inch
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// The x of the dark pixels on one line of the image.
std::vector<int> DarkOnLine(const QImage& image, int y) {
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (Dark(image, x, y))
            xs.push_back(x);
    return xs;
}

// Counts every dark pixel on the lines from top up to, but not including, bottom, as the amount of
// ink in a band of rows.
int DarkInBand(const QImage& image, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        count += static_cast<int>(DarkOnLine(image, y).size());
    return count;
}

// Draw lays the document out for a 600 × 300 image at the screen floor and keeps that layout in
// the layout member, so pixels are compared with the margins and line height that drew them; each
// call replaces it.
class ReportDrawingTest : public ::testing::Test {
  protected:
    QImage Draw(const ReportDocument& doc) {
        QImage image = WhiteImage(600, 300);
        layout = LayOutReport(font, doc.ReportWidth, image.width(), image, kScreenMinimumPointSize);
        QPainter painter(&image);
        ReportPainter(painter, layout).DrawRows(doc, 0, doc.LastRow, 0);
        return image;
    }

    QApplication& app = TestApplication();
    QFont font{"DejaVu Sans", 10};
    ReportLayout layout;
};

TEST_F(ReportDrawingTest, RuleSpansTheReportWidthAndSeparatorTheDrawingWidth) {
    ReportDocument doc;
    FillReport(doc, 40, 3,
               {{"L00Page 1", "R4003/31/26", ""},
                {"EJECT", "", ""},
                {"R05Acnt.", "L10Account Name", "U"},
                {"", "", ""}});
    const QImage image = Draw(doc);
    ASSERT_GT(layout.leftMargin, 0);
    ASSERT_LT(layout.rightEdge, image.width() - 1);

    // Row 2 carries the U attribute, and its rule lies on the line where row 3 begins, 3 ×
    // lineHeight down.
    const std::vector<int> rule = DarkOnLine(image, 3 * layout.lineHeight);
    ASSERT_FALSE(rule.empty());
    // From the left margin up to the right edge, without it: 40 character widths.
    EXPECT_EQ(rule.front(), layout.leftMargin);
    EXPECT_EQ(rule.back(), layout.rightEdge - 1);
    // First pixel, last pixel and count together prove the rule is unbroken and that rightEdge is
    // leftMargin + 40 × charWidth, the first pixel past the report.
    EXPECT_EQ(rule.size(), static_cast<std::size_t>(40 * layout.charWidth));

    // The EJECT in row 1 is drawn across the middle of that row and nearly the whole image width;
    // fewer than three quarters of the pixels being dark shows it is not solid.
    const std::vector<int> separator = DarkOnLine(image, layout.lineHeight + layout.lineHeight / 2);
    ASSERT_FALSE(separator.empty());
    EXPECT_LE(separator.front(), 3);
    EXPECT_GE(separator.back(), image.width() - 4);
    EXPECT_LT(separator.size(), static_cast<std::size_t>(image.width() * 3 / 4)) << "dotted";
}

// Only the first row's band is scanned, so the leftmost and rightmost ink belong to the L00 text
// and the R40 text.
TEST_F(ReportDrawingTest, TextsLieBetweenTheMarginsOfTheirColumns) {
    ReportDocument doc;
    FillReport(doc, 40, 3, {{"L00Page 1", "R40wide date", ""}});
    const QImage image = Draw(doc);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < layout.lineHeight; ++y) {
        const std::vector<int> dark = DarkOnLine(image, y);
        if (!dark.empty()) {
            left = std::min(left, dark.front());
            right = std::max(right, dark.back());
        }
    }
    // "P" starts at the left margin, the date ends at the right edge (a glyph's side
    // bearing apart).
    EXPECT_GE(left, layout.leftMargin);
    EXPECT_LE(left, layout.leftMargin + 2);
    EXPECT_LE(right, layout.rightEdge);
    EXPECT_GE(right, layout.rightEdge - 3);
}

// The documents differ only in row 0's B attribute. Row 1 has column codes with no text, so its
// band must stay blank. Both are 40 columns wide, so layout after the second Draw still matches
// the first image.
TEST_F(ReportDrawingTest, BoldRowsHaveMoreInkAndEmptyCellsNone) {
    ReportDocument plain;
    FillReport(plain, 40, 3, {{"C20Expense Accounts", "", ""}, {"R19", "L26", ""}});
    ReportDocument bold;
    FillReport(bold, 40, 3, {{"C20Expense Accounts", "", "B"}, {"R19", "L26", ""}});
    const QImage plainImage = Draw(plain);
    const QImage boldImage = Draw(bold);
    const int plainInk = DarkInBand(plainImage, 0, layout.lineHeight);
    EXPECT_GT(plainInk, 0);
    EXPECT_GT(DarkInBand(boldImage, 0, layout.lineHeight), plainInk);
    EXPECT_EQ(DarkInBand(plainImage, layout.lineHeight, 2 * layout.lineHeight), 0);
}

TEST_F(ReportDrawingTest, CellTextsAreTableText) {
    // 0x80 is the euro sign in the code page of the tables.
    EXPECT_EQ(ReportText("\x80 5 caf\xE9"), QString::fromUtf8("€ 5 café"));
}

// Twelve points for 99 columns in 300 pixels shrinks to the screen floor and still does not fit;
// the layout keeps 8 points and lets the report overflow, with a negative margin and the right
// edge past the image, while drawingWidth stays 300.
TEST_F(ReportDrawingTest, WideReportOverflowsTheScreenAtEightPoints) {
    QImage narrow = WhiteImage(300, 100);
    const ReportLayout wide =
        LayOutReport(QFont("DejaVu Sans", 12), 99, narrow.width(), narrow, kScreenMinimumPointSize);
    EXPECT_DOUBLE_EQ(wide.font.pointSizeF(), 8);
    EXPECT_LT(wide.leftMargin, 0);
    EXPECT_GT(wide.rightEdge, narrow.width());
    EXPECT_EQ(wide.drawingWidth, 300);
}

// ---- Sheets

TEST(ReportSheets, LongestPageCountsTheRowsBetweenPageBreaks) {
    TestApplication();
    ReportDocument doc;
    FillNumberedRows(doc, 25, 10); // 10, EJECT, 10, EJECT, 5
    EXPECT_EQ(LongestPage(doc), 10);
    ReportDocument one;
    FillNumberedRows(one, 7);
    EXPECT_EQ(LongestPage(one), 7);
}

// A sheet must hold three lines above the first row plus the longest page of 60 rows. At 14 points
// that is too tall for 900 pixels, so the font shrinks, but not below the paper floor.
TEST(ReportSheets, FontShrinksUntilTheLongestPageFitsTheSheet) {
    TestApplication();
    ReportDocument doc;
    FillNumberedRows(doc, 120, 60);
    QImage sheet = WhiteImage(700, 900);
    const ReportLayout layout = LayOutSheets(doc, QFont("DejaVu Sans", 14), sheet);
    EXPECT_LT(layout.font.pointSizeF(), 14);
    EXPECT_GE(layout.font.pointSizeF(), kPaperMinimumPointSize);
    EXPECT_LE((3 + 60) * layout.lineHeight, sheet.height());
}

TEST(ReportSheets, ReportThatFitsKeepsItsFont) {
    TestApplication();
    ReportDocument doc;
    FillNumberedRows(doc, 30, 10);
    QImage sheet = WhiteImage(800, 1100);
    const ReportLayout layout = LayOutSheets(doc, QFont("DejaVu Sans", 10), sheet);
    EXPECT_DOUBLE_EQ(layout.font.pointSizeF(), 10);
}

// The expected count is the whole lines on the sheet less six: with 20-pixel lines it would be
// 1000 / 20 − 6 = 44.
TEST(ReportSheets, LinesPerPageLeavesSixLinesFree) {
    TestApplication();
    QImage sheet = WhiteImage(800, 1000);
    const QFont font("DejaVu Sans", 10);
    const int lineHeight = QFontMetrics(font, &sheet).height();
    ASSERT_GT(lineHeight, 10);
    EXPECT_EQ(MeasureLinesPerPage(font, sheet), 1000 / lineHeight - 6);
}

TEST(ReportSheets, DefaultPageIsLetterOrA4ByLocale) {
    const QPageLayout us =
        DefaultReportPageLayout(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(us.orientation(), QPageLayout::Portrait);
    const QPageLayout de = DefaultReportPageLayout(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(de.orientation(), QPageLayout::Portrait);
}

// ---- PDF files, read back with poppler-utils

class ReportPdfTest : public ::testing::Test {
  protected:
    // GTEST_SKIP in SetUp skips the body, so without the poppler tools these tests show as skipped
    // rather than failed.
    void SetUp() override {
        if (!test::HavePdfTools())
            GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh)";
    }

    QApplication& app = TestApplication();
    TestDir dir;
    // A Letter sheet is 612 points wide. Margins of 18 points all round let positions read back
    // from the PDF be checked in points.
    const QPageLayout letter{QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                             QMarginsF(18, 18, 18, 18), QPageLayout::Point};
    const QFont font{"DejaVu Sans", 10};
};

// Three pages of a 40-column report, each with its page line and two rows.
void FillThreePages(ReportDocument& doc) {
    test::ReportRows rows;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            rows.push_back({"EJECT", "", ""});
        rows.push_back({"L00Page " + std::to_string(page), "R4003/31/26", ""});
        rows.push_back({"C20Ledger", "", "B"});
        rows.push_back(
            {"L00first" + std::to_string(page), "R40amount" + std::to_string(page), "U"});
    }
    FillReport(doc, 40, 3, rows);
    doc.Titles = {"Ledger"};
}

// Three pages must make exactly three sheets, each with its own rows, and the EJECT marker must
// never be printed.
TEST_F(ReportPdfTest, EveryEjectBeginsASheet) {
    ReportDocument doc;
    FillThreePages(doc);
    const auto file = dir / "report.pdf";
    QString error;
    ASSERT_TRUE(WriteReportPdf(doc, font, letter, QString::fromStdString(file.string()), error))
        << error.toStdString();
    EXPECT_EQ(PdfPages(file), 3);
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PdfText(file, page);
        const std::string n = std::to_string(page);
        EXPECT_NE(text.find("Page " + n), std::string::npos) << text;
        EXPECT_NE(text.find("first" + n), std::string::npos) << text;
        EXPECT_NE(text.find("amount" + n), std::string::npos) << text;
        EXPECT_EQ(text.find("EJECT"), std::string::npos) << text;
    }
    EXPECT_NE(CommandOutput("pdfinfo " + Quoted(file)).find("Ledger"), std::string::npos);
}

TEST_F(ReportPdfTest, SheetsStartThreeLinesDownAndAreCentred) {
    ReportDocument doc;
    FillThreePages(doc);
    const auto file = dir / "report.pdf";
    QString error;
    ASSERT_TRUE(WriteReportPdf(doc, font, letter, QString::fromStdString(file.string()), error));
    // A 10-point line is about 11.6 points high: the first row's top is about 35 points
    // below the top margin of 18, on every sheet.
    double firstTop = 0;
    // Every sheet is checked against the first, so a top that drifts from sheet to sheet fails the
    // equality.
    for (int page = 1; page <= 3; ++page) {
        const std::vector<Word> words = PdfWords(file, page);
        const Word* pageWord = Find(words, "Page");
        const Word* date = Find(words, "03/31/26");
        ASSERT_TRUE(pageWord && date) << "page " << page;
        EXPECT_NEAR(pageWord->yMin, 18 + 35, 4) << "page " << page;
        if (page == 1)
            firstTop = pageWord->yMin;
        EXPECT_DOUBLE_EQ(pageWord->yMin, firstTop);
        // "Page" starts at the left margin, the date ends at the right edge: their middle
        // is the middle of the 612-point sheet, within a character's rounding.
        EXPECT_NEAR((pageWord->xMin + date->xMax) / 2, 306, 4);
    }
}

// A regular file lies where a directory is needed, so the PDF cannot be created. The call must
// fail, set error and leave no file.
TEST_F(ReportPdfTest, FileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    ReportDocument doc;
    FillThreePages(doc);
    std::ofstream(dir / "plain-file") << "x";
    const auto file = dir / "plain-file" / "report.pdf";
    QString error;
    EXPECT_FALSE(WriteReportPdf(doc, font, letter, QString::fromStdString(file.string()), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The old file holds no PDF, so reading three pages back shows the file was replaced.
TEST_F(ReportPdfTest, ReplacesAnOldFile) {
    ReportDocument doc;
    FillThreePages(doc);
    const auto file = dir / "report.pdf";
    std::ofstream(file) << "old contents that are no PDF";
    QString error;
    ASSERT_TRUE(WriteReportPdf(doc, font, letter, QString::fromStdString(file.string()), error));
    EXPECT_EQ(PdfPages(file), 3);
}

} // namespace
} // namespace plr

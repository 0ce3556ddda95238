/*
 * Lays out and paints a ReportDocument with Qt, on screen or on a paged device such as a printer
 * or a PDF writer. LayOutReport and LayOutSheets pick a font by shrinking the report font one
 * point at a time. The shrinking stops once the report width fits and, for sheets, once the
 * longest page fits as well. Finish then derives the character width, centred margin, right edge
 * and line height. ReportPainter draws rows from that layout, turning EJECT cells into a dotted
 * separator on screen or a new sheet on a paged device. PrintReport and WriteReportPdf drive the
 * painter over the whole document.
 */
#include "reports/ReportPainter.h"

#include "data/Cp1252.h"

#include <QFontInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace plr {

namespace {

// Pixels per inch a font sized in pixels is taken at when it must be given points.
constexpr double kScreenPixelsPerInch = 96;

// A quarter inch, in points: the edge a printer leaves unprinted.
constexpr double kSheetEdgePoints = 18;

// Rules stay visible on a high-resolution device: one pixel on screen, a twentieth of a line
// on paper.
int RuleWidth(const ReportLayout& layout) {
    // For example, a line height of 50 device pixels gives a rule of 2; a line height of 16 on
    // screen gives 1.
    return std::max(1, layout.lineHeight / 20);
}

QString SampleText() {
    // The sample's bytes are taken as Latin-1.
    return QString::fromLatin1(kCharWidthSample.data(),
                               static_cast<qsizetype>(kCharWidthSample.size()));
}

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

// The rest of the layout once the font is final.
ReportLayout Finish(const QFont& font, int reportWidth, int drawingWidth,
                    const QPaintDevice& device) {
    ReportLayout layout;
    layout.font = font;
    layout.charWidth = MeasureCharWidth(font, device);
    layout.drawingWidth = drawingWidth;
    // The margin centres the report's width in character cells; rightEdge is where an underline
    // rule ends.
    layout.leftMargin = CentredLeftMargin(drawingWidth, reportWidth, layout.charWidth);
    layout.rightEdge = reportWidth * layout.charWidth + layout.leftMargin;
    layout.lineHeight = QFontMetrics(font, &device).height();
    return layout;
}

// Reports are drawn without ligatures: "fi" stays two letters in a PDF file's text, and a
// column of figures lines up as the average character width promises.
QFont WithoutShaping(QFont font) {
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

bool FitsWidth(const QFont& font, int reportWidth, int width, const QPaintDevice& device) {
    // Integer character width times the report width, compared against the space available.
    return reportWidth * MeasureCharWidth(font, device) <= width;
}

} // namespace

int AverageCharWidth(int sampleWidth) {
    // Integer division; for example, a sample width of 705 over 100 characters gives 7, and the
    // remainder is dropped.
    return sampleWidth / static_cast<int>(kCharWidthSample.size());
}

int CentredLeftMargin(int drawingWidth, int reportWidth, int charWidth) {
    // For example, a width of 800 with 80 columns of 8 gives 400 - 320 = 80. The result is
    // negative when the report is wider than the drawing.
    return static_cast<int>(drawingWidth * 0.5 - reportWidth * charWidth * 0.5);
}

int TextLeft(const ReportLayout& layout, char letter, int column, int textWidth) {
    // For example, column 40, a character width of 8 and a margin of 80 give x = 400. A
    // right-aligned text 56 wide then starts at 344; any letter other than R or C starts at x.
    const int x = column * layout.charWidth + layout.leftMargin;
    switch (letter) {
    case 'R':
        return x - textWidth;
    case 'C':
        return x - textWidth / 2;
    default:
        return x;
    }
}

int WholeRows(int height, int lineHeight) {
    // A zero or negative line height yields 0 rows instead of a division by zero.
    return lineHeight > 0 ? height / lineHeight : 0;
}

QFont ShrinkFont(QFont font, double floorPoints, const std::function<bool(const QFont&)>& fits) {
    // A font sized in pixels is given points first, since the shrinking works in points; for
    // example, 16 px becomes 12 pt.
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / kScreenPixelsPerInch);
    // Steps of one point, never below the floor. At the floor the font is returned even if it
    // still does not fit; a font already at or below the floor is returned unchanged.
    while (font.pointSizeF() > floorPoints && !fits(font))
        font.setPointSizeF(std::max(font.pointSizeF() - 1, floorPoints));
    return font;
}

int MeasureCharWidth(const QFont& font, const QPaintDevice& device) {
    return AverageCharWidth(QFontMetrics(font, &device).horizontalAdvance(SampleText()));
}

ReportLayout LayOutReport(const QFont& reportFont, int reportWidth, int drawingWidth,
                          const QPaintDevice& device, double floorPoints) {
    const QFont font =
        ShrinkFont(WithoutShaping(reportFont), floorPoints, [&](const QFont& candidate) {
            return FitsWidth(candidate, reportWidth, drawingWidth, device);
        });
    return Finish(font, reportWidth, drawingWidth, device);
}

ReportLayout LayOutSheets(const ReportDocument& doc, const QFont& reportFont,
                          const QPaintDevice& device) {
    // Every sheet must hold the top lines plus the longest run of rows between page breaks.
    const int sheetLines = kSheetTopLines + LongestPage(doc);
    const QFont font =
        ShrinkFont(WithoutShaping(reportFont), kPaperMinimumPointSize, [&](const QFont& candidate) {
            return FitsWidth(candidate, doc.ReportWidth, device.width(), device) &&
                   sheetLines * QFontMetrics(candidate, &device).height() <= device.height();
        });
    return Finish(font, doc.ReportWidth, device.width(), device);
}

int MeasureLinesPerPage(const QFont& reportFont, const QPaintDevice& printer) {
    // Whole rows that fit the printer's height, less kSheetFreeLines.
    return WholeRows(printer.height(), QFontMetrics(reportFont, &printer).height()) -
           kSheetFreeLines;
}

int LongestPage(const ReportDocument& doc) {
    int longest = 0;
    int rows = 0;
    for (int row = 0; row < doc.RowCount(); ++row) {
        // An EJECT row resets the count and is not counted itself.
        if (SplitCell(doc.Cell(0, row)).letter == 'E')
            rows = 0;
        else
            longest = std::max(longest, ++rows);
    }
    return longest;
}

QString ReportText(std::string_view text) {
    // Cell texts are CP-1252 bytes; they are converted to UTF-8 for QString.
    return QString::fromStdString(Cp1252ToUtf8(text));
}

ReportPainter::ReportPainter(QPainter& painter, const ReportLayout& layout)
    : painter_(painter), layout_(layout), bold_(Bold(layout.font)),
      regularMetrics_(layout.font, painter.device()), boldMetrics_(bold_, painter.device()),
      textPen_(Qt::black), rulePen_(Qt::black, RuleWidth(layout), Qt::SolidLine, Qt::FlatCap),
      separatorPen_(Qt::black, RuleWidth(layout), Qt::DotLine, Qt::FlatCap) {}

ReportPainter::ReportPainter(QPainter& painter, const ReportLayout& layout,
                             QPagedPaintDevice& sheets, int sheetTop)
    : ReportPainter(painter, layout) {
    // With sheets set, Eject starts a new page instead of drawing a separator.
    sheets_ = &sheets;
    sheetTop_ = sheetTop;
}

int ReportPainter::DrawRow(const ReportDocument& doc, int row, int y) {
    const std::string_view attribute = doc.Attribute(row);
    // A bold row draws every one of its cells in the bold font.
    const bool bold = attribute == "B";
    const QFontMetrics& metrics = bold ? boldMetrics_ : regularMetrics_;
    painter_.setFont(bold ? bold_ : layout_.font);
    // The last column is the attribute and is not drawn as text.
    for (int column = 0; column < doc.ColumnCount - 1; ++column) {
        const CellParts cell = SplitCell(doc.Cell(column, row));
        if (cell.letter == 'E')
            y = Eject(y);
        else if (cell.letter != 0)
            DrawText(cell, metrics, y);
    }
    // The rule is drawn at the bottom of the row, which is the top of the next row.
    y += layout_.lineHeight;
    if (attribute == "U") {
        painter_.setPen(rulePen_);
        painter_.drawLine(layout_.leftMargin, y, layout_.rightEdge, y);
    }
    return y;
}

void ReportPainter::DrawRows(const ReportDocument& doc, int first, int last, int y) {
    for (int row = first; row <= last; ++row)
        y = DrawRow(doc, row, y);
}

int ReportPainter::Eject(int y) {
    if (sheets_) {
        sheets_->newPage();
        // One line above sheetTop, because DrawRow adds a line after the row; the next row
        // therefore starts at sheetTop.
        return sheetTop_ - layout_.lineHeight;
    }
    // On screen, a dotted line runs across the whole drawing width through the middle of the eject
    // row, and y is left unchanged.
    const int middle = y + layout_.lineHeight / 2;
    painter_.setPen(separatorPen_);
    painter_.drawLine(0, middle, layout_.drawingWidth - 1, middle);
    return y;
}

void ReportPainter::DrawText(const CellParts& cell, const QFontMetrics& metrics, int y) {
    if (cell.text.empty())
        return;
    const QString text = ReportText(cell.text);
    const int x = TextLeft(layout_, cell.letter, cell.column, metrics.horizontalAdvance(text));
    painter_.setPen(textPen_);
    // drawText takes the baseline, so the ascent is added to the row's top.
    painter_.drawText(x, y + metrics.ascent(), text);
}

bool PrintReport(const ReportDocument& doc, const QFont& reportFont, QPagedPaintDevice& device,
                 QString& error) {
    // The font and layout are fixed before painting begins, so every sheet uses the same layout.
    const ReportLayout layout = LayOutSheets(doc, reportFont, device);
    QPainter painter;
    if (!painter.begin(&device)) {
        error = "The report could not be sent to the printer or file.";
        return false;
    }
    // Leaves kSheetTopLines blank lines at the top of the first sheet, matching the sheetTop that
    // Eject returns for later sheets.
    const int top = kSheetTopLines * layout.lineHeight;
    ReportPainter(painter, layout, device, top).DrawRows(doc, 0, doc.RowCount() - 1, top);
    if (!painter.end()) {
        error = "The report could not be finished on the printer or file.";
        return false;
    }
    return true;
}

QPageLayout DefaultReportPageLayout(const QLocale& locale) {
    // Letter for the US imperial system, A4 for any other; the edge is given in points.
    const QPageSize size(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                 : QPageSize::A4);
    const QMarginsF edge(kSheetEdgePoints, kSheetEdgePoints, kSheetEdgePoints, kSheetEdgePoints);
    return QPageLayout(size, QPageLayout::Portrait, edge, QPageLayout::Point);
}

bool WriteReportPdf(const ReportDocument& doc, const QFont& reportFont,
                    const QPageLayout& pageLayout, const QString& file, QString& error) {
    // Written beside the file and put in its place when complete, so a failure leaves the
    // old file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    bool printed = false;
    {
        // The writer lives only in this block, so it is gone before the file is committed or
        // cancelled.
        QPdfWriter writer(&out);
        writer.setPageLayout(pageLayout);
        writer.setCreator("PLR");
        if (!doc.Titles.empty())
            writer.setTitle(ReportText(doc.Titles.front()));
        printed = PrintReport(doc, reportFont, writer, error);
    }
    if (!printed) {
        // Discards the partly written file, leaving any existing file untouched.
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

} // namespace plr

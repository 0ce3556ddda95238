// A report document drawn on a paint device. The screen, the printer and a PDF file lay the
// page out by the same rules, each with its own font metrics, and draw the rows with the one
// routine here: the report font shrunk until the report width fits, the page centred, texts
// placed by their cell codes, bold rows, rules under "U" rows. They differ only in what an
// "EJECT" row is: a dotted separator on screen, a new sheet on paper.
//
// Cell texts are table text (Windows-1252) and are converted for drawing. All figures are
// device pixels.
#pragma once

#include "reports/ReportDocument.h"

#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QString>

#include <functional>
#include <string_view>

class QLocale;
class QPageLayout;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace plr {

// The smallest size the report font is shrunk to. On screen a page still too wide at 8
// points overflows the window rather than becoming unreadable. Paper goes down to 6 points,
// the smallest size that still reads well on a printed sheet; a page that does not fit even
// then is printed at 6 points and runs over the sheet's edges.
constexpr double kScreenMinimumPointSize = 8;
constexpr double kPaperMinimumPointSize = 6;

// The average character width is the width of this text divided by its 27 characters.
inline constexpr std::string_view kCharWidthSample = "01234567890abcdefghijklmnop";

// Rows a sheet keeps free: the first row is printed three lines below the top of the
// printable area, and the page capacity leaves three more lines free at the bottom.
constexpr int kSheetTopLines = 3;
constexpr int kSheetFreeLines = 6;

// How a report lies on one device.
struct ReportLayout {
    QFont font;           // the report font after shrinking; bold rows use a bold copy
    int charWidth = 0;    // average character width
    int drawingWidth = 0; // width of the area drawn on; an "EJECT" separator spans all of it
    int leftMargin = 0;   // x of column 0: the report width centred in the drawing width
    int rightEdge = 0;    // x at which the report width ends
    int lineHeight = 0;   // height of one row: the height of the text "A"
};

// ---- The arithmetic of the layout

int AverageCharWidth(int sampleWidth);
// (drawing width × 0.5 − report width × char width × 0.5), fraction cut off; negative when
// the report overflows the drawing width.
int CentredLeftMargin(int drawingWidth, int reportWidth, int charWidth);
// Where a text of textWidth pixels starts: "L" at its column, "R" ending at it, "C" centred
// on it (half the width cut off).
int TextLeft(const ReportLayout& layout, char letter, int column, int textWidth);
// Whole rows of lineHeight in height, fraction cut off.
int WholeRows(int height, int lineHeight);

// Makes the font one point smaller at a time (never below floorPoints) until fits says it
// fits; a font already at or below the floor is kept. A font sized in pixels is first given
// its size in points (at 96 pixels per inch).
QFont ShrinkFont(QFont font, double floorPoints, const std::function<bool(const QFont&)>& fits);

// ---- Layout on a device

// The average character width of a font on a device.
int MeasureCharWidth(const QFont& font, const QPaintDevice& device);

// A report reportWidth characters wide in drawingWidth pixels of the device: the report font
// shrunk while the report is wider than that and the font above floorPoints.
ReportLayout LayOutReport(const QFont& reportFont, int reportWidth, int drawingWidth,
                          const QPaintDevice& device, double floorPoints);

// A report on the sheets of a paged device: as wide as the sheet allows, and further shrunk
// while the longest page of the document with its three top lines would run off the bottom
// of a sheet (a document counted for another page size). Both stop at 6 points.
ReportLayout LayOutSheets(const ReportDocument& doc, const QFont& reportFont,
                          const QPaintDevice& device);

// The page capacity of the document on a printer: page height ÷ the height of "A" in the
// unshrunk report font, fraction cut off, minus the six free lines.
int MeasureLinesPerPage(const QFont& reportFont, const QPaintDevice& printer);

// The rows between two "EJECT" rows (or the document's ends) of the longest page.
int LongestPage(const ReportDocument& doc);

// ---- Drawing

// A cell text for drawing.
QString ReportText(std::string_view text);

class ReportPainter {
  public:
    // Drawing on screen: "EJECT" rows become dotted lines across the drawing width.
    ReportPainter(QPainter& painter, const ReportLayout& layout);
    // Drawing on paper: an "EJECT" row begins a new sheet, whose first row is drawn at
    // sheetTop.
    ReportPainter(QPainter& painter, const ReportLayout& layout, QPagedPaintDevice& sheets,
                  int sheetTop);

    // Draws the row with its top at y and returns the top of the next row.
    int DrawRow(const ReportDocument& doc, int row, int y);
    // Draws rows first to last (both included), the first with its top at y.
    void DrawRows(const ReportDocument& doc, int first, int last, int y);

  private:
    int Eject(int y);
    void DrawText(const CellParts& cell, const QFontMetrics& metrics, int y);

    QPainter& painter_;
    const ReportLayout& layout_;
    QPagedPaintDevice* sheets_ = nullptr;
    int sheetTop_ = 0;
    QFont bold_;
    QFontMetrics regularMetrics_;
    QFontMetrics boldMetrics_;
    QPen textPen_;
    QPen rulePen_;
    QPen separatorPen_;
};

// Prints the whole document on the device as one job: the first row of every sheet three
// lines below the top of the printable area, a new sheet at every "EJECT" row and nowhere
// else. False, with the reason in error, when the device cannot be painted on.
bool PrintReport(const ReportDocument& doc, const QFont& reportFont, QPagedPaintDevice& device,
                 QString& error);

// The page a report is saved on as PDF when no printer says otherwise: Letter where the
// locale measures in inches, else A4; portrait, with a quarter-inch edge all round as a
// printer leaves.
QPageLayout DefaultReportPageLayout(const QLocale& locale);

// Writes the document as a PDF file with the page layout, replacing the file. False, with
// nothing left of the file and the reason in error, when it cannot be written.
bool WriteReportPdf(const ReportDocument& doc, const QFont& reportFont,
                    const QPageLayout& pageLayout, const QString& file, QString& error);

} // namespace plr

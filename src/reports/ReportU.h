// The report window: a finished report document shown modally and maximized, drawn by the
// window itself a screenful at a time, with Exit, Print, Print Preview and Export (aligned
// text, tab-delimited text, PDF, CSV) in its menu. Printing goes to the printer chosen in
// Page Setup, or, when there is none, to a PDF file if the user agrees.
#pragma once

#include "reports/Export.h"
#include "reports/ReportPainter.h"
#include "ui/FileDialogs.h"

#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QMenuBar;
class QPageLayout;
class QPrinter;
class QScrollBar;

namespace plr {

class MessageSink;
struct AppState;

// A printer reports can be printed on: one is installed and the chosen one is among them.
bool PrinterIsSetUp(const QPrinter& printer);

// The page capacity of a report on the printer with the report font; 60 lines when no
// printer is set up.
int ReportLinesPerPage(const QPrinter& printer, const QFont& reportFont);

// The page a report is saved on as PDF: the printer's paper and margins when a printer is
// set up; otherwise Letter or A4 by the desktop's locale, turned as Page Setup chose.
QPageLayout ReportPageLayout(const QPrinter& printer);

class TReportF : public QDialog {
    Q_OBJECT

  public:
    TReportF(AppState& state, MessageSink& messages, QWidget* parent = nullptr);
    ~TReportF() override;

    // Shows the document, maximized, until the user leaves with Exit.
    void ShowReport(const ReportDocument& doc);

    // The file dialogs used from now on (the desktop's until then).
    void setFileDialogs(FileDialogs& dialogs);

    // ---- The screen metrics of the report in view
    const ReportLayout& layout() const { return layout_; }
    int CharWidth() const { return layout_.charWidth; }
    int LeftMargin() const { return layout_.leftMargin; }
    int VisibleRows() const { return visibleRows_; }
    int TopRow() const { return topRow_; }

  public slots:
    void mExitClick();
    void mPrintClick();
    void mPrintPreviewClick();
    void AsciiText1Click();
    void TabDelimited1Click();
    void CsvFile1Click();
    void PdfFile1Click();
    void Chart1Click();
    void ScrollBar1Change(int position);

  protected:
    void showEvent(QShowEvent* event) override;
    // The arrow keys, Page Up and Down, Home and End scroll as the scroll bar does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    class PageView;

    void buildMenu();
    void layOutPage();
    void DrawPage(QPainter& painter) const;
    void ExportReport(ExportMode mode);
    void SavePdf();
    // The save dialog's answer; the current directory is the same afterwards.
    QString chooseFile(const QString& filter, const QString& defaultSuffix);
    void unableToSave(const QString& file);

    AppState& state_;
    MessageSink& messages_;
    const ReportDocument* doc_ = nullptr;
    DesktopFileDialogs ownDialogs_;
    FileDialogs* dialogs_ = &ownDialogs_;

    ReportLayout layout_;
    int visibleRows_ = 0;
    int topRow_ = 0;

    QMenuBar* MainMenu1;
    QAction* mExit;
    QAction* mPrint;
    QAction* mPrintPreview;
    QAction* mExport;
    QAction* AsciiText1;
    QAction* TabDelimited1;
    QAction* PdfFile1;
    QAction* CsvFile1;
    QAction* Chart1;
    QFrame* Bevel1;
    PageView* view_;
    QScrollBar* ScrollBar1;
};

} // namespace plr

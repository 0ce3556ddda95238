/*
 * Implements the report window, a QDialog that borrows a ReportDocument only while ShowReport's
 * modal exec runs. It lays the report out for PageView's current size and draws only the rows from
 * topRow_ onward. The scroll bar alone decides the top row: keys and the wheel drive it, and its
 * valueChanged sets topRow_ and repaints. layOutPage must run with doc_ set and again on every
 * resize, because DrawPage depends on layout_ and visibleRows_. Printing, preview and PDF go
 * through ReportPainter's free functions, and without a usable printer they fall back to PDF
 * sheets shaped by ReportPageLayout.
 */
#include "reports/ReportU.h"

#include "reports/ProfitChartU.h"
#include "reports/ProfitSeries.h"

#include "data/Messages.h"
#include "ui/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <string>

namespace plr {

namespace {

constexpr int kScrollBarWidth = 16;

const char* const kExportTitle = "Export Report";
const char* const kPdfFilter = "PDF files (*.pdf)";
const char* const kPdfSuffix = "pdf";

// The length is passed explicitly, so the view needs no terminating NUL.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Text files (*.txt)|*.TXT" becomes Qt's "Text files (*.txt)".
QString QtFilter(std::string_view filter) {
    // When there is no '|', find returns npos and substr keeps the whole text.
    return FromView(filter.substr(0, filter.find('|')));
}

std::filesystem::path FilePath(const QString& file) {
    // encodeName gives the name in the local file-system encoding, so names with non-ASCII
    // characters reach std::filesystem as bytes the system accepts.
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

// The name the print job is listed under by the spooler.
QString JobName(const ReportDocument& doc) {
    // Example: a first title "  Profit " gives "PLR - Profit".
    return doc.Titles.empty() ? QString("PLR Report")
                              : "PLR - " + ReportText(doc.Titles.front()).trimmed();
}

} // namespace

// The drawing area left of the scroll bar: it paints the rows in view and nothing else.
class TReportF::PageView final : public QWidget {
  public:
    explicit PageView(TReportF& owner) : QWidget(&owner), owner_(owner) {
        setObjectName("PageView");
        // paintEvent fills its whole rect white, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        owner_.DrawPage(painter);
    }

    // Each resize lays the report out again, so the font shrink and the visible row count follow
    // the window's size.
    void resizeEvent(QResizeEvent*) override { owner_.layOutPage(); }

    // The wheel turns the scroll bar, as the keys do.
    void wheelEvent(QWheelEvent* event) override {
        // Forwarded to the scroll bar, the wheel stays within its range and steps, and
        // valueChanged then moves topRow_.
        QCoreApplication::sendEvent(owner_.ScrollBar1, event);
    }

  private:
    TReportF& owner_;
};

bool PrinterIsSetUp(const QPrinter& printer) {
    // All three conditions must hold. A QPrinter set to PDF output therefore counts as not set up.
    return !QPrinterInfo::availablePrinters().isEmpty() && printer.isValid() &&
           printer.outputFormat() == QPrinter::NativeFormat;
}

int ReportLinesPerPage(const QPrinter& printer, const QFont& reportFont) {
    if (!PrinterIsSetUp(printer))
        return ReportDocument::kDefaultLinesPerPage;
    return MeasureLinesPerPage(reportFont, printer);
}

QPageLayout ReportPageLayout(const QPrinter& printer) {
    if (PrinterIsSetUp(printer))
        return printer.pageLayout();
    // QLocale() is the default locale. The orientation is taken from the printer, so the
    // orientation chosen in Page Setup still applies without a printer.
    QPageLayout layout = DefaultReportPageLayout(QLocale());
    layout.setOrientation(printer.pageLayout().orientation());
    return layout;
}

TReportF::TReportF(AppState& state, MessageSink& messages, QWidget* parent)
    : QDialog(parent), state_(state), messages_(messages) {
    setObjectName("ReportF");
    setWindowTitle("Report");
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    // The white palette with auto-fill makes any area around the view white as well.
    setPalette(white);
    setAutoFillBackground(true);

    buildMenu();

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(1);

    view_ = new PageView(*this);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName("ScrollBar1");
    ScrollBar1->setFixedWidth(kScrollBarWidth);
    // The drawing width leaves the scroll bar's room whether or not it shows, so a report
    // sits in the same place with and without it.
    QSizePolicy keepRoom = ScrollBar1->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    ScrollBar1->setSizePolicy(keepRoom);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TReportF::ScrollBar1Change);

    auto* page = new QHBoxLayout;
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(view_);
    page->addWidget(ScrollBar1);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->setMenuBar(MainMenu1);
    window->addWidget(Bevel1);
    window->addSpacing(1);
    window->addLayout(page);
}

TReportF::~TReportF() = default;

void TReportF::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");

    mExit = MainMenu1->addAction("E&xit", this, &TReportF::mExitClick);
    mExit->setObjectName("mExit");
    mPrint = MainMenu1->addAction("Print", this, &TReportF::mPrintClick);
    mPrint->setObjectName("mPrint");
    mPrintPreview = MainMenu1->addAction("Print Pre&view", this, &TReportF::mPrintPreviewClick);
    mPrintPreview->setObjectName("mPrintPreview");

    QMenu* exportMenu = MainMenu1->addMenu("&Export");
    exportMenu->setObjectName("ExportMenu");
    mExport = exportMenu->menuAction();
    mExport->setObjectName("mExport");
    AsciiText1 = exportMenu->addAction("Ascii &Text", this, &TReportF::AsciiText1Click);
    AsciiText1->setObjectName("AsciiText1");
    TabDelimited1 = exportMenu->addAction("Tab &Delimited", this, &TReportF::TabDelimited1Click);
    TabDelimited1->setObjectName("TabDelimited1");
    PdfFile1 = exportMenu->addAction("&PDF File", this, &TReportF::PdfFile1Click);
    PdfFile1->setObjectName("PdfFile1");
    CsvFile1 = exportMenu->addAction("&CSV File", this, &TReportF::CsvFile1Click);
    CsvFile1->setObjectName("CsvFile1");

    // Profit reports only: the buckets as a chart.
    Chart1 = MainMenu1->addAction("&Chart", this, &TReportF::Chart1Click);
    Chart1->setObjectName("Chart1");
}

void TReportF::Chart1Click() {
    if (doc_)
        ShowProfitChart(*doc_, messages_, this);
}

void TReportF::ShowReport(const ReportDocument& doc) {
    doc_ = &doc;
    // The Chart item is shown only for profit documents.
    Chart1->setVisible(IsProfitDocument(doc));
    setWindowState(windowState() | Qt::WindowMaximized);
    // exec blocks until accept. doc_ is cleared afterwards, so nothing that runs later can paint
    // or export a document the caller may have freed.
    exec();
    doc_ = nullptr;
}

void TReportF::setFileDialogs(FileDialogs& dialogs) {
    dialogs_ = &dialogs;
}

void TReportF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts at the first row. setValue(0) emits nothing when the value is already 0,
    // so topRow_ is also reset directly.
    layOutPage();
    ScrollBar1->setValue(0);
    topRow_ = 0;
    view_->setFocus();
}

// The metrics of the report in the window as it now is, from the unshrunk report font.
void TReportF::layOutPage() {
    if (!doc_)
        return;
    layout_ = LayOutReport(state_.ReportFont, doc_->ReportWidth, view_->width(), *view_,
                           kScreenMinimumPointSize);
    visibleRows_ = WholeRows(view_->height(), layout_.lineHeight);
    const int rows = doc_->RowCount();
    if (rows > visibleRows_) {
        // Example: 100 rows with 40 visible give the range 0..60, so top row 60 shows rows 60..99.
        // A page step of 39 keeps one row of overlap between screens.
        ScrollBar1->setRange(0, rows - visibleRows_);
        ScrollBar1->setPageStep(std::max(visibleRows_ - 1, 1));
        ScrollBar1->setSingleStep(1);
        ScrollBar1->show();
    } else {
        // Setting the range to 0 clamps the value to 0, which returns topRow_ to 0 through
        // valueChanged.
        ScrollBar1->setRange(0, 0);
        ScrollBar1->hide();
    }
    view_->update();
}

void TReportF::DrawPage(QPainter& painter) const {
    if (!doc_)
        return;
    // Clipped to LastRow. When the view is shorter than one line, visibleRows_ is 0, last falls
    // below topRow_ and nothing is drawn.
    const int last = std::min(topRow_ + visibleRows_ - 1, doc_->LastRow);
    if (last < topRow_)
        return;
    // A ReportPainter is built for each paint with the screen constructor, so "EJECT" rows appear
    // as dotted lines. y 0 is the top of the view.
    ReportPainter(painter, layout_).DrawRows(*doc_, topRow_, last, 0);
}

void TReportF::ScrollBar1Change(int position) {
    topRow_ = position;
    // repaint draws at once instead of waiting, as update would.
    view_->repaint();
}

void TReportF::keyPressEvent(QKeyEvent* event) {
    const auto scroll = [this](QAbstractSlider::SliderAction action) {
        ScrollBar1->triggerAction(action);
    };
    switch (event->key()) {
    case Qt::Key_Up:
        scroll(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        scroll(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        scroll(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        scroll(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        scroll(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        scroll(QAbstractSlider::SliderToMaximum);
        break;
    default:
        // Other keys go to QDialog, so Escape still closes the window.
        QDialog::keyPressEvent(event);
    }
}

void TReportF::mExitClick() {
    // accept ends the exec in ShowReport.
    accept();
}

void TReportF::mPrintClick() {
    if (!PrinterIsSetUp(state_.Printer)) {
        // OK switches to the PDF path, and Cancel does nothing.
        if (messages_.show(MsgType::Confirmation,
                           "No printer is set up.\r\nSave the report as a PDF file instead?",
                           MsgButtons::OkCancel) == MsgResult::Ok)
            SavePdf();
        return;
    }
    // The document name is set on the shared printer, so the job is listed under the report's
    // title.
    state_.Printer.setDocName(JobName(*doc_));
    QString error;
    if (!PrintReport(*doc_, state_.ReportFont, state_.Printer, error))
        messages_.show(MsgType::Error, error.toStdString(), MsgButtons::Ok);
}

void TReportF::mPrintPreviewClick() {
    // Without a printer the preview shows the sheets a PDF file would get.
    QPrinter pdfSheets(QPrinter::HighResolution);
    QPrinter* printer = &state_.Printer;
    if (!PrinterIsSetUp(state_.Printer)) {
        pdfSheets.setOutputFormat(QPrinter::PdfFormat);
        pdfSheets.setPageLayout(ReportPageLayout(state_.Printer));
        printer = &pdfSheets;
    }
    QPrintPreviewDialog preview(printer, this);
    preview.setObjectName("PrintPreview1");
    preview.setWindowState(Qt::WindowMaximized);
    // The preview can ask for its pages more than once, and each request lays out and prints the
    // whole document again on the given sheets.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* sheets) {
        QString error;
        if (!PrintReport(*doc_, state_.ReportFont, *sheets, error))
            messages_.show(MsgType::Error, error.toStdString(), MsgButtons::Ok);
    });
    preview.exec();
}

void TReportF::AsciiText1Click() {
    ExportReport(ExportMode::AlignedText);
}

void TReportF::TabDelimited1Click() {
    ExportReport(ExportMode::TabDelimited);
}

void TReportF::CsvFile1Click() {
    ExportReport(ExportMode::Csv);
}

void TReportF::PdfFile1Click() {
    SavePdf();
}

void TReportF::ExportReport(ExportMode mode) {
    const ExportDialogSettings settings = DialogSettings(mode);
    // The filter is kept up to its '|', the form Qt's dialog takes.
    const QString file = chooseFile(QtFilter(settings.filter), FromView(settings.defaultExtension));
    if (file.isEmpty())
        return;
    std::string error;
    // The error text is dropped, and the message names only the file.
    if (!ExportReportToFile(*doc_, mode, FilePath(file), error))
        unableToSave(file);
}

void TReportF::SavePdf() {
    const QString file = chooseFile(kPdfFilter, kPdfSuffix);
    if (file.isEmpty())
        return;
    QString error;
    // The page layout comes from the printer, or from the locale default when no printer is set
    // up.
    if (!WriteReportPdf(*doc_, state_.ReportFont, ReportPageLayout(state_.Printer), file, error))
        unableToSave(file);
}

QString TReportF::chooseFile(const QString& filter, const QString& defaultSuffix) {
    // The current directory is remembered because the dialog may change it. An empty result means
    // the user cancelled.
    const QString directory = QDir::currentPath();
    const QString file =
        dialogs_->saveFile(this, kExportTitle, QDir::currentPath(), filter, defaultSuffix)
            .value_or(QString());
    QDir::setCurrent(directory);
    return file;
}

void TReportF::unableToSave(const QString& file) {
    messages_.show(MsgType::Information, "Unable to save to: " + file.toStdString(),
                   MsgButtons::Ok);
}

} // namespace plr

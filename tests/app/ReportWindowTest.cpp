// The report window offscreen: the scroll bar for the rows in view, the font floor of a wide
// report in a narrow window, scrolling by keys and wheel, each report starting at the top,
// and the menu's exports and printing through a scripted save dialog and message boxes.
#include "reports/ReportU.h"

#include "PdfTools.h"
#include "RecordedMessages.h"
#include "ReportDocs.h"
#include "TestDir.h"
#include "ui/AppState.h"

#include <QAction>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>

namespace plr {
namespace {

using test::FillNumberedRows;
using test::FillReport;
using test::RecordedMessages;
using test::TestApplication;
using test::TestDir;

// The save dialog played from a script: the names it answers with, in turn, and what it was
// asked. An empty name is a cancelled dialog.
class ScriptedFiles final : public FileDialogs {
  public:
    // One entry per saveFile call, holding the title, filter and default suffix the window passed.
    struct Asked {
        QString title, filter, suffix;
    };

    // The report window is only expected to save, so any open request fails the test.
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override {
        ADD_FAILURE() << "the report window opens no file";
        return std::nullopt;
    }
    // The request is recorded before the answer is chosen, so cancelled calls are counted too. An
    // empty front name cancels and is used up, so the next call gets the following name. An empty
    // deque cancels every call.
    std::optional<QString> saveFile(QWidget*, const QString& title, const QString&,
                                    const QString& filter, const QString& defaultSuffix) override {
        asked.push_back({title, filter, defaultSuffix});
        // Runs while the dialog would be open, letting a test do what a real dialog might, such as
        // change the current directory.
        if (whileOpen)
            whileOpen();
        if (names.empty() || names.front().isEmpty()) {
            if (!names.empty())
                names.pop_front();
            return std::nullopt;
        }
        const QString name = names.front();
        names.pop_front();
        return name;
    }

    std::deque<QString> names;
    std::vector<Asked> asked;
    std::function<void()> whileOpen;
};

QString Name(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class ReportWindowTest : public ::testing::Test {
  protected:
    // A fixed report font keeps the layouts the same from test to test, and the scripted dialogs
    // take the place of the real save dialog.
    ReportWindowTest() {
        state.ReportFont = QFont("DejaVu Sans", 10);
        window.setFileDialogs(files);
    }

    // Shows the document as a report command does and runs check while it is up; the
    // window is then left with Exit.
    void WhileShown(const ReportDocument& doc, const std::function<void()>& check) {
        bool checked = false;
        // ShowReport returns only after the window is closed, so the check is queued to run from
        // inside it once events flow. Waiting for exposure and processing events lets the layout
        // settle first. If the timer never fires, checked stays false and the test fails.
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
            check();
            checked = true;
            // Exit closes the window, which is what lets ShowReport return.
            window.findChild<QAction*>("mExit")->trigger();
        });
        window.ShowReport(doc);
        EXPECT_TRUE(checked);
    }

    QScrollBar& ScrollBar() { return *window.findChild<QScrollBar*>("ScrollBar1"); }

    void Trigger(const char* action) { window.findChild<QAction*>(action)->trigger(); }

    // The rows in view when the window is up, learnt from a short report.
    int VisibleRowsOfTheWindow() {
        // Tests take the count from a 3-row report and size their own documents by it, relying on
        // it not changing with the report.
        ReportDocument doc;
        FillNumberedRows(doc, 3);
        int rows = 0;
        WhileShown(doc, [&] { rows = window.VisibleRows(); });
        return rows;
    }

    // Declared first so the application exists before the window and its font are built.
    QApplication& app = TestApplication();
    AppState state;
    RecordedMessages messages;
    ScriptedFiles files;
    // Declared after state, messages and files, which it is given, so these are built before it
    // and outlive it.
    TReportF window{state, messages};
    TestDir dir;
};

// Object names are the lookup keys the other tests use, and '&' in a caption marks the mnemonic
// letter.
TEST_F(ReportWindowTest, NameCaptionAndMenu) {
    EXPECT_EQ(window.objectName(), "ReportF");
    EXPECT_EQ(window.windowTitle(), "Report");
    const std::pair<const char*, const char*> items[] = {
        {"mExit", "E&xit"},
        {"mPrint", "Print"},
        {"mPrintPreview", "Print Pre&view"},
        {"mExport", "&Export"},
        {"AsciiText1", "Ascii &Text"},
        {"TabDelimited1", "Tab &Delimited"},
        {"PdfFile1", "&PDF File"},
        {"CsvFile1", "&CSV File"},
    };
    for (const auto& [name, text] : items) {
        const QAction* action = window.findChild<QAction*>(name);
        ASSERT_TRUE(action) << name;
        EXPECT_EQ(action->text(), text) << name;
    }
}

TEST_F(ReportWindowTest, ShownMaximizedWithTheReportCentred) {
    ReportDocument doc;
    FillNumberedRows(doc, 3);
    WhileShown(doc, [&] {
        EXPECT_TRUE(window.isMaximized());
        const QWidget* view = window.findChild<QWidget*>("PageView");
        ASSERT_TRUE(view);
        EXPECT_EQ(view->width(), window.width() - ScrollBar().width());
        // As many whole rows as the drawing area holds, and no more.
        const int lineHeight = window.layout().lineHeight;
        // VisibleRows is the number of whole rows that fit the view's height: N rows fit and N + 1
        // do not.
        EXPECT_LE(window.VisibleRows() * lineHeight, view->height());
        EXPECT_GT((window.VisibleRows() + 1) * lineHeight, view->height());
        EXPECT_GT(window.CharWidth(), 0);
        const int pageWidth = 40 * window.CharWidth();
        // The 40-column report is centred with integer division. For example, a 1000-pixel view
        // with 7-pixel characters gives (1000 − 280) / 2 = 360.
        EXPECT_EQ(window.LeftMargin(), (view->width() - pageWidth) / 2);
    });
}

// Exactly as many rows as fit leave nothing to scroll, so the bar is hidden.
TEST_F(ReportWindowTest, NoScrollBarWhenTheRowsFit) {
    const int visible = VisibleRowsOfTheWindow();
    ReportDocument doc;
    FillNumberedRows(doc, visible);
    WhileShown(doc, [&] { EXPECT_FALSE(ScrollBar().isVisible()); });
}

// One spare row gives top rows 0 or 1. A page step of visible − 1 keeps one row of the previous
// page in view, and the arrows move one row.
TEST_F(ReportWindowTest, OneRowMoreThanFitsScrollsByOne) {
    const int visible = VisibleRowsOfTheWindow();
    ReportDocument doc;
    FillNumberedRows(doc, visible + 1);
    WhileShown(doc, [&] {
        EXPECT_TRUE(ScrollBar().isVisible());
        EXPECT_EQ(ScrollBar().minimum(), 0);
        EXPECT_EQ(ScrollBar().maximum(), 1);
        EXPECT_EQ(ScrollBar().pageStep(), visible - 1);
        EXPECT_EQ(ScrollBar().singleStep(), 1);
    });
}

// The steps run in order, each starting from the top row the last one left. Down, Down and Up go
// 1, 2, 1, and PageDown adds visible − 1. PageUp at 0 stays at 0. One wheel notch down scrolls
// wheelScrollLines rows. End goes to 500 − visible, and Down there stays. The scroll bar must
// agree after each step.
TEST_F(ReportWindowTest, KeysAndWheelScrollAsTheScrollBarDoes) {
    const int visible = VisibleRowsOfTheWindow();
    ReportDocument doc;
    FillNumberedRows(doc, 500);
    const int last = 500 - visible;
    const int page = visible - 1;
    WhileShown(doc, [&] {
        struct Step {
            const char* name;
            std::function<void()> act;
            int topRow;
        };
        // The inner lambda keeps k by value because it runs after key has returned.
        const auto key = [&](Qt::Key k) { return [&, k] { QTest::keyClick(&window, k); }; };
        const auto wheel = [&](int delta) {
            return [&, delta] {
                QWidget* view = window.findChild<QWidget*>("PageView");
                const QPointF at(10, 10);
                // An angle delta of −120 is one notch towards the user, which scrolls down; +120
                // scrolls back up.
                QWheelEvent event(at, view->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view, &event);
            };
        };
        const int lines = QApplication::wheelScrollLines();
        const Step steps[] = {
            {"Down", key(Qt::Key_Down), 1},     {"Down", key(Qt::Key_Down), 2},
            {"Up", key(Qt::Key_Up), 1},         {"PageDown", key(Qt::Key_PageDown), 1 + page},
            {"PageUp", key(Qt::Key_PageUp), 1}, {"PageUp at the top", key(Qt::Key_PageUp), 0},
            {"wheel down", wheel(-120), lines}, {"wheel up", wheel(120), 0},
            {"End", key(Qt::Key_End), last},    {"Down at the end", key(Qt::Key_Down), last},
            {"Home", key(Qt::Key_Home), 0},
        };
        for (const Step& step : steps) {
            step.act();
            EXPECT_EQ(window.TopRow(), step.topRow) << step.name;
            EXPECT_EQ(ScrollBar().value(), step.topRow) << step.name;
        }
    });
}

// The first report is left scrolled near its end. Showing another must reset the top row and size
// the bar for 300 rows.
TEST_F(ReportWindowTest, SecondReportStartsAtTheTop) {
    ReportDocument first;
    FillNumberedRows(first, 400);
    WhileShown(first, [&] {
        QTest::keyClick(&window, Qt::Key_End);
        EXPECT_GT(window.TopRow(), 300);
    });
    ReportDocument second;
    FillNumberedRows(second, 300);
    WhileShown(second, [&] {
        EXPECT_EQ(window.TopRow(), 0);
        EXPECT_EQ(ScrollBar().value(), 0);
        EXPECT_EQ(ScrollBar().maximum(), 300 - window.VisibleRows());
    });
}

// setWindowState undoes the maximizing so that resize takes effect. The 99-column report stops at
// 8 points in 320 pixels, yet state.ReportFont keeps 12, so the next showing in a wide window lays
// out from 12 again.
TEST_F(ReportWindowTest, WideReportInNarrowWindowStopsAtEightPoints) {
    state.ReportFont = QFont("DejaVu Sans", 12);
    ReportDocument doc;
    FillReport(doc, 99, 8, {{"L00Page 1", "", "", "", "", "", "R9903/31/26", ""}});
    WhileShown(doc, [&] {
        window.setWindowState(Qt::WindowNoState);
        window.resize(320, 400);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(window.layout().font.pointSizeF(), 8);
        EXPECT_LT(window.LeftMargin(), 0) << "overflows both sides";
    });
    EXPECT_EQ(state.ReportFont.pointSize(), 12) << "the report font itself is not shrunk";
    // Shown again in a window wide enough, the report is drawn larger than 8 points.
    WhileShown(doc, [&] {
        window.resize(1600, 600);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(window.layout().font.pointSizeF(), 12);
    });
}

// The nested timer is queued before the preview is triggered and fires inside its modal loop. If
// no preview dialog is active then, pages stays −1 and the final check fails. 25 rows with an
// EJECT after every 10 make three sheets.
TEST_F(ReportWindowTest, PrintPreviewShowsTheSheets) {
    ReportDocument doc;
    FillNumberedRows(doc, 25, 10); // three pages
    int pages = -1;
    WhileShown(doc, [&] {
        QTimer::singleShot(0, &window, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            EXPECT_EQ(preview->objectName(), "PrintPreview1");
            pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
            preview->reject();
        });
        Trigger("mPrintPreview");
    });
    EXPECT_EQ(pages, 3);
}

// ---- Export

struct ExportCase {
    const char* action;
    QString filter;
    QString suffix;
};

// The CSV file's dialog settings are the export's own; the window passes them on.
ExportCase CsvCase() {
    const ExportDialogSettings csv = DialogSettings(ExportMode::Csv);
    const std::string_view filter = csv.filter.substr(0, csv.filter.find('|'));
    return {"CsvFile1", QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())),
            QString::fromUtf8(csv.defaultExtension.data(),
                              static_cast<qsizetype>(csv.defaultExtension.size()))};
}

// Each mode gets one scripted name, and the dialog changes the current directory. The window must
// ask once with the mode's title, filter and suffix, write a non-empty file, and restore the
// directory.
TEST_F(ReportWindowTest, ExportAsksForTheFileWithTheModesFilterAndWritesIt) {
    const ExportCase cases[] = {
        {"AsciiText1", "Text files (*.txt)", "txt"},
        {"TabDelimited1", "Delimited files (*.asc)", "asc"},
        CsvCase(),
        {"PdfFile1", "PDF files (*.pdf)", "pdf"},
    };
    ReportDocument doc;
    FillReport(doc, 40, 3, {{"L00Page 1", "R4003/31/26", ""}, {"R05Acnt.", "L10Name", "U"}});
    // Column 1's text is written under the "Account Name" heading. MarkDataRow marks the last row
    // filled, the only row the CSV file takes.
    doc.CsvColumns = {{"Account Name", 1, CsvColumn::Type::Text}};
    doc.MarkDataRow();
    const QString start = QDir::currentPath();
    WhileShown(doc, [&] {
        for (const ExportCase& c : cases) {
            const auto file = dir / ("report." + c.suffix.toStdString());
            files.names = {Name(file)};
            files.asked.clear();
            // The dialog may change the current directory; the window puts it back.
            files.whileOpen = [&] { QDir::setCurrent(QString::fromStdString(dir.path())); };
            Trigger(c.action);
            ASSERT_EQ(files.asked.size(), 1u) << c.action;
            EXPECT_EQ(files.asked[0].title, "Export Report");
            EXPECT_EQ(files.asked[0].filter, c.filter) << c.action;
            EXPECT_EQ(files.asked[0].suffix, c.suffix) << c.action;
            EXPECT_GT(std::filesystem::file_size(file), 0u) << c.action;
            EXPECT_EQ(QDir::currentPath(), start) << c.action;
        }
    });
    // Successful exports show no message box.
    EXPECT_TRUE(messages.shown.empty());
    // Binary mode keeps the CRLF line ends for the comparison.
    const auto text = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The text export pads cells to their columns: the right-aligned cell ends at column 40, and
    // Name starts at column 10 after Acnt. fills columns 0 to 4. The tab export joins the texts
    // with tabs and no padding.
    EXPECT_EQ(text("report.txt"), "Page 1                          03/31/26\r\nAcnt.     Name\r\n");
    EXPECT_EQ(text("report.asc"), "Page 1\t03/31/26\r\nAcnt.\tName\r\n");
    EXPECT_EQ(text("report.csv"), "Account Name\r\nName\r\n");
}

// files.names is empty, so each of the four dialogs is cancelled, nothing is written and no
// message is shown.
TEST_F(ReportWindowTest, CancelledExportWritesNothing) {
    ReportDocument doc;
    FillNumberedRows(doc, 3);
    WhileShown(doc, [&] {
        for (const char* action : {"AsciiText1", "TabDelimited1", "CsvFile1", "PdfFile1"})
            Trigger(action);
    });
    EXPECT_EQ(files.asked.size(), 4u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Both exports fail, each with its own information message naming the path; the PDF export takes
// the second scripted name.
TEST_F(ReportWindowTest, FileThatCannotBeCreatedIsReported) {
    ReportDocument doc;
    FillNumberedRows(doc, 3);
    // A plain file where the directory should be: nothing can be created under it.
    std::ofstream(dir / "plain-file") << "x";
    const auto file = dir / "plain-file" / "report.txt";
    const auto pdf = dir / "plain-file" / "report.pdf";
    WhileShown(doc, [&] {
        files.names = {Name(file), Name(pdf)};
        Trigger("AsciiText1");
        Trigger("PdfFile1");
    });
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Unable to save to: " + file.string());
    EXPECT_EQ(messages.shown[0].type, MsgType::Information);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(messages.shown[1].text, "Unable to save to: " + pdf.string());
}

// ---- Printing without a printer

class ReportWindowWithoutPrinterTest : public ReportWindowTest {
  protected:
    // SetUp runs after the fixture constructor. These tests need a machine with no printer, so any
    // printer skips them.
    void SetUp() override {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "a printer is installed here";
    }
    const std::string offer = "No printer is set up.\r\nSave the report as a PDF file instead?";
};

TEST_F(ReportWindowWithoutPrinterTest, LinesPerPageIsSixty) {
    EXPECT_FALSE(PrinterIsSetUp(state.Printer));
    EXPECT_EQ(ReportLinesPerPage(state.Printer, state.ReportFont), 60);
}

// Answering OK to the offer opens the save dialog with the PDF filter. 150 rows with an EJECT
// every 60 make sheets of 60, 60 and 30, counted only when the poppler tools are present.
TEST_F(ReportWindowWithoutPrinterTest, PrintOffersAPdfFileInstead) {
    ReportDocument doc;
    FillNumberedRows(doc, 150, 60);
    const auto file = dir / "printed.pdf";
    messages.answers = {MsgResult::Ok};
    files.names = {Name(file)};
    WhileShown(doc, [&] { Trigger("mPrint"); });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, offer);
    EXPECT_EQ(messages.shown[0].type, MsgType::Confirmation);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].filter, "PDF files (*.pdf)");
    if (test::HavePdfTools()) {
        EXPECT_EQ(test::PdfPages(file), 3);
    }
}

// Cancel on the offer ends printing before any save dialog is asked for.
TEST_F(ReportWindowWithoutPrinterTest, DecliningTheOfferPrintsNothing) {
    ReportDocument doc;
    FillNumberedRows(doc, 3);
    messages.answers = {MsgResult::Cancel};
    WhileShown(doc, [&] { Trigger("mPrint"); });
    EXPECT_EQ(messages.texts(), std::vector<std::string>{offer});
    EXPECT_TRUE(files.asked.empty());
}

} // namespace
} // namespace plr

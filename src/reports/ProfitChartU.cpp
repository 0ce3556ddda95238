/*
 * A modal dialog that shows a profit report's chart and saves it. The constructor builds the chart
 * before any child widget, so a document without a chart throws early; the chart view then takes
 * ownership of the chart. Each save button asks FileDialogs for a name and passes it to
 * SaveProfitChart, and a failure becomes a warning through MessageSink. ShowProfitChart supplies
 * the desktop's file dialogs and turns a construction failure into a warning.
 */
#include "reports/ProfitChartU.h"

#include "data/Messages.h"
#include "reports/ProfitChart.h"
#include "ui/TableText.h"

#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace plr {

// The save dialog of a picture kind.
struct ChartSaveKind {
    const char* caption;
    const char* filter;
    const char* suffix;
};

namespace {

constexpr ChartSaveKind kPng = {"Save Chart as PNG", "PNG pictures (*.png)", "png"};
constexpr ChartSaveKind kPdf = {"Save Chart as PDF", "PDF documents (*.pdf)", "pdf"};

// Messages are in the code page of the program's texts; a character of a file name that
// it cannot hold is shown as '?'.
std::string MessageText(const QString& text) {
    std::string result;
    // Each code point is converted on its own, so one character the code page lacks becomes one
    // '?' while the rest of the text keeps its letters.
    for (char32_t c : text.toUcs4())
        result += ToTableText(QString::fromUcs4(&c, 1)).value_or("?");
    return result;
}

QPushButton* AddButton(QHBoxLayout& row, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text));
    button->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so focus resting on a save button does not make Enter open a save dialog.
    button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

} // namespace

TProfitChart::TProfitChart(const ReportDocument& doc, MessageSink& messages, FileDialogs& files,
                           QWidget* parent)
    : QDialog(parent), doc_(doc), messages_(messages), files_(files) {
    setObjectName(QStringLiteral("TProfitChart"));
    setWindowTitle(QStringLiteral("Profit Chart"));
    std::unique_ptr<QChart> chart = NewProfitChart(doc);
    auto* view = new QChartView(chart.release());
    view->setObjectName(QStringLiteral("ChartView"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(640, 400);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(AddButton(*buttons, "BtnSavePng", "Save as &PNG..."), &QPushButton::clicked, this,
            &TProfitChart::BtnSavePngClick);
    connect(AddButton(*buttons, "BtnSavePdf", "Save as P&DF..."), &QPushButton::clicked, this,
            &TProfitChart::BtnSavePdfClick);
    connect(AddButton(*buttons, "BtnClose", "&Close"), &QPushButton::clicked, this,
            &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    resize(1100, 700);
}

void TProfitChart::BtnSavePngClick() {
    SaveAs(kPng);
}

void TProfitChart::BtnSavePdfClick() {
    SaveAs(kPdf);
}

void TProfitChart::SaveAs(const ChartSaveKind& kind) {
    // The suggested name is profit-chart with the kind's suffix. A cancelled dialog gives no file,
    // and nothing happens.
    const std::optional<QString> file =
        files_.saveFile(this, QString::fromLatin1(kind.caption),
                        QStringLiteral("profit-chart.") + QString::fromLatin1(kind.suffix),
                        QString::fromLatin1(kind.filter), QString::fromLatin1(kind.suffix));
    if (!file)
        return;
    QString error;
    if (!SaveProfitChart(doc_, *file, error))
        messages_.show(MsgType::Warning, MessageText(error), MsgButtons::Ok);
}

void ShowProfitChart(const ReportDocument& doc, MessageSink& messages, QWidget* parent) {
    // files outlives the dialog that keeps a reference to it, because exec returns before this
    // function's locals are destroyed.
    DesktopFileDialogs files;
    std::unique_ptr<TProfitChart> chart;
    try {
        chart = std::make_unique<TProfitChart>(doc, messages, files, parent);
    } catch (const std::runtime_error& failure) {
        messages.show(MsgType::Warning, failure.what(), MsgButtons::Ok);
        return;
    }
    chart->exec();
}

} // namespace plr

// The profit chart window: the chart of a weekly or monthly profit report, shown over the
// report window, and saved as a PNG picture or a PDF page.
#pragma once

#include "reports/ReportDocument.h"
#include "ui/FileDialogs.h"

#include <QDialog>
#include <QString>

#include <optional>

namespace plr {

class MessageSink;
struct ChartSaveKind;

// The chart in a chart view ("ChartView") over the buttons "BtnSavePng", "BtnSavePdf" and
// "BtnClose". The document must stay as it is while the window is open. Throws
// std::runtime_error, as NewProfitChart does, when the document has no chart.
class TProfitChart : public QDialog {
    Q_OBJECT
  public:
    TProfitChart(const ReportDocument& doc, MessageSink& messages, FileDialogs& files,
                 QWidget* parent = nullptr);

  private slots:
    void BtnSavePngClick();
    void BtnSavePdfClick();

  private:
    // Asks for the file and writes the chart there; a failure is shown as a warning.
    void SaveAs(const ChartSaveKind& kind);

    const ReportDocument& doc_;
    MessageSink& messages_;
    FileDialogs& files_;
};

// The "&Chart" command of a profit report's window: the chart window, modal over parent,
// saving through the desktop's file dialog. A document without a chart gets its reason as
// a warning instead.
void ShowProfitChart(const ReportDocument& doc, MessageSink& messages, QWidget* parent);

} // namespace plr

// The profit chart window: the chart of a weekly or monthly profit report, shown over the
// report window, and saved as a PNG picture or a PDF page.
#pragma once

#include "reports/ReportDocument.h"

#include <QDialog>
#include <QString>

#include <optional>

namespace plr {

class MessageSink;
struct ChartSaveKind;

// Asks where a chart is to be saved: the desktop's save dialog, or a script in tests.
class ChartFileChooser {
  public:
    virtual ~ChartFileChooser() = default;
    // The file chosen, or nothing when the user cancelled. filter is a file dialog filter
    // ("PNG pictures (*.png)"), suffix the one added to a name typed without it ("png").
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& caption,
                                                const QString& filter, const QString& suffix) = 0;
};

class DesktopChartFileChooser final : public ChartFileChooser {
  public:
    std::optional<QString> SaveFileName(QWidget* parent, const QString& caption,
                                        const QString& filter, const QString& suffix) override;
};

// The chart in a chart view ("ChartView") over the buttons "BtnSavePng", "BtnSavePdf" and
// "BtnClose". The document must stay as it is while the window is open. Throws
// std::runtime_error, as NewProfitChart does, when the document has no chart.
class TProfitChart : public QDialog {
    Q_OBJECT
  public:
    TProfitChart(const ReportDocument& doc, MessageSink& messages, ChartFileChooser& files,
                 QWidget* parent = nullptr);

  private slots:
    void BtnSavePngClick();
    void BtnSavePdfClick();

  private:
    // Asks for the file and writes the chart there; a failure is shown as a warning.
    void SaveAs(const ChartSaveKind& kind);

    const ReportDocument& doc_;
    MessageSink& messages_;
    ChartFileChooser& files_;
};

// The "&Chart" command of a profit report's window: the chart window, modal over parent,
// saving through the desktop's file dialog. A document without a chart gets its reason as
// a warning instead.
void ShowProfitChart(const ReportDocument& doc, MessageSink& messages, QWidget* parent);

} // namespace plr

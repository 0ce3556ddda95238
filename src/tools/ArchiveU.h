// The archive dialog, in archive or de-archive mode ("Archive Income & Expenses" /
// "De-Archive Income & Expenses"): the date range whose income and expense records OK
// archives or brings back. The dialog opens and closes the tables itself.
#pragma once

#include "tools/ToolForm.h"

class QLabel;
class QPushButton;

namespace plr {

struct ArchiveModeRow;

class TArchive : public ToolForm {
    Q_OBJECT

  public:
    static constexpr int kHelpContext = 430;

    TArchive(const Context& context, QWidget* parent = nullptr);

    // The archive mode, set by the main window before each showing: true archives, false
    // de-archives.
    void setArchiveMode(bool archive);

  public slots:
    void BtnOKClick();
    void BtnCancelClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    const ArchiveModeRow& mode() const;

    bool archiveMode_ = true;

    QLabel* Label1;
    MaskEdit* MaskEdit1;
    MaskEdit* MaskEdit2;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BitBtn1;
};

} // namespace plr

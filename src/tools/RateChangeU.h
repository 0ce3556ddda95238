// The rate change dialog ("Rate Change"): the expense account, the old and new rates and the
// date range of the expenses whose amounts Apply scales by new rate / old rate.
#pragma once

#include "tools/ToolForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace plr {

class TRateChange : public ToolForm {
    Q_OBJECT

  public:
    static constexpr int kHelpContext = 540;
    static constexpr const char* kExplanation =
        "This option is provided to update rate based expenses in the event of a retroactive "
        "change in the allowable rate (e.g., Distance based auto travel expenses).";
    static constexpr const char* kWarning = "The selected account must include only expenses "
                                            "that are based on the rate to be changed.";

    // ACC and EXP5 must be open (OpenACC, OpenEXP5) while the dialog is shown.
    TRateChange(const Context& context, QWidget* parent = nullptr);

  public slots:
    void BtnApplyClick();
    void BtnCancelClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    QString rateMask() const;
    // MaskEdit1KeyPress, MaskEdit2KeyPress; false when the key must not reach the field.
    bool rateKeyPress(MaskEdit& field, const QString& typed);

    QComboBox* ComboBox1;
    MaskEdit* MaskEdit1;
    MaskEdit* MaskEdit2;
    MaskEdit* MaskEdit3;
    MaskEdit* MaskEdit4;
    QPushButton* BtnApply;
    QPushButton* BtnCancel;
    QPushButton* BitBtn1;
};

} // namespace plr

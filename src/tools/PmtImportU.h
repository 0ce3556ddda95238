// The payment import dialog ("Import Lumbo Payment (Income) Data"): the payment file, the
// date range of the payments, and the income account and folder they are booked to.
#pragma once

#include "tools/ToolForm.h"
#include "ui/FileDialogs.h"

#include <QString>

#include <filesystem>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace plr {

class TPmtImport : public ToolForm {
    Q_OBJECT

  public:
    static constexpr int kHelpContext = 520;
    static constexpr const char* kFilter = "Lumbo Payment File (pmt.dbf PMT.DBF Pmt.dbf)";

    // INC5, FOLDER and ACCI must be open (OpenINC5, OpenFOLDER, OpenACCI) while the dialog is
    // shown. root is where /vyn_bus and /vyn are looked for.
    TPmtImport(const Context& context, FileDialogs& files, std::filesystem::path root = "/",
               QWidget* parent = nullptr);

    // Shows the dialog until it is left; after an import that stopped part way it is shown
    // again, starting afresh as every showing does.
    int exec() override;

    void setFileDialogs(FileDialogs& files) { files_ = &files; }

  public slots:
    void BtnBrowseClick();
    void BtnImportClick();
    void BtnCancelClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void showPaymentFile();

    FileDialogs* files_;
    std::filesystem::path root_;
    // The payment file to import; empty when none is chosen.
    std::filesystem::path paymentFile_;
    bool showAgain_ = false;

    QPushButton* BtnBrowse;
    QLineEdit* Edit1;
    MaskEdit* MaskEdit1;
    MaskEdit* MaskEdit2;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QPushButton* BtnImport;
    QPushButton* BtnCancel;
    QPushButton* BitBtn1;
};

} // namespace plr

/*
 * The payment import dialog: a browse button beside a read-only path field, two date fields, and
 * account and folder boxes above the command row. Every showing refills both boxes, picks the
 * default payment file and resets the dates to the fiscal year start and today. Import passes the
 * typed fields through ReadPaymentImportFields and ReadPayments, which can refuse with a message
 * before any data changes. It then hides the dialog and runs RunPaymentImport. When that run
 * fails, showAgain_ makes exec show the dialog again, and FormShow starts it afresh.
 */
#include "tools/PmtImportU.h"

#include "data/FiscalYear.h"
#include "data/Tables.h"
#include "ledger/Entries.h"
#include "tools/PaymentImport.h"
#include "ui/AppState.h"
#include "ui/EventGuard.h"
#include "ui/MaskEdit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plr {

namespace fs = std::filesystem;

namespace {

// The fixed client size handed to fixSize once the layout is built.
constexpr QSize kClientSize{427, 273};

QString PathText(const fs::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

TPmtImport::TPmtImport(const Context& context, FileDialogs& files, fs::path root, QWidget* parent)
    : ToolForm(context, "TPmtImport", kHelpContext, parent), files_(&files),
      root_(std::move(root)) {
    setWindowTitle(QStringLiteral("Import Lumbo Payment (Income) Data"));
    BtnBrowse = button("BtnBrowse", QStringLiteral("Korvel / Lumbo &Directory"));
    BtnBrowse->setFocusPolicy(Qt::StrongFocus);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The path is set only by FormShow and the browse button, through showPaymentFile, so the user
    // cannot type a path that was never checked for a payment table.
    Edit1->setEnabled(false);
    Edit1->setMinimumWidth(241);
    MaskEdit1 = dateField("MaskEdit1");
    MaskEdit2 = dateField("MaskEdit2");
    ComboBox1 = itemBox("ComboBox1", true);
    ComboBox2 = itemBox("ComboBox2", true);
    BtnImport = button("BtnImport", QStringLiteral("&Import"));
    BtnCancel = button("BtnCancel", QStringLiteral("&Cancel"));
    BitBtn1 = helpButton();
    BtnImport->setDefault(true);
    connect(BtnBrowse, &QPushButton::clicked, this, &TPmtImport::BtnBrowseClick);
    connect(BtnImport, &QPushButton::clicked, this, &TPmtImport::BtnImportClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TPmtImport::BtnCancelClick);

    auto* file = new QHBoxLayout;
    file->addWidget(BtnBrowse);
    file->addWidget(Edit1, 1);

    QGridLayout* fields = labelledFields({
        {"Import Income Beginning:", MaskEdit1, "Label1"},
        {"Through:", MaskEdit2, "Label2"},
        {"Import to Account:", ComboBox1, "Label3"},
        {"Import to Folder:", ComboBox2, "Label4"},
    });
    QHBoxLayout* buttons = commandRow(BtnImport, 24, BtnCancel, BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 16, 8, 8);
    layout->addLayout(file);
    layout->addSpacing(16);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    fixSize(kClientSize);
    tabOrder({BtnBrowse, Edit1, MaskEdit1, MaskEdit2, ComboBox1, ComboBox2, BtnImport, BtnCancel,
              BitBtn1});
}

// showAgain_ is cleared before each showing, so only the showing that ends in a failed import
// causes another one. The loop also stops once guard_ reports ended.
int TPmtImport::exec() {
    int result = Rejected;
    do {
        showAgain_ = false;
        result = ToolForm::exec();
    } while (showAgain_ && !guard_.ended());
    return result;
}

void TPmtImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Runs on every showing, so a dialog shown again after a failed import loses the file, dates and
// selections from before. Import is enabled first and then disabled if either list is empty. When
// both lists are empty, both messages appear one after the other.
void TPmtImport::FormShow() {
    handle([this] {
        setDateMasks();
        BtnImport->setEnabled(true);
        const std::vector<std::string> accounts = AccountItems(db_, IncomeAccounts);
        ComboBox1->clear();
        if (accounts.empty()) {
            messages_.show(MsgType::Information, NoIncomeAccountsMessage, MsgButtons::Ok);
            BtnImport->setEnabled(false);
        }
        fillBox(*ComboBox1, accounts);
        ComboBox2->clear();
        const std::vector<std::string> folders = FolderItems(db_);
        if (folders.empty()) {
            messages_.show(MsgType::Information, NoImportFoldersMessage, MsgButtons::Ok);
            BtnImport->setEnabled(false);
        }
        fillBox(*ComboBox2, folders);
        // The default is looked up again on every showing, which replaces a file picked by Browse
        // in an earlier showing.
        paymentFile_ = DefaultPaymentFile(db_.Code4Handle.directory(), root_);
        showPaymentFile();
        showDate(*MaskEdit1, FiscalYearStart(db_.SetupBuf, Now()));
        showDate(*MaskEdit2, Now());
        MaskEdit1->setFocus(Qt::TabFocusReason);
    });
}

void TPmtImport::showPaymentFile() {
    Edit1->setText(PathText(paymentFile_));
}

// The file is looked for in the directory the user ended in, whatever file was picked there;
// after Cancel that is the data directory, where the program runs.
void TPmtImport::BtnBrowseClick() {
    handle([this] {
        const std::optional<QString> chosen =
            files_->openFile(this, PathText(paymentFile_), QString::fromLatin1(kFilter));
        // A picked file only names the directory to search. For example, picking
        // /data/lumbo/Invoices.dbf makes PaymentFileIn look for /data/lumbo/pmt.dbf. After Cancel
        // the absolute data directory is searched instead.
        const fs::path directory = chosen
                                       ? fs::path(QFileInfo(*chosen).absolutePath().toStdString())
                                       : fs::absolute(db_.Code4Handle.directory());
        if (const std::optional<fs::path> found = PaymentFileIn(directory)) {
            paymentFile_ = *found;
            showPaymentFile();
            return;
        }
        // The message names the file that was picked, or after Cancel the current path, which is
        // empty when no default was found.
        const QString fileName = chosen.value_or(PathText(paymentFile_));
        messages_.show(MsgType::Information,
                       NotValidPaymentFileMessage(SystemMessageText(fileName.toStdString())),
                       MsgButtons::Ok);
    });
}

void TPmtImport::BtnImportClick() {
    handle([this] {
        // When this returns false, the import stops before any field is read.
        if (!leaveFocusedDateField())
            return;
        const PaymentImportFields fields{maskText(*MaskEdit1), maskText(*MaskEdit2),
                                         selectedItem(*ComboBox1), selectedItem(*ComboBox2)};
        const std::optional<PaymentImportRequest> request =
            ReadPaymentImportFields(paymentFile_, fields, state_.locale, messages_);
        if (!request)
            return;
        // ReadPayments refuses before anything changes, so returning here leaves the dialog open
        // with its fields as typed and the tables untouched.
        const std::optional<PaymentImport> payments = ReadPayments(db_, *request, messages_);
        if (!payments)
            return;
        // The dialog is hidden before the long run, and the parent window is repainted where the
        // dialog was, so only the progress box shows during the work.
        hide();
        if (parentWidget())
            parentWidget()->window()->repaint();
        // Success sets the result to Accepted. Failure sets showAgain_, so the exec loop shows the
        // dialog again.
        if (RunPaymentImport(db_, *payments, progress_, messages_))
            setResult(Accepted);
        else
            showAgain_ = true;
    });
}

void TPmtImport::BtnCancelClick() {
    reject();
}

} // namespace plr

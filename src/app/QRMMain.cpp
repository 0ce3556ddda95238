/*
 * Builds and drives the main window: four tab pages of command buttons, the report-period fields,
 * the setup page and the default-folder box, with the list and edit dialogs made once in the
 * constructor and reused by every command. The first show runs start-up behind the splash: data
 * files checked, directory lock taken, unfinished work rolled back, indexes rebuilt and settings
 * read. Each command goes through RunCommand, which runs it under guard_, closes all tables
 * afterwards and asks for a repaint when state_.FolderListStale is set, so that FormPaint refills
 * the folder box from FOLDER. Closing the window runs ShutDown once, which packs on request and
 * closes the tables.
 */
#include "app/QRMMain.h"

#include "app/About.h"
#include "app/Artwork.h"
#include "app/InstanceLock.h"
#include "app/SetupPage.h"
#include "data/Convert.h"
#include "data/History.h"
#include "data/Maintenance.h"
#include "data/Tables.h"
#include "ledger/AccountU.h"
#include "ledger/ExpenseU.h"
#include "ledger/FolderU.h"
#include "ledger/IncomeU.h"
#include "ledger/MaintenanceLoop.h"
#include "ledger/PickAccU.h"
#include "ledger/PickExpU.h"
#include "ledger/PickFolU.h"
#include "ledger/PickIncU.h"
#include "reports/MultFolU.h"
#include "reports/ReportCommands.h"
#include "reports/ReportU.h"
#include "tools/ArchiveU.h"
#include "tools/DriveDirCommands.h"
#include "tools/DriveDirU.h"
#include "tools/EraseData.h"
#include "tools/PmtImportU.h"
#include "tools/RateChangeU.h"
#include "ui/AppState.h"
#include "ui/Help.h"
#include "ui/MaskEdit.h"
#include "ui/ProgressBox.h"
#include "ui/TableText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

namespace plr {

namespace {

// First item of the folder box. Its first four characters hold -1, the FolderFilter value for all
// folders, in the same four-character width as the folder numbers after it.
const char* const kNoDefaultFolder = "  -1 - No Default";

// The data files in the order they are looked for at start-up.
const char* const kDataFiles[] = {"PLR1.dbf",   "ACC.dbf",  "EXP5.dbf",
                                  "FOLDER.dbf", "INC5.dbf", "ACCI.dbf"};

// Help context numbers of the window and its pages.
constexpr int kIncomeExpenseHelp = 500;
constexpr int kReportHelp = 600;
constexpr int kSetupHelp = 300;
constexpr int kMaintenanceHelp = 400;

// Drops leading and trailing spaces only; "Courier   " gives "Courier", and an empty or all-blank
// text gives "".
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Real time and real sleeping for HoldSplash; setSplashClock replaces this pair, and HoldSplash
// then times the splash by the replacement.
TFormMain::SplashClock SystemClock() {
    return {[] { return TFormMain::Clock::now(); },
            [](TFormMain::Clock::duration pause) { std::this_thread::sleep_for(pause); }};
}

} // namespace

// ---- The command buttons ------------------------------------------------------------------

struct TFormMain::CommandSpec {
    // The TFormMain field the built button is stored into; commandButton also finds the entry in
    // kCommands by comparing this pointer.
    QToolButton* TFormMain::*member;
    const char* name;
    Picture picture;
    const char* caption;
    const char* hint;
};

// One entry per command button. A '\n' in the caption splits the text under the picture into two
// lines; the accessible name gets a space there instead.
const TFormMain::CommandSpec TFormMain::kCommands[] = {
    {&TFormMain::BtnIncome, "BtnIncome", Picture::Income, "Income", "Add, Edit or Delete Income"},
    {&TFormMain::BtnAccountI, "BtnAccountI", Picture::IncomeAccounts, "Income\nAccounts",
     "Setup Income Accounts (classifications)"},
    {&TFormMain::BtnFolders, "BtnFolders", Picture::Folders, "Folders",
     "Setup Folders (Income/Expense Groups)"},
    {&TFormMain::BtnAccountE, "BtnAccountE", Picture::ExpenseAccounts, "Expense\nAccounts",
     "Setup Expense Accounts (Classifications)"},
    {&TFormMain::BtnExpense, "BtnExpense", Picture::Expenses, "Expenses",
     "Add, Edit or Delete Expenses"},
    {&TFormMain::BtnImport, "BtnImport", Picture::Import, "Import\nPayments",
     "Import Income Data from Vyn's Korvel or Lumbo program."},
    {&TFormMain::BtnRateChange, "BtnRateChange", Picture::RateChange, "Rate\nChange",
     "Adjust rate based expense amounts."},
    {&TFormMain::BtnExpRpt, "BtnExpRpt", Picture::ExpenseReports, "Expense\nReports",
     "Expense Reports"},
    {&TFormMain::BtnIncRpt, "BtnIncRpt", Picture::IncomeReports, "Income\nReports",
     "Income Reports"},
    {&TFormMain::BtnProfRpt, "BtnProfRpt", Picture::ProfitReports, "Profit\nReports",
     "Profit Reports"},
    {&TFormMain::BtnGLRpt, "BtnGLRpt", Picture::GeneralLedger, "General\nLedger",
     "General Ledger Report"},
    {&TFormMain::BtnBackup, "BtnBackup", Picture::Backup, "Backup", "Backup Data Files"},
    {&TFormMain::BtnRestore, "BtnRestore", Picture::Restore, "Restore", "Restore Data from Backup"},
    {&TFormMain::BtnArchive, "BtnArchive", Picture::Archive, "Archive", "Archive Old Data Records"},
    {&TFormMain::BtnDeArchive, "BtnDeArchive", Picture::DeArchive, "De-Archive",
     "Restore data records from Archive"},
    {&TFormMain::BtnReIndex, "BtnReIndex", Picture::ReIndex, "Rebuild\nIndexes",
     "Rebuild Index Files"},
    {&TFormMain::BtnPack, "BtnPack", Picture::Pack, "Pack", "Physically remove deleted records."},
    {&TFormMain::BtnEraseData, "BtnEraseData", Picture::EraseData, "Erase\nData",
     "Use to clear sample data."},
    {&TFormMain::BtnUpgrade, "BtnUpgrade", Picture::Upgrade, "Upgrade",
     "Import Version 3 or 4 data."},
    {&TFormMain::BtnUndo, "BtnUndo", Picture::Undo, "Undo", "Undo the last change to many records"},
};

// Builds a disabled tool button from the kCommands entry for member and stores it into that field
// before returning. The caller enables it and connects its click, as the page builders do.
QToolButton* TFormMain::commandButton(QToolButton* TFormMain::*member, QWidget* page) {
    const CommandSpec* spec =
        std::find_if(std::begin(kCommands), std::end(kCommands),
                     [&](const CommandSpec& s) { return s.member == member; });
    auto* button = new QToolButton(page);
    button->setObjectName(QString::fromLatin1(spec->name));
    button->setIcon(CommandIcon(spec->picture));
    button->setIconSize(QSize(40, 40));
    button->setText(QString::fromLatin1(spec->caption));
    button->setToolTip(QString::fromLatin1(spec->hint));
    button->setAccessibleName(QString::fromLatin1(spec->caption).replace('\n', ' '));
    button->setAccessibleDescription(QString::fromLatin1(spec->hint));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // One size for all, room for two caption lines, so that the pictures line up.
    const QFontMetrics metrics(button->font());
    // Width is at least 96, wider if the sample text needs it: a 90-pixel advance gives 106.
    // Height fits the 40-pixel picture and two caption lines: line spacing 17 gives 40 + 34 + 16 =
    // 90.
    button->setFixedSize(
        QSize(std::max(96, metrics.horizontalAdvance(QStringLiteral("Accounts__")) + 16),
              button->iconSize().height() + 2 * metrics.lineSpacing() + 16));
    // Commands that later versions of this window carry out stay visible but unavailable.
    button->setEnabled(false);
    // Stored before returning, so the page builders can enable and connect a button through its
    // field right after the call.
    this->*member = button;
    return button;
}

// Each item is a name, a caption with '&' before the shortcut letter, and a report key. The key is
// looked up once with FindReportCommand, and the found command is what the action runs. The menu's
// parent is the window, so Qt deletes it with the window.
QMenu* TFormMain::reportMenu(const char* name, std::initializer_list<ReportMenuItem> items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (const ReportMenuItem& item : items) {
        QAction* action = menu->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        const ReportCommand* command = FindReportCommand(item.report);
        // A report whose builder a later version brings stays visible but unavailable.
        action->setEnabled(command != nullptr);
        if (command)
            connect(action, &QAction::triggered, this, [this, command] { RunReport(*command); });
    }
    return menu;
}

// Unlike other command buttons, a report button is always enabled, even when every action in its
// menu is disabled.
QToolButton* TFormMain::reportMenuButton(QToolButton* TFormMain::*member, QMenu* menu,
                                         QWidget* page) {
    QToolButton* button = commandButton(member, page);
    button->setEnabled(true);
    // The menu opens at the mouse pointer, as the button is clicked; from the keyboard,
    // under the button.
    connect(button, &QToolButton::clicked, this, [button, menu] {
        const QPoint pointer = QCursor::pos();
        // The pointer is mapped into button coordinates so it can be tested against the button's
        // own rect.
        const bool overButton = button->rect().contains(button->mapFromGlobal(pointer));
        menu->popup(overButton ? pointer : button->mapToGlobal(button->rect().bottomLeft()));
    });
    return button;
}

// ---- Window and pages -----------------------------------------------------------------------

TFormMain::TFormMain(Database& db, AppState& state, MessageSink& messages,
                     EventGuard::EndProgram end, QWidget* parent)
    : QMainWindow(parent), db_(db), state_(state), messages_(messages),
      guard_(db, messages, std::move(end)), clock_(SystemClock()) {
    // FormCreate
    state_.SplashActive = true;
    // ShutDown packs only if something sets this flag during the run.
    db_.PackOnExit = false;

    setObjectName(QStringLiteral("TFormMain"));
    setWindowTitle(QStringLiteral("PLR"));
    setWindowIcon(ProgramIcon());

    createMenus();
    // The tabs are added in the order the F1 shortcut's contexts array expects: index 0 to 3 must
    // match these four pages.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(withHelpButton(createIncomeExpensePage(), kIncomeExpenseHelp),
                         QStringLiteral("Income and Expenses"));
    PageControl1->addTab(withHelpButton(createReportPage(), kReportHelp),
                         QStringLiteral("Report Generation"));
    PageControl1->addTab(withHelpButton(createSetupPage(), kSetupHelp),
                         QStringLiteral("Program Setup"));
    PageControl1->addTab(withHelpButton(createMaintenancePage(), kMaintenanceHelp),
                         QStringLiteral("File Maintenance"));
    // Object names run TabSheet1 to TabSheet4 in tab order.
    for (int page = 0; page < PageControl1->count(); ++page)
        PageControl1->widget(page)->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));

    // Created before the tool forms, because the ToolForm::Context below holds a reference to it.
    ProgressBox1 = new ProgressBox;
    ProgressBox1->setMinimumWidth(320);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(PageControl1, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addStretch();
    progressRow->addWidget(ProgressBox1);
    progressRow->addStretch();
    layout->addLayout(progressRow);
    setCentralWidget(central);

    // F1 opens the topic of the page in front.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        const int contexts[] = {kIncomeExpenseHelp, kReportHelp, kSetupHelp, kMaintenanceHelp};
        // currentIndex picks the entry, so this array must keep the tab order used in the addTab
        // calls above.
        ShowHelpContext(contexts[PageControl1->currentIndex()]);
    });

    // The About form has no parent and is owned by about_. It serves first as the splash and later
    // as the About box.
    about_ = std::make_unique<TAboutForm>(state_);
    about_->setWindowIcon(windowIcon());
    // Every list and edit dialog shares the one choices_ object, which also holds the remembered
    // choices RunMaintenanceLoop is given.
    PickInc = new TPickInc(db_, choices_, state_, guard_, this);
    Income = new TIncome(db_, choices_, state_, messages_, guard_, this);
    PickExp = new TPickExp(db_, choices_, state_, guard_, this);
    Expense = new TExpense(db_, choices_, state_, messages_, guard_, this);
    PickAcc = new TPickAcc(db_, choices_, guard_, this);
    Account = new TAccount(db_, choices_, messages_, guard_, this);
    PickFol = new TPickFol(db_, choices_, guard_, this);
    ReportF = new TReportF(state_, messages_, this);
    FolderF = new TFolderF(db_, choices_, messages_, guard_, this);
    const ToolForm::Context tools{db_, state_, messages_, guard_, *ProgressBox1};
    files_ = std::make_unique<DesktopFileDialogs>();
    RateChange = new TRateChange(tools, this);
    PmtImport = new TPmtImport(tools, *files_, "/", this);
    Archive = new TArchive(tools, this);
    DriveDir = new TDriveDir(messages_, this);

    // Room for the progress box from the start, so that showing it shrinks the pages a
    // little instead of growing the window.
    ProgressBox1->show();
    // The size is measured with the progress box showing, then raised to at least 620 by 400.
    const QSize withProgress = sizeHint();
    ProgressBox1->hide();
    resize(withProgress.expandedTo(QSize(620, 400)));
    // Without a primary screen the window stays where the system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormMain::~TFormMain() = default;

void TFormMain::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    // Exit calls close, so it ends the program the same way as the window's close button: through
    // closeEvent and ShutDown.
    QAction* exit = file->addAction(QIcon::fromTheme(QStringLiteral("application-exit")),
                                    QStringLiteral("&Exit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("Exit1"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    // The menu's Undo and the Undo button both run BtnUndoClick.
    QAction* undo = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-undo")),
                                    QStringLiteral("&Undo ..."), this, &TFormMain::BtnUndoClick);
    undo->setObjectName(QStringLiteral("Undo1"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* about = help->addAction(QIcon::fromTheme(QStringLiteral("help-about")),
                                     QStringLiteral("&About"), this, &TFormMain::About1Click);
    about->setObjectName(QStringLiteral("About1"));
    help->addSeparator();
    QAction* contents = help->addAction(QIcon::fromTheme(QStringLiteral("help-contents")),
                                        QStringLiteral("&Help"), this, &TFormMain::Help2Click);
    contents->setObjectName(QStringLiteral("Help2"));
}

// Wraps a page with a Help button at the lower right that opens the given help context; the
// content takes all spare height. The button's object name carries the context number, e.g.
// BtnHelp500.
QWidget* TFormMain::withHelpButton(QWidget* content, int context) {
    auto* page = new QWidget;
    auto* button = new QPushButton(QIcon::fromTheme(QStringLiteral("help-contents")),
                                   QStringLiteral("&Help"), page);
    button->setObjectName(QStringLiteral("BtnHelp%1").arg(context));
    connect(button, &QPushButton::clicked, this, [context] { ShowHelpContext(context); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFormMain::createIncomeExpensePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->addWidget(commandButton(&TFormMain::BtnIncome, page), 0, 0);
    grid->addWidget(commandButton(&TFormMain::BtnAccountI, page), 0, 1);
    grid->addWidget(commandButton(&TFormMain::BtnFolders, page), 0, 2);
    grid->addWidget(commandButton(&TFormMain::BtnAccountE, page), 0, 3);
    grid->addWidget(commandButton(&TFormMain::BtnExpense, page), 0, 4);
    grid->addWidget(commandButton(&TFormMain::BtnImport, page), 1, 0);
    grid->addWidget(commandButton(&TFormMain::BtnRateChange, page), 1, 4);
    // This list is built after the commandButton calls above, so each field already holds its
    // button. Grid cells (1,1) to (1,3) stay empty.
    for (auto [button, click] : {std::pair{BtnIncome, &TFormMain::BtnIncomeClick},
                                 std::pair{BtnAccountI, &TFormMain::BtnAccountIClick},
                                 std::pair{BtnFolders, &TFormMain::BtnFoldersClick},
                                 std::pair{BtnAccountE, &TFormMain::BtnAccountEClick},
                                 std::pair{BtnExpense, &TFormMain::BtnExpenseClick},
                                 std::pair{BtnImport, &TFormMain::BtnImportClick},
                                 std::pair{BtnRateChange, &TFormMain::BtnRateChangeClick}}) {
        button->setEnabled(true);
        connect(button, &QToolButton::clicked, this, click);
    }

    auto* label = new QLabel(QStringLiteral("Default Folder"), page);
    label->setObjectName(QStringLiteral("Label1"));
    FolderCBox = new QComboBox(page);
    FolderCBox->setObjectName(QStringLiteral("FolderCBox"));
    FolderCBox->setToolTip(QStringLiteral("Change to limit view to a single folder"));
    FolderCBox->setMinimumContentsLength(34);
    FolderCBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Numbers and names line up in columns, as they are stored.
    FolderCBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // eventFilter drops printable keys pressed in the box.
    FolderCBox->installEventFilter(this);
    label->setBuddy(FolderCBox);
    // activated is emitted only on the user's choice, so setCurrentIndex in SelectFilteredFolder
    // does not call FolderCBoxChange.
    connect(FolderCBox, &QComboBox::activated, this, &TFormMain::FolderCBoxChange);

    auto* folderColumn = new QVBoxLayout;
    folderColumn->addWidget(label);
    folderColumn->addWidget(FolderCBox);
    auto* folderRow = new QHBoxLayout;
    folderRow->addLayout(folderColumn);
    folderRow->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(folderRow);
    return page;
}

QWidget* TFormMain::createReportPage() {
    auto* page = new QWidget;

    // The report period on a teal band, white labels.
    auto* band = new QWidget(page);
    band->setObjectName(QStringLiteral("PeriodBand"));
    band->setAutoFillBackground(true);
    QPalette teal = band->palette();
    teal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    teal.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(teal);
    auto* from = new QLabel(QStringLiteral("Report From:"), band);
    from->setObjectName(QStringLiteral("Label2"));
    from->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* through = new QLabel(QStringLiteral("Through:"), band);
    through->setObjectName(QStringLiteral("Label3"));
    through->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString dateMask = QStringLiteral("!99/99/00;1;_");
    // MaskEdit1 holds the report's first day and MaskEdit2 its last. Each edit updates the period
    // as it is typed, and each exit checks the text.
    MaskEdit1 = new MaskEdit(dateMask, state_.locale.dateSeparator, band);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit2 = new MaskEdit(dateMask, state_.locale.dateSeparator, band);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    from->setBuddy(MaskEdit1);
    through->setBuddy(MaskEdit2);
    connect(MaskEdit1, &MaskEdit::changed, this, &TFormMain::MaskEdit1Change);
    connect(MaskEdit1, &MaskEdit::exited, this, &TFormMain::MaskEdit1Exit);
    connect(MaskEdit2, &MaskEdit::changed, this, &TFormMain::MaskEdit2Change);
    connect(MaskEdit2, &MaskEdit::exited, this, &TFormMain::MaskEdit2Exit);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addStretch();
    bandLayout->addWidget(from);
    bandLayout->addWidget(MaskEdit1);
    bandLayout->addSpacing(24);
    bandLayout->addWidget(through);
    bandLayout->addWidget(MaskEdit2);
    bandLayout->addStretch();

    // Entries whose report key FindReportCommand does not know appear disabled.
    PopupMenu1 =
        reportMenu("PopupMenu1", {{"ExpenseSummary1", "Expense &Summary", "expense-summary"},
                                  {"ExpenseDetail1", "Expense &Detail", "expense-detail"},
                                  {"ExpAccountDetail1", "&Account Detail", "expense-account"},
                                  {"ExpChartOfAccounts1", "&Chart of Accounts", "expense-chart"}});
    PopupMenu2 =
        reportMenu("PopupMenu2", {{"IncomeSummary1", "Income &Summary", "income-summary"},
                                  {"IncomeDetail1", "Income &Detail", "income-detail"},
                                  {"IncAccountDetail1", "&Account Detail", "income-account"},
                                  {"IncChartOfAccounts1", "&Chart of Accounts", "income-chart"}});
    PopupMenu3 =
        reportMenu("PopupMenu3", {{"WeeklyProfit1", "&Weekly Profit", "weekly-profit"},
                                  {"MonthlyProfit1", "&Monthly Profit", "monthly-profit"}});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(reportMenuButton(&TFormMain::BtnExpRpt, PopupMenu1, page));
    buttons->addWidget(reportMenuButton(&TFormMain::BtnIncRpt, PopupMenu2, page));
    buttons->addWidget(reportMenuButton(&TFormMain::BtnProfRpt, PopupMenu3, page));
    buttons->addWidget(commandButton(&TFormMain::BtnGLRpt, page));
    // The ledger button stays disabled, as commandButton left it, unless a "ledger" command
    // exists.
    if (const ReportCommand* ledger = FindReportCommand("ledger")) {
        BtnGLRpt->setEnabled(true);
        connect(BtnGLRpt, &QToolButton::clicked, this, [this, ledger] { RunReport(*ledger); });
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(band);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget* TFormMain::createSetupPage() {
    // The page is filled from the tables later, by StartUp through SetupPage1->fill.
    SetupPage1 = new SetupPage(db_, messages_, state_.ReportFont, state_.Printer);
    return SetupPage1;
}

QWidget* TFormMain::createMaintenancePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->addWidget(commandButton(&TFormMain::BtnBackup, page), 0, 0);
    grid->addWidget(commandButton(&TFormMain::BtnRestore, page), 0, 1);
    grid->addWidget(commandButton(&TFormMain::BtnArchive, page), 0, 2);
    grid->addWidget(commandButton(&TFormMain::BtnDeArchive, page), 0, 3);
    grid->addWidget(commandButton(&TFormMain::BtnReIndex, page), 1, 0);
    grid->addWidget(commandButton(&TFormMain::BtnPack, page), 1, 1);
    grid->addWidget(commandButton(&TFormMain::BtnEraseData, page), 1, 2);
    grid->addWidget(commandButton(&TFormMain::BtnUpgrade, page), 1, 3);
    grid->addWidget(commandButton(&TFormMain::BtnUndo, page), 0, 4);
    // All nine maintenance buttons are enabled here. The Pack button runs Image2Click, and Undo
    // sits in row 0, column 4.
    BtnUndo->setEnabled(true);
    connect(BtnUndo, &QToolButton::clicked, this, &TFormMain::BtnUndoClick);
    BtnReIndex->setEnabled(true);
    connect(BtnReIndex, &QToolButton::clicked, this, &TFormMain::BtnReIndexClick);
    BtnPack->setEnabled(true);
    connect(BtnPack, &QToolButton::clicked, this, &TFormMain::Image2Click);
    BtnArchive->setEnabled(true);
    connect(BtnArchive, &QToolButton::clicked, this, &TFormMain::BtnArchiveClick);
    BtnDeArchive->setEnabled(true);
    connect(BtnDeArchive, &QToolButton::clicked, this, &TFormMain::BtnDeArchiveClick);
    for (auto [button, click] : {std::pair{BtnBackup, &TFormMain::BtnBackupClick},
                                 std::pair{BtnRestore, &TFormMain::BtnRestoreClick},
                                 std::pair{BtnEraseData, &TFormMain::BtnEraseDataClick},
                                 std::pair{BtnUpgrade, &TFormMain::BtnUpgradeClick}}) {
        button->setEnabled(true);
        connect(button, &QToolButton::clicked, this, click);
    }

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

// Only a clock set before the first show affects the splash hold, which runs once, in FormShow.
void TFormMain::setSplashClock(SplashClock clock) {
    clock_ = std::move(clock);
}

Progress& TFormMain::progress() {
    return *ProgressBox1;
}

// ---- Start-up -----------------------------------------------------------------------------

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        // The flag is set before FormShow, so a show event handled during FormShow's event
        // processing does not start it a second time.
        shownOnce_ = true;
        FormShow();
    }
}

bool TFormMain::FormShow() {
    // The splash is painted and its events handled before the blocking start-up work, so it
    // appears at once.
    about_->show();
    about_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Timing starts before StartUp, so start-up time counts toward the hold.
    const Clock::time_point splashStart = clock_.now();

    bool running = false;
    // running is set only if StartUp returns; if the guarded call is cut short, it stays false.
    guard_.run([&] { running = StartUp(); });
    if (!running) {
        // Whatever stopped the start-up (a file the system refused to write included), the
        // program cannot run on without it.
        if (!guard_.ended())
            guard_.end(EXIT_FAILURE);
        CloseSplash();
        return false;
    }
    // Waits only for what is left of kSplashHold after start-up.
    HoldSplash(splashStart);
    CloseSplash();
    // From here on FormPaint may fill the folder box and ShutDown may touch the tables.
    started_ = true;
    return true;
}

bool TFormMain::StartUp() {
    // The files are checked before the lock, so a directory without data files never gets a
    // .plr.lock file.
    if (!DataFilesPresent()) {
        messages_.show(MsgType::Information, kNoDataFiles, MsgButtons::Ok);
        guard_.end(EXIT_FAILURE);
        return false;
    }
    // The lock is taken before anything is written, so a second copy stops before ErrorExitTest
    // and recovery run.
    if (!TakeDirectory())
        return false;
    ErrorExitTest(db_);
    // An operation the last run died in the middle of is rolled back before anything else.
    for (const std::string& notice : RecoverUnfinished(db_))
        messages_.show(MsgType::Information, notice, MsgButtons::Ok);
    NoProgress silent;
    RebuildIndexes(db_, true, silent);
    // Must come before SetReportFont, which reads db_.SetupBuf filled here.
    ReadSettings();
    setWindowTitle(QStringLiteral("Pellory 1.10"));
    // The filter starts at all folders and the folder list is marked stale, so the first paint
    // after start-up fills the box.
    state_.FolderFilterIndex = 0;
    state_.FolderFilter = -1;
    db_.PackOnExit = false;
    state_.FolderListStale = true;
    DefaultPeriod(state_.period, Now());
    SetReportFont();
    SetupPage1->fill();
    // DefaultPeriod above must run first; this writes its two dates into the fields.
    ShowReportPeriod();
    return true;
}

bool TFormMain::DataFilesPresent() const {
    const std::filesystem::path& directory = db_.Code4Handle.directory();
    // Every one of the six files must exist, each matched by name ignoring case; one missing gives
    // false.
    return std::all_of(std::begin(kDataFiles), std::end(kDataFiles), [&](const char* name) {
        return std::filesystem::exists(xbase::findFileIgnoringCase(directory, name));
    });
}

bool TFormMain::TakeDirectory() {
    lock_ = std::make_unique<InstanceLock>(db_.Code4Handle.directory());
    if (lock_->state() == InstanceLock::State::Held)
        return true;
    messages_.show(MsgType::Information, lock_->problem(), MsgButtons::Ok);
    guard_.end(EXIT_FAILURE);
    return false;
}

// Loads the setup record into db_.SetupBuf, then closes all tables so that none stay open between
// commands.
void TFormMain::ReadSettings() {
    OpenPLR1(db_);
    LoadPLR1(db_);
    db_.Code4Handle.closeAll();
}

// Starts from the window's font. A blank stored name keeps its family, and a size of 0 or less
// keeps its point size.
void TFormMain::SetReportFont() {
    state_.ReportFont = font();
    const std::string name = Trimmed(db_.SetupBuf.FontName);
    if (!name.empty())
        state_.ReportFont.setFamily(FromTableText(name));
    if (db_.SetupBuf.FontSize > 0)
        state_.ReportFont.setPointSize(db_.SetupBuf.FontSize);
}

void TFormMain::ShowReportPeriod() {
    MaskEdit1->setText(FromTableText(ShortDateText(state_.period.PeriodFrom, state_.locale)));
    MaskEdit2->setText(FromTableText(ShortDateText(state_.period.PeriodThrough, state_.locale)));
}

// ---- Report period ------------------------------------------------------------------------

void TFormMain::MaskEdit1Change() {
    PeriodFieldChange(*MaskEdit1, state_.period.PeriodFrom);
}

void TFormMain::MaskEdit1Exit() {
    PeriodFieldExit(*MaskEdit1, state_.period.PeriodFrom);
}

void TFormMain::MaskEdit2Change() {
    PeriodFieldChange(*MaskEdit2, state_.period.PeriodThrough);
}

void TFormMain::MaskEdit2Exit() {
    PeriodFieldExit(*MaskEdit2, state_.period.PeriodThrough);
}

void TFormMain::PeriodFieldChange(MaskEdit& field, DateTime& date) {
    // An incomplete entry keeps the last date without a word. Two-digit years mean what
    // they mean in stored records: "97" is 1997.
    DateTime typed = 0;
    // Runs on every edit. Only a text that parses as a whole date replaces the stored date; typed
    // starts at 0 and is otherwise ignored.
    if (TryParseShortDate(field.text().toLatin1().toStdString(), state_.locale, typed))
        date = CenturyWindow(typed);
}

// On a bad date the message comes from CheckDateText and the stored date stays as it was. On a
// good one the field is written back from text after the check, and the date is set from it.
void TFormMain::PeriodFieldExit(MaskEdit& field, DateTime& date) {
    guard_.run([&] {
        std::string text = field.text().toLatin1().toStdString();
        if (!CheckDateText(text, state_.locale, messages_)) {
            // Back into the field once the focus move that left it is over.
            QTimer::singleShot(0, &field, [&field] { field.setFocus(Qt::TabFocusReason); });
            return;
        }
        field.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        date = CenturyWindow(StrToDate(text, state_.locale));
    });
}

void TFormMain::HoldSplash(Clock::time_point start) {
    // The splash keeps painting but takes no input; start-up work that ran longer than the
    // hold ends it at once.
    constexpr Clock::duration kRepaintEvery = std::chrono::milliseconds(15);
    // Example: with a 2 s hold and a 1.5 s start-up, the loop runs about 0.5 s in 15 ms pauses,
    // the last one cut down to what remains. A start-up longer than the hold skips the loop.
    for (Clock::time_point now = clock_.now(); now - start < kSplashHold; now = clock_.now()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock_.pause(std::min<Clock::duration>(kRepaintEvery, kSplashHold - (now - start)));
    }
}

void TFormMain::CloseSplash() {
    // SplashActive is cleared here; About1Click clears it too before showing the same form as the
    // About box.
    about_->hide();
    state_.SplashActive = false;
}

// ---- Folder box ---------------------------------------------------------------------------

void TFormMain::paintEvent(QPaintEvent* event) {
    // The refill runs first, so this same paint draws the new box contents.
    FormPaint();
    QMainWindow::paintEvent(event);
}

void TFormMain::FormPaint() {
    // Before start-up has read the tables there is nothing to show; while a command holds
    // FOLDER open the box waits for the paint after it.
    if (!state_.FolderListStale || !started_ || db_.Code4Handle.find("FOLDER"))
        return;
    guard_.run([this] { RefillFolderBox(); });
}

// Relies on OpenFOLDER leaving db_.Rc at 0 when positioned on a record. The loop steps with
// skip(1) until Rc is nonzero, leaving deleted records out of both the box and folders. Entry i of
// folders is therefore box item i + 1. Folder 7 named Main shows as "   7 - Main".
void TFormMain::RefillFolderBox() {
    OpenFOLDER(db_);
    FolderCBox->clear();
    FolderCBox->addItem(QString::fromLatin1(kNoDefaultFolder));
    std::vector<int> folders;
    xbase::Data4& folder = *db_.FOLDER.data;
    for (int rc = db_.Rc; rc == 0; rc = db_.Rc = folder.skip(1)) {
        if (folder.deleted())
            continue;
        const int number = db_.FOLDER.FolNo->asInt();
        folders.push_back(number);
        FolderCBox->addItem(FromTableText(PadLeft(number, 4) + " - " + db_.FOLDER.FolName->str()));
    }
    // The table is closed and db_.FOLDER reset once the list is read, so no table stays open after
    // the paint.
    folder.close();
    db_.FOLDER = FolderTable{};
    SelectFilteredFolder(folders);
    state_.FolderListStale = false;
    if (isActiveWindow())
        setFocus(Qt::OtherFocusReason);
}

// The box shows the folder the filter holds, wherever the refill has put it; when that
// folder is gone (deleted, renumbered, erased) the box goes back to "No Default" and the
// filter to all folders. The filter and the box never disagree, and a refill never
// switches the filter to another folder that happens to sit at the old position.
void TFormMain::SelectFilteredFolder(const std::vector<int>& folders) {
    const auto found = std::find(folders.begin(), folders.end(), state_.FolderFilter);
    if (state_.FolderFilter == -1 || found == folders.end()) {
        state_.FolderFilterIndex = 0;
        state_.FolderFilter = -1;
    } else {
        // Example: folders {3, 7, 9} with filter 7 gives position 1, box index 2, after "No
        // Default" at 0.
        state_.FolderFilterIndex = static_cast<int>(found - folders.begin()) + 1;
    }
    FolderCBox->setCurrentIndex(state_.FolderFilterIndex);
}

void TFormMain::FolderCBoxChange(int index) {
    guard_.run([&] {
        // Reads the number from the item's first four characters: "   7 - Main" gives 7, and "No
        // Default" gives -1. The index is stored too, so the box and filter stay matched.
        const std::optional<std::string> number = ToTableText(FolderCBox->itemText(index).left(4));
        state_.FolderFilter = StrToInt(number.value_or(std::string()));
        state_.FolderFilterIndex = index;
    });
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // FolderCBoxKeyPress: typing picks nothing; the user chooses from the list.
    if (watched == FolderCBox && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Arrow, page and other non-printing keys still reach the box, so the list can be moved
        // through by keyboard.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Commands -----------------------------------------------------------------------------

void TFormMain::RunCommand(const std::function<void()>& command) {
    // If the command ended the program, the tables are left for the ending to deal with.
    guard_.run(command);
    if (guard_.ended())
        return;
    // Closing runs in its own guarded call, so it happens even when the command above was cut
    // short. update only schedules a paint, and FormPaint then refills the folder box.
    guard_.run([this] { db_.Code4Handle.closeAll(); });
    if (state_.FolderListStale)
        update();
}

void TFormMain::BtnIncomeClick() {
    EntryMaintenance(IncomeEntries, choices_.IncomeChoice, *PickInc, *Income);
}

void TFormMain::BtnExpenseClick() {
    EntryMaintenance(ExpenseEntries, choices_.ExpenseChoice, *PickExp, *Expense);
}

// The kind row opens every table of that entry kind. choice refers into choices_, so the selection
// carries over to the next run.
void TFormMain::EntryMaintenance(const EntryKindRow& kind, long& choice, QDialog& list,
                                 QDialog& dialog) {
    RunCommand([&] {
        kind.openAll(db_);
        RunMaintenanceLoop(choice, list, dialog, guard_);
    });
}

void TFormMain::BtnAccountEClick() {
    AccountMaintenance(ExpenseAccounts);
}

void TFormMain::BtnAccountIClick() {
    AccountMaintenance(IncomeAccounts);
}

// AccountKind is set before the loop, so the shared account list and edit dialogs work on the kind
// just opened.
void TFormMain::AccountMaintenance(const AccountKindRow& kind) {
    RunCommand([&] {
        kind.open(db_);
        choices_.AccountKind = kind.code;
        RunMaintenanceLoop(choices_.accountChoice(), *PickAcc, *Account, guard_);
    });
}

void TFormMain::BtnFoldersClick() {
    RunCommand([this] {
        OpenFOLDER(db_);
        RunMaintenanceLoop(choices_.FolderChoice, *PickFol, *FolderF, guard_);
        // Marked stale after every run of the loop, whether or not a folder changed.
        state_.FolderListStale = true;
    });
}

// A report command: the tables of the report opened, the folders (and the account) chosen,
// the report built and shown in the report window; all tables closed at its end.
void TFormMain::RunReport(const ReportCommand& command) {
    RunCommand([&] {
        // selectedFolders_ is moved into the run and taken back after it, so the folder choice
        // carries over to the next report. report_ is the same object the report window is given
        // to show.
        ReportRun run{db_,
                      report_,
                      state_.period,
                      {ReportLinesPerPage(state_.Printer, state_.ReportFont), state_.locale, Now()},
                      *ProgressBox1,
                      messages_,
                      FolderDialogChooser(db_, guard_, this),
                      [this](const AccountKindRow& kind) { return PickAcc->PickForReport(kind); },
                      [this] { ReportF->ShowReport(report_); },
                      std::move(selectedFolders_)};
        RunReportCommand(command, run);
        selectedFolders_ = std::move(run.SelectedFolders);
    });
}

void TFormMain::BtnImportClick() {
    RunCommand([this] {
        // Opens the three tables the import dialog uses; RunCommand closes them when it returns.
        OpenINC5(db_);
        OpenFOLDER(db_);
        OpenACCI(db_);
        PmtImport->exec();
    });
}

void TFormMain::BtnRateChangeClick() {
    RunCommand([this] {
        OpenACC(db_);
        OpenEXP5(db_);
        RateChange->exec();
    });
}

void TFormMain::BtnArchiveClick() {
    ShowArchive(true);
}

void TFormMain::BtnDeArchiveClick() {
    ShowArchive(false);
}

// The dialog opens and closes the tables itself.
void TFormMain::ShowArchive(bool archive) {
    RunCommand([this, archive] {
        Archive->setArchiveMode(archive);
        Archive->exec();
    });
}

void TFormMain::BtnReIndexClick() {
    // Unlike start-up, the rebuild here shows its progress in the window's progress box.
    RunCommand([this] { RebuildIndexes(db_, false, *ProgressBox1); });
}

void TFormMain::Image2Click() {
    RunCommand([this] { PackAll(db_, *ProgressBox1); });
}

void TFormMain::BtnBackupClick() {
    DriveDirCommand([this](FileMaintenance& run) { BackupCommand(*DriveDir, run, *this); });
}

void TFormMain::BtnRestoreClick() {
    DriveDirCommand([this](FileMaintenance& run) { RestoreCommand(*DriveDir, run, *this); });
}

void TFormMain::BtnUpgradeClick() {
    DriveDirCommand([this](FileMaintenance& run) { UpgradeCommand(*DriveDir, run, *this); });
}

void TFormMain::DriveDirCommand(const std::function<void(FileMaintenance&)>& command) {
    RunCommand([&] {
        // A fresh FileMaintenance per run, tied to the window's database, messages and progress
        // box.
        FileMaintenance run{.db = db_, .messages = messages_, .progress = *ProgressBox1};
        command(run);
        // A restore or upgrade may have brought other folders.
        state_.FolderListStale = true;
    });
}

void TFormMain::BtnEraseDataClick() {
    RunCommand([this] {
        EraseData(db_, messages_);
        state_.FolderListStale = true;
        // Paints at once rather than waiting for RunCommand's update. FormPaint still skips the
        // refill if FOLDER is open at that moment.
        repaint();
    });
}

void TFormMain::BtnUndoClick() {
    RunCommand([this] {
        // What is undone may have brought back or taken away folders.
        if (UndoNewest(db_, messages_, state_.locale))
            state_.FolderListStale = true;
    });
}

void TFormMain::About1Click() {
    // With SplashActive cleared, the same form is run modally as the About box.
    state_.SplashActive = false;
    about_->exec();
}

void TFormMain::Help2Click() {
    ShowHelpContents();
}

// ---- Shutdown -----------------------------------------------------------------------------

void TFormMain::closeEvent(QCloseEvent* event) {
    ShutDown();
    event->accept();
}

void TFormMain::ShutDown() {
    // Runs only once, whether it is reached from closeEvent or again later.
    if (shutDown_)
        return;
    shutDown_ = true;
    // If start-up never finished, the tables are not touched; quit still ends the event loop.
    if (started_) {
        guard_.run([this] {
            ErrorExitTest(db_);
            // Packing on exit happens only when PackOnExit was set during the run, after
            // ErrorExitTest and before the final close.
            if (db_.PackOnExit)
                PackAll(db_, *ProgressBox1);
            db_.Code4Handle.closeAll();
        });
    }
    QCoreApplication::quit();
}

} // namespace plr

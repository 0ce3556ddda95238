// The main window: start-up with the splash, the four pages with every command, the folder
// filter, the progress box, the menus and the shutdown. It holds no table open between
// commands: each command opens what it needs and all tables are closed at its end.
#pragma once

#include "ledger/PickChoices.h"
#include "reports/ReportDocument.h"
#include "ui/EventGuard.h"

#include <QMainWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QComboBox;
class QDialog;
class QMenu;
class QTabWidget;
class QToolButton;

namespace plr {

class Database;
class MaskEdit;
class MessageSink;
class ProgressBox;
class Progress;
class SetupPage;
class TAboutForm;
class TAccount;
class TArchive;
class TDriveDir;
class TExpense;
class TFolderF;
class TIncome;
class TPickAcc;
class TPickExp;
class TPickFol;
class TPickInc;
class TReportF;
struct ReportCommand;
class TPmtImport;
class TRateChange;
class FileDialogs;
class InstanceLock;
struct AppState;
struct EntryKindRow;
struct FileMaintenance;

class TFormMain : public QMainWindow {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;
    // The clock the splash is held by, and the pause between its repaints; tests put in
    // a clock that moves only when paused.
    struct SplashClock {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::duration)> pause;
    };
    static constexpr std::chrono::milliseconds kSplashHold{1728};

    static constexpr const char* kNoDataFiles =
        "Database files not found in startup directory\r\n"
        "Program must be started from the directory containing the data files.";

    // Creates the window and the About box (FormCreate). The data directory is the
    // directory of db's table library.
    TFormMain(Database& db, AppState& state, MessageSink& messages,
              EventGuard::EndProgram end = EventGuard::LeaveProcess, QWidget* parent = nullptr);
    ~TFormMain() override;

    void setSplashClock(SplashClock clock);

    // The start-up of the first show event. False when the program ended instead (data
    // files missing, another copy running, a table that cannot be opened).
    bool FormShow();
    // Refills the folder box when FolderListStale (the paint event does this).
    void FormPaint();
    // The close event: packs when records were deleted, releases the table library.
    void ShutDown();

    Progress& progress();
    EventGuard& guard() { return guard_; }
    TAboutForm& aboutForm() { return *about_; }
    PickChoices& choices() { return choices_; }

  public slots:
    void FolderCBoxChange(int index);
    // The report period fields: an edit stores the date as soon as the text converts; leaving
    // the field checks it and keeps the focus there when it is no date.
    void MaskEdit1Change();
    void MaskEdit1Exit();
    void MaskEdit2Change();
    void MaskEdit2Exit();
    void BtnIncomeClick();
    void BtnExpenseClick();
    void BtnAccountEClick();
    void BtnAccountIClick();
    void BtnFoldersClick();
    void BtnImportClick();
    void BtnRateChangeClick();
    void BtnArchiveClick();
    void BtnDeArchiveClick();
    void BtnReIndexClick();
    void Image2Click(); // BtnPack
    void BtnBackupClick();
    void BtnRestoreClick();
    void BtnEraseDataClick();
    void BtnUpgradeClick();
    // The Undo button and the Edit menu's "&Undo ...": the newest operation of the history
    // taken back, after a question.
    void BtnUndoClick();
    void About1Click();
    void Help2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct CommandSpec;
    static const CommandSpec kCommands[];

    void createMenus();
    QWidget* createIncomeExpensePage();
    QWidget* createReportPage();
    QWidget* createSetupPage();
    QWidget* createMaintenancePage();
    QToolButton* commandButton(QToolButton* TFormMain::*member, QWidget* page);
    QToolButton* reportMenuButton(QToolButton* TFormMain::*member, QMenu* menu, QWidget* page);
    struct ReportMenuItem {
        const char* name;
        const char* caption;
        std::string_view report; // the report command's name
    };
    QMenu* reportMenu(const char* name, std::initializer_list<ReportMenuItem> items);
    QWidget* withHelpButton(QWidget* page, int context);

    bool StartUp();
    bool DataFilesPresent() const;
    bool TakeDirectory();
    void ReadSettings();
    void SetReportFont();
    void ShowReportPeriod();
    void PeriodFieldChange(MaskEdit& field, DateTime& date);
    void PeriodFieldExit(MaskEdit& field, DateTime& date);
    void HoldSplash(Clock::time_point start);
    void CloseSplash();
    void RefillFolderBox();
    void SelectFilteredFolder(const std::vector<int>& folders);
    // Runs a command of the main window and closes all tables at its end.
    void RunCommand(const std::function<void()>& command);
    void AccountMaintenance(const AccountKindRow& kind);
    void RunReport(const ReportCommand& command);
    void EntryMaintenance(const EntryKindRow& kind, long& choice, QDialog& list, QDialog& dialog);
    void ShowArchive(bool archive);
    // Backup, restore and upgrade: the chooser, then the copies; the folder box is refilled.
    void DriveDirCommand(const std::function<void(FileMaintenance&)>& command);

    Database& db_;
    AppState& state_;
    MessageSink& messages_;
    EventGuard guard_;
    SplashClock clock_;
    std::unique_ptr<TAboutForm> about_;
    std::unique_ptr<InstanceLock> lock_;
    bool started_ = false;
    bool shownOnce_ = false;
    bool shutDown_ = false;
    PickChoices choices_;

    // The lists and dialogs of the maintenance loops, made once, shown modally by the loops.
    TPickInc* PickInc;
    TIncome* Income;
    TPickExp* PickExp;
    TExpense* Expense;
    TPickAcc* PickAcc;
    TAccount* Account;
    TPickFol* PickFol;
    TFolderF* FolderF;
    TReportF* ReportF;
    // The one report document of the run: its subheading carries over from report to report.
    ReportDocument report_;
    // The folders of the last report run.
    std::optional<std::vector<int>> selectedFolders_;
    // The dialogs of the bulk operations, and the open-file dialog the import browses with.
    std::unique_ptr<FileDialogs> files_;
    TRateChange* RateChange;
    TPmtImport* PmtImport;
    TArchive* Archive;
    TDriveDir* DriveDir;

    QTabWidget* PageControl1;
    ProgressBox* ProgressBox1;
    SetupPage* SetupPage1 = nullptr;

    // Page "Income and Expenses"
    QToolButton* BtnIncome;
    QToolButton* BtnAccountI;
    QToolButton* BtnFolders;
    QToolButton* BtnAccountE;
    QToolButton* BtnExpense;
    QToolButton* BtnImport;
    QToolButton* BtnRateChange;
    QComboBox* FolderCBox;
    // Page "Report Generation"
    MaskEdit* MaskEdit1;
    MaskEdit* MaskEdit2;
    QToolButton* BtnExpRpt;
    QToolButton* BtnIncRpt;
    QToolButton* BtnProfRpt;
    QToolButton* BtnGLRpt;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    // Page "File Maintenance"
    QToolButton* BtnBackup;
    QToolButton* BtnRestore;
    QToolButton* BtnArchive;
    QToolButton* BtnDeArchive;
    QToolButton* BtnReIndex;
    QToolButton* BtnPack;
    QToolButton* BtnEraseData;
    QToolButton* BtnUpgrade;
    QToolButton* BtnUndo;
};

} // namespace plr

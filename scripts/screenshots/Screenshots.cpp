// Draws the main window's pages, the splash, the About box, a report menu, the progress
// box, the income and expense lists and dialogs, the bulk operations' dialogs, the
// drive-and-directory chooser, the folder choice, every report in the report window and
// the profit chart into PNG files, offscreen, for looking at the windows without a display
// and for the README's pictures.
//
//   plr_screenshots DATA-DIRECTORY OUTPUT-DIRECTORY
#include "app/About.h"
#include "app/QRMMain.h"
#include "data/Progress.h"
#include "data/Tables.h"
#include "ledger/ExpenseU.h"
#include "ledger/IncomeU.h"
#include "ledger/PickExpU.h"
#include "ledger/PickIncU.h"
#include "reports/MultFolU.h"
#include "reports/ProfitChart.h"
#include "reports/ReportCommands.h"
#include "reports/ReportU.h"
#include "tools/ArchiveU.h"
#include "tools/Backup.h"
#include "tools/DriveDirU.h"
#include "tools/PmtImportU.h"
#include "tools/RateChangeU.h"
#include "ui/AppState.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include <iostream>
#include <memory>

namespace {

// No one is there to click a box: say what it said.
class PrintedMessages final : public plr::MessageSink {
  public:
    // Every message is printed to standard error and answered Ok, whatever buttons it offers, so a
    // question asked during a run goes ahead as if the user had agreed.
    plr::MsgResult show(plr::MsgType, std::string_view text, plr::MsgButtons) override {
        std::cerr << "message: " << text << '\n';
        return plr::MsgResult::Ok;
    }
};

// A failed write is reported but does not stop the run. Callers fold the result into `saved` with
// `&=`, so the remaining pictures are still drawn and one failure makes the exit code 1.
bool Save(const QPixmap& picture, const QString& file) {
    if (picture.save(file))
        return true;
    std::cerr << "cannot write " << file.toStdString() << '\n';
    return false;
}

using MakeDialog = std::unique_ptr<plr::EntryForm> (*)(plr::TFormMain&, plr::Database&,
                                                       plr::AppState&, plr::MessageSink&);

// Builds an entry dialog from the database, the main form's choices and guard, the state and the
// message sink. Each instantiation fits the `MakeDialog` pointer type, so the income and expense
// entries below can hold different dialog classes side by side.
template <class Dialog>
std::unique_ptr<plr::EntryForm> Make(plr::TFormMain& form, plr::Database& db, plr::AppState& state,
                                     plr::MessageSink& messages) {
    return std::make_unique<Dialog>(db, form.choices(), state, messages, form.guard());
}

using ListMaker = std::unique_ptr<plr::PickListForm> (*)(plr::TFormMain&, plr::Database&,
                                                         plr::AppState&);

// The same for the selection lists, matching `ListMaker`. The lists take no message sink.
template <class List>
std::unique_ptr<plr::PickListForm> MakeList(plr::TFormMain& form, plr::Database& db,
                                            plr::AppState& state) {
    return std::make_unique<List>(db, form.choices(), state, form.guard());
}

// Every report of the sample's last twelve months, all folders, the first account for the
// account reports, in the report window (page 1 at the top) and, for the profit reports,
// the chart.
bool SaveReports(plr::Database& db, plr::AppState& state, plr::MessageSink& messages,
                 plr::TFormMain& form, const QDir& out) {
    bool saved = true;
    // The folder choice is shot on its own FOLDER table, and every table is closed afterwards,
    // before the report window opens.
    plr::OpenFOLDER(db);
    plr::TMultFol folders(db, form.guard());
    folders.show();
    // Events are processed between `show` and `grab` so the window is laid out and painted before
    // it is captured; every shot below does the same.
    QApplication::processEvents();
    saved &= Save(folders.grab(), out.filePath(QStringLiteral("folder-choice.png")));
    folders.hide();
    db.Code4Handle.closeAll();

    plr::TReportF window(state, messages);
    window.resize(1000, 720);
    plr::ReportDocument doc;
    plr::NoProgress quiet;
    // `today` is read once, so every report covers the same period and prints the same date.
    const plr::DateTime today = plr::Now();
    for (const plr::ReportCommand& command : plr::ReportCommands()) {
        plr::ReportPeriod period;
        int year, month, day;
        plr::DecodeDate(today, year, month, day);
        // The period runs from the first day of the current month one year back through today. For
        // example, today 2024-03-15 gives 2023-03-01 through 2024-03-15.
        period.PeriodFrom = plr::EncodeDate(year - 1, month, 1);
        period.PeriodThrough = today;
        const QString name =
            QString::fromLatin1(command.name.data(), static_cast<qsizetype>(command.name.size()));
        // The run's callbacks supply the folders to include, the account for account reports and
        // what to do once the report is in `doc`. The same `doc` is reused for every command.
        plr::ReportRun run{
            db,
            doc,
            period,
            {60, state.locale, today},
            quiet,
            messages,
            [&db] {
                std::vector<int> all;
                // Collects the folder number of every FOLDER record, walking from the top until
                // `Rc` becomes 3.
                for (db.Rc = db.FOLDER.data->top(); db.Rc != 3; db.Rc = db.FOLDER.data->skip(1)) {
                    plr::LoadFOLDER(db);
                    all.push_back(db.FolderBuf.FolNo);
                }
                return all;
            },
            [](const plr::AccountKindRow&) { return 1L; },
            [&] {
                // The single-shot timer fires at the next pass of the event loop, after
                // `ShowReport` has filled the window. It grabs the window under the command's name
                // and then accepts it.
                QTimer::singleShot(0, &window, [&] {
                    saved &= Save(window.grab(), out.filePath(name + ".png"));
                    window.accept();
                });
                window.ShowReport(doc);
                QString error;
                // Only commands whose name ends in "profit" also get a chart file. A chart that
                // cannot be saved prints its error and makes the run fail.
                if (command.name.ends_with("profit") &&
                    !plr::SaveProfitChart(doc, out.filePath(name + "-chart.png"), error)) {
                    std::cerr << error.toStdString() << '\n';
                    saved = false;
                }
            },
            {}};
        plr::RunReportCommand(command, run);
    }
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: plr_screenshots DATA-DIRECTORY OUTPUT-DIRECTORY\n";
        return 2;
    }
    // The offscreen platform lets the program run without a display. It must be set before
    // `QApplication` is constructed, which is when the platform is chosen, and a platform already
    // named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[2]));

    plr::Database db(argv[1]);
    plr::AppState state;
    PrintedMessages messages;
    // A request from the form to end the program ends the process with the given code.
    plr::TFormMain form(db, state, messages, [](int code) { std::exit(code); });
    // No one watches the splash: its time passes at once.
    plr::TFormMain::Clock::time_point now{};
    // The splash reads its time from `now`, and a pause only advances `now`, so every wait the
    // splash makes is over at once.
    form.setSplashClock(
        {[&] { return now; }, [&](plr::TFormMain::Clock::duration pause) { now += pause; }});
    form.show();
    QApplication::processEvents();

    bool saved = true;
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Each tab of the main window is shown in turn and saved as main-page1.png, main-page2.png and
    // so on.
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        saved &= Save(form.grab(), out.filePath(QStringLiteral("main-page%1.png").arg(page + 1)));
    }

    // The progress box is shot over the fourth tab at 40 and hidden again, so it does not appear
    // in the shots after it.
    pages->setCurrentIndex(3);
    form.progress().ShowProgress(true, "Packing Data Files");
    form.progress().SetProgress(40);
    saved &= Save(form.grab(), out.filePath(QStringLiteral("main-progress.png")));
    form.progress().ShowProgress(false, "");

    auto* menu = form.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    // The report menu pops up over the middle of the main window and is grabbed on its own.
    menu->popup(form.geometry().center());
    QApplication::processEvents();
    saved &= Save(menu->grab(), out.filePath(QStringLiteral("report-menu.png")));
    menu->hide();

    // The chooser as the backup shows it, on the data directory.
    auto* chooser = form.findChild<plr::TDriveDir*>(QStringLiteral("TDriveDir"));
    chooser->setCaptions(plr::kBackupCaption, plr::kBackupButton);
    chooser->setDirectory(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    chooser->show();
    QApplication::processEvents();
    saved &= Save(chooser->grab(), out.filePath(QStringLiteral("drive-dir.png")));
    chooser->hide();

    // `EShow` reads `SplashActive` each time the box is shown. With true it hides the OK button,
    // giving splash.png; with false the button shows, giving about.png.
    for (bool splash : {true, false}) {
        state.SplashActive = splash;
        plr::TAboutForm& about = form.aboutForm();
        about.show();
        QApplication::processEvents();
        saved &= Save(about.grab(), out.filePath(splash ? QStringLiteral("splash.png")
                                                        : QStringLiteral("about.png")));
        about.hide();
    }

    // The selection lists of all folders, on their latest record, and the entry dialogs
    // for a new record and for the first record of the table.
    struct Entry {
        const plr::EntryKindRow& kind;
        long plr::PickChoices::*choice;
        ListMaker makeList;
        MakeDialog make;
        QString name;
    };
    for (const Entry& entry :
         {Entry{plr::IncomeEntries, &plr::PickChoices::IncomeChoice, MakeList<plr::TPickInc>,
                Make<plr::TIncome>, QStringLiteral("income")},
          Entry{plr::ExpenseEntries, &plr::PickChoices::ExpenseChoice, MakeList<plr::TPickExp>,
                Make<plr::TExpense>, QStringLiteral("expense")}}) {
        entry.kind.openAll(db);
        const std::unique_ptr<plr::PickListForm> list = entry.makeList(form, db, state);
        // The folder filter is set to -1 and the choice to 0 before the list is shown.
        state.FolderFilter = -1;
        form.choices().*entry.choice = 0;
        list->show();
        QApplication::processEvents();
        saved &= Save(list->grab(), out.filePath(entry.name + "-list.png"));
        list->hide();
        const std::unique_ptr<plr::EntryForm> dialog = entry.make(form, db, state, messages);
        // The same dialog is shown with choice 0, saved as the -new picture, and with choice 1,
        // saved as the -edit picture.
        for (long choice : {0L, 1L}) {
            form.choices().*entry.choice = choice;
            dialog->show();
            QApplication::processEvents();
            const QString file = entry.name + (choice == 0 ? "-new.png" : "-edit.png");
            saved &= Save(dialog->grab(), out.filePath(file));
            dialog->hide();
        }
        // The tables this entry kind opened are closed before the next kind opens its own.
        db.Code4Handle.closeAll();
    }
    // The bulk operations' dialogs on the tables their commands open.
    const plr::ToolForm::Context tools{db, state, messages, form.guard(), form.progress()};
    // Every shot ends by closing all tables, so the tables opened just before a dialog serve that
    // dialog's shot.
    const auto shoot = [&](QDialog& dialog, const char* file) {
        dialog.show();
        QApplication::processEvents();
        saved &= Save(dialog.grab(), out.filePath(QString::fromLatin1(file)));
        dialog.hide();
        db.Code4Handle.closeAll();
    };
    plr::OpenACC(db);
    plr::OpenEXP5(db);
    plr::TRateChange rateChange(tools);
    shoot(rateChange, "rate-change.png");
    plr::OpenINC5(db);
    plr::OpenFOLDER(db);
    plr::OpenACCI(db);
    plr::DesktopFileDialogs files;
    plr::TPmtImport import(tools, files);
    shoot(import, "import.png");
    plr::TArchive archive(tools);
    for (bool mode : {true, false}) {
        archive.setArchiveMode(mode);
        shoot(archive, mode ? "archive.png" : "dearchive.png");
    }

    // The reports come last, and the exit code is 0 only if every picture was written.
    saved &= SaveReports(db, state, messages, form, out);
    return saved ? 0 : 1;
}

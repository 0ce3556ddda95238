// Draws the main window's pages, the splash, the About box, a report menu, the progress
// box, the income and expense lists and dialogs and the drive-and-directory chooser into
// PNG files, offscreen, for looking at the windows without a display and for the README's
// picture.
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
#include "tools/Backup.h"
#include "tools/DriveDirU.h"
#include "ui/AppState.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>

#include <iostream>
#include <memory>

namespace {

// No one is there to click a box: say what it said.
class PrintedMessages final : public plr::MessageSink {
  public:
    plr::MsgResult show(plr::MsgType, std::string_view text, plr::MsgButtons) override {
        std::cerr << "message: " << text << '\n';
        return plr::MsgResult::Ok;
    }
};

bool Save(const QPixmap& picture, const QString& file) {
    if (picture.save(file))
        return true;
    std::cerr << "cannot write " << file.toStdString() << '\n';
    return false;
}

using MakeDialog = std::unique_ptr<plr::EntryForm> (*)(plr::TFormMain&, plr::Database&,
                                                       plr::AppState&, plr::MessageSink&);

template <class Dialog>
std::unique_ptr<plr::EntryForm> Make(plr::TFormMain& form, plr::Database& db, plr::AppState& state,
                                     plr::MessageSink& messages) {
    return std::make_unique<Dialog>(db, form.choices(), state, messages, form.guard());
}

using ListMaker = std::unique_ptr<plr::PickListForm> (*)(plr::TFormMain&, plr::Database&,
                                                         plr::AppState&);

template <class List>
std::unique_ptr<plr::PickListForm> MakeList(plr::TFormMain& form, plr::Database& db,
                                            plr::AppState& state) {
    return std::make_unique<List>(db, form.choices(), state, form.guard());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: plr_screenshots DATA-DIRECTORY OUTPUT-DIRECTORY\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[2]));

    plr::Database db(argv[1]);
    plr::AppState state;
    PrintedMessages messages;
    plr::TFormMain form(db, state, messages, [](int code) { std::exit(code); });
    // No one watches the splash: its time passes at once.
    plr::TFormMain::Clock::time_point now{};
    form.setSplashClock(
        {[&] { return now; }, [&](plr::TFormMain::Clock::duration pause) { now += pause; }});
    form.show();
    QApplication::processEvents();

    bool saved = true;
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        saved &= Save(form.grab(), out.filePath(QStringLiteral("main-page%1.png").arg(page + 1)));
    }

    pages->setCurrentIndex(3);
    form.progress().ShowProgress(true, "Packing Data Files");
    form.progress().SetProgress(40);
    saved &= Save(form.grab(), out.filePath(QStringLiteral("main-progress.png")));
    form.progress().ShowProgress(false, "");

    auto* menu = form.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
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
        state.FolderFilter = -1;
        form.choices().*entry.choice = 0;
        list->show();
        QApplication::processEvents();
        saved &= Save(list->grab(), out.filePath(entry.name + "-list.png"));
        list->hide();
        const std::unique_ptr<plr::EntryForm> dialog = entry.make(form, db, state, messages);
        for (long choice : {0L, 1L}) {
            form.choices().*entry.choice = choice;
            dialog->show();
            QApplication::processEvents();
            const QString file = entry.name + (choice == 0 ? "-new.png" : "-edit.png");
            saved &= Save(dialog->grab(), out.filePath(file));
            dialog->hide();
        }
        db.Code4Handle.closeAll();
    }
    return saved ? 0 : 1;
}

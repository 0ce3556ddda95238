// plr, the desktop program. Its data directory is the directory it is started in; it reads
// no command-line arguments of its own.
#include "ui/AppState.h"
#include "app/Artwork.h"
#include "ui/DesktopLocale.h"
#include "app/QRMMain.h"
#include "ui/QtMessages.h"
#include "data/Tables.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PLR"));
    QApplication::setApplicationVersion(QStringLiteral("1.10"));
    QApplication::setDesktopFileName(QStringLiteral("plr"));
    QApplication::setWindowIcon(plr::ProgramIcon());

    plr::Database db(".");
    plr::AppState state;
    state.locale = plr::LocaleOfDesktop(QLocale::system());
    plr::QtMessageSink messages;

    plr::TFormMain form(db, state, messages);
    // The start-up runs in the show event; a program that cannot run has ended by now.
    form.show();
    return QApplication::exec();
}

// The program-wide state of one run of the desktop program. The program entry owns the one
// AppState and hands it to the windows by reference; the table handles, record buffers and
// PackOnExit live in plr::Database next to it.
#pragma once

#include "data/DateTime.h"
#include "data/Locale.h"
#include "reports/ReportRun.h"

#include <QFont>
#include <QPrinter>

namespace plr {

struct AppState {
    // The About box is up as the start-up splash; it hides its OK button meanwhile.
    bool SplashActive = true;
    // -1: all folders; otherwise the one folder the income and expense lists show.
    int FolderFilter = -1;
    // Position of the chosen item in the main window's folder box (0 = "No Default").
    int FolderFilterIndex = 0;
    // The folder box is refilled from FOLDER at the next paint of the main window.
    bool FolderListStale = true;
    // The font reports are laid out, drawn and printed with.
    QFont ReportFont;
    // The printer, paper and orientation chosen in Page Setup; kept for the run only.
    QPrinter Printer;
    // The report period, whole days.
    ReportPeriod period;
    // The user's date and number conventions, from the desktop at start-up.
    Locale locale;
};

} // namespace plr

// The program's own pictures, drawn in code so that they are sharp at any screen scale and
// need no image files: the command pictures of the main window, the program's logo and the
// picture of the About box.
#pragma once

#include <QIcon>

class QPainter;
class QRectF;

namespace plr {

enum class Picture {
    Income,
    IncomeAccounts,
    Folders,
    ExpenseAccounts,
    Expenses,
    Import,
    RateChange,
    ExpenseReports,
    IncomeReports,
    ProfitReports,
    GeneralLedger,
    Backup,
    Restore,
    Archive,
    DeArchive,
    ReIndex,
    Pack,
    EraseData,
    Upgrade,
    Undo,
};

// A coloured tile with a white sign; the disabled look is derived by Qt.
QIcon CommandIcon(Picture picture);

// The program's logo (the same design as share/plr.svg), filling the square of rect.
void PaintLogo(QPainter& painter, const QRectF& rect);
QIcon ProgramIcon();

// The picture of the About box, filling rect.
void PaintAboutPicture(QPainter& painter, const QRectF& rect);

} // namespace plr

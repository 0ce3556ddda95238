/*
 * Alternates the list and the record dialog, with the list setting the shared choice.
 */
#include "ledger/MaintenanceLoop.h"

#include "ui/EventGuard.h"

#include <QDialog>

namespace plr {

void RunMaintenanceLoop(long& choice, QDialog& list, QDialog& dialog, const EventGuard& guard) {
    choice = 0;
    for (;;) {
        list.exec();
        // Checked after each exec, because a failure can end the program while a dialog is open.
        if (guard.ended() || choice < 0)
            return;
        dialog.exec();
        if (guard.ended())
            return;
    }
}

} // namespace plr

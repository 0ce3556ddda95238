// The maintenance loop of the main window's record commands: the selection list and the
// record's dialog in turn, until the list's Exit sets the choice below 0.
#pragma once

class QDialog;

namespace plr {

class EventGuard;

// Sets choice to 0 (the dialog adds unless the list chooses a record) and shows the list;
// while the choice is 0 or more after it, shows the dialog and then the list again. Stops
// early when a failure has ended the program.
void RunMaintenanceLoop(long& choice, QDialog& list, QDialog& dialog, const EventGuard& guard);

} // namespace plr

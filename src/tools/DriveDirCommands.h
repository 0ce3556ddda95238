// The main window's backup, restore and upgrade commands: the chooser with the command's
// captions, then the core's run on the chosen directory. Cancel in the chooser does
// nothing at all. The caller closes the tables afterwards.
#pragma once

#include "tools/BackupSet.h"

#include <filesystem>

class QWidget;

namespace plr {

class TDriveDir;

void BackupCommand(TDriveDir& chooser, FileMaintenance& run, QWidget& mainWindow);
void RestoreCommand(TDriveDir& chooser, FileMaintenance& run, QWidget& mainWindow);
// The chooser opens on the old program's directory under oldDataRoot when it is there.
void UpgradeCommand(TDriveDir& chooser, FileMaintenance& run, QWidget& mainWindow,
                    const std::filesystem::path& oldDataRoot = "/");

} // namespace plr

/*
 * These commands connect the main window to the chooser and the core runs. Each one sets the
 * chooser's captions, runs it modally and, when a directory was confirmed, repaints the main
 * window and calls Backup, Restore or Upgrade on it. Upgrade also points the chooser at the old
 * program's directory and restores the process's current directory afterwards.
 */
#include "tools/DriveDirCommands.h"

#include "tools/Backup.h"
#include "tools/DriveDirU.h"
#include "tools/Restore.h"
#include "tools/Upgrade.h"

#include <QDir>
#include <QWidget>

#include <stdexcept>

namespace plr {

namespace {

// The chooser's exec blocks until OK or Cancel. chosenDirectory is empty after Cancel, and that is
// how callers tell the two apart.
std::filesystem::path Choose(TDriveDir& chooser, std::string_view caption,
                             std::string_view okCaption) {
    chooser.setCaptions(caption, okCaption);
    chooser.exec();
    return chooser.chosenDirectory();
}

} // namespace

void BackupCommand(TDriveDir& chooser, FileMaintenance& run, QWidget& mainWindow) {
    const std::filesystem::path chosen = Choose(chooser, kBackupCaption, kBackupButton);
    // The repaint clears the area the chooser covered before the long run begins. Here it happens
    // even after Cancel.
    mainWindow.repaint();
    if (!chosen.empty())
        Backup(run, chosen);
}

void RestoreCommand(TDriveDir& chooser, FileMaintenance& run, QWidget& mainWindow) {
    const std::filesystem::path chosen = Choose(chooser, kRestoreCaption, kRestoreButton);
    if (chosen.empty())
        return;
    mainWindow.repaint();
    Restore(run, chosen);
}

void UpgradeCommand(TDriveDir& chooser, FileMaintenance& run, QWidget& mainWindow,
                    const std::filesystem::path& oldDataRoot) {
    // The current path is taken before the chooser runs and set again after it closes, even after
    // Cancel. If it cannot be set again, a runtime_error is thrown before anything is upgraded.
    const QString dataDirectory = QDir::currentPath();
    // When the old directory is not found, the chooser opens on the current directory, as it does
    // by default.
    if (const std::filesystem::path old = OldDataDirectory(oldDataRoot); !old.empty())
        chooser.setDirectory(QString::fromStdString(old.string()));
    const std::filesystem::path chosen = Choose(chooser, kUpgradeCaption, kUpgradeButton);
    if (!QDir::setCurrent(dataDirectory))
        throw std::runtime_error("I/O error: " + dataDirectory.toStdString() +
                                 " cannot be made the current directory again");
    if (chosen.empty())
        return;
    mainWindow.repaint();
    Upgrade(run, chosen);
}

} // namespace plr

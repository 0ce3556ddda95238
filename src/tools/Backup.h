// Backup: the five data tables copied into a chosen directory as ACC.bak, ACCI.bak,
// FOLDER.bak, EXP5.bak and INC5.bak, one whole file at a time, with prompts for another
// disk when one fills up.
//
// Each .bak is written under a temporary name, flushed to the medium and renamed, then read
// back and compared with its table: a .bak is either whole and right or not there under its
// name. While the copies run no other program can open the tables, so the five files are
// the books of one moment.
#pragma once

#include "tools/BackupSet.h"

#include <filesystem>
#include <string_view>

namespace plr {

inline constexpr std::string_view kBackupCaption = "Choose Backup Drive & Directory";
inline constexpr std::string_view kBackupButton = "Backup";
inline constexpr std::string_view kBackupFailed =
    "Backup Failed . . Check that disk is not write protected";
// Followed by the file's name (STEM.bak), with no blank between.
inline constexpr std::string_view kDiskFull = "Disk Full. Insert another disk.";
inline constexpr std::string_view kWriteProtected = "Disk is Write Protected";

// Runs the copy set into directory under "Copying Data Files"; after a failure shows its
// message and "Backup Failed . . Check that disk is not write protected". The progress box
// is hidden at the end. True when all five files were written.
bool Backup(FileMaintenance& run, const std::filesystem::path& directory);

} // namespace plr

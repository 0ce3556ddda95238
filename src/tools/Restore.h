// Restore: the five .bak files of a chosen directory put back in place of the data tables,
// then every index rebuilt.
//
// All or nothing: each .bak is copied into the data directory's staging directory first
// (asking for the disk that holds it when it is missing from a removable medium) and
// checked to be a sound table with the fields its table needs; the working tables are
// replaced only when all five are there, together. A missing or damaged file, a full disk
// or a Cancel leaves every working table as it was.
#pragma once

#include "tools/BackupSet.h"

#include <filesystem>
#include <string_view>

namespace plr {

inline constexpr std::string_view kRestoreCaption = "Choose Drive & Directory Containing BACKUP";
inline constexpr std::string_view kRestoreButton = "Restore";
inline constexpr std::string_view kRestoreFailed =
    "Restore Failed . . Check that your disk is not full.";
// Followed by the file's name (STEM.bak).
inline constexpr std::string_view kInsertDisk = "Insert disk containing ";

// Runs the copy set from directory under "Copying Data Files"; after a failure shows its
// message and "Restore Failed . . Check that your disk is not full.". Then hides the
// progress box and rebuilds all index files, whether or not the restore succeeded. True
// when the tables were replaced. One operation of the journal: the tables it replaced are
// kept, and it can be undone.
bool Restore(FileMaintenance& run, const std::filesystem::path& directory);

} // namespace plr

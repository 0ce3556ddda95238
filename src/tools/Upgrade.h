// Upgrade: the data of versions 3 and 4 (Inc3.dbf, Exp3.dbf, Acc.dbf, Folder.dbf in an old
// directory) take the place of all current data. Folders and expense accounts are taken
// over as whole files, the income chart is reset to the one account 1 "Ordinary Income",
// and every old income and expense record is converted field by field. Afterwards every
// index is rebuilt and every table packed.
//
// All or nothing: the new tables are built in the data directory's staging directory and
// put in place together only when the conversion is complete; a failure part way (an
// unreadable old table, a full disk) leaves the current data as it was. An old record
// marked deleted is converted with its mark, so that the pack removes it. File names are
// matched without regard to case, in the old directory and in the data directory alike.
// PLR1 is never touched.
#pragma once

#include "tools/BackupSet.h"

#include <filesystem>
#include <string_view>

namespace plr {

inline constexpr std::string_view kUpgradeCaption =
    "Choose Drive & Directory Containing Old QRM Data";
inline constexpr std::string_view kUpgradeButton = "Upgrade";
// Followed by the chosen directory.
inline constexpr std::string_view kDataFilesNotFound = "Data files not found in ";
inline constexpr std::string_view kOverwriteWarning =
    "Warning: All previously entered data will be overwritten";
inline constexpr std::string_view kConvertingDataFiles = "Converting Data Files";
// Followed by what went wrong; the data directory is unchanged then.
inline constexpr std::string_view kUpgradeFailed = "Upgrade Failed . . ";

// Where the old program kept its data: root/vyn_bus when it holds Inc3.dbf, else root/vyn
// when that does; empty when neither.
std::filesystem::path OldDataDirectory(const std::filesystem::path& root = "/");

// The conversion: checks that the four old files are there ("Data files not found in "),
// asks before overwriting (warning box, OK and Cancel), and builds and puts in place the
// new tables under "Converting Data Files". After a failure it says what failed, with the
// data directory unchanged. True when the new tables are in place.
bool ConvertOldData(FileMaintenance& run, const std::filesystem::path& oldDirectory);

// The command after the chooser: the conversion, then all tables closed, automatic index
// opening on, every index rebuilt and every table packed, whatever the conversion did. The
// whole is one operation of the journal: the tables it replaced are kept, and it can be
// undone.
bool Upgrade(FileMaintenance& run, const std::filesystem::path& oldDirectory);

} // namespace plr

// Index rebuild and pack of the five data tables (PLR1 has no index and is never packed).
// Both run with no table open and leave none open; while they run the tables are held
// exclusively, and the library's settings are back at their normal values afterwards.
#pragma once

#include "Progress.h"
#include "Tables.h"

#include <string_view>

namespace plr {

// Recreates the group file and index files of ACC, ACCI, FOLDER, EXP5 and INC5. With
// onlyMissing (start-up) only the tables of which an index or group file is missing from
// the data directory (names compared ignoring case) are rebuilt, and no progress is shown;
// otherwise all five, under "Rebuilding Indexes". A table that cannot be opened or indexed
// ends the program (FatalError).
void RebuildIndexes(Database& db, bool onlyMissing, Progress& progress);

// Recreates the group file and index files of one table (ACC, ACCI, FOLDER, EXP5 or INC5),
// as RebuildIndexes does for each, without progress.
void RebuildTableIndexes(Database& db, std::string_view table);

// Packs INC5, FOLDER, EXP5, ACC and ACCI under "Packing Data Files". A table that cannot
// be opened (another program holds it) is skipped; the others are still packed. The pack is
// one operation of the journal (Journal.h): the records it removes can be put back.
void PackAll(Database& db, Progress& progress);

// Removes the records marked deleted from one table and rebuilds its tags. False when
// packed; true when the table could not be opened or the pack failed.
bool PackTable(Database& db, std::string_view name);

} // namespace plr

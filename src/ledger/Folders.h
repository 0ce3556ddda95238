// Folder maintenance: the dialog's Save and Delete and the cascades into the income and
// expense records of a folder.
//
// FOLDER must be open with FolTag selected (OpenFOLDER), as it is for the whole maintenance
// loop; the cascades open and close INC5 and EXP5 themselves. A renumbering, merge or
// deletion is one operation of the journal (data/Journal.h); one that fails part way is
// rolled back and ends the program (FatalError) with a report of what did not finish.
#pragma once

#include "data/Messages.h"
#include "data/Tables.h"

#include <string>
#include <string_view>
#include <vector>

namespace plr {

// No live folder has the number. Moves FOLDER to the record the seek found.
bool FolderNumberFree(Database& db, int number);

// The record number of the live folder with the number, 0 when there is none.
long FindFolder(Database& db, int number);

// Gives every INC5 and EXP5 record of folder oldNumber the number newNumber. True.
bool RenumberFolderRefs(Database& db, int oldNumber, int newNumber);

// Marks deleted every INC5 and EXP5 record of the folder that is not deleted yet; sets
// PackOnExit when it deletes any. Returns how many it deleted.
long DeleteFolderRefs(Database& db, int number);

// The number field's exit rule: the trimmed text read as a whole number (ConversionError
// "'text' is not a valid integer value") and written back right-aligned in four characters.
std::string FolderNumberExit(std::string_view text);

// Save of the folder dialog. FolderBuf holds the name to save (trimmed) and, when editing,
// the folder as loaded; choice is FolderChoice (0: a new folder, else the edited folder's
// record number); numberText is the number field's text (ConversionError before anything
// else).
//   new folder: the lowest free number (FirstFreeFolNo) whatever the field says, appended;
//   same number: the name written;
//   a free number: the renumber confirmation, then RenumberFolderRefs;
//   another live folder's number: the merge confirmation, then RenumberFolderRefs, the
//     other folder's record deleted (PackOnExit) and the edited one renumbered and renamed.
// A confirmation not answered OK leaves everything as it was. Returns the saved folder's
// record number, or 0 when nothing was saved and the dialog stays open.
long SaveFolder(Database& db, long choice, std::string_view numberText, MessageSink& messages);

// Delete of the folder dialog: the warning; on Yes the folder's income and expense records
// and then the folder record (choice) are marked deleted and PackOnExit is set. True when
// deleted (FolderChoice becomes 0).
bool DeleteFolderCascade(Database& db, long choice, MessageSink& messages);

// A row of the folder list.
struct FolderListRow {
    int number;
    std::string name; // blank-padded as stored
    long recNo;
};

// The live folders in number order, each loaded through FolderBuf.
std::vector<FolderListRow> ListFolders(Database& db);

} // namespace plr

// The journal of operations (Journal.h) as the user sees it: the list of operations that can
// be taken back, the undo of one of them, and the roll-back at start-up of an operation that
// the program did not finish.
#pragma once

#include "Journal.h"
#include "Locale.h"
#include "Messages.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plr {

inline constexpr std::string_view kNothingToUndo = "There is nothing to undo.";

struct HistoryEntry {
    int number = 0;
    Operation operation;
    DateTime made = 0;
    long changed = 0;
    bool finished = false;  // else a program is making it now, or died while making it
    bool inUse = false;     // a program is making or undoing it now
    std::uint64_t size = 0; // bytes its files take
};

// The operations in the journal of the data directory, newest first.
std::vector<HistoryEntry> ListHistory(const std::filesystem::path& dataDirectory);

// The bytes the journal takes, and the bytes of the six tables it is bounded by (it keeps
// at most twice as much).
std::uint64_t HistorySize(const std::filesystem::path& dataDirectory);
std::uint64_t TablesSize(const std::filesystem::path& dataDirectory);

// "rate change for account 100 from 1/1/26 through 12/12/26 (37 expenses)"
std::string OperationText(const HistoryEntry& entry, const Locale& locale);
// "12/12/26 2:03 PM"
std::string MadeText(DateTime made, const Locale& locale);
// "Undo rate change for account 100 from 1/1/26 through 12/12/26 (37 expenses), made
// 12/12/26 2:03 PM?"
std::string UndoQuestion(const HistoryEntry& entry, const Locale& locale);

// Rolls back every operation that a program died in the middle of (and finishes every undo
// that was cut short), newest first, and gives a notice for each:
//   "The last rate change was not finished and has been undone."
// Operations that a live program is making are left alone. db must have no table open.
// A table that cannot be put back ends the program (FatalError), naming the operation;
// the next start tries again.
std::vector<std::string> RecoverUnfinished(Database& db);

// Takes back the finished operation number (the newest when number is 0): every table it
// changed is put back as it was before it, and the entry leaves the journal. Gives the
// reason it refuses, changing nothing:
//   - a newer operation that changed one of its tables has not been undone;
//   - one of its tables was changed after it by something that did not go through the
//     journal (an edit, another program, a file put in place by hand) where undoing would
//     lose that change: records it changed or added are no longer as it left them, records
//     were added after the ones it added, or a table it replaced as a whole has changed at
//     all;
//   - a table is in use by another program, or missing.
// db must have no table open.
std::optional<std::string> Undo(Database& db, int number, const Locale& locale);

// The Undo button and menu item: asks the undo question for the newest operation (OK and
// Cancel) and undoes it on OK; says so when there is nothing to undo or the undo refuses.
// True when an operation was undone.
bool UndoNewest(Database& db, MessageSink& messages, const Locale& locale);

} // namespace plr

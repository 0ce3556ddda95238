// The journal of operations: what an operation that changes many records (or deletes one)
// is about to change is kept before it changes it, so that the operation can be taken back
// as a whole, by an undo (History.h) or, when the program dies part way, by the next start.
//
// An operation runs inside a JournalEntry on the data store it works on:
//
//     JournalEntry entry(db, {.what = "rate change", .details = "for account 100", ...});
//     entry.keep(*db.EXP5.data, recNos); // the records it is about to change
//     ... change them, append, pack, zap ...
//     entry.commit(recNos.size());
//
// From its start to its commit the entry sees every change the operation makes through the
// table library of db and keeps, before the change reaches a file:
//   - a record about to be overwritten or marked deleted: its bytes as they were;
//   - the first record appended to a table: the table's record count before it;
//   - a pack: the records it removes, each with its place;
//   - a zap: the table file as it was, kept under a second name (nothing is copied).
// Each of these is flushed to the disk before the change. A record that keep() has listed
// beforehand costs nothing more when it is changed; one that was not listed is kept on its
// own when it is first changed, with a flush of its own: list the records first when there
// are many (one write and one flush for all of them).
//
// commit() marks the operation finished (the tables' changed records and tags are written
// to their files first) and keeps the journal within its bounds: the last 20 operations,
// taking at most twice the room of the tables themselves, the oldest dropped first. An
// operation that changed nothing leaves no entry. An entry that ends without commit()
// (an exception, or rollBack()) puts every table back as it was before the operation; if
// the program dies instead, the next start does it (RecoverUnfinished, History.h).
//
// An operation that calls another journaled one (an upgrade packs the tables) makes one
// entry: the inner JournalEntry joins the outer one, and only the outer commits.
#pragma once

#include "DateTime.h"
#include "Tables.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plr {

// The folder of the data directory that holds the journal.
inline constexpr std::string_view kHistoryFolderName = "history";
// How many operations it keeps.
inline constexpr int kHistoryEntries = 20;

// What an operation is, in words: the undo question of History.h reads
//   Undo <what> <details> from <from> through <through> (<count> <one or many>), made ...?
// and the notice after a roll-back at start-up
//   The last <what> was not finished and has been undone.
struct Operation {
    std::string what = {};    // "rate change", "deletion of folder 3"
    std::string details = {}; // "for account 100"; empty when what says it all
    bool hasRange = false;
    DateTime from = 0;
    DateTime through = 0;
    std::string one = {};  // the records it changes, one and several: "expense", "expenses";
    std::string many = {}; // empty: the count is not shown
};

class JournalWriter;

class JournalEntry {
  public:
    // Begins keeping what the operation changes through db's table library, or joins the
    // entry already open on db. Nothing is written until the first change.
    JournalEntry(Database& db, Operation operation);
    // Without commit() or rollBack(): rollBack(), any failure of it left to the next start.
    ~JournalEntry();
    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;

    // Keeps the records recNos of the open table as they are now, all flushed to the disk at
    // once, before the operation changes them. Records kept already, and records the
    // operation appended, are passed over.
    void keep(xbase::Data4& table, std::span<const long> recNos);

    // Keeps the table file (name without extension, "EXP5") as it is now, under a second
    // name in the entry, right before something other than the table library puts another
    // file in its place (a restore, an upgrade). Nothing the entry keeps of the table after
    // this is needed: undoing puts the whole file back. The table, if open, is flushed first.
    void setAside(std::string_view table);

    // The operation is finished; changed is the number of records it changed, for the undo
    // question. Throws, like the operation itself, when the journal cannot be written; the
    // entry then stays unfinished.
    void commit(long changed);

    // Closes all tables and puts them back as they were before the operation. False when
    // that failed: then the next start does it, and the program must change nothing more
    // before (RunOperation ends it). A joined entry leaves this to the outer one: true.
    bool rollBack();

    // The records the operation's packs removed so far.
    long recordsRemoved() const;

  private:
    std::unique_ptr<JournalWriter> own_; // null when this entry joined another
    JournalWriter* writer_;
};

// JournalEntry::keep and setAside for the entry open on db, if one is: for the steps
// operations are built of, which run inside an entry or on their own.
void KeepInJournal(Database& db, xbase::Data4& table, std::span<const long> recNos);
void SetAsideInJournal(Database& db, std::string_view table);

// How the report of an operation that failed ends: whether what it had changed is back.
inline constexpr std::string_view kPutBack =
    "Nothing was changed: what it had changed has been put back.";
inline constexpr std::string_view kPutBackAtNextStart =
    "What it had changed will be put back the next time the program starts.";

// Runs work, which gives the number of records it changed, as one operation of the journal
// and commits it. When work throws, what it changed is put back (every table is closed for
// that), reopen (if given) opens again the tables the caller holds, and the failure goes on
// as it was thrown. When putting back fails, the program must not go on: FatalError with
// the failure and kPutBackAtNextStart.
long RunOperation(Database& db, Operation operation, const std::function<long(JournalEntry&)>& work,
                  const std::function<void()>& reopen = {});

} // namespace plr

/*
 * Lists the operations kept in the history folder, undoes one of them, and finishes undos and
 * operations that a program left unfinished. Undo and RecoverUnfinished hold HistoryLock, read an
 * entry's log with ReadLog and, for Undo, refuse through NewerOperation and ChangedTable before
 * TakeBackEntry makes any change. TakeBackEntry first logs and syncs an Undo record with each
 * table's record count, then walks the steps backwards under ExclusiveTables, logging a StepDone
 * after each step except image steps, and finally rebuilds indexes; the entry's folder is dropped
 * only after that. Because of this order a crash at any point leaves a log that the next
 * RecoverUnfinished can finish.
 */
#include "History.h"

#include "Convert.h"
#include "JournalLog.h"
#include "Maintenance.h"
#include "Schema.h"

#include <algorithm>
#include <cmath>

namespace plr {

namespace {

using namespace journal;

// The log of entry number inside its folder.
fs::path LogOf(const fs::path& history, int number) {
    return history / EntryFolderName(number) / std::string(kLogName);
}

// The tables the undo works on, held exclusively while it changes them.
class ExclusiveTables {
  public:
    explicit ExclusiveTables(xbase::Code4& code4) : code4_(code4) {
        // Set before any table is opened, so every open made through this handle, including the
        // ones open() makes, uses access mode 1.
        code4_.accessMode(1);
        code4_.autoOpen(true);
    }
    ~ExclusiveTables() {
        // A destructor must not throw, above all while an exception from the undo is unwinding, so
        // close failures are swallowed.
        try {
            code4_.closeAll();
        } catch (const std::exception&) {
        }
        // Put back after the closing, also when closing failed.
        code4_.accessMode(0);
    }
    ExclusiveTables(const ExclusiveTables&) = delete;
    ExclusiveTables& operator=(const ExclusiveTables&) = delete;

    xbase::Data4& open(const std::string& alias) {
        // A table already open is reused, so each step on the same table opens it once.
        if (xbase::Data4* data = code4_.find(alias))
            return *data;
        xbase::Data4* data = code4_.open(alias);
        if (!data) {
            const int code = code4_.errorCode();
            // The handle's error code and text are read before anything else can change them.
            throw xbase::Error(code, code4_.errorText());
        }
        return *data;
    }
    void close(const std::string& alias) {
        // Only an open table is closed; a table that is not open is left alone.
        if (xbase::Data4* data = code4_.find(alias))
            data->close();
    }
    void closeAll() { code4_.closeAll(); }

  private:
    xbase::Code4& code4_;
};

bool HasStep(const LoggedEntry& entry, size_t table, RecordType type) {
    // Whether any step of the given type was logged for table index table.
    return std::any_of(entry.steps.begin(), entry.steps.end(), [&](const Step& s) {
        return s.table == static_cast<int>(table) && s.type == type;
    });
}

// The records of the table the entry kept, and the count before its appends (-1: none).
std::pair<std::vector<long>, long> KeptAndAppended(const LoggedEntry& entry, size_t table) {
    std::vector<long> kept;
    long appendsFrom = -1;
    // A record imaged twice counts once, so {5, 2, 5} gives {2, 5}; a later Appends step for the
    // table overwrites an earlier count.
    for (const Step& s : entry.steps) {
        if (s.table != static_cast<int>(table))
            continue;
        if (s.type == RecordType::Images)
            for (const auto& record : s.records)
                kept.push_back(record.first);
        if (s.type == RecordType::Appends)
            appendsFrom = s.count;
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return {kept, appendsFrom};
}

void ApplyImages(xbase::Data4& data, const Step& step, const TableNote& note) {
    // Applied in reverse order, so a record imaged more than once ends with the image logged
    // first, the one from before the operation. Writing images again gives the same records, which
    // is why these steps need no StepDone.
    for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
        // A record the table no longer holds stops the undo instead of writing elsewhere.
        if (data.go(it->first) != xbase::r4success)
            throw xbase::Error(xbase::e4data, note.fileName + " no longer holds record " +
                                                  std::to_string(it->first));
        data.assignRecord(it->second);
    }
}

// The records a pack removed go back unless they are back already: the table then holds
// them too. While the pack is in force the table holds packedCount records.
void ApplyPack(xbase::Data4& data, const Step& step, long packedCount, const TableNote& note) {
    const long now = data.recCount();
    const auto removed = static_cast<long>(step.records.size());
    // With 90 packed records and 10 removed: 90 records means the pack is in force and they are
    // restored; 100 means an earlier run restored them already and nothing is done; any other
    // count stops the undo.
    if (now == packedCount)
        data.restoreRemoved(step.records);
    else if (now != packedCount + removed)
        throw xbase::Error(xbase::e4data, note.fileName + " holds " + std::to_string(now) +
                                              " records, where " + std::to_string(packedCount) +
                                              " were expected");
}

void TakeBackEntry(Database& db, const fs::path& history, int number, LoggedEntry& entry,
                   bool rebuildAll) {
    const fs::path folder = history / EntryFolderName(number);
    const fs::path dir = db.Code4Handle.directory();
    // The entry's log, opened at entry.validEnd, for the Undo and StepDone records of this run.
    LogFile log(folder / std::string(kLogName), entry.validEnd, false);
    // Tables put back whole by a SetAside step; their indexes are rebuilt even when rebuildAll is
    // false.
    std::vector<bool> replaced(entry.tables.size());
    {
        ExclusiveTables tables(db.Code4Handle);
        // Only the first run of an undo takes the counts; a run that continues a crashed undo
        // reuses the ones read from the log.
        if (!entry.undoCounts) {
            Fields f;
            f.u8(static_cast<std::uint8_t>(entry.tables.size()));
            std::vector<std::uint32_t> counts;
            for (const TableNote& note : entry.tables) {
                std::error_code ec;
                const bool present = fs::exists(dir / note.fileName, ec);
                counts.push_back(
                    present ? static_cast<std::uint32_t>(tables.open(note.alias()).recCount()) : 0);
                f.u32(counts.back());
            }
            log.add(RecordType::Undo, f);
            // Synced before any table is changed, so a crash from here on leaves a log that marks
            // the entry as half undone.
            log.sync();
            // Set now so that Pack steps below find the counts.
            entry.undoCounts = std::move(counts);
        }
        // Starts below the lowest step an earlier run finished, or after the last step, and counts
        // down to 0: with 5 steps and firstStepDone 3, steps 2, 1 and 0 are undone.
        for (size_t i = entry.firstStepDone.value_or(entry.steps.size()); i-- > 0;) {
            const Step& step = entry.steps[i];
            const TableNote& note = entry.tables.at(static_cast<size_t>(step.table));
            switch (step.type) {
            case RecordType::Images:
                ApplyImages(tables.open(note.alias()), step, note);
                break;
            case RecordType::Appends:
                // Cuts the table back to its record count before the appends.
                tables.open(note.alias()).truncate(step.count);
                break;
            case RecordType::Pack: {
                // For a finished entry, the count taken when this undo began; for an unfinished
                // one, the count before the pack less the records it removed, such as 100 - 10 =
                // 90.
                const long packedCount = entry.finished()
                                             ? static_cast<long>((*entry.undoCounts)[step.table])
                                             : static_cast<long>(step.count - step.records.size());
                ApplyPack(tables.open(note.alias()), step, packedCount, note);
                break;
            }
            case RecordType::SetAside: {
                // Closed first, because its file is about to be replaced.
                tables.close(note.alias());
                const fs::path kept = folder / step.kept;
                std::error_code ec;
                // A kept file that is already gone was put back by an earlier run.
                if (fs::exists(kept, ec)) {
                    fs::rename(kept, dir / note.fileName, ec);
                    if (ec)
                        throw xbase::Error(xbase::e4write,
                                           note.fileName + " cannot be put back: " + ec.message());
                }
                replaced[static_cast<size_t>(step.table)] = true;
                break;
            }
            default:
                break;
            }
            // Each step other than images is logged as done, so a later run does not repeat it.
            if (step.type != RecordType::Images) {
                log.add(RecordType::StepDone, Fields().u32(static_cast<std::uint32_t>(i)));
                log.sync();
            }
        }
        // Tables are closed before indexes are rebuilt; the access mode goes back when the scope
        // ends.
        tables.closeAll();
    }
    for (size_t t = 0; t < entry.tables.size(); ++t)
        if (rebuildAll || replaced[t])
            RebuildTableIndexes(db, entry.tables[t].alias());
    NoProgress silent;
    // Runs after the per-table rebuilds.
    RebuildIndexes(db, true, silent);
}

std::string NotFinishedNotice(const LoggedEntry& entry) {
    const std::string& what = entry.operation->what;
    // A finished entry that is unfinished business was being undone; an entry not finished was the
    // operation itself.
    return entry.finished()
               ? "The undo of the last " + what + " was not finished and has now been completed."
               : "The last " + what + " was not finished and has been undone.";
}

HistoryEntry Shown(int number, const LoggedEntry& logged, std::uint64_t size, bool inUse) {
    return {number,
            *logged.operation,
            logged.made,
            logged.changed,
            logged.finished() && !logged.undoCounts,
            inUse,
            size};
}

int NewestFinished(const fs::path& history) {
    std::vector<int> numbers = EntryNumbers(history);
    // Newest first; 0 means none, which Undo also reads as "nothing to undo".
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const fs::path log = LogOf(history, *it);
        const LoggedEntry entry = ReadLog(log, false);
        // Skips entries without an operation, unfinished ones, half-undone ones and ones in use.
        if (entry.operation && entry.finished() && !entry.undoCounts && !InUse(log))
            return *it;
    }
    return 0;
}

// Appended to every refusal.
const std::string kNothingUndone = " Nothing was undone.";

// A newer operation that changed one of the entry's tables and is still in the journal.
std::optional<std::string> NewerOperation(const fs::path& history, int number,
                                          const LoggedEntry& entry, const Locale& locale) {
    for (int newer : EntryNumbers(history)) {
        if (newer <= number)
            continue;
        const fs::path log = LogOf(history, newer);
        // Any newer entry in use refuses, whatever tables it holds.
        if (InUse(log))
            return "Another program is changing the tables now; try again when it has "
                   "finished." +
                   kNothingUndone;
        const LoggedEntry other = ReadLog(log, false);
        if (!other.operation)
            continue;
        // The first newer operation that touches one of the entry's tables refuses.
        for (const TableNote& note : other.tables)
            if (entry.touches(note.fileName))
                return "The " + other.operation->what + " made " + MadeText(other.made, locale) +
                       " changed " + note.fileName + " after the " + entry.operation->what +
                       "; undo it first." + kNothingUndone;
    }
    return std::nullopt;
}

// A table the entry changed that is not as the entry left it, where undoing would lose
// what changed since; or one that another program holds.
std::optional<std::string> ChangedTable(const fs::path& dir, const LoggedEntry& entry) {
    const std::string& what = entry.operation->what;
    for (size_t t = 0; t < entry.tables.size(); ++t) {
        const TableNote& note = entry.tables[t];
        const fs::path path = dir / note.fileName;
        std::error_code ec;
        // A missing table refuses before the exclusive open would fail on it.
        if (!fs::exists(path, ec))
            return note.fileName + " is missing from the data directory, so the " + what +
                   " cannot be undone." + kNothingUndone;
        try {
            // Opened only to prove that nobody holds the table; it is released at the end of the
            // try block.
            xbase::Table held(path, xbase::Table::Access::Exclusive);
        } catch (const xbase::Error& e) {
            return std::string(e.what()) + "; try again when it is free." + kNothingUndone;
        }
        const TableNote now = NoteOf(path);
        const TableState& then = entry.committed->at(t);
        // A changed record or header length counts as a change whatever the steps are.
        bool changed =
            now.recordLength != note.recordLength || now.headerLength != note.headerLength;
        if (!changed && HasStep(entry, t, RecordType::SetAside)) {
            // A table put back whole must match its committed file exactly, in size, modification
            // time and record count.
            const TableState state = StateOf(path, {}, -1);
            changed = state.size != then.size || state.mtimeNs != then.mtimeNs ||
                      state.count != then.count;
        } else if (!changed && HasStep(entry, t, RecordType::Pack)) {
            // After a pack only fewer records than committed counts as changed.
            changed = now.count < then.count;
        } else if (!changed) {
            const auto [kept, appendsFrom] = KeptAndAppended(entry, t);
            // Otherwise the state computed for the records the entry imaged and the appended ones
            // must match the committed hash, and the count must too when there were appends.
            const TableState state = StateOf(path, kept, appendsFrom);
            changed = state.hash != then.hash || (appendsFrom >= 0 && state.count != then.count);
        }
        if (changed)
            return note.fileName + " was changed after the " + what +
                   " by something that did not go through the history (an edit, another "
                   "program, or a file put in place by hand); undoing the " +
                   what + " now would lose that change." + kNothingUndone;
    }
    return std::nullopt;
}

} // namespace

namespace journal {

void TakeBack(Database& db, const fs::path& history, int number, bool rebuildAll) {
    // Reads the log and takes the entry back, without the lock, the checks or dropping the entry.
    LoggedEntry entry = ReadLog(LogOf(history, number), true);
    TakeBackEntry(db, history, number, entry, rebuildAll);
}

} // namespace journal

std::vector<HistoryEntry> ListHistory(const fs::path& dataDirectory) {
    const fs::path history = HistoryFolder(dataDirectory);
    std::vector<HistoryEntry> entries;
    std::vector<int> numbers = EntryNumbers(history);
    // Newest first; entries whose log holds no operation are left out.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const fs::path log = LogOf(history, *it);
        const LoggedEntry logged = ReadLog(log, false);
        if (logged.operation)
            entries.push_back(
                Shown(*it, logged, EntrySize(history / EntryFolderName(*it)), InUse(log)));
    }
    return entries;
}

std::uint64_t HistorySize(const fs::path& dataDirectory) {
    const fs::path history = HistoryFolder(dataDirectory);
    std::uint64_t size = 0;
    for (int number : EntryNumbers(history))
        size += EntrySize(history / EntryFolderName(number));
    return size;
}

std::uint64_t TablesSize(const fs::path& dataDirectory) {
    std::uint64_t size = 0;
    for (const TableSchema& schema : AllTables()) {
        std::error_code ec;
        // Matched ignoring case; a table file that is missing or unreadable adds nothing.
        const auto bytes = fs::file_size(
            xbase::findFileIgnoringCase(dataDirectory, std::string(schema.name) + ".dbf"), ec);
        size += ec ? 0 : bytes;
    }
    return size;
}

std::string OperationText(const HistoryEntry& entry, const Locale& locale) {
    const Operation& op = entry.operation;
    std::string text = op.what;
    if (!op.details.empty())
        text += " " + op.details;
    if (op.hasRange)
        text += " from " + ShortDateText(op.from, locale) + " through " +
                ShortDateText(op.through, locale);
    // The count is shown only for a finished operation, with op.one for exactly one and op.many
    // otherwise.
    if (entry.finished && !op.many.empty())
        text += " (" + std::to_string(entry.changed) + " " +
                (entry.changed == 1 ? op.one : op.many) + ")";
    return text;
}

std::string MadeText(DateTime made, const Locale& locale) {
    const double day = std::floor(made);
    // The day fraction rounded to whole minutes: 0.6041666 gives 870 minutes, hour 14, shown as
    // 2:30 PM.
    const long minutes = std::lround((made - day) * 24 * 60);
    const long hour = minutes / 60 % 24;
    // Hours 0 and 12 show as 12, so midnight gives 12 AM and noon 12 PM.
    const long shownHour = hour % 12 == 0 ? 12 : hour % 12;
    const std::string minute = std::to_string(minutes % 60);
    return ShortDateText(day, locale) + " " + std::to_string(shownHour) + ":" +
           (minute.size() < 2 ? "0" : "") + minute + (hour < 12 ? " AM" : " PM");
}

std::string UndoQuestion(const HistoryEntry& entry, const Locale& locale) {
    return "Undo " + OperationText(entry, locale) + ", made " + MadeText(entry.made, locale) + "?";
}

std::vector<std::string> RecoverUnfinished(Database& db) {
    // Without a history folder there is nothing to recover.
    const fs::path history = HistoryFolder(db.Code4Handle.directory());
    std::error_code ec;
    if (!fs::is_directory(history, ec))
        return {};
    // Held for the whole scan, so no other undo or recovery runs at the same time.
    HistoryLock lock(history);
    std::vector<std::string> notices;
    std::vector<int> numbers = EntryNumbers(history);
    // Newest first, so a later operation is undone before an earlier one it may have built on.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const fs::path log = LogOf(history, *it);
        if (!fs::exists(log, ec)) { // a program died while making the entry's folder
            DropEntry(history, *it);
            continue;
        }
        // A log in use belongs to a program still working on it.
        if (InUse(log))
            continue;
        const LoggedEntry head = ReadLog(log, false);
        // Finished entries with no undo begun are history and stay.
        if (head.finished() && !head.undoCounts)
            continue;
        // Read again with true before taking back.
        LoggedEntry entry = ReadLog(log, true);
        if (entry.operation) {
            try {
                // rebuildAll is true: after a crash no table's indexes are relied on.
                TakeBackEntry(db, history, *it, entry, true);
            } catch (const std::exception& failure) {
                // Recovery cannot leave the tables half changed, so the program stops.
                throw FatalError("The last " + entry.operation->what +
                                 " was not finished and could not be undone:\r\n" + failure.what());
            }
            notices.push_back(NotFinishedNotice(entry));
        }
        // Dropped also when the log held no operation.
        DropEntry(history, *it);
    }
    return notices;
}

std::optional<std::string> Undo(Database& db, int number, const Locale& locale) {
    const fs::path history = HistoryFolder(db.Code4Handle.directory());
    std::error_code ec;
    if (!fs::is_directory(history, ec))
        return std::string(kNothingToUndo);
    HistoryLock lock(history);
    if (number == 0)
        number = NewestFinished(history);
    const fs::path log = LogOf(history, number);
    if (number == 0 || !fs::exists(log, ec))
        return number == 0 ? std::string(kNothingToUndo)
                           : "The history holds no operation " + std::to_string(number) + ".";
    if (InUse(log))
        return "Another program is working on that operation now." + kNothingUndone;
    LoggedEntry entry = ReadLog(log, true);
    if (!entry.operation)
        return "The history holds no operation " + std::to_string(number) + ".";
    // An unfinished or half-undone entry is left to RecoverUnfinished at the next start.
    if (!entry.finished() || entry.undoCounts)
        return "The " + entry.operation->what +
               " was not finished; the next start of the program undoes it.";
    // Both checks come after the entry is read and before any change, so a refusal leaves the
    // tables as they are.
    if (auto refusal = NewerOperation(history, number, entry, locale))
        return refusal;
    if (auto refusal = ChangedTable(db.Code4Handle.directory(), entry))
        return refusal;
    try {
        TakeBackEntry(db, history, number, entry, false);
    } catch (const std::exception& failure) {
        // The entry is not dropped, and its logged Undo record lets the next start finish the
        // undo.
        throw FatalError("The undo of the " + entry.operation->what + " did not finish:\r\n" +
                         failure.what() + "\r\n\r\nIt is finished when the program next starts.");
    }
    // Dropped only after the undo completed.
    DropEntry(history, number);
    return std::nullopt;
}

bool UndoNewest(Database& db, MessageSink& messages, const Locale& locale) {
    const std::vector<HistoryEntry> entries = ListHistory(db.Code4Handle.directory());
    // ListHistory lists newest first, so this is the newest finished entry not in use.
    const auto newest = std::find_if(entries.begin(), entries.end(),
                                     [](const HistoryEntry& e) { return e.finished && !e.inUse; });
    if (newest == entries.end()) {
        messages.show(MsgType::Information, kNothingToUndo, MsgButtons::Ok);
        return false;
    }
    if (messages.show(MsgType::Confirmation, UndoQuestion(*newest, locale), MsgButtons::OkCancel) !=
        MsgResult::Ok)
        return false;
    // Undo still runs its own checks, so a refusal is shown as a warning; true only when the entry
    // was undone.
    if (const auto refusal = Undo(db, newest->number, locale)) {
        messages.show(MsgType::Warning, *refusal, MsgButtons::Ok);
        return false;
    }
    return true;
}

} // namespace plr

// The files of the journal of operations, as the journal writes them and the history reads
// them back (Journal.h, History.h hold what the rest of the program uses).
//
// The journal lives in the folder "history" of the data directory. Each operation gets a
// folder of its own there, named by a running number ("000017"), holding:
//   entry.log  what the operation was and what is needed to put the tables back;
//   EXP5.dbf   (and so on) a table the operation replaced or emptied as a whole, kept as it
//              was (a second name of the old file, so keeping it copies nothing).
//
// entry.log is a series of records, each: a type letter, the length of its contents (four
// bytes), the contents, and a CRC-32 of the three (four bytes); numbers are little-endian.
// Records are only ever added at the end, each flushed to the disk before the table change
// it prepares, so a program that dies leaves whole records followed at most by the start
// of one it was writing, which reading leaves out.
//   O  the operation: its names, its date range, the nouns of its records, when it began
//   T  a table it changed: the table's number in the entry, its file name, record and
//      header length, record count
//   R  records as they were before the operation changed them (record number and bytes)
//   A  the table's record count before the operation appended to it
//   P  the records a pack removed, each with its record number before the pack, and the
//      count before the pack
//   S  the table was replaced as a whole; the name under which the old file is kept
//   C  the operation finished: how many records it changed, and each table's state then
//   U  an undo (or the roll-back of an unfinished operation) began: each table's count
//   D  a step of that undo or roll-back is done (the steps after it in the log are, too)
// An entry without C is unfinished: the next start rolls it back. One with U is being taken
// back; the next start finishes that.
#pragma once

#include "DateTime.h"
#include "Journal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plr::journal {

namespace fs = std::filesystem;

inline constexpr std::string_view kLogName = "entry.log";

enum class RecordType : char {
    Operation = 'O',
    Table = 'T',
    Images = 'R',
    Appends = 'A',
    Pack = 'P',
    SetAside = 'S',
    Commit = 'C',
    Undo = 'U',
    StepDone = 'D',
};

// The contents of a record, built and read field by field.
class Fields {
  public:
    Fields() = default;
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}

    Fields& u8(std::uint8_t v);
    Fields& u32(std::uint32_t v);
    Fields& u64(std::uint64_t v);
    Fields& f64(double v);
    Fields& text(std::string_view v); // its length, then its bytes
    Fields& raw(std::string_view v);  // bytes of a length the reader knows
    const std::string& bytes() const { return built_; }

    // Reading; a record shorter than its fields throws std::runtime_error.
    std::uint8_t getU8();
    std::uint32_t getU32();
    std::uint64_t getU64();
    double getF64();
    std::string getText();
    std::string_view getRaw(size_t length);
    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    std::string built_;
    std::string_view bytes_;
    size_t at_ = 0;
};

// What a table was like when the operation first changed it.
struct TableNote {
    std::string fileName; // as the data directory holds it: "EXP5.dbf"
    std::uint32_t recordLength = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t count = 0;
    // The table's alias for the table library: the file name without its extension.
    std::string alias() const { return fs::path(fileName).stem().string(); }
};

// A table's state when the operation finished, or before an undo.
struct TableState {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint32_t count = 0;
    std::uint64_t hash = 0; // of the records the operation kept and appended, as they were then
    bool operator==(const TableState&) const = default;
};

struct Step {
    RecordType type = RecordType::Images; // Images, Appends, Pack or SetAside
    int table = 0;
    std::uint32_t count = 0; // Appends: the count before; Pack: the count before the pack
    // Images: the records kept; Pack: the records removed; both with their numbers.
    std::vector<std::pair<long, std::string>> records;
    std::string kept; // SetAside: the file name in the entry's folder
};

// An entry's log as read back. Without steps, the records of the changes are passed over
// (a listing needs only what the operation was and whether it finished).
struct LoggedEntry {
    std::optional<Operation> operation;
    DateTime made = 0;
    std::vector<TableNote> tables;
    std::vector<Step> steps;
    long changed = 0;                                     // from the commit
    std::optional<std::vector<TableState>> committed;     // per table
    std::optional<std::vector<std::uint32_t>> undoCounts; // per table, when the undo began
    std::optional<size_t> firstStepDone;                  // the lowest step a D record names
    std::uint64_t validEnd = 0;                           // where the next record goes

    bool finished() const { return committed.has_value(); }
    bool touches(std::string_view fileName) const;
};

LoggedEntry ReadLog(const fs::path& log, bool withSteps);

// Writes whole records at the end of an entry's log. A write that fails leaves the log as it
// was (the next record overwrites what was half written) and throws xbase::Error naming the
// file.
class LogFile {
  public:
    // Opens an existing log for adding records at validEnd, or creates a new one (validEnd
    // 0), and holds it locked for as long as it is open.
    LogFile(const fs::path& path, std::uint64_t validEnd, bool create);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Records are written as they come; sync() flushes them to the disk, before the change
    // they prepare.
    void add(RecordType type, const Fields& contents);
    void sync();
    const fs::path& path() const { return path_; }

  private:
    void append(std::initializer_list<std::string_view> parts);

    fs::path path_;
    int fd_ = -1;
    std::uint64_t end_ = 0;
};

// Whether a live program holds the entry's log (its operation is under way).
bool InUse(const fs::path& log);

// ---- The history folder -----------------------------------------------------------------

fs::path HistoryFolder(const fs::path& dataDirectory);
std::string EntryFolderName(int number); // "000017"
// The entries' numbers in the history folder, lowest first.
std::vector<int> EntryNumbers(const fs::path& history);
// The bytes the entry's files take.
std::uint64_t EntrySize(const fs::path& entryFolder);

// Held while entries are made, dropped or undone, so that two programs working on one data
// directory do not take the same number or drop what the other reads.
class HistoryLock {
  public:
    explicit HistoryLock(const fs::path& history);
    ~HistoryLock();
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

  private:
    int fd_ = -1;
};

// Removes the entry's folder: first renamed, so that what is left of it if the program dies
// meanwhile is never taken for an entry; leftovers go with the next drop.
void DropEntry(const fs::path& history, int number);

// A hash of the records kept (numbers from 1, in ascending order) and, when appendsFrom is not
// negative, of every record after that count up to count; record gives a record's bytes, or
// an empty view for one the table does not hold.
std::uint64_t RecordsHash(const std::vector<long>& kept, long appendsFrom, long count,
                          const std::function<std::string_view(long)>& record);

// The state of a table file now, with the RecordsHash of its records.
TableState StateOf(const fs::path& table, const std::vector<long>& kept, long appendsFrom);

// A table file's layout and count as its header gives them.
TableNote NoteOf(const fs::path& table);

// Puts the tables back as they were before the entry's changes, step by step from the last,
// with the table library of db (which must have no table open); the undo of a finished
// entry and the roll-back of an unfinished one. Starting again after a program died part
// way goes on where it stopped. Afterwards the index files of the tables replaced as a whole
// (or, with rebuildAll, of every table the entry changed) are built anew and the entry's
// folder removed. Throws FatalError or xbase::Error when a table cannot be put back.
void TakeBack(Database& db, const fs::path& history, int number, bool rebuildAll);

} // namespace plr::journal

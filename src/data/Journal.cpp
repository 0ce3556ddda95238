#include "Journal.h"

#include "JournalLog.h"
#include "Messages.h"
#include "Schema.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <unistd.h>
#include <vector>

namespace plr {

namespace {

using namespace journal;

// Records kept per R record: the log's records stay a few megabytes each.
constexpr size_t kImagesPerRecord = 32768;

} // namespace

// Keeps what the operation changes. It is the table library's change observer for as long
// as the entry is open.
class JournalWriter final : public xbase::ChangeObserver {
  public:
    JournalWriter(Database& db, Operation operation)
        : db_(db), operation_(std::move(operation)), made_(Now()),
          history_(HistoryFolder(db.Code4Handle.directory())) {
        db_.Code4Handle.observe(this);
    }
    ~JournalWriter() override {
        if (db_.Code4Handle.observer() == this)
            db_.Code4Handle.observe(nullptr);
    }

    void beforeWrite(xbase::Data4& data, long recNo) override {
        TableLog* t = find(data.path());
        if (t && !recording(*t))
            return;
        if (t && (t->appended(recNo) || t->isKept(recNo)))
            return;
        const long one[] = {recNo};
        keepImages(touch(data), data.table(), one);
    }

    void beforeAppend(xbase::Data4& data) override {
        TableLog* t = find(data.path());
        if (t && (!recording(*t) || t->appendsFrom >= 0))
            return;
        TableLog& table = touch(data);
        table.appendsFrom = data.table().count();
        add(RecordType::Appends,
            Fields().u8(table.id).u32(static_cast<std::uint32_t>(table.appendsFrom)));
        durable();
    }

    void beforePack(xbase::Data4& data) override {
        TableLog* t = find(data.path());
        if (t && !recording(*t))
            return;
        const xbase::Table& file = data.table();
        Fields removed;
        std::uint32_t n = 0;
        for (long r = 1; r <= file.count(); ++r) {
            const char* record = file.record(r);
            if (record[0] != '*')
                continue;
            removed.u32(static_cast<std::uint32_t>(r))
                .raw({record, static_cast<size_t>(file.recordLength())});
            ++n;
        }
        if (n == 0)
            return; // the pack changes no record
        TableLog& table = touch(data);
        add(RecordType::Pack, Fields()
                                  .u8(table.id)
                                  .u32(static_cast<std::uint32_t>(file.count()))
                                  .u32(n)
                                  .raw(removed.bytes()));
        durable();
        table.packed = true;
        removed_ += n;
    }

    void beforeReplace(xbase::Data4& data) override {
        TableLog* t = find(data.path());
        if (t && !recording(*t))
            return;
        keepFile(touch(data));
    }

    void keep(xbase::Data4& data, std::span<const long> recNos) {
        TableLog* t = find(data.path());
        if (t && !recording(*t))
            return;
        std::vector<long> wanted;
        wanted.reserve(recNos.size());
        for (long r : recNos)
            if (r >= 1 && r <= data.table().count() && !(t && (t->appended(r) || t->isKept(r))))
                wanted.push_back(r);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        if (!wanted.empty())
            keepImages(touch(data), data.table(), wanted);
    }

    void setAside(std::string_view name) {
        const fs::path path =
            xbase::findFileIgnoringCase(db_.Code4Handle.directory(), std::string(name) + ".dbf");
        if (xbase::Data4* open = db_.Code4Handle.find(name))
            open->flush();
        TableLog* t = find(path);
        if (t && !recording(*t))
            return;
        keepFile(t ? *t : touch(path, NoteOf(path)));
    }

    void commit(long changed) {
        // The changes reach the files (and the entry) before it says they are complete.
        db_.Code4Handle.flushAll();
        if (!log_)
            return finish();
        Fields f;
        f.u64(static_cast<std::uint64_t>(changed)).u8(static_cast<std::uint8_t>(tables_.size()));
        for (const TableLog& t : tables_) {
            const TableState state = stateAfter(t);
            f.u64(state.size)
                .u64(static_cast<std::uint64_t>(state.mtimeNs))
                .u32(state.count)
                .u64(state.hash);
        }
        // Not flushed to the disk: an entry that loses its commit to a power failure is rolled
        // back, as one that never got there.
        add(RecordType::Commit, f);
        finish();
        KeepWithinBounds(db_.Code4Handle.directory());
    }

    bool rollBack() {
        if (!log_) {
            finish();
            return true;
        }
        // Changes still waiting in the table library are kept as they reach the files.
        try {
            db_.Code4Handle.closeAll();
        } catch (const std::exception&) {
        }
        finish();
        try {
            TakeBack(db_, history_, number_, true);
            HistoryLock lock(history_);
            DropEntry(history_, number_);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    long removed() const { return removed_; }

    // Drops the oldest finished entries beyond the bounds; never the newest.
    static void KeepWithinBounds(const fs::path& dataDirectory);

  private:
    struct TableLog {
        std::uint8_t id = 0;
        fs::path path;
        std::vector<bool> kept;       // by record number
        std::vector<long> keptRecNos; // the same, in the order they were kept
        long appendsFrom = -1;        // the count before the first append
        bool packed = false;
        bool setAside = false;

        bool isKept(long recNo) const {
            return recNo < static_cast<long>(kept.size()) && kept[static_cast<size_t>(recNo)];
        }
        bool appended(long recNo) const { return appendsFrom >= 0 && recNo > appendsFrom; }
        std::vector<long> keptInOrder() const {
            std::vector<long> recNos = keptRecNos;
            std::sort(recNos.begin(), recNos.end());
            return recNos;
        }
    };

    // Called for every record written: the paths are compared as plain strings.
    TableLog* find(const fs::path& path) {
        for (TableLog& t : tables_)
            if (t.path.native() == path.native())
                return &t;
        return nullptr;
    }

    // False when the entry keeps the whole file already. A table is not changed again
    // after a pack in one entry: putting the removed records back relies on it.
    bool recording(const TableLog& t) const {
        if (t.packed)
            throw xbase::Error(xbase::e4data, t.path.filename().string() +
                                                  " cannot be changed again after its pack "
                                                  "within one operation");
        return !t.setAside;
    }

    TableLog& touch(xbase::Data4& data) {
        if (TableLog* t = find(data.path()))
            return *t;
        const xbase::Table& file = data.table();
        return touch(data.path(), {data.path().filename().string(),
                                   static_cast<std::uint32_t>(file.recordLength()),
                                   static_cast<std::uint32_t>(file.headerLength()),
                                   static_cast<std::uint32_t>(file.count())});
    }

    TableLog& touch(const fs::path& path, const TableNote& note) {
        start();
        if (tables_.size() >= 255)
            throw xbase::Error(xbase::e4data, "an operation may change at most 255 tables");
        TableLog& t = tables_.emplace_back();
        t.id = static_cast<std::uint8_t>(tables_.size() - 1);
        t.path = path;
        add(RecordType::Table, Fields()
                                   .u8(t.id)
                                   .text(note.fileName)
                                   .u32(note.recordLength)
                                   .u32(note.headerLength)
                                   .u32(note.count));
        return t;
    }

    void keepImages(TableLog& t, const xbase::Table& file, std::span<const long> recNos) {
        const auto length = static_cast<size_t>(file.recordLength());
        for (size_t at = 0; at < recNos.size(); at += kImagesPerRecord) {
            const auto part = recNos.subspan(at, std::min(kImagesPerRecord, recNos.size() - at));
            Fields f;
            f.u8(t.id).u32(static_cast<std::uint32_t>(part.size()));
            for (long r : part)
                f.u32(static_cast<std::uint32_t>(r)).raw({file.record(r), length});
            add(RecordType::Images, f);
        }
        durable();
        for (long r : recNos) {
            if (static_cast<size_t>(r) >= t.kept.size())
                t.kept.resize(static_cast<size_t>(std::max<long>(r + 1, file.count() + 1)));
            t.kept[static_cast<size_t>(r)] = true;
            t.keptRecNos.push_back(r);
        }
    }

    // A second name for the table file in the entry: when the file is replaced, the old one
    // lives on under it.
    void keepFile(TableLog& t) {
        const std::string kept = t.path.filename().string();
        const fs::path folder = history_ / EntryFolderName(number_);
        if (::link(t.path.c_str(), (folder / kept).c_str()) != 0)
            throw xbase::Error(xbase::e4write, t.path.filename().string() +
                                                   " cannot be kept for undo in " +
                                                   folder.string() + ": " + std::strerror(errno));
        add(RecordType::SetAside, Fields().u8(t.id).text(kept));
        durable();
        t.setAside = true;
    }

    // Makes the entry's folder and log on the first change.
    void start() {
        if (log_)
            return;
        std::error_code ec;
        fs::create_directories(history_, ec);
        HistoryLock lock(history_);
        const std::vector<int> numbers = EntryNumbers(history_);
        number_ = numbers.empty() ? 1 : numbers.back() + 1;
        const fs::path folder = history_ / EntryFolderName(number_);
        if (!fs::create_directory(folder, ec))
            throw xbase::Error(xbase::e4create,
                               folder.string() + " cannot be made: " + ec.message());
        log_ = std::make_unique<LogFile>(folder / std::string(kLogName), 0, true);
        add(RecordType::Operation, Fields()
                                       .text(operation_.what)
                                       .text(operation_.details)
                                       .u8(operation_.hasRange ? 1 : 0)
                                       .f64(operation_.from)
                                       .f64(operation_.through)
                                       .text(operation_.one)
                                       .text(operation_.many)
                                       .f64(made_));
    }

    void add(RecordType type, const Fields& contents) { log_->add(type, contents); }

    // What the log holds is on the disk before the change it prepares. The file systems the
    // program runs on (ext4, XFS, Btrfs) make a new file's name durable with its first flush,
    // so the entry's folder needs no flush of its own.
    void durable() { log_->sync(); }

    // A table's state once the operation is done. The records are hashed through the table
    // library when the table is still open: its map has them at hand.
    TableState stateAfter(const TableLog& t) {
        if (t.packed || t.setAside)
            return StateOf(t.path, {}, -1);
        xbase::Data4* open = db_.Code4Handle.find(t.path.stem().string());
        if (!open || open->path().native() != t.path.native())
            return StateOf(t.path, t.keptInOrder(), t.appendsFrom);
        TableState state = StateOf(t.path, {}, -1);
        const xbase::Table& file = open->table();
        const auto length = static_cast<size_t>(file.recordLength());
        state.hash = RecordsHash(t.keptInOrder(), t.appendsFrom, file.count(), [&](long r) {
            return r >= 1 && r <= file.count() ? std::string_view(file.record(r), length)
                                               : std::string_view();
        });
        return state;
    }

    // The entry is closed: its lock is released and the table library is told no more.
    void finish() {
        log_.reset();
        if (db_.Code4Handle.observer() == this)
            db_.Code4Handle.observe(nullptr);
    }

    Database& db_;
    Operation operation_;
    DateTime made_;
    fs::path history_;
    int number_ = 0;
    std::unique_ptr<LogFile> log_;
    std::deque<TableLog> tables_; // stays put as tables are added
    long removed_ = 0;
};

void JournalWriter::KeepWithinBounds(const fs::path& dataDirectory) {
    const fs::path history = HistoryFolder(dataDirectory);
    try {
        HistoryLock lock(history);
        std::vector<int> finished;
        for (int number : EntryNumbers(history)) {
            const fs::path log = history / EntryFolderName(number) / std::string(kLogName);
            if (!InUse(log) && ReadLog(log, false).finished())
                finished.push_back(number);
        }
        std::uint64_t tables = 0;
        std::error_code ec;
        for (const TableSchema& schema : AllTables()) {
            const auto size = fs::file_size(
                xbase::findFileIgnoringCase(dataDirectory, std::string(schema.name) + ".dbf"), ec);
            tables += ec ? 0 : size;
        }
        std::uint64_t total = 0;
        for (int number : finished)
            total += EntrySize(history / EntryFolderName(number));
        size_t first = 0;
        while (finished.size() - first > 1 &&
               (finished.size() - first > static_cast<size_t>(kHistoryEntries) ||
                total > 2 * tables)) {
            total -= std::min(total, EntrySize(history / EntryFolderName(finished[first])));
            DropEntry(history, finished[first++]);
        }
    } catch (const std::exception&) {
        // An entry too many is dropped by the next operation that can.
    }
}

// ---- JournalEntry -------------------------------------------------------------------------

JournalEntry::JournalEntry(Database& db, Operation operation) {
    if (auto* open = dynamic_cast<JournalWriter*>(db.Code4Handle.observer())) {
        writer_ = open;
        return;
    }
    own_ = std::make_unique<JournalWriter>(db, std::move(operation));
    writer_ = own_.get();
}

JournalEntry::~JournalEntry() {
    if (own_)
        own_->rollBack();
}

void JournalEntry::keep(xbase::Data4& table, std::span<const long> recNos) {
    writer_->keep(table, recNos);
}

void JournalEntry::setAside(std::string_view table) {
    writer_->setAside(table);
}

void JournalEntry::commit(long changed) {
    if (own_) {
        own_->commit(changed);
        own_.reset();
    }
}

bool JournalEntry::rollBack() {
    if (!own_)
        return true;
    const bool undone = own_->rollBack();
    own_.reset();
    return undone;
}

long JournalEntry::recordsRemoved() const {
    return writer_->removed();
}

void KeepInJournal(Database& db, xbase::Data4& table, std::span<const long> recNos) {
    if (auto* open = dynamic_cast<JournalWriter*>(db.Code4Handle.observer()))
        open->keep(table, recNos);
}

void SetAsideInJournal(Database& db, std::string_view table) {
    if (auto* open = dynamic_cast<JournalWriter*>(db.Code4Handle.observer()))
        open->setAside(table);
}

long RunOperation(Database& db, Operation operation, const std::function<long(JournalEntry&)>& work,
                  const std::function<void()>& reopen) {
    JournalEntry entry(db, std::move(operation));
    try {
        const long changed = work(entry);
        entry.commit(changed);
        return changed;
    } catch (const std::exception& failure) {
        if (!entry.rollBack())
            throw FatalError(std::string(failure.what()) + "\r\n\r\n" +
                             std::string(kPutBackAtNextStart));
        if (reopen)
            reopen();
        throw;
    }
}

} // namespace plr

// One dBASE III table file (.dbf): header, field descriptors and fixed-width records.
//
// Records are read through a shared memory map and written with pwrite, in the order
// that keeps the file readable by every xBase tool if the process dies at any moment:
// an appended record (with the end-of-file mark) reaches the file before the header
// counts it. A pack or zap writes the new table beside the old one and renames it over.
#pragma once

#include "Types.h"

#include "KeyExpr.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plr::xbase {

struct TableStamp {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint32_t count = 0;
    bool operator==(const TableStamp&) const = default;
};

class Table {
  public:
    enum class Access { ReadOnly, Shared, Exclusive };

    // Throws Error naming the file: e4open (missing, no permission), e4lock (held by
    // another program), e4data (not a table, or a header that does not fit the file).
    Table(const std::filesystem::path& path, Access access);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    static void create(const std::filesystem::path& path, std::span<const FieldDef> fields);

    const std::filesystem::path& path() const { return path_; }
    std::string fileName() const { return path_.filename().string(); }
    const std::vector<FieldLayout>& fields() const { return fields_; }
    int recordLength() const { return recordLength_; }
    int headerLength() const { return headerLength_; }
    long count() const { return count_; }
    bool writable() const { return access_ != Access::ReadOnly; }

    // Record bytes, deletion flag first; recNo from 1 to count(). A held record's bytes are
    // the ones held.
    const char* record(long recNo) const;
    void write(long recNo, std::string_view bytes);
    void append(std::string_view bytes);

    // While on, records written are held in memory and go to the file in runs of neighbouring
    // records when enough are held, when the count is written, before an append or a
    // rewrite, and when holding ends: a walk that changes most records it passes makes a few
    // large writes instead of one per record. A process that dies meanwhile loses what is
    // held; each record on file is whole.
    void holdWrites(bool on);
    // Keeps the records for which keep(recNo, bytes) holds, in their order.
    template <class Keep> void rewrite(Keep keep);
    // Writes a new file holding these records (each recordLength() bytes, none of them held
    // or collected: settle() first) and puts it in place of the table.
    void replaceRecords(const std::vector<const char*>& records);
    // Writes the held and collected records to the file.
    void settle();
    // Drops the records after the first count.
    void truncate(long count);

    // Brings the header's record count up to the appended records.
    void writeCount();

    // For filling a new table that nothing reads yet: appended records collect in memory
    // and reach the file in large writes, when enough have collected and before anything
    // else reads or writes the table. A process that dies loses the collected records, so
    // only a table that is put in place whole afterwards is filled this way.
    void collectAppends(bool on);

    // What an index records about the table it was last made consistent with.
    TableStamp stamp() const;

  private:
    void readHeader();
    void map();
    void unmap();
    void writeHeaderCount();
    void touchDate();
    void replaceWith(const std::filesystem::path& built, long newCount);
    void writeHeld();
    // Writes the collected records with the end-of-file mark after them. Reads need them in
    // the file, hence const.
    void writeCollected() const;
    [[noreturn]] void fail(int code, const std::string& what) const;

    std::filesystem::path path_;
    Access access_;
    int fd_ = -1;
    std::vector<FieldLayout> fields_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    long count_ = 0;
    char* map_ = nullptr;
    size_t mapLength_ = 0;
    bool dateTouched_ = false;
    bool countBehind_ = false; // records appended since the header count was written
    bool holding_ = false;
    std::unordered_map<long, size_t> held_; // record number -> its bytes' place in heldBytes_
    std::string heldBytes_;
    bool collecting_ = false;
    mutable std::string collected_;  // appended records not yet in the file, back to back
    mutable long collectedFrom_ = 0; // the record number of the first of them
};

template <class Keep> void Table::rewrite(Keep keep) {
    settle();
    std::vector<const char*> kept;
    kept.reserve(count_);
    for (long r = 1; r <= count_; ++r)
        if (keep(r, record(r)))
            kept.push_back(record(r));
    replaceRecords(kept);
}

// Field layouts from a table's header bytes; throws Error(e4data) naming file on damage.
std::vector<FieldLayout> parseDescriptors(std::string_view header, const std::string& file,
                                          int& recordLength);

} // namespace plr::xbase

// One Clipper index file (.ntx): a B-tree of (key, record number) entries in 1024-byte
// pages. Pages are read on demand and kept in memory while the index is open; changed
// pages are written when the table is flushed or closed.
//
// The header's unused tail carries a stamp of the table the index was last made
// consistent with, and a clean flag that is cleared on disk before the table is first
// written. An index whose flag or stamp does not fit its table on open is rebuilt.
#pragma once

#include "Dbf.h"
#include "KeyExpr.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plr::xbase {

struct IndexHeader {
    std::uint16_t signature = 6;
    std::uint16_t version = 1;
    std::uint32_t root = 0;
    std::uint32_t freePage = 0;
    std::uint16_t itemSize = 0;
    std::uint16_t keyLength = 0;
    std::uint16_t keyDecimals = 0;
    std::uint16_t maxItems = 0;
    std::uint16_t halfPage = 0;
    std::string expression;
    bool unique = false;
    std::string filter;
    bool stamped = false; // the stamp below was written by this engine
    bool clean = false;
    TableStamp table;
};

// Reads and checks a header page; throws Error(e4index) naming file when it is no
// Clipper index this engine can use.
IndexHeader parseIndexHeader(const char* page, std::uint64_t fileSize, const std::string& file);

class Index {
  public:
    struct Page {
        std::uint32_t offset = 0;
        std::vector<std::uint32_t> child; // n + 1: child[i] holds the keys before key i
        std::vector<std::uint32_t> rec;   // n
        std::string keys;                 // n * keyLength
        int n() const { return static_cast<int>(rec.size()); }
    };
    struct Frame {
        Page* page;
        int i; // the key under the cursor in the top frame; the child descended into above
    };
    struct Cursor {
        std::vector<Frame> frames;
        std::uint64_t generation = 0;
        bool valid() const { return !frames.empty(); }
    };

    // Opens an existing file. Throws Error(e4index) naming it when it is damaged or its
    // expression does not fit the table's fields.
    Index(std::filesystem::path path, const Table& table, bool writable);
    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // Writes a new index of the table's records to path, replacing any file there.
    static void build(const std::filesystem::path& path, const std::string& expression,
                      const std::string& filter, bool unique, const Table& table);

    const std::filesystem::path& path() const { return path_; }
    std::string fileName() const { return path_.filename().string(); }
    const IndexHeader& header() const { return header_; }
    const KeyExpr& key() const { return *key_; }
    int keyLength() const { return header_.keyLength; }
    bool skipsDeleted() const { return skipsDeleted_; }
    // Whether the record belongs in the index (its condition holds).
    bool admits(const char* record) const { return !skipsDeleted_ || record[0] != '*'; }
    bool trustedFor(const TableStamp& table) const;

    bool first(Cursor& c);
    bool last(Cursor& c);
    bool next(Cursor& c);
    bool prev(Cursor& c);
    // First entry whose key begins with at least prefix (byte order); false at the end.
    bool seek(Cursor& c, std::string_view prefix);
    // The entry (key, recNo), or the first entry after where it would stand.
    bool find(Cursor& c, std::string_view key, std::uint32_t recNo);
    std::uint32_t recNo(const Cursor& c) const;
    std::string_view keyAt(const Cursor& c) const;
    bool current(const Cursor& c) const { return c.valid() && c.generation == generation_; }

    void insert(std::string_view key, std::uint32_t recNo);
    bool remove(std::string_view key, std::uint32_t recNo);

    // Marks the file as being changed, before the table is written.
    void markChanging();
    // Writes the changed pages and a header stamped with the table's state.
    void flush(const TableStamp& table);
    bool changed() const { return !dirty_.empty() || changing_; }

    // Visits every page reachable from the root (for checks); throws on damage.
    Page& page(std::uint32_t offset);

  private:
    int lowerBound(const Page& p, std::string_view key) const;
    // Entries are kept in (key, record number) order, as a fresh build orders them.
    int upperBound(const Page& p, std::string_view key, std::uint32_t recNo) const;
    const char* keyOf(const Page& p, int i) const {
        return p.keys.data() + static_cast<size_t>(i) * header_.keyLength;
    }
    bool forward(Cursor& c);
    bool backward(Cursor& c);
    void descendLeftmost(Cursor& c, std::uint32_t offset);
    void descendRightmost(Cursor& c, std::uint32_t offset);
    void descend(Cursor& c, std::uint32_t offset, bool rightmost);
    Page& newPage();
    void touch(Page& p) { dirty_.insert(p.offset); }
    void insertInto(std::vector<Frame>& path, std::string key, std::uint32_t recNo,
                    std::uint32_t rightChild);
    void rebalance(std::vector<Frame>& path);
    void writeHeader();
    [[noreturn]] void damaged(const std::string& what) const;

    std::filesystem::path path_;
    int fd_ = -1;
    bool writable_;
    IndexHeader header_;
    std::unique_ptr<KeyExpr> key_;
    bool skipsDeleted_ = false;
    std::uint64_t fileEnd_ = 0; // where the next new page goes
    std::uint64_t diskEnd_ = 0; // the file's size when opened: pages read lie below it
    std::unordered_set<std::uint32_t> referenced_; // pages named by the pages read so far
    std::unordered_map<std::uint32_t, std::unique_ptr<Page>> pages_;
    std::unordered_set<std::uint32_t> dirty_;
    bool changing_ = false;
    std::uint64_t generation_ = 1;
};

} // namespace plr::xbase

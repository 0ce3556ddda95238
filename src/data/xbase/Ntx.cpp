/*
 * Reads, edits and builds B-tree index files made of 1024-byte pages, with the header at offset 0
 * and a stamp of the indexed table in the header's tail. Index opens and checks the header,
 * compiles the key expression, and then reads pages lazily into a cache keyed by offset, checking
 * each page as it is read. A Cursor is a stack of page-and-position frames from the root down to
 * the current entry, and walks and seeks move that stack. insert and remove edit cached pages,
 * splitting, merging or redistributing them, and flush writes the pages in the dirty set between
 * an unclean and a clean header. build sorts a whole table's keys, lays out a new tree bottom-up
 * and swaps the finished file in.
 */
#include "Ntx.h"

#include "FileIo.h"
#include "Types.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plr::xbase {

namespace {

// Every page and the header occupy one pageSize block, so every valid page offset is a nonzero
// multiple of 1024.
constexpr std::uint32_t pageSize = 1024;
// Caps how deep any descent may go; a descent that reaches this depth is reported as a loop of
// pages.
constexpr int maxDepth = 64;
// The stamp takes the header's last 32 bytes: an 8-byte magic, the table size, its mtime, its
// record count and the clean flag. 992 + 32 fills the page exactly and lies past the end of the
// filter text.
constexpr size_t stampOffset = 992;
constexpr char stampMagic[8] = {'P', 'L', 'R', 'S', 'T', 'M', 'P', '1'};

// Clipper's page capacity rule: items of key + 8 bytes plus a two-byte offset each.
std::uint16_t maxItemsFor(int keyLength) {
    // Example: key length 10 gives 1020 / 20 - 1 = 50, which is even and stays 50. Key length 8
    // gives 56 - 1 = 55, made even as 54. The result is never less than 2.
    int max = 1020 / (keyLength + 10) - 1;
    if (max % 2)
        --max;
    return static_cast<std::uint16_t>(std::max(max, 2));
}

// Stops at the first NUL, or after size bytes when there is none.
std::string textAt(const char* p, size_t size) {
    return std::string(p, strnlen(p, size));
}

void encodeHeader(const IndexHeader& h, char* out) {
    // Zeroing the page first leaves an expression or filter shorter than 256 bytes NUL-terminated.
    // Because at most 255 bytes are copied, the byte after the expression area is always 0 as
    // well.
    std::memset(out, 0, pageSize);
    putU16(out, h.signature);
    putU16(out + 2, h.version);
    putU32(out + 4, h.root);
    putU32(out + 8, h.freePage);
    putU16(out + 12, h.itemSize);
    putU16(out + 14, h.keyLength);
    putU16(out + 16, h.keyDecimals);
    putU16(out + 18, h.maxItems);
    putU16(out + 20, h.halfPage);
    std::memcpy(out + 22, h.expression.data(), std::min<size_t>(h.expression.size(), 255));
    out[278] = h.unique ? 1 : 0;
    std::memcpy(out + 282, h.filter.data(), std::min<size_t>(h.filter.size(), 255));
    char* stamp = out + stampOffset;
    std::memcpy(stamp, stampMagic, sizeof stampMagic);
    putU64(stamp + 8, h.table.size);
    putU64(stamp + 16, static_cast<std::uint64_t>(h.table.mtimeNs));
    putU32(stamp + 24, h.table.count);
    putU32(stamp + 28, h.clean ? 1 : 0);
}

// Every page lists maxItems + 1 slot offsets, even unused ones. Slots 0..n-1 hold a child, a
// record number and a key; slot n holds only the rightmost child; later slots stay zero.
void encodePage(const Index::Page& p, const IndexHeader& h, char* out) {
    std::memset(out, 0, pageSize);
    const int n = p.n();
    putU16(out, static_cast<unsigned>(n));
    // The slots start right after the 2-byte count and the offset table: maxItems 50 gives 2 * 52
    // = 104, and the next slot is at 104 + itemSize.
    const int firstSlot = 2 * (h.maxItems + 2);
    for (int k = 0; k <= h.maxItems; ++k) {
        const int slot = firstSlot + k * h.itemSize;
        putU16(out + 2 + 2 * k, static_cast<unsigned>(slot));
        if (k > n)
            continue;
        putU32(out + slot, p.child[k]);
        if (k < n) {
            putU32(out + slot + 4, p.rec[k]);
            std::memcpy(out + slot + 8, p.keys.data() + static_cast<size_t>(k) * h.keyLength,
                        h.keyLength);
        }
    }
}

// Item size, capacity and half page follow from the key length alone; the signature differs only
// by whether a filter is given.
IndexHeader newHeader(const KeyExpr& key, const std::string& expression, const std::string& filter,
                      bool unique) {
    IndexHeader h;
    h.signature = filter.empty() ? 6 : 7;
    h.keyLength = static_cast<std::uint16_t>(key.length());
    h.keyDecimals = static_cast<std::uint16_t>(key.decimals());
    h.itemSize = static_cast<std::uint16_t>(key.length() + 8);
    h.maxItems = maxItemsFor(key.length());
    h.halfPage = h.maxItems / 2;
    h.expression = expression;
    h.filter = filter;
    h.unique = unique;
    return h;
}

// Sorting (key, record number) pairs fast: keys become big-endian words, so a pair
// compares as a few integers.
template <int Words> struct WordKey {
    std::uint64_t w[Words];
    std::uint32_t rec;
    // Compares the words, then the record number, which gives the same order as memcmp over the
    // key bytes followed by the record number.
    bool operator<(const WordKey& o) const {
        for (int i = 0; i < Words; ++i)
            if (w[i] != o.w[i])
                return w[i] < o.w[i];
        return rec < o.rec;
    }
};

template <int Words>
void sortByWords(std::string& keys, std::vector<std::uint32_t>& recs, int keyLength) {
    const size_t n = recs.size();
    std::vector<WordKey<Words>> items(n);
    for (size_t i = 0; i < n; ++i) {
        // Keys are zero-padded to whole words. All keys have the same length, so the padding never
        // changes their order.
        char bytes[Words * 8] = {};
        std::memcpy(bytes, keys.data() + i * keyLength, keyLength);
        for (int w = 0; w < Words; ++w) {
            std::uint64_t v;
            std::memcpy(&v, bytes + 8 * w, 8);
            // The bytes are loaded as native words and byte-swapped so that, on a little-endian
            // host, comparing the integers matches comparing the bytes. The swap back below
            // restores the original bytes.
            items[i].w[w] = __builtin_bswap64(v);
        }
        items[i].rec = recs[i];
    }
    std::sort(items.begin(), items.end());
    for (size_t i = 0; i < n; ++i) {
        char bytes[Words * 8];
        for (int w = 0; w < Words; ++w) {
            const std::uint64_t v = __builtin_bswap64(items[i].w[w]);
            std::memcpy(bytes + 8 * w, &v, 8);
        }
        std::memcpy(keys.data() + i * keyLength, bytes, keyLength);
        recs[i] = items[i].rec;
    }
}

// Sorts a permutation of indexes, so long keys are compared in place rather than moved while
// sorting. They are gathered into new buffers afterwards, and the buffers are swapped in.
void sortByBytes(std::string& keys, std::vector<std::uint32_t>& recs, int keyLength) {
    std::vector<std::uint32_t> order(recs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = std::memcmp(keys.data() + static_cast<size_t>(a) * keyLength,
                                  keys.data() + static_cast<size_t>(b) * keyLength, keyLength);
        return c != 0 ? c < 0 : recs[a] < recs[b];
    });
    std::string sortedKeys(keys.size(), '\0');
    std::vector<std::uint32_t> sortedRecs(recs.size());
    for (size_t i = 0; i < order.size(); ++i) {
        std::memcpy(sortedKeys.data() + i * keyLength,
                    keys.data() + static_cast<size_t>(order[i]) * keyLength, keyLength);
        sortedRecs[i] = recs[order[i]];
    }
    keys.swap(sortedKeys);
    recs.swap(sortedRecs);
}

// Keys of up to 24 bytes use the one-, two- or three-word integer sort; longer keys compare bytes
// directly.
void sortEntries(std::string& keys, std::vector<std::uint32_t>& recs, int keyLength) {
    if (keyLength <= 8)
        sortByWords<1>(keys, recs, keyLength);
    else if (keyLength <= 16)
        sortByWords<2>(keys, recs, keyLength);
    else if (keyLength <= 24)
        sortByWords<3>(keys, recs, keyLength);
    else
        sortByBytes(keys, recs, keyLength);
}

// Expects entries already sorted, so equal keys stand next to each other. The first of each run is
// kept, which after the sort is the one with the lowest record number.
void dropEqualKeys(std::string& keys, std::vector<std::uint32_t>& recs, int keyLength) {
    size_t kept = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (kept > 0 && std::memcmp(keys.data() + (kept - 1) * keyLength,
                                    keys.data() + i * keyLength, keyLength) == 0)
            continue;
        std::memmove(keys.data() + kept * keyLength, keys.data() + i * keyLength, keyLength);
        recs[kept++] = recs[i];
    }
    recs.resize(kept);
    keys.resize(kept * keyLength);
}

// Bottom-up construction of a B-tree from sorted entries: one open page per level; a
// full page is finished and the entry that did not fit goes one level up.
class TreeBuilder {
  public:
    // Keeps a reference to the header, so the header must outlive the builder.
    TreeBuilder(const IndexHeader& h) : h_(h) {}

    // Entries must arrive in ascending (key, record number) order. Each starts on the leaf level
    // with no child.
    void add(const char* key, std::uint32_t rec) { addAt(0, key, rec, 0); }

    // Finishes the open pages and evens out the right edge; gives the pages in file
    // order (offset 1024, 2048, ...) and the root.
    std::vector<Index::Page>& finish(std::uint32_t& root) {
        if (open_.empty())
            open_.emplace_back(); // an empty table: one empty root page
        std::uint32_t below = 0;
        // Each open page, from the leaves up, takes the page finished just below it as its
        // rightmost child; a leaf takes 0. The last page finished, the topmost one, becomes the
        // root.
        for (auto& page : open_) {
            page.child.push_back(below);
            below = close(std::move(page));
        }
        root = below;
        balanceRightEdge(root);
        return pages_;
    }

  private:
    // A key added above level 0 carries the page just finished below as its left child, so the
    // tree's in-order sequence stays the input order.
    void addAt(size_t level, const char* key, std::uint32_t rec, std::uint32_t leftChild) {
        if (open_.size() <= level)
            open_.emplace_back();
        Index::Page& p = open_[level];
        if (p.n() < h_.maxItems) {
            p.keys.append(key, h_.keyLength);
            p.rec.push_back(rec);
            p.child.push_back(leftChild);
            return;
        }
        // The full page takes the incoming left child as its rightmost child and is finished; the
        // key that did not fit then becomes an entry one level up.
        p.child.push_back(leftChild);
        const std::uint32_t finished = close(std::move(p));
        // p is reset before the recursive call, which may grow open_ and leave p dangling.
        p = Index::Page{};
        addAt(level + 1, key, rec, finished);
    }

    std::uint32_t close(Index::Page page) {
        // Offsets follow closing order starting at 1024, so the page at index i of pages_ lies at
        // (i + 1) * 1024; at() relies on this.
        page.offset = static_cast<std::uint32_t>((pages_.size() + 1) * pageSize);
        pages_.push_back(std::move(page));
        return pages_.back().offset;
    }

    Index::Page& at(std::uint32_t offset) { return pages_[offset / pageSize - 1]; }

    // Pages finished by finish() on the right edge can be nearly empty. This walks down the
    // rightmost children from the root and evens out each short one with its left sibling.
    void balanceRightEdge(std::uint32_t offset) {
        for (int depth = 0; depth < maxDepth; ++depth) {
            Index::Page& parent = at(offset);
            const int n = parent.n();
            if (n == 0 || parent.child[n] == 0)
                return;
            Index::Page& right = at(parent.child[n]);
            if (right.n() < h_.halfPage) {
                Index::Page& left = at(parent.child[n - 1]);
                redistribute(left, parent, n - 1, right, h_.keyLength);
            }
            offset = parent.child[n];
        }
    }

  public:
    // Spreads the keys of two neighbours and their separator evenly; the left page gets
    // the larger half.
    static void redistribute(Index::Page& left, Index::Page& parent, int separator,
                             Index::Page& right, int keyLength) {
        const size_t k = keyLength;
        std::string keys = left.keys;
        keys.append(parent.keys, separator * k, k);
        keys += right.keys;
        std::vector<std::uint32_t> recs = left.rec;
        recs.push_back(parent.rec[separator]);
        recs.insert(recs.end(), right.rec.begin(), right.rec.end());
        std::vector<std::uint32_t> children = left.child;
        children.insert(children.end(), right.child.begin(), right.child.end());
        const int total = left.n() + right.n();
        const int m = (total + 1) / 2;
        left.keys.assign(keys, 0, m * k);
        left.rec.assign(recs.begin(), recs.begin() + m);
        // The left page keeps m + 1 children and the right page gets the rest, so each page still
        // has one more child than keys.
        left.child.assign(children.begin(), children.begin() + m + 1);
        parent.keys.replace(separator * k, k, keys, m * k, k);
        parent.rec[separator] = recs[m];
        right.keys.assign(keys, (m + 1) * k, std::string::npos);
        right.rec.assign(recs.begin() + m + 1, recs.end());
        right.child.assign(children.begin() + m + 1, children.end());
    }

  private:
    const IndexHeader& h_;
    std::vector<Index::Page> open_;
    std::vector<Index::Page> pages_;
};

} // namespace

// Each check throws an e4index Error naming the file, so nothing later has to handle a header
// whose sizes or root are impossible.
IndexHeader parseIndexHeader(const char* p, std::uint64_t fileSize, const std::string& file) {
    auto damaged = [&](const std::string& what) {
        return Error(e4index, file + " is not a usable Clipper index: " + what);
    };
    IndexHeader h;
    h.signature = u16(p);
    const bool known = (h.signature & 6) == 6 || h.signature == 3;
    if (!known || (h.signature & ~0x87FFu) || (h.signature & 0x0200) || (h.signature & 0x8000))
        throw damaged("unknown signature " + std::to_string(h.signature));
    h.version = u16(p + 2);
    h.root = u32(p + 4);
    h.freePage = u32(p + 8);
    h.itemSize = u16(p + 12);
    h.keyLength = u16(p + 14);
    h.keyDecimals = u16(p + 16);
    h.maxItems = u16(p + 18);
    h.halfPage = u16(p + 20);
    if (h.keyLength < 1 || h.keyLength > 250 || h.itemSize != h.keyLength + 8)
        throw damaged("key length " + std::to_string(h.keyLength) + " and item size " +
                      std::to_string(h.itemSize) + " do not fit together");
    // Example: maxItems 50 with itemSize 18 needs 2 * 52 + 51 * 18 = 1022 bytes, which fits in
    // 1024.
    if (h.halfPage == 0 || h.maxItems != 2 * h.halfPage ||
        2u * (h.maxItems + 2) + (h.maxItems + 1u) * h.itemSize > pageSize)
        throw damaged("page capacity " + std::to_string(h.maxItems) + " does not fit a page");
    // The root must be a whole page inside the file and never the header page.
    if (h.root < pageSize || h.root % pageSize ||
        h.root + static_cast<std::uint64_t>(pageSize) > fileSize)
        throw damaged("its root page lies outside the file");
    h.expression = textAt(p + 22, 256);
    // An expression that is empty or holds control bytes is rejected before it reaches the key
    // parser.
    if (h.expression.empty() || std::any_of(h.expression.begin(), h.expression.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20;
        }))
        throw damaged("it holds no readable key expression");
    h.unique = p[278] != 0;
    // The filter is read only when its first byte is nonzero; otherwise it stays empty and means
    // no filter.
    if (p[282] != 0)
        h.filter = textAt(p + 282, 256);
    // Without the magic the header counts as unstamped, and trustedFor() then always gives false.
    if (std::memcmp(p + stampOffset, stampMagic, sizeof stampMagic) == 0) {
        h.stamped = true;
        h.table.size = u64(p + stampOffset + 8);
        h.table.mtimeNs = static_cast<std::int64_t>(u64(p + stampOffset + 16));
        h.table.count = u32(p + stampOffset + 24);
        h.clean = u32(p + stampOffset + 28) == 1;
    }
    return h;
}

Index::Index(std::filesystem::path path, const Table& table, bool writable)
    : path_(std::move(path)), writable_(writable) {
    fd_ = ::open(path_.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0)
        throw Error(e4open, fileName() + " cannot be opened: " + std::strerror(errno));
    try {
        struct stat st {};
        // A usable file holds at least the header and one page.
        if (::fstat(fd_, &st) != 0 || st.st_size < static_cast<off_t>(2 * pageSize))
            throw Error(e4index,
                        fileName() + " is not a usable Clipper index: the file is too short");
        // Trailing bytes short of a page are ignored: a 3000-byte file gives an end of 2048.
        fileEnd_ = static_cast<std::uint64_t>(st.st_size) / pageSize * pageSize;
        diskEnd_ = fileEnd_;
        char head[pageSize];
        readExactly(fd_, head, pageSize, 0, path_);
        header_ = parseIndexHeader(head, fileEnd_, fileName());
        // The root is seeded as referenced, so a page that points back at the root is caught as a
        // page referenced twice.
        referenced_.insert(header_.root);
        // Errors from the expression or filter are thrown again as index errors that name both the
        // index and the table.
        try {
            key_ = std::make_unique<KeyExpr>(header_.expression, table.fields());
            skipsDeleted_ = filterSkipsDeleted(header_.filter);
        } catch (const Error& e) {
            throw Error(e4index,
                        fileName() + " does not fit " + table.fileName() + ": " + e.what());
        }
        if (key_->length() != header_.keyLength)
            throw Error(e4index, fileName() + " does not fit " + table.fileName() +
                                     ": its keys are " + std::to_string(header_.keyLength) +
                                     " characters long, its expression gives " +
                                     std::to_string(key_->length()));
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

Index::~Index() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Index::damaged(const std::string& what) const {
    throw Error(e4index, fileName() + " is damaged: " + what + "; rebuild the index files");
}

// An index counts as trusted only when its header carries a stamp, was left clean, and records
// exactly the given table stamp.
bool Index::trustedFor(const TableStamp& table) const {
    return header_.stamped && header_.clean && header_.table == table;
}

// Pages are cached by offset and read at most once. References stay valid while the entry stays in
// the cache, because each page lives in its own heap object.
Index::Page& Index::page(std::uint32_t offset) {
    if (auto it = pages_.find(offset); it != pages_.end())
        return *it->second;
    // Only offsets below diskEnd_ are read from disk; pages made by newPage lie beyond it and are
    // always found in the cache.
    if (offset < pageSize || offset % pageSize ||
        offset + static_cast<std::uint64_t>(pageSize) > diskEnd_)
        damaged("a page reference points outside the file");
    char raw[pageSize];
    readExactly(fd_, raw, pageSize, offset, path_);
    auto p = std::make_unique<Page>();
    p->offset = offset;
    const int n = u16(raw);
    if (n > header_.maxItems)
        damaged("a page holds more keys than its capacity");
    p->child.resize(n + 1);
    p->rec.resize(n);
    p->keys.resize(static_cast<size_t>(n) * header_.keyLength);
    for (int k = 0; k <= n; ++k) {
        const int slot = u16(raw + 2 + 2 * k);
        // Every used slot must begin after the count and leave room for a whole item inside the
        // page.
        if (slot < 2 || slot + header_.itemSize > static_cast<int>(pageSize))
            damaged("a page's item table points outside the page");
        const std::uint32_t child = u32(raw + slot);
        if (child != 0 && (child % pageSize || child < pageSize ||
                           child + static_cast<std::uint64_t>(pageSize) > diskEnd_))
            damaged("a page reference points outside the file");
        // In a sound tree every page has one parent; a page reached twice would make
        // walks repeat whole subtrees.
        if (child != 0 && !referenced_.insert(child).second)
            damaged("a page is referenced twice");
        p->child[k] = child;
        if (k < n) {
            p->rec[k] = u32(raw + slot + 4);
            // Record numbers start at 1, so 0 marks a damaged entry.
            if (p->rec[k] == 0)
                damaged("an entry has record number 0");
            std::memcpy(p->keys.data() + static_cast<size_t>(k) * header_.keyLength, raw + slot + 8,
                        header_.keyLength);
        }
    }
    Page& result = *p;
    pages_.emplace(offset, std::move(p));
    return result;
}

// Compares only key.size() bytes, so a short prefix finds the first entry whose leading bytes are
// not below it. That position is also the child to descend into.
int Index::lowerBound(const Page& p, std::string_view key) const {
    int lo = 0, hi = p.n();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (std::memcmp(keyOf(p, mid), key.data(), key.size()) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Returns the first position whose (key, record number) is greater than (key, recNo) and, like
// lowerBound, compares only key.size() bytes of each key.
int Index::upperBound(const Page& p, std::string_view key, std::uint32_t recNo) const {
    int lo = 0, hi = p.n();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::memcmp(keyOf(p, mid), key.data(), key.size());
        if (c < 0 || (c == 0 && p.rec[mid] <= recNo))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The top frame's index names the next key to visit; pops finished pages.
bool Index::forward(Cursor& c) {
    while (!c.frames.empty() && c.frames.back().i >= c.frames.back().page->n())
        c.frames.pop_back();
    c.generation = generation_;
    return !c.frames.empty();
}

// The top frame's index names the position after the key to visit.
bool Index::backward(Cursor& c) {
    while (!c.frames.empty()) {
        Frame& top = c.frames.back();
        if (top.i > 0) {
            --top.i;
            c.generation = generation_;
            return true;
        }
        c.frames.pop_back();
    }
    return false;
}

void Index::descendLeftmost(Cursor& c, std::uint32_t offset) {
    descend(c, offset, false);
}

void Index::descendRightmost(Cursor& c, std::uint32_t offset) {
    descend(c, offset, true);
}

// Pushes one frame for each page from offset down to a leaf: position 0 for the leftmost path,
// position n for the rightmost. An offset of 0 pushes nothing.
void Index::descend(Cursor& c, std::uint32_t offset, bool rightmost) {
    while (offset != 0) {
        if (c.frames.size() >= maxDepth)
            damaged("its pages form a loop");
        Page& p = page(offset);
        const int i = rightmost ? p.n() : 0;
        c.frames.push_back({&p, i});
        offset = p.child[i];
    }
}

// Both first and last start from an empty frame stack and return false when the tree holds no
// entry.
bool Index::first(Cursor& c) {
    c.frames.clear();
    descendLeftmost(c, header_.root);
    return forward(c);
}

bool Index::last(Cursor& c) {
    c.frames.clear();
    descendRightmost(c, header_.root);
    return backward(c);
}

// The cursor must stand on an entry. It moves past that key and into the leftmost leaf of the
// subtree to its right.
bool Index::next(Cursor& c) {
    Frame& top = c.frames.back();
    const std::uint32_t right = top.page->child[top.i + 1];
    ++top.i;
    descendLeftmost(c, right);
    return forward(c);
}

// Descends the rightmost path of the subtree left of the current key; backward then steps to its
// last key or, when that subtree is empty, back to the key before.
bool Index::prev(Cursor& c) {
    Frame& top = c.frames.back();
    descendRightmost(c, top.page->child[top.i]);
    return backward(c);
}

// Prefixes longer than the key are cut to the key length. Lands on the first entry not below the
// prefix; false means every key is below it.
bool Index::seek(Cursor& c, std::string_view prefix) {
    if (prefix.size() > header_.keyLength)
        prefix = prefix.substr(0, header_.keyLength);
    c.frames.clear();
    std::uint32_t offset = header_.root;
    while (offset != 0) {
        if (c.frames.size() >= maxDepth)
            damaged("its pages form a loop");
        Page& p = page(offset);
        const int i = lowerBound(p, prefix);
        c.frames.push_back({&p, i});
        offset = p.child[i];
    }
    return forward(c);
}

// Searching with recNo - 1 lands on the first entry at or after (key, recNo). Example: with
// entries (A, 3), (A, 7) and recNo 7, upperBound for (A, 6) lands on (A, 7).
bool Index::find(Cursor& c, std::string_view key, std::uint32_t recNo) {
    // Entries stand in (key, record number) order, so the entry is found by one descent.
    c.frames.clear();
    std::uint32_t offset = header_.root;
    while (offset != 0) {
        if (c.frames.size() >= maxDepth)
            damaged("its pages form a loop");
        Page& p = page(offset);
        const int i = upperBound(p, key, recNo - 1);
        c.frames.push_back({&p, i});
        offset = p.child[i];
    }
    // The landing entry is then checked for both the record number and the key, so a missing entry
    // gives false.
    return forward(c) && this->recNo(c) == recNo &&
           std::memcmp(keyAt(c).data(), key.data(), key.size()) == 0;
}

std::uint32_t Index::recNo(const Cursor& c) const {
    const Frame& top = c.frames.back();
    return top.page->rec[top.i];
}

std::string_view Index::keyAt(const Cursor& c) const {
    const Frame& top = c.frames.back();
    return {keyOf(*top.page, top.i), header_.keyLength};
}

// Places the page at the current end of the file and moves that end on by a page. The page exists
// only in the cache until flush writes it.
Index::Page& Index::newPage() {
    auto p = std::make_unique<Page>();
    p->offset = static_cast<std::uint32_t>(fileEnd_);
    fileEnd_ += pageSize;
    Page& result = *p;
    pages_.emplace(result.offset, std::move(p));
    touch(result);
    return result;
}

// Descends with upperBound, so a new entry goes after the existing entries with the same key and a
// lower or equal record number.
void Index::insert(std::string_view key, std::uint32_t recNo) {
    ++generation_;
    std::vector<Frame> path;
    std::uint32_t offset = header_.root;
    while (offset != 0) {
        if (path.size() >= maxDepth)
            damaged("its pages form a loop");
        Page& p = page(offset);
        const int i = upperBound(p, key, recNo);
        // In a unique index nothing is inserted when the entry just before the insertion point, on
        // any page of the descent, holds the same key.
        if (header_.unique && i > 0 && std::memcmp(keyOf(p, i - 1), key.data(), key.size()) == 0)
            return;
        path.push_back({&p, i});
        offset = p.child[i];
    }
    insertInto(path, std::string(key), recNo, 0);
}

// Inserts at the bottom frame and splits upward while pages overflow. key, recNo and leftChild are
// reused to carry each promoted middle entry up to the next frame.
void Index::insertInto(std::vector<Frame>& path, std::string key, std::uint32_t recNo,
                       std::uint32_t leftChild) {
    const size_t k = header_.keyLength;
    while (!path.empty()) {
        Page& p = *path.back().page;
        const int i = path.back().i;
        path.pop_back();
        p.keys.insert(i * k, key);
        p.rec.insert(p.rec.begin() + i, recNo);
        p.child.insert(p.child.begin() + i, leftChild);
        touch(p);
        if (p.n() <= header_.maxItems)
            return;
        // Split: the first half moves to a new page, the middle key goes up.
        const int half = header_.halfPage;
        Page& left = newPage();
        left.keys.assign(p.keys, 0, half * k);
        left.rec.assign(p.rec.begin(), p.rec.begin() + half);
        left.child.assign(p.child.begin(), p.child.begin() + half + 1);
        key.assign(p.keys, half * k, k);
        recNo = p.rec[half];
        // p keeps its offset, so the parent's existing child pointer to it stays correct; the
        // promoted key goes in front of it with the new left page as its left child.
        p.keys.erase(0, (half + 1) * k);
        p.rec.erase(p.rec.begin(), p.rec.begin() + half + 1);
        p.child.erase(p.child.begin(), p.child.begin() + half + 1);
        leftChild = left.offset;
        // When the root splits, a new root with one key and the two halves becomes the header's
        // root.
        if (path.empty()) {
            Page& root = newPage();
            root.keys = key;
            root.rec = {recNo};
            root.child = {leftChild, p.offset};
            header_.root = root.offset;
            return;
        }
    }
}

// Returns false without changes when the exact (key, recNo) entry is absent. The frames of the
// find become the path that rebalance walks upward.
bool Index::remove(std::string_view key, std::uint32_t recNo) {
    Cursor c;
    if (!find(c, key, recNo))
        return false;
    ++generation_;
    std::vector<Frame>& path = c.frames;
    Page& p = *path.back().page;
    const int i = path.back().i;
    const size_t k = header_.keyLength;
    // descendRightmost extends the same frame stack down to the leaf it takes the predecessor
    // from, so rebalance starts from that leaf.
    if (p.child[i] != 0) {
        // An entry of an inner page gives way to its in-order predecessor from a leaf.
        descendRightmost(c, p.child[i]);
        Page& leaf = *path.back().page;
        if (leaf.n() == 0)
            damaged("an inner page has an empty leaf");
        const int last = leaf.n() - 1;
        p.keys.replace(i * k, k, leaf.keys, last * k, k);
        p.rec[i] = leaf.rec[last];
        touch(p);
        leaf.keys.erase(last * k, k);
        leaf.rec.pop_back();
        leaf.child.pop_back();
        touch(leaf);
    } else {
        p.keys.erase(i * k, k);
        p.rec.erase(p.rec.begin() + i);
        p.child.erase(p.child.begin() + i);
        touch(p);
    }
    rebalance(path);
    return true;
}

// Walks up from the deepest frame. A page left with fewer than halfPage keys is merged with a
// sibling when the two fit together, and the walk continues, since the parent lost a key.
// Otherwise keys are redistributed and the walk stops.
void Index::rebalance(std::vector<Frame>& path) {
    const size_t k = header_.keyLength;
    for (size_t level = path.size() - 1; level >= 1; --level) {
        Page& page = *path[level].page;
        if (page.n() >= header_.halfPage)
            return;
        Page& parent = *path[level - 1].page;
        const int j = path[level - 1].i;
        if (parent.n() == 0)
            return;
        // The sibling is normally on the right; a page that is its parent's rightmost child pairs
        // with its left neighbour.
        const int separator = j < parent.n() ? j : j - 1;
        Page& left = this->page(parent.child[separator]);
        Page& right = this->page(parent.child[separator + 1]);
        touch(left);
        touch(right);
        touch(parent);
        // The merged page holds left + right + 1 keys, so the strict less-than keeps it within
        // maxItems.
        if (left.n() + right.n() < header_.maxItems) {
            left.keys.append(parent.keys, separator * k, k);
            left.keys += right.keys;
            left.rec.push_back(parent.rec[separator]);
            left.rec.insert(left.rec.end(), right.rec.begin(), right.rec.end());
            left.child.insert(left.child.end(), right.child.begin(), right.child.end());
            parent.keys.erase(separator * k, k);
            parent.rec.erase(parent.rec.begin() + separator);
            parent.child.erase(parent.child.begin() + separator + 1);
            // The right page is dropped from the cache and from the dirty set; its space in the
            // file is not reused.
            dirty_.erase(right.offset);
            pages_.erase(right.offset); // orphaned in the file, never referenced again
        } else {
            TreeBuilder::redistribute(left, parent, separator, right, header_.keyLength);
            return;
        }
    }
    // A root emptied by a merge with its only child gives way to that child.
    Page& root = *path[0].page;
    if (root.n() == 0 && root.child[0] != 0)
        header_.root = root.child[0];
}

// On the first change the header goes to disk marked unclean before any page is written. Until
// flush writes a clean header, trustedFor() fails for the file.
void Index::markChanging() {
    if (changing_)
        return;
    if (!writable_)
        throw Error(e4write, fileName() + " is open for reading only");
    changing_ = true;
    header_.clean = false;
    writeHeader();
}

void Index::writeHeader() {
    char raw[pageSize];
    encodeHeader(header_, raw);
    writeExactly(fd_, raw, pageSize, 0, path_);
}

// Writes the dirty pages in offset order, then a header with a new version, the given table stamp
// and the clean flag. The clean header goes last, so it only reaches the file after every page
// has.
void Index::flush(const TableStamp& table) {
    if (!changed())
        return;
    markChanging();
    std::vector<std::uint32_t> offsets(dirty_.begin(), dirty_.end());
    std::sort(offsets.begin(), offsets.end());
    // Neighbouring pages go out in one write.
    std::string run;
    std::uint32_t runStart = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (run.empty())
            runStart = offsets[i];
        run.resize(run.size() + pageSize);
        encodePage(*pages_.at(offsets[i]), header_, run.data() + run.size() - pageSize);
        const bool last = i + 1 == offsets.size() || offsets[i + 1] != offsets[i] + pageSize;
        // A run of neighbouring pages is written once it reaches 1 MiB, which bounds the buffer.
        if (last || run.size() >= (1u << 20)) {
            writeExactly(fd_, run.data(), run.size(), runStart, path_);
            run.clear();
        }
    }
    dirty_.clear();
    header_.version = static_cast<std::uint16_t>(header_.version + 1);
    header_.table = table;
    header_.stamped = true;
    header_.clean = true;
    writeHeader();
    changing_ = false;
}

// Keys are gathered for every kept record, sorted by (key, record number), trimmed of duplicate
// keys for a unique index, and laid out bottom-up into a complete file image.
void Index::build(const std::filesystem::path& path, const std::string& expression,
                  const std::string& filter, bool unique, const Table& table) {
    const KeyExpr key(expression, table.fields());
    const bool skipDeleted = filterSkipsDeleted(filter);
    IndexHeader h = newHeader(key, expression, filter, unique);
    const int klen = key.length();

    std::string keys;
    std::vector<std::uint32_t> recs;
    // The buffer is sized for every record and then shrunk to the records actually kept.
    keys.resize(static_cast<size_t>(table.count()) * klen);
    recs.reserve(table.count());
    for (long r = 1; r <= table.count(); ++r) {
        const char* record = table.record(r);
        // The record's first byte is its deletion flag, and '*' marks a deleted record.
        if (skipDeleted && record[0] == '*')
            continue;
        key.build(record, keys.data() + recs.size() * klen);
        recs.push_back(static_cast<std::uint32_t>(r));
    }
    keys.resize(recs.size() * klen);
    sortEntries(keys, recs, klen);
    if (unique)
        dropEqualKeys(keys, recs, klen);

    TreeBuilder builder(h);
    for (size_t i = 0; i < recs.size(); ++i)
        builder.add(keys.data() + i * klen, recs[i]);
    std::vector<Page>& pages = builder.finish(h.root);

    h.stamped = true;
    h.clean = true;
    h.table = table.stamp();
    // The file is built in memory: the header page followed by the pages in the order the builder
    // assigned their offsets.
    std::string file((pages.size() + 1) * pageSize, '\0');
    encodeHeader(h, file.data());
    for (size_t i = 0; i < pages.size(); ++i)
        encodePage(pages[i], h, file.data() + (i + 1) * pageSize);

    // The index is written to a ".new" file beside the target and renamed over it, so the old file
    // is replaced only once the new one has been written in full.
    const std::filesystem::path built = path.string() + ".new";
    const int fd = ::open(built.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error(e4create,
                    path.filename().string() + " cannot be created: " + std::strerror(errno));
    {
        // The descriptor is closed when this block ends, which comes before the rename and also
        // happens when the write throws.
        FileCloser closer(fd);
        writeExactly(fd, file.data(), file.size(), 0, built);
    }
    if (::rename(built.c_str(), path.c_str()) != 0)
        throw Error(e4create,
                    path.filename().string() + " cannot be replaced: " + std::strerror(errno));
}

} // namespace plr::xbase

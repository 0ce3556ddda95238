/*
 * Reads, checks and updates a dBASE III table file through one open descriptor held under an
 * flock. The constructor validates the header and field descriptors, recovers trailing records the
 * header count missed, then maps the file read-only; record() hands out pointers into that map.
 * Writes use pwrite, either directly or buffered in two memory stores: held rewrites of existing
 * records and collected appends, each written out before an operation that would otherwise see
 * stale file bytes. Pack-style rewrites build a sibling file, rename it over the table, then adopt
 * its descriptor and remap.
 */
#include "Dbf.h"

#include "FileIo.h"
#include "Types.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plr::xbase {

namespace {

// First byte of every record: a space marks a live record, an asterisk a deleted one; header
// recovery accepts only these two.
constexpr unsigned char liveFlag = ' ';
constexpr unsigned char deletedFlag = '*';
// Written after the last record; each append overwrites it and writes a new one a record further
// on.
constexpr char endOfFile = 0x1A;
// The fixed file prefix and each field descriptor are 32 bytes, so descriptors start at offset 32.
constexpr int descriptorSize = 32;

// Writes the local date as three bytes, year, month, day, at p[0..2], the layout of header bytes 1
// to 3.
void putToday(char* p) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    p[0] = static_cast<char>(local.tm_year); // years since 1900, as dBASE writes it
    p[1] = static_cast<char>(local.tm_mon + 1);
    p[2] = static_cast<char>(local.tm_mday);
}

// Accepts 1 to 10 characters that start with a letter and hold only letters, digits and
// underscores: "AMOUNT_2" passes, "2AMOUNT" and any 11-character name fail.
bool validFieldName(std::string_view name) {
    if (name.empty() || name.size() > 10 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string describeField(const FieldLayout& f) {
    return "field " + f.name + " (" + f.type + ", length " + std::to_string(f.length) + ")";
}

// Returns an empty string when type and sizes are acceptable, otherwise a reason worded to follow
// describeField().
std::string checkFieldShape(const FieldLayout& f) {
    switch (f.type) {
    case 'C':
        return f.length >= 1 ? "" : "has length 0";
    case 'N':
    case 'F':
        if (f.length < 1 || f.length > 20)
            return "has a numeric length outside 1 to 20";
        // Numeric fields need room for a digit and the point: length 5 allows up to 3 decimals, 4
        // is rejected.
        if (f.decimals > 0 && f.decimals > f.length - 2)
            return "has more decimals than its length allows";
        return "";
    case 'D':
        return f.length == 8 ? "" : "is a date field whose length is not 8";
    case 'L':
        return f.length == 1 ? "" : "is a logical field whose length is not 1";
    case 'M':
        return "is a memo field, which is not supported";
    default:
        return std::string("has the unknown type '") + f.type + "'";
    }
}

} // namespace

// Walks the 32-byte descriptors until the 0x0D terminator, giving each field its offset in the
// record and returning the total through recordLength. Offsets start at 1 because record byte 0 is
// the deletion flag.
std::vector<FieldLayout> parseDescriptors(std::string_view header, const std::string& file,
                                          int& recordLength) {
    auto damaged = [&](const std::string& what) -> Error {
        return Error(e4data, file + " is damaged: " + what);
    };
    std::vector<FieldLayout> fields;
    int offset = 1;
    size_t pos = descriptorSize;
    for (;; pos += descriptorSize) {
        // The terminator test needs one byte and a descriptor needs all 32, hence two separate
        // bounds checks.
        if (pos >= header.size())
            throw damaged("the field list has no end mark");
        if (header[pos] == 0x0D)
            break;
        if (pos + descriptorSize > header.size())
            throw damaged("the field list runs past the header");
        const char* d = header.data() + pos;
        FieldLayout f;
        // The name slot is 11 bytes and may lack a NUL; strnlen stops at the first NUL or at 11.
        f.name.assign(d, strnlen(d, 11));
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[11])));
        f.length = static_cast<unsigned char>(d[16]);
        f.decimals = static_cast<unsigned char>(d[17]);
        if (f.type == 'C') { // other tools keep long character lengths in the decimals byte
            // Example: length byte 44 with decimals byte 1 gives 44 + 256 = 300.
            f.length += f.decimals * 256;
            f.decimals = 0;
        }
        if (f.type == 'D' || f.type == 'L')
            f.decimals = 0;
        f.offset = offset;
        if (!validFieldName(f.name))
            throw damaged("a field has the invalid name \"" + f.name + "\"");
        if (std::string why = checkFieldShape(f); !why.empty())
            throw damaged(describeField(f) + " " + why);
        offset += f.length;
        fields.push_back(std::move(f));
    }
    if (fields.empty())
        throw damaged("the table has no fields");
    // Example: fields of 10 and 8 bytes get offsets 1 and 11 and a record length of 19.
    recordLength = offset;
    return fields;
}

// ReadOnly and Shared take a shared flock, Exclusive an exclusive one, neither waiting; the lock
// is taken before the header is read.
Table::Table(const std::filesystem::path& path, Access access) : path_(path), access_(access) {
    const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0)
        fail(e4open, std::string("cannot be opened: ") + std::strerror(errno));
    // A constructor that throws runs no destructor, so the catch below closes the descriptor
    // itself.
    try {
        if (::flock(fd_, (access == Access::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
            fail(errno == EWOULDBLOCK ? e4lock : e4open,
                 errno == EWOULDBLOCK ? "is in use by another program"
                                      : std::string("cannot be locked: ") + std::strerror(errno));
        readHeader();
        map();
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

// Writes held and collected records and a pending count before unmapping; a failure is swallowed
// so the destructor never throws.
Table::~Table() {
    try {
        writeCount();
    } catch (const Error&) {
        // The next open counts the records from the file's size.
    }
    unmap();
    if (fd_ >= 0)
        ::close(fd_);
}

// Every table error message starts with the file's name.
void Table::fail(int code, const std::string& what) const {
    throw Error(code, fileName() + " " + what);
}

// Reads byte 0 version, bytes 4-7 record count, 8-9 header length and 10-11 record length, and
// checks them against each other and the file size before any record is used.
void Table::readHeader() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail(e4open, std::string("cannot be read: ") + std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // At least the 32-byte prefix plus one terminator byte.
    if (size < descriptorSize + 1)
        fail(e4data, "is not a dBASE table (the file is too short)");
    char head[descriptorSize];
    readExactly(fd_, head, sizeof head, 0, path_);
    const auto version = static_cast<unsigned char>(head[0]);
    // The low three bits must read 3; the 0x80 bit marks memo fields and is refused next.
    if ((version & 0x07) != 0x03)
        fail(e4data, "is not a dBASE III table (version byte " + std::to_string(version) + ")");
    if (version & 0x80)
        fail(e4data, "has memo fields, which are not supported");
    headerLength_ = u16(head + 8);
    const int declaredRecordLength = u16(head + 10);
    count_ = u32(head + 4);
    // 65 is the smallest header holding one field: 32 prefix bytes, 32 descriptor bytes and the
    // terminator.
    if (headerLength_ < 2 * descriptorSize + 1 || static_cast<std::uint64_t>(headerLength_) > size)
        fail(e4data, "is damaged: its header length " + std::to_string(headerLength_) +
                         " does not fit the file");
    std::string header(headerLength_, '\0');
    readExactly(fd_, header.data(), header.size(), 0, path_);
    fields_ = parseDescriptors(header, fileName(), recordLength_);
    if (recordLength_ != declaredRecordLength)
        fail(e4data, "is damaged: its record length " + std::to_string(declaredRecordLength) +
                         " differs from the sum of its field lengths " +
                         std::to_string(recordLength_));

    const std::uint64_t dataBytes = size - headerLength_;
    // Integer division drops the trailing end mark: header 97, record 19, file 97 + 5 × 19 + 1 =
    // 193 bytes gives 96 / 19 = 5 records.
    const auto physical = static_cast<long>(dataBytes / recordLength_);
    if (count_ > physical)
        fail(e4data, "is damaged: its header counts " + std::to_string(count_) +
                         " records but the file holds " + std::to_string(physical) +
                         " (the file was cut short)");
    if (count_ < physical) {
        // Whole records after the counted ones are appends whose header update was lost
        // when a program died; they belong to the table if they look like records.
        long recovered = count_;
        char flag = 0;
        // Reads one flag byte per record and stops at the first whose flag is neither live nor
        // deleted.
        while (recovered < physical) {
            readExactly(fd_, &flag, 1,
                        headerLength_ + static_cast<std::uint64_t>(recovered) * recordLength_,
                        path_);
            if (flag != static_cast<char>(liveFlag) && flag != static_cast<char>(deletedFlag))
                break;
            ++recovered;
        }
        // A writable table stores the recovered count and a new end mark after it; a read-only one
        // keeps the count in memory only.
        if (recovered > count_ && access_ != Access::ReadOnly) {
            count_ = recovered;
            writeHeaderCount();
            const char eof = endOfFile;
            writeExactly(fd_, &eof, 1,
                         headerLength_ + static_cast<std::uint64_t>(count_) * recordLength_, path_);
        } else {
            count_ = recovered;
        }
    }
}

// Maps the used bytes plus as much again, at least 16 MiB: with 1 MiB used the mapping spans 17
// MiB.
void Table::map() {
    unmap();
    const std::uint64_t used = headerLength_ + static_cast<std::uint64_t>(count_) * recordLength_;
    // Room to grow: appends then need no new mapping for a long while. Only the pages
    // the file holds are ever touched.
    const std::uint64_t reserve = std::max<std::uint64_t>(used, 16u << 20);
    mapLength_ = static_cast<size_t>(used + reserve);
    void* p = ::mmap(nullptr, mapLength_, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        mapLength_ = 0;
        fail(e4open, std::string("cannot be mapped: ") + std::strerror(errno));
    }
    map_ = static_cast<char*>(p);
}

// Resets both members, so a second call does nothing and map() can call it first.
void Table::unmap() {
    if (map_)
        ::munmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
}

// Held bytes win over the map because they are newer than the file; collected appends are written
// first so a pointer into the map reaches them.
const char* Table::record(long recNo) const {
    if (!held_.empty())
        if (const auto held = held_.find(recNo); held != held_.end())
            return heldBytes_.data() + held->second;
    if (!collected_.empty())
        writeCollected();
    return map_ + headerLength_ + static_cast<size_t>(recNo - 1) * recordLength_;
}

// Stamps the header date once per open table, on its first change.
void Table::touchDate() {
    if (dateTouched_)
        return;
    char date[3];
    putToday(date);
    writeExactly(fd_, date, sizeof date, 1, path_);
    dateTouched_ = true;
}

void Table::writeHeaderCount() {
    char count[4];
    putU32(count, static_cast<std::uint32_t>(count_));
    writeExactly(fd_, count, sizeof count, 4, path_);
}

// Writes held then collected records, and the header count only if appends advanced it since it
// was last written.
void Table::writeCount() {
    writeHeld();
    writeCollected();
    if (!countBehind_)
        return;
    writeHeaderCount();
    countBehind_ = false;
}

// Without holding the record goes straight to its place; with holding, a record written twice
// keeps one slot in heldBytes_ and the later bytes replace the earlier.
void Table::write(long recNo, std::string_view bytes) {
    writeCollected();
    touchDate();
    if (!holding_) {
        writeExactly(fd_, bytes.data(), bytes.size(),
                     headerLength_ + static_cast<std::uint64_t>(recNo - 1) * recordLength_, path_);
        return;
    }
    // A new slot is added at the end of heldBytes_ only for a record not yet held.
    const auto [held, added] = held_.try_emplace(recNo, heldBytes_.size());
    if (added)
        heldBytes_.resize(heldBytes_.size() + bytes.size());
    std::memcpy(heldBytes_.data() + held->second, bytes.data(), bytes.size());
    // 8 MiB of held bytes forces them out.
    constexpr size_t enough = 8u << 20;
    if (heldBytes_.size() >= enough)
        writeHeld();
}

// Ending holding writes what is held first, so nothing stays in memory afterwards.
void Table::holdWrites(bool on) {
    if (!on)
        writeHeld();
    holding_ = on;
}

// The held records in record order, neighbours in one write.
void Table::writeHeld() {
    if (held_.empty())
        return;
    // Sorting by record number lets neighbours share a write: held records 3, 4, 5 and 9 go out as
    // two writes, 3 to 5 and 9.
    std::vector<std::pair<long, size_t>> order(held_.begin(), held_.end());
    std::sort(order.begin(), order.end());
    std::string run;
    long runStart = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (run.empty())
            runStart = order[i].first;
        run.resize(run.size() + static_cast<size_t>(recordLength_));
        std::memcpy(run.data() + run.size() - recordLength_, heldBytes_.data() + order[i].second,
                    static_cast<size_t>(recordLength_));
        const bool last = i + 1 == order.size() || order[i + 1].first != order[i].first + 1;
        // A run is also cut near 1 MiB so its buffer stays bounded.
        if (last || run.size() >= (1u << 20)) {
            writeExactly(fd_, run.data(), run.size(),
                         headerLength_ + static_cast<std::uint64_t>(runStart - 1) * recordLength_,
                         path_);
            run.clear();
        }
    }
    // Clearing both forgets every slot; the next held record starts at offset 0.
    held_.clear();
    heldBytes_.clear();
}

void Table::collectAppends(bool on) {
    if (!on)
        writeCollected();
    collecting_ = on;
}

// Writes the collected records and an end mark after them in one write, starting at the first
// collected record's place.
void Table::writeCollected() const {
    if (collected_.empty())
        return;
    const std::uint64_t at =
        headerLength_ + static_cast<std::uint64_t>(collectedFrom_ - 1) * recordLength_;
    // The mark is removed again on failure, so a retry sends the records without a stray byte
    // between them.
    collected_.push_back(endOfFile);
    try {
        writeExactly(fd_, collected_.data(), collected_.size(), at, path_);
    } catch (...) {
        collected_.pop_back();
        throw;
    }
    collected_.clear();
    const std::uint64_t end = headerLength_ + static_cast<std::uint64_t>(count_) * recordLength_;
    // map() is not const; the cast lets const reads that write collected records also extend the
    // mapping.
    if (end + 2 * recordLength_ > mapLength_)
        const_cast<Table*>(this)->map();
}

// Held records go out first; the new record becomes number count_ + 1.
void Table::append(std::string_view bytes) {
    writeHeld();
    touchDate();
    if (collecting_) {
        constexpr size_t enough = 1 << 20;
        if (collected_.empty())
            collectedFrom_ = count_ + 1;
        collected_.append(bytes);
        ++count_;
        countBehind_ = true;
        if (collected_.size() >= enough)
            writeCollected();
        return;
    }
    char buffer[8192];
    std::string large;
    char* out = buffer;
    // Record and end mark share one buffer, on the stack up to 8192 bytes, so one pwrite lays both
    // over the old end mark.
    if (bytes.size() + 1 > sizeof buffer) {
        large.resize(bytes.size() + 1);
        out = large.data();
    }
    std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = endOfFile;
    const std::uint64_t end = headerLength_ + static_cast<std::uint64_t>(count_) * recordLength_;
    // The record and its end mark first, the count after: a reader never sees a count
    // larger than the records present.
    writeExactly(fd_, out, bytes.size() + 1, end, path_);
    ++count_;
    // The header follows when the table is flushed: until then the records after the
    // counted ones are recovered by the next open, whoever ends this program.
    countBehind_ = true;
    // Remaps when the end of data comes within two records of the mapping's end.
    if (end + 2 * recordLength_ > mapLength_)
        map();
}

// A count at or above the current one changes nothing, though held and collected records are still
// written.
void Table::truncate(long count) {
    writeHeld();
    writeCollected();
    if (count >= count_)
        return;
    // The count first, then an end mark where the first dropped record began: a program
    // that dies in between leaves a table whose next open finds the records that are still
    // there (a count behind the records is taken for lost appends) or none of them.
    count_ = count;
    writeHeaderCount();
    countBehind_ = false;
    touchDate();
    const std::uint64_t end = headerLength_ + static_cast<std::uint64_t>(count_) * recordLength_;
    const char eof = endOfFile;
    writeExactly(fd_, &eof, 1, end, path_);
    // Length end + 1 keeps the new end mark as the file's last byte.
    if (::ftruncate(fd_, static_cast<off_t>(end + 1)) != 0)
        fail(e4write, std::string("cannot be shortened: ") + std::strerror(errno));
}

// Unlike writeCount(), leaves the header count as it is.
void Table::settle() {
    writeHeld();
    writeCollected();
}

// Builds the replacement as the path plus ".new" and renames it over the table. The record
// pointers may point into the current map, which stays mapped until after the rename.
void Table::replaceRecords(const std::vector<const char*>& keep) {
    settle();
    const std::filesystem::path built = path_.string() + ".new";
    const int out = ::open(built.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        throw Error(e4create,
                    built.filename().string() + " cannot be created: " + std::strerror(errno));
    FileCloser closer(out);
    ::flock(out, LOCK_EX | LOCK_NB);
    struct stat st {};
    // The new file takes the old one's permission bits.
    if (::fstat(fd_, &st) == 0)
        ::fchmod(out, st.st_mode & 07777);

    try {
        // The header comes from the mapped file, so descriptors and lengths carry over; only date
        // and count change.
        std::string buffer(map_, headerLength_);
        putToday(buffer.data() + 1);
        putU32(buffer.data() + 4, static_cast<std::uint32_t>(keep.size()));
        std::uint64_t written = 0;
        constexpr size_t chunk = 1 << 20;
        // Records go out in chunks of about 1 MiB; the last chunk carries the end mark.
        buffer.reserve(chunk + recordLength_ + 1);
        for (const char* r : keep) {
            buffer.append(r, recordLength_);
            if (buffer.size() >= chunk) {
                writeExactly(out, buffer.data(), buffer.size(), written, built);
                written += buffer.size();
                buffer.clear();
            }
        }
        buffer.push_back(endOfFile);
        writeExactly(out, buffer.data(), buffer.size(), written, built);
        // Data reaches the disk before the rename makes the new file the table.
        if (::fdatasync(out) != 0)
            throw Error(e4write,
                        built.filename().string() + " cannot be written: " + std::strerror(errno));
        if (::rename(built.c_str(), path_.c_str()) != 0)
            throw Error(e4write, fileName() + " cannot be replaced: " + std::strerror(errno));
    } catch (...) {
        // The table stays as it was; what was built of its new version goes.
        ::unlink(built.c_str());
        throw;
    }
    // From here the new file is the table and its descriptor replaces the old one.
    closer.release();
    unmap();
    ::close(fd_);
    fd_ = out;
    // For a non-exclusive table the lock on the new descriptor is requested as shared.
    if (access_ != Access::Exclusive)
        ::flock(fd_, LOCK_SH | LOCK_NB);
    count_ = static_cast<long>(keep.size());
    countBehind_ = false;
    // The new header already carries today's date.
    dateTouched_ = true;
    map();
}

// Collected appends are written first so size and modification time include them; the time is in
// nanoseconds.
TableStamp Table::stamp() const {
    writeCollected();
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail(e4open, std::string("cannot be read: ") + std::strerror(errno));
    return {static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::uint32_t>(count_)};
}

// Writes a header-only table of 1 to 128 fields, each at most 254 bytes so its length fits one
// byte; two fields give a 97-byte header and a 98-byte file with the end mark.
void Table::create(const std::filesystem::path& path, std::span<const FieldDef> fields) {
    if (fields.empty() || fields.size() > 128)
        throw Error(e4create, path.filename().string() + ": a table needs 1 to 128 fields");
    // One 32-byte slot per field after the prefix, plus the 0x0D terminator; unused name bytes
    // stay zero.
    std::string header(descriptorSize * (fields.size() + 1) + 1, '\0');
    header[0] = 0x03;
    putToday(header.data() + 1);
    int recordLength = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        FieldLayout layout{f.name, f.type, recordLength, f.length, f.decimals};
        if (!validFieldName(f.name))
            throw Error(e4create,
                        path.filename().string() + ": invalid field name \"" + f.name + "\"");
        if (std::string why = checkFieldShape(layout); !why.empty() || f.length > 254)
            throw Error(e4create, path.filename().string() + ": " + describeField(layout) + " " +
                                      (why.empty() ? "is too long" : why));
        char* d = header.data() + descriptorSize * (i + 1);
        for (size_t k = 0; k < f.name.size(); ++k)
            d[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(f.name[k])));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        // Only N fields keep their decimals on file.
        d[17] = static_cast<char>(f.type == 'N' ? f.decimals : 0);
        recordLength += f.length;
    }
    putU16(header.data() + 8, static_cast<unsigned>(header.size()));
    putU16(header.data() + 10, static_cast<unsigned>(recordLength));
    header[header.size() - 1] = 0x0D;
    header.push_back(endOfFile);
    // O_EXCL makes creation fail when the file already exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error(e4create,
                    path.filename().string() + " cannot be created: " + std::strerror(errno));
    FileCloser closer(fd);
    writeExactly(fd, header.data(), header.size(), 0, path);
}

} // namespace plr::xbase

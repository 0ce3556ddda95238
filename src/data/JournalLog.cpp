/*
 * Writes and reads the journal's log files: each log begins with a fixed magic string, followed by
 * frames made of a type byte, a four-byte body length, the body built by Fields, and a CRC-32 over
 * type, length and body. LogFile appends frames at its own end offset while holding an exclusive
 * flock on the file, and InUse tells a live writer by failing to take that same lock. ReadLog
 * walks the frames from the start into a LoggedEntry through Apply, stops at the first short,
 * corrupt or unknown frame, and reports in validEnd where the readable part ends. The
 * history-folder helpers number the entry folders, lock the whole folder while entries are
 * numbered or dropped, and drop an entry by renaming it aside before removing it. StateOf and
 * NoteOf read a table file's header, and its records through a read-only map, so that what an
 * operation left can be compared later.
 */
#include "JournalLog.h"

#include "xbase/FileIo.h"
#include "xbase/Types.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plr::journal {

namespace {

constexpr std::string_view kMagic = "PLRJNL1\n";
constexpr std::string_view kDroppedSuffix = ".dropped";
// A frame takes kFrameHead + body + kFrameTail bytes, so a 20-byte body occupies 29 bytes and an
// empty body 9, the least ReadLog looks for before reading a head.
constexpr size_t kFrameHead = 5; // type and length
constexpr size_t kFrameTail = 4; // CRC

// CRC-32 with the polynomial of zlib, eight bytes a step.
class Crc32 {
  public:
    // Takes eight bytes per round: the first word is folded into the running CRC and each of the
    // eight bytes indexes its own table. Bytes left over go one at a time through table 0, so any
    // length works.
    Crc32& add(std::string_view bytes) {
        const auto& t = tables();
        const char* p = bytes.data();
        size_t n = bytes.size();
        for (; n >= 8; p += 8, n -= 8) {
            const std::uint32_t one = xbase::u32(p) ^ crc_;
            const std::uint32_t two = xbase::u32(p + 4);
            crc_ = t[7][one & 0xFF] ^ t[6][one >> 8 & 0xFF] ^ t[5][one >> 16 & 0xFF] ^
                   t[4][one >> 24] ^ t[3][two & 0xFF] ^ t[2][two >> 8 & 0xFF] ^
                   t[1][two >> 16 & 0xFF] ^ t[0][two >> 24];
        }
        for (; n > 0; ++p, --n)
            crc_ = t[0][(crc_ ^ static_cast<unsigned char>(*p)) & 0xFF] ^ crc_ >> 8;
        return *this;
    }
    // The register starts at all ones and is complemented here, the usual pre- and post-inversion
    // of this CRC.
    std::uint32_t value() const { return ~crc_; }

  private:
    using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
    static const Tables& tables() {
        // Built once, on first use. Table 0 is the byte-at-a-time table; table k carries a byte
        // through k further zero bytes, derived from table k-1 by one more step of table 0.
        static const Tables t = [] {
            Tables made{};
            for (std::uint32_t i = 0; i < 256; ++i) {
                std::uint32_t c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                made[0][i] = c;
            }
            for (size_t k = 1; k < 8; ++k)
                for (size_t i = 0; i < 256; ++i)
                    made[k][i] = made[k - 1][i] >> 8 ^ made[0][made[k - 1][i] & 0xFF];
            return made;
        }();
        return t;
    }
    std::uint32_t crc_ = 0xFFFFFFFFu;
};

// FNV-1a over eight bytes at a time: enough to tell whether records are still as an
// operation left them.
std::uint64_t Hash(std::uint64_t hash, std::string_view bytes) {
    // Words go eight bytes at a time and the tail byte by byte, so this is not byte-wise FNV-1a.
    // The same bytes in the same order still always give the same value, which is all the state
    // comparisons need.
    const char* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8)
        hash = (hash ^ xbase::u64(p)) * 0x100000001B3ull;
    for (; n > 0; ++p, --n)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
    return hash;
}

// errno is read when the message is built, so this must be called right after the failing call,
// before anything else can change errno.
[[noreturn]] void Fail(const fs::path& file, const std::string& doing) {
    throw xbase::Error(xbase::e4write,
                       file.string() + " cannot be " + doing + ": " + std::strerror(errno));
}

// Reads the four values in the order JournalWriter::commit writes them for each table: size,
// mtime, count, hash.
TableState ReadState(Fields& f) {
    TableState s;
    s.size = f.getU64();
    s.mtimeNs = static_cast<std::int64_t>(f.getU64());
    s.count = f.getU32();
    s.hash = f.getU64();
    return s;
}

// The record length comes from the table's note, not from the frame, so a Table record must come
// before any Images or Pack record for that table.
std::vector<std::pair<long, std::string>> ReadRecords(Fields& f, std::uint32_t recordLength) {
    std::vector<std::pair<long, std::string>> records(f.getU32());
    for (auto& [recNo, bytes] : records) {
        recNo = f.getU32();
        bytes = f.getRaw(recordLength);
    }
    return records;
}

// Images, Pack, Appends and SetAside bodies all begin with the table's id byte.
Step StepOf(RecordType type, Fields& f) {
    Step step;
    step.type = type;
    step.table = f.getU8();
    return step;
}

// Reads one record's contents into entry. Returns false for a type it does not know.
bool Apply(LoggedEntry& entry, RecordType type, Fields& f) {
    // Each case reads its fields in the same order the writer's Fields calls put them. Any read
    // past the body throws, and ReadLog takes that as the end of the valid log.
    switch (type) {
    case RecordType::Operation: {
        Operation op;
        op.what = f.getText();
        op.details = f.getText();
        op.hasRange = f.getU8() != 0;
        op.from = f.getF64();
        op.through = f.getF64();
        op.one = f.getText();
        op.many = f.getText();
        entry.made = f.getF64();
        entry.operation = std::move(op);
        return true;
    }
    case RecordType::Table: {
        TableNote note;
        // The id is skipped: the writer gives ids in order from 0, so an id is the note's position
        // in entry.tables.
        f.getU8();
        note.fileName = f.getText();
        note.recordLength = f.getU32();
        note.headerLength = f.getU32();
        note.count = f.getU32();
        entry.tables.push_back(std::move(note));
        return true;
    }
    case RecordType::Images:
    case RecordType::Pack: {
        Step step = StepOf(type, f);
        if (type == RecordType::Pack)
            step.count = f.getU32();
        // at() throws for an id with no Table record yet, which ends the reading there.
        step.records = ReadRecords(f, entry.tables.at(step.table).recordLength);
        entry.steps.push_back(std::move(step));
        return true;
    }
    case RecordType::Appends: {
        Step step = StepOf(type, f);
        step.count = f.getU32();
        entry.steps.push_back(std::move(step));
        return true;
    }
    case RecordType::SetAside: {
        Step step = StepOf(type, f);
        step.kept = f.getText();
        entry.steps.push_back(std::move(step));
        return true;
    }
    case RecordType::Commit: {
        entry.changed = static_cast<long>(f.getU64());
        std::vector<TableState> states(f.getU8());
        for (auto& state : states)
            state = ReadState(f);
        entry.committed = std::move(states);
        return true;
    }
    case RecordType::Undo: {
        if (entry.undoCounts) // a second start of the same undo: the first counts hold
            return true;
        std::vector<std::uint32_t> counts(f.getU8());
        for (auto& count : counts)
            count = f.getU32();
        entry.undoCounts = std::move(counts);
        return true;
    }
    case RecordType::StepDone: {
        const size_t step = f.getU32();
        // Keeps the lowest step number marked done; StepDone 5 then StepDone 3 leaves 3.
        entry.firstStepDone = std::min(step, entry.firstStepDone.value_or(step));
        return true;
    }
    }
    // A type this code does not know is treated as the end of the log.
    return false;
}

class Descriptor {
  public:
    // A negative fd, from a failed open, is held but never closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

// ---- Fields -------------------------------------------------------------------------------

Fields& Fields::u8(std::uint8_t v) {
    // Each setter appends at the end of the built bytes; the getters must be called in the same
    // order to read them back.
    built_.push_back(static_cast<char>(v));
    return *this;
}

Fields& Fields::u32(std::uint32_t v) {
    char b[4];
    xbase::putU32(b, v);
    built_.append(b, sizeof b);
    return *this;
}

Fields& Fields::u64(std::uint64_t v) {
    char b[8];
    xbase::putU64(b, v);
    built_.append(b, sizeof b);
    return *this;
}

// The double's bit pattern is stored as a u64 and restored bit for bit by getF64.
Fields& Fields::f64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
}

// A four-byte length comes first; getText reads that length and then exactly that many bytes.
Fields& Fields::text(std::string_view v) {
    u32(static_cast<std::uint32_t>(v.size()));
    return raw(v);
}

Fields& Fields::raw(std::string_view v) {
    built_.append(v);
    return *this;
}

std::string_view Fields::getRaw(size_t length) {
    // Written as a subtraction so that at_ + length cannot overflow; at_ never passes the end of
    // bytes_.
    if (bytes_.size() - at_ < length)
        throw std::runtime_error("a journal record is shorter than its fields");
    // The view points into the bytes being read, so it is valid only while they live; getText
    // copies it.
    const std::string_view v = bytes_.substr(at_, length);
    at_ += length;
    return v;
}

std::uint8_t Fields::getU8() {
    return static_cast<std::uint8_t>(getRaw(1)[0]);
}

std::uint32_t Fields::getU32() {
    return xbase::u32(getRaw(4).data());
}

std::uint64_t Fields::getU64() {
    return xbase::u64(getRaw(8).data());
}

double Fields::getF64() {
    const std::uint64_t bits = getU64();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string Fields::getText() {
    return std::string(getRaw(getU32()));
}

// ---- Reading ------------------------------------------------------------------------------

bool LoggedEntry::touches(std::string_view fileName) const {
    // File names are compared exactly, case included.
    return std::any_of(tables.begin(), tables.end(),
                       [&](const TableNote& t) { return t.fileName == fileName; });
}

LoggedEntry ReadLog(const fs::path& log, bool withSteps) {
    LoggedEntry entry;
    Descriptor fd(::open(log.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // A log that cannot be opened, or that lacks the magic string, gives the entry as
    // default-constructed, with nothing read.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return entry;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::string magic(kMagic.size(), '\0');
    if (size < kMagic.size() ||
        ::pread(fd.get(), magic.data(), magic.size(), 0) != static_cast<ssize_t>(magic.size()) ||
        magic != kMagic)
        return entry;
    std::uint64_t at = kMagic.size();
    entry.validEnd = at;
    std::string frame;
    while (at + kFrameHead + kFrameTail <= size) {
        char head[kFrameHead];
        if (::pread(fd.get(), head, sizeof head, static_cast<off_t>(at)) != sizeof head)
            break;
        const auto type = static_cast<RecordType>(head[0]);
        const std::uint64_t length = xbase::u32(head + 1);
        const std::uint64_t whole = kFrameHead + length + kFrameTail;
        // A frame reaching past the end of the file is a torn write, and the log ends before it.
        if (at + whole > size)
            break;
        const bool change = type == RecordType::Images || type == RecordType::Pack;
        // Without steps, Images and Pack frames are passed over unread, so record images are never
        // loaded and their CRC is not checked.
        if (change && !withSteps) {
            at += whole;
            entry.validEnd = at;
            continue;
        }
        frame.resize(whole);
        if (::pread(fd.get(), frame.data(), whole, static_cast<off_t>(at)) !=
            static_cast<ssize_t>(whole))
            break;
        const std::string_view body(frame.data(), kFrameHead + length);
        // The CRC covers the head and the body together, as LogFile::add computes it.
        if (xbase::u32(frame.data() + kFrameHead + length) != Crc32().add(body).value())
            break;
        try {
            Fields f(body.substr(kFrameHead));
            if (!Apply(entry, type, f))
                break;
        } catch (const std::exception&) {
            break;
        }
        at += whole;
        entry.validEnd = at;
    }
    return entry;
}

// ---- Writing ------------------------------------------------------------------------------

LogFile::LogFile(const fs::path& path, std::uint64_t validEnd, bool create) : path_(path) {
    // O_EXCL keeps a new entry from reusing an existing log. An existing log is written from
    // validEnd onward, over any torn tail.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0644);
    if (fd_ < 0)
        Fail(path, create ? "created" : "opened");
    // The lock is held as long as fd_ is open and is released by the close in the destructor;
    // InUse depends on this.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        throw xbase::Error(xbase::e4lock, path.string() + " is in use by another program");
    }
    end_ = create ? 0 : validEnd;
    if (create)
        append({kMagic});
}

LogFile::~LogFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LogFile::add(RecordType type, const Fields& contents) {
    const std::string& body = contents.bytes();
    char head[kFrameHead];
    head[0] = static_cast<char>(type);
    xbase::putU32(head + 1, static_cast<std::uint32_t>(body.size()));
    char tail[kFrameTail];
    // The CRC is fed the head and then the body, which gives the same value as ReadLog's single
    // pass over both.
    xbase::putU32(tail, Crc32().add({head, sizeof head}).add(body).value());
    append({{head, sizeof head}, body, {tail, sizeof tail}});
}

void LogFile::append(std::initializer_list<std::string_view> parts) {
    std::vector<iovec> pieces;
    size_t size = 0;
    for (std::string_view part : parts) {
        pieces.push_back({const_cast<char*>(part.data()), part.size()});
        size += part.size();
    }
    // The whole frame goes in one positioned write at end_, which advances only when every byte
    // was written.
    const ssize_t n =
        ::pwritev(fd_, pieces.data(), static_cast<int>(pieces.size()), static_cast<off_t>(end_));
    if (n != static_cast<ssize_t>(size)) {
        // A short write sets no errno, so it is reported as a full disk.
        if (n >= 0)
            errno = ENOSPC;
        Fail(path_, "written");
    }
    end_ += size;
}

// Makes the data written so far durable; JournalWriter::durable calls it before each change it
// prepares.
void LogFile::sync() {
    if (::fdatasync(fd_) != 0)
        Fail(path_, "written");
}

bool InUse(const fs::path& log) {
    Descriptor fd(::open(log.c_str(), O_RDONLY | O_CLOEXEC));
    // A log that cannot be opened counts as not in use.
    if (fd.get() < 0)
        return false;
    // Taking the lock means no program holds it; the lock is released when fd closes. Only
    // EWOULDBLOCK counts as in use, not other errors.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
        return false;
    return errno == EWOULDBLOCK;
}

// ---- The history folder -------------------------------------------------------------------

fs::path HistoryFolder(const fs::path& dataDirectory) {
    return dataDirectory / std::string(kHistoryFolderName);
}

std::string EntryFolderName(int number) {
    std::string name = std::to_string(number);
    // Padded to six digits so that folder names sort by number: 42 gives "000042", while 1234567
    // keeps its seven digits.
    return std::string(name.size() < 6 ? 6 - name.size() : 0, '0') + name;
}

std::vector<int> EntryNumbers(const fs::path& history) {
    std::vector<int> numbers;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(history, ec)) {
        const std::string name = e.path().filename().string();
        // Names of at most nine digits always fit in an int for stoi. Folders renamed by
        // DropEntry, and plain files, are skipped.
        if (name.empty() || name.size() > 9 || !e.is_directory(ec) ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        numbers.push_back(std::stoi(name));
    }
    // Sorted numerically, so back() is the newest entry; an unreadable folder gives an empty list.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Counts only regular files directly in the folder; a file whose size cannot be read adds nothing.
std::uint64_t EntrySize(const fs::path& entryFolder) {
    std::uint64_t size = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(entryFolder, ec))
        if (e.is_regular_file(ec))
            size += e.file_size(ec);
    return size;
}

HistoryLock::HistoryLock(const fs::path& history) {
    fd_ = ::open(history.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        Fail(history, "opened");
    // A blocking lock on the folder itself: programs take turns at numbering and dropping entries.
    // It is released when fd_ closes.
    if (::flock(fd_, LOCK_EX) != 0) {
        ::close(fd_);
        Fail(history, "locked");
    }
}

HistoryLock::~HistoryLock() {
    ::close(fd_);
}

void DropEntry(const fs::path& history, int number) {
    std::error_code ec;
    const fs::path folder = history / EntryFolderName(number);
    // After the rename the folder's name is no longer digits only, so EntryNumbers stops listing
    // it even if the removal below is cut short.
    fs::rename(folder, history / (EntryFolderName(number) + std::string(kDroppedSuffix)), ec);
    // Removes every folder with the suffix, including any left by an earlier drop that was
    // interrupted; errors are ignored.
    for (const auto& e : fs::directory_iterator(history, ec))
        if (e.path().filename().string().ends_with(kDroppedSuffix))
            fs::remove_all(e.path(), ec);
}

namespace {

// A table file mapped for reading, with the numbers of its header.
class MappedTable {
  public:
    explicit MappedTable(const fs::path& table) : name_(table.filename().string()) {
        fd_ = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw xbase::Error(xbase::e4open, name_ + " cannot be read: " + std::strerror(errno));
        struct stat st {};
        char head[12];
        const bool read = ::fstat(fd_, &st) == 0 &&
                          static_cast<size_t>(st.st_size) >= sizeof head &&
                          ::pread(fd_, head, sizeof head, 0) == sizeof head;
        if (!read) {
            ::close(fd_);
            throw xbase::Error(xbase::e4data, name_ + " cannot be read as a table");
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
        mtimeNs_ = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // Reads the dBASE header: record count at offset 4, header length at 8, record length at
        // 10.
        count_ = xbase::u32(head + 4);
        headerLength_ = xbase::u16(head + 8);
        recordLength_ = xbase::u16(head + 10);
    }
    ~MappedTable() {
        if (map_)
            ::munmap(map_, size_);
        ::close(fd_);
    }
    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    std::uint64_t size() const { return size_; }
    std::int64_t mtimeNs() const { return mtimeNs_; }
    std::uint32_t count() const { return count_; }
    std::uint32_t headerLength() const { return headerLength_; }
    std::uint32_t recordLength() const { return recordLength_; }

    // The record's bytes, or an empty view when the file does not hold it.
    std::string_view record(long recNo) {
        // With a header of 290 bytes and records of 100, record 3 starts at 290 + 2 * 100 = 490.
        const std::uint64_t at =
            headerLength_ + (static_cast<std::uint64_t>(recNo) - 1) * recordLength_;
        // Numbers outside 1..count, and records cut off by the end of the file, give an empty
        // view, which the hash counts as missing.
        if (recNo < 1 || recNo > static_cast<long>(count_) || at + recordLength_ > size_)
            return {};
        // The file is mapped only at the first record read, so NoteOf and a StateOf with nothing
        // to hash never map it.
        if (!map_) {
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
            if (p == MAP_FAILED)
                throw xbase::Error(xbase::e4open,
                                   name_ + " cannot be read: " + std::strerror(errno));
            map_ = static_cast<char*>(p);
        }
        return {map_ + at, recordLength_};
    }

  private:
    std::string name_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::int64_t mtimeNs_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t headerLength_ = 0;
    std::uint32_t recordLength_ = 0;
    char* map_ = nullptr;
};

} // namespace

// Hashes the kept records in the order given, then each appended record from appendsFrom + 1
// through count. With kept {4, 9}, appendsFrom 10 and count 12, that is records 4, 9, 11 and 12;
// appendsFrom -1 hashes no appended records.
std::uint64_t RecordsHash(const std::vector<long>& kept, long appendsFrom, long count,
                          const std::function<std::string_view(long)>& record) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto add = [&](long recNo) {
        const std::string_view bytes = record(recNo);
        // A record the table no longer holds counts as a change, whatever it was.
        hash = Hash(hash, bytes.empty() ? std::string_view("missing") : bytes);
    };
    for (long r : kept)
        add(r);
    if (appendsFrom >= 0)
        for (long r = appendsFrom + 1; r <= count; ++r)
            add(r);
    return hash;
}

// With no kept records and appendsFrom -1, the hash stays at its start value, and the state then
// rests only on size, mtime and count.
TableState StateOf(const fs::path& table, const std::vector<long>& kept, long appendsFrom) {
    MappedTable file(table);
    return {file.size(), file.mtimeNs(), file.count(),
            RecordsHash(kept, appendsFrom, file.count(),
                        [&](long recNo) { return file.record(recNo); })};
}

// Describes a table from its file alone, for a table the writer sets aside without having it open.
TableNote NoteOf(const fs::path& table) {
    MappedTable file(table);
    return {table.filename().string(), file.recordLength(), file.headerLength(), file.count()};
}

} // namespace plr::journal

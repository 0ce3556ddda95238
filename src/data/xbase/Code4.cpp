/*
 * Implements an xBase table engine. Code4 holds the options, the pending error and the open Data4
 * tables. Each Data4 keeps one record buffer that its Field4 objects read and write in place, and
 * its Tag4 objects wrap Index files. A change first copies the record as read; flushRecord then
 * writes it to the Table and either updates every tag at once or, when no tag is selected and
 * nothing is appended, remembers the old record so the tags catch up on the next select, append or
 * flush. Navigation follows the selected tag through an index cursor, or record numbers when none
 * is selected. Pack, zap, truncate and restore rewrite the table and bring the open tags up to
 * date.
 */
#include "Code4.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <thread>

namespace plr::xbase {

namespace {

// Lengths are compared first, so strncasecmp decides only between names of equal size: "Abc"
// matches "aBC", but "ab" never matches "abc".
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Gives the key under which tagProblems_ stores and finds a tag's reason. Each byte goes through
// unsigned char because std::toupper is undefined for negative char values.
std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Splits the text into names at CR, LF, tab or the 0x1A byte, and skips empty names. Leading
// blanks are never added and trailing ones are cut, so "  A.NTX \r\nB" gives "A.NTX" and "B". The
// appended "\n" ends a last name that has no line break.
std::vector<std::string> readGroupFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> names;
    std::string name;
    for (char c : text.str() + "\n") {
        if (c == '\r' || c == '\n' || c == '\t' || c == 0x1A) {
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else if (c != ' ' || !name.empty()) {
            name += c;
        }
    }
    return names;
}

// The extension is added only when the listed name has none: "ORDERS" looks for "ORDERS.ntx",
// while "orders.idx" is kept. Either way the file is found ignoring case.
std::filesystem::path withExtension(const std::filesystem::path& directory, const std::string& name,
                                    const char* extension) {
    const bool hasExtension = std::filesystem::path(name).has_extension();
    return findFileIgnoringCase(directory, hasExtension ? name : name + extension);
}

// The tag is named by the file stem, so "sub/ABC.NTX" becomes tag "ABC".
std::string tagNameOf(const std::string& listed) {
    return std::filesystem::path(listed).stem().string();
}

// Builds several index files at once: each build reads the table and sorts on its own.
void buildInParallel(const Table& table, const std::vector<std::filesystem::path>& files,
                     const std::vector<TagInfo>& tags) {
    // One slot per build, so each thread writes only its own slot and no lock is needed.
    std::vector<std::exception_ptr> errors(files.size());
    auto buildOne = [&](size_t i) {
        try {
            Index::build(files[i], tags[i].expression, tags[i].filter, tags[i].unique, table);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    // Files 1 onward get a thread each, and file 0 is built on the calling thread. All threads are
    // joined before any error is rethrown, so no build is still running when the exception leaves.
    // Only the failure of the lowest-numbered file is rethrown.
    for (size_t i = 1; i < files.size(); ++i)
        workers.emplace_back(buildOne, i);
    if (!files.empty())
        buildOne(0);
    for (auto& worker : workers)
        worker.join();
    for (auto& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// Replaces the file in one step: whoever reads it sees the old list or the new one.
void writeWholeFile(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path built = file.string() + ".new";
    {
        std::ofstream out(built, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            throw Error(e4create, file.filename().string() + " cannot be written");
    }
    std::error_code ec;
    std::filesystem::rename(built, file, ec);
    if (ec)
        throw Error(e4create, file.filename().string() + " cannot be replaced: " + ec.message());
}

} // namespace

// The exact name is tried first. Failing that, the directory is scanned for an entry equal to the
// name ignoring case. When nothing matches, or the directory cannot be read, the exact path is
// returned, so callers can still use it to create the file or test that it exists.
std::filesystem::path findFileIgnoringCase(const std::filesystem::path& directory,
                                           std::string_view name) {
    std::filesystem::path exact = directory / std::string(name);
    std::error_code ec;
    if (std::filesystem::exists(exact, ec))
        return exact;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
        if (sameName(entry.path().filename().string(), name))
            return entry.path();
    return exact;
}

// ---------------------------------------------------------------------------- Field4

std::string_view Field4::view() const {
    // A slice of the owning Data4's current record buffer, so it always reflects whichever record
    // is loaded and is valid only until that buffer changes.
    return std::string_view(data_->record_).substr(offset_, length_);
}

std::string Field4::str() const {
    return std::string(view());
}

// A value beyond the integer range (a wide field of another program) reads as the
// nearest value the integer holds.
int Field4::asInt() const {
    return asLong();
}

std::int32_t Field4::asLong() const {
    // Clamping before the cast keeps the conversion defined; the cast then truncates toward zero.
    // 3e9 gives 2147483647, and 12.9 gives 12.
    return static_cast<std::int32_t>(std::clamp(asDouble(), double(INT32_MIN), double(INT32_MAX)));
}

double Field4::asDouble() const {
    return parseNumber(view());
}

bool Field4::isTrue() const {
    // Only the first byte counts, so a blank or 'F' reads as false.
    const char c = view()[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

void Field4::assign(std::string_view text) {
    // Taking the pointer first keeps a copy of the record as read, and throws when there is no
    // current record.
    char* out = data_->recordForWrite() + offset_;
    // Numbers are trimmed and then right-aligned: "42" in a width-5 field becomes "   42", and
    // "123456" becomes "*****". The text is stored as given, without checking that it is a number.
    if (type_ == 'N' || type_ == 'F') {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (static_cast<int>(text.size()) > length_) {
            std::memset(out, '*', length_);
            return;
        }
        std::memset(out, ' ', length_ - text.size());
        std::memcpy(out + length_ - text.size(), text.data(), text.size());
        return;
    }
    // A logical field keeps one byte: the first character in upper case, or a blank for empty
    // text.
    if (type_ == 'L') {
        *out = text.empty() ? ' '
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return;
    }
    // Other types are left-aligned, cut or padded: "ABCDEFG" in a width-4 field becomes "ABCD".
    const size_t n = std::min<size_t>(text.size(), length_);
    std::memcpy(out, text.data(), n);
    std::memset(out + n, ' ', length_ - n);
}

void Field4::assignInt(int value) {
    assignLong(value);
}

void Field4::assignLong(std::int32_t value) {
    // Non-numeric fields take the decimal text form, while numeric fields are formatted straight
    // from the integer.
    if (type_ != 'N' && type_ != 'F')
        return assignNumber(value);
    formatInteger(value, length_, decimals_, data_->recordForWrite() + offset_);
}

void Field4::assignDouble(double value) {
    assignNumber(value);
}

void Field4::assignNumber(double value) {
    char* out = data_->recordForWrite() + offset_;
    // A non-numeric field gets the value as text with the field's decimals, stored through assign:
    // 3.14159 with 2 decimals gives "3.14". A numeric field gets exactly length_ bytes from
    // formatNumber.
    if (type_ != 'N' && type_ != 'F') {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals_, value);
        assign(text);
        return;
    }
    char formatted[32];
    formatNumber(value, length_, decimals_, formatted);
    std::memcpy(out, formatted, length_);
}

// ---------------------------------------------------------------------------- Data4

Data4::Data4(Code4& code4, std::string alias, std::unique_ptr<Table> table)
    : code4_(&code4), alias_(std::move(alias)), table_(std::move(table)) {
    // One Field4 per table field, each pointing back at this Data4. Copying is deleted, so that
    // pointer keeps its target. The record starts blank with recNo_ 0, so writes are refused until
    // a record is loaded.
    for (const auto& f : table_->fields())
        fields_.push_back(Field4(*this, f.name, f.type, f.offset, f.length, f.decimals));
    record_.assign(table_->recordLength(), ' ');
}

Data4::~Data4() {
    try {
        // A destructor cannot report a failure, so a final write that fails is lost here.
        flush();
    } catch (...) {
        // Nothing can be reported from here; Code4::closeAll reports write failures.
    }
}

Field4* Data4::field(std::string_view name) {
    for (auto& f : fields_)
        if (sameName(f.name(), name))
            return &f;
    code4_->setError(e4fieldName, table_->fileName() + " has no field " + std::string(name));
    return nullptr;
}

Tag4* Data4::tag(std::string_view name) {
    for (auto& t : tags_)
        if (sameName(t->name(), name))
            return t.get();
    // A tag that openGroup could not open reports e4index with its reason even when errTagName is
    // off. Only a name that is wholly unknown depends on errTagName.
    if (auto problem = tagProblems_.find(upper(name)); problem != tagProblems_.end())
        code4_->setError(e4index, problem->second);
    else if (code4_->errTagName())
        code4_->setError(e4tagName, table_->fileName() + " has no index tag " + std::string(name));
    return nullptr;
}

// The Tag4 objects stay owned by this Data4. Rebuilds keep them, but createIndex replaces a tag of
// the same name, which ends an old pointer to it.
std::vector<Tag4*> Data4::tags() {
    std::vector<Tag4*> result;
    for (auto& t : tags_)
        result.push_back(t.get());
    return result;
}

void Data4::select(Tag4* tag) {
    // Before a tag is used, the pending record and any deferred key changes reach the tags.
    // Selecting nullptr skips this and leaves the deferral in place. The cursor is cleared either
    // way, so the next tag skip finds the current record's entry again.
    if (tag) {
        flushRecord();
        applyDeferredTagUpdates();
    }
    selected_ = tag;
    cursor_.frames.clear();
}

long Data4::recCount() const {
    // Counts an appended record that is not yet in the file.
    return table_->count() + (appended_ ? 1 : 0);
}

char* Data4::recordForWrite() {
    // recNo_ below 1 means no record has been loaded. The first change keeps original_, from which
    // updateTags removes the old keys; later changes keep that first copy.
    if (eof_ || recNo_ < 1)
        throw Error(e4data, table_->fileName() + ": there is no current record to change");
    if (!changed_) {
        original_ = record_;
        changed_ = true;
    }
    return record_.data();
}

void Data4::markDeleted() {
    recordForWrite()[0] = '*';
}

void Data4::recall() {
    recordForWrite()[0] = ' ';
}

void Data4::assignRecord(std::string_view bytes) {
    // The length must be exact; a shorter or longer record is refused before anything changes.
    if (static_cast<int>(bytes.size()) != table_->recordLength())
        throw Error(e4data, table_->fileName() + ": a record of " + std::to_string(bytes.size()) +
                                " bytes does not fit records of " +
                                std::to_string(table_->recordLength()));
    std::memcpy(recordForWrite(), bytes.data(), bytes.size());
}

void Data4::flushRecord() {
    if (!changed_)
        return;
    // Every tag is marked changing once, before the first write, and stays marked until flush
    // stamps it.
    if (!tagsMarked_) {
        // Until the tags are written back, their files must not be trusted.
        for (auto& t : tags_)
            t->index().markChanging();
        tagsMarked_ = true;
    }
    // The observer is told before the file changes, while the file still holds the old record.
    if (ChangeObserver* observer = code4_->observer()) {
        if (appended_)
            observer->beforeAppend(*this);
        else
            observer->beforeWrite(*this, recNo_);
    }
    if (appended_)
        table_->append(record_);
    else
        table_->write(recNo_, record_);
    // With no tag selected, an ordinary write only records its old state. changed_ is cleared
    // last, so a write that throws leaves the record still marked changed.
    if (selected_ || appended_)
        updateTags();
    else
        deferTagUpdate();
    changed_ = false;
    appended_ = false;
}

void Data4::deferTagUpdate() {
    if (rebuildDeferred_ || tags_.empty())
        return;
    // try_emplace keeps the state from before the first change, so a record changed twice is later
    // compared with what the tags actually hold.
    deferred_.try_emplace(recNo_, original_);
    // Past count/16 + 1000 entries (11000 for a table of 160000 records), the map is dropped and a
    // full rebuild is scheduled instead.
    if (deferred_.size() > static_cast<size_t>(table_->count() / 16 + 1000)) {
        rebuildDeferred_ = true;
        deferred_.clear();
    }
}

void Data4::applyDeferredTagUpdates() {
    if (rebuildDeferred_) {
        rebuildDeferred_ = false;
        rebuildOpenTags();
        return;
    }
    if (deferred_.empty())
        return;
    // Every caller flushes the current record first. That is why original_ can be left holding a
    // replayed record: recordForWrite takes a fresh copy before it is read again.
    const std::string current = record_;
    const long currentRecNo = recNo_;
    // Each record is read back from the file, paired with its saved old state, and run through
    // updateTags, as if it had just been written.
    for (auto& [recNo, original] : deferred_) {
        record_.assign(table_->record(recNo), table_->recordLength());
        original_.swap(original);
        recNo_ = recNo;
        updateTags();
    }
    deferred_.clear();
    record_ = current;
    recNo_ = currentRecNo;
}

void Data4::updateTags() {
    const auto recNo = static_cast<std::uint32_t>(recNo_);
    for (auto& t : tags_) {
        Index& index = t->index();
        // The filter decides whether a record has a key at all; the key is built only for an
        // admitted record.
        const bool isIn = index.admits(record_.data());
        const std::string key = isIn ? index.key().build(record_) : std::string();
        // An appended record has no old key, so it is only inserted.
        if (appended_) {
            if (isIn)
                index.insert(key, recNo);
            continue;
        }
        const bool wasIn = index.admits(original_.data());
        const std::string oldKey = wasIn ? index.key().build(original_) : std::string();
        // When membership and key are both unchanged, the tag is left alone. Otherwise the old
        // entry goes and the new one comes in: a key changed from "SMITH" to "JONES" removes
        // ("SMITH", recNo) and inserts ("JONES", recNo). A record the filter now refuses is only
        // removed.
        if (wasIn == isIn && oldKey == key)
            continue;
        if (wasIn)
            index.remove(oldKey, recNo);
        if (isIn)
            index.insert(key, recNo);
    }
}

void Data4::flush() {
    flushRecord();
    // The header is complete before any tag is stamped with the table's state.
    table_->writeCount();
    applyDeferredTagUpdates();
    if (!tagsMarked_)
        return;
    // The stamp taken from the table is what openTrustedIndex compares later; clearing tagsMarked_
    // makes the next change mark the tags again.
    const TableStamp stamp = table_->stamp();
    for (auto& t : tags_)
        t->index().flush(stamp);
    tagsMarked_ = false;
}

void Data4::holdWrites(bool on) {
    if (!on)
        flushRecord();
    table_->holdWrites(on);
}

void Data4::loadRecord(long recNo) {
    // changed_ is not touched, so every caller writes the pending record first.
    record_.assign(table_->record(recNo), table_->recordLength());
    recNo_ = recNo;
    eof_ = bof_ = false;
}

int Data4::loadFromCursor() {
    const long recNo = selected_->index().recNo(cursor_);
    // A record number beyond the table can only come from an index that no longer matches it, so
    // it is refused instead of being read.
    if (recNo > table_->count())
        throw Error(e4index, selected_->index().fileName() + " is damaged: it names record " +
                                 std::to_string(recNo) + " of " + table_->fileName() +
                                 ", which has " + std::to_string(table_->count()) +
                                 "; rebuild the index files");
    loadRecord(recNo);
    return r4success;
}

void Data4::setEof() {
    // recordForWrite refuses a record at eof, so this blank buffer cannot be changed or written.
    record_.assign(table_->recordLength(), ' ');
    recNo_ = recCount() + 1;
    eof_ = true;
    bof_ = false;
    cursor_.frames.clear();
}

int Data4::top() {
    return toEnd(true);
}

int Data4::bottom() {
    return toEnd(false);
}

int Data4::toEnd(bool first) {
    flushRecord();
    if (selected_) {
        Index& index = selected_->index();
        // An empty tag, or an empty table in record order, leaves the data at eof.
        if (!(first ? index.first(cursor_) : index.last(cursor_))) {
            setEof();
            return r4eof;
        }
        return loadFromCursor();
    }
    if (table_->count() == 0) {
        setEof();
        return r4eof;
    }
    loadRecord(first ? 1 : table_->count());
    return r4success;
}

int Data4::skip(long count) {
    flushRecord();
    // skip(0) only reports the current position.
    if (count == 0)
        return eof_ ? r4eof : r4success;
    if (selected_)
        return stepTag(count);
    if (eof_ && count >= 0)
        return r4eof;
    // At eof a backward count starts from count+1: with 10 records, skip(-1) from eof reaches
    // record 10.
    const long target = (eof_ ? table_->count() + 1 : recNo_) + count;
    if (target > table_->count()) {
        setEof();
        return r4eof;
    }
    // Stepping before record 1 lands on record 1 with bof set: from record 3, skip(-5) gives
    // record 1 and r4bof.
    if (target < 1) {
        if (table_->count() == 0) {
            setEof();
            return r4eof;
        }
        loadRecord(1);
        bof_ = true;
        return r4bof;
    }
    loadRecord(target);
    return r4success;
}

int Data4::stepTag(long count) {
    Index& index = selected_->index();
    // From eof, a backward walk begins at the last entry, and that move counts as one step:
    // skip(-1) from eof loads the last entry.
    if (eof_) {
        if (count >= 0)
            return r4eof;
        if (!index.last(cursor_)) {
            setEof();
            return r4bof;
        }
        ++count;
    } else if (!index.current(cursor_)) {
        // The tag changed since the cursor was placed (or the record was reached by go):
        // find the current record's entry again, or the entry after where it stood.
        const bool exact =
            index.find(cursor_, index.key().build(record_), static_cast<std::uint32_t>(recNo_));
        // When the record's own entry is gone, the cursor already rests on the entry after its
        // place, which uses up one forward step.
        if (!exact && count > 0) {
            --count; // the entry after the record's place is the next one
            if (!cursor_.valid()) {
                setEof();
                return r4eof;
            }
        } else if (!exact && !cursor_.valid()) {
            if (!index.last(cursor_)) {
                setEof();
                return r4bof;
            }
            ++count;
        }
    }
    for (; count > 0; --count)
        if (!index.next(cursor_)) {
            setEof();
            return r4eof;
        }
    // Running off the front leaves the first entry loaded with bof set.
    for (; count < 0; ++count)
        if (!index.prev(cursor_)) {
            if (!index.first(cursor_)) {
                setEof();
                return r4eof;
            }
            loadFromCursor();
            bof_ = true;
            return r4bof;
        }
    return loadFromCursor();
}

int Data4::go(long recNo) {
    flushRecord();
    // An out-of-range number gives r4entry and leaves the position as it was.
    if (recNo < 1 || recNo > table_->count())
        return r4entry;
    loadRecord(recNo);
    cursor_.frames.clear();
    return r4success;
}

int Data4::seek(std::string_view key) {
    flushRecord();
    if (!selected_) {
        code4_->setError(e4tagName, table_->fileName() + ": seek needs a selected index tag");
        return e4tagName;
    }
    Index& index = selected_->index();
    // Only the first keyLength bytes can match, so longer text is cut.
    std::string wanted(key.substr(0, std::min<size_t>(key.size(), index.keyLength())));
    // A numeric key is sought in its stored form: the text is parsed and rewritten into keyLength
    // bytes.
    if (index.key().numeric()) {
        wanted.assign(index.keyLength(), '0');
        numericKey(parseNumber(key), index.keyLength(), index.key().decimals(), wanted.data());
    }
    if (!index.seek(cursor_, wanted)) {
        setEof();
        return r4eof;
    }
    loadFromCursor();
    // Only wanted.size() bytes are compared, so a prefix counts as exact: with key "SM", "SMITH"
    // gives r4success. A greater key gives r4after.
    return std::memcmp(index.keyAt(cursor_).data(), wanted.data(), wanted.size()) == 0 ? r4success
                                                                                       : r4after;
}

int Data4::appendBlank() {
    // Deferred changes are applied first, so the next flushRecord only has to insert the new
    // record's keys.
    flushRecord();
    applyDeferredTagUpdates();
    record_.assign(table_->recordLength(), ' ');
    recNo_ = table_->count() + 1;
    appended_ = changed_ = true;
    eof_ = bof_ = false;
    cursor_.frames.clear();
    return r4success;
}

void Data4::rebuildOpenTags() {
    // The header count is written first so that each build reads every record.
    table_->writeCount();
    std::vector<std::filesystem::path> files;
    std::vector<TagInfo> infos;
    for (auto& t : tags_) {
        files.push_back(t->index().path());
        infos.push_back({t->name(), t->expression(), t->filter(), t->index().header().unique});
        // Each index is closed before its file is rebuilt, then reopened under the same Tag4, so
        // Tag4 pointers callers hold stay valid.
        t->index_.reset();
    }
    buildInParallel(*table_, files, infos);
    for (size_t i = 0; i < tags_.size(); ++i)
        tags_[i]->index_ = std::make_unique<Index>(files[i], *table_, table_->writable());
    tagsMarked_ = false;
}

int Data4::zap(long first, long count) {
    flush();
    if (ChangeObserver* observer = code4_->observer())
        observer->beforeReplace(*this);
    // first 5 and count 3 remove records 5, 6 and 7; record 8 becomes record 5.
    const long last = first + count - 1;
    table_->rewrite([&](long r, const char*) { return r < first || r > last; });
    rebuildOpenTags();
    setEof();
    return r4success;
}

int Data4::pack() {
    flush();
    if (ChangeObserver* observer = code4_->observer())
        observer->beforePack(*this);
    // The predicate keeps a record unless its deletion flag is '*'.
    table_->rewrite([](long, const char* record) { return record[0] != '*'; });
    rebuildOpenTags();
    setEof();
    return r4success;
}

int Data4::truncate(long count) {
    flush();
    const long removed = table_->count() - count;
    if (removed <= 0)
        return r4success;
    // Past a share of the table, rebuilding the tags is cheaper than taking out each key.
    const bool rebuild = removed > table_->count() / 16 + 1000;
    if (!rebuild) {
        for (auto& t : tags_)
            t->index().markChanging();
        // Keys are removed while the records can still be read to build them, before the file is
        // cut.
        for (long r = count + 1; r <= table_->count(); ++r) {
            const char* record = table_->record(r);
            for (auto& t : tags_)
                if (t->index().admits(record))
                    t->index().remove(t->index().key().build(std::string_view(
                                          record, static_cast<size_t>(table_->recordLength()))),
                                      static_cast<std::uint32_t>(r));
        }
    }
    table_->truncate(count);
    if (rebuild) {
        rebuildOpenTags();
    } else {
        const TableStamp stamp = table_->stamp();
        for (auto& t : tags_)
            t->index().flush(stamp);
    }
    setEof();
    return r4success;
}

int Data4::restoreRemoved(std::span<const std::pair<long, std::string>> removed) {
    flush();
    std::vector<const char*> records;
    records.reserve(static_cast<size_t>(table_->count()) + removed.size());
    // removed must be in ascending order of place. With A,B,C in the table, {(2,X),(4,Y)} gives
    // A,X,B,Y,C. A place beyond the records gets the next free place after them.
    long next = 1; // the next record of the table as it is now
    for (const auto& [place, bytes] : removed) {
        if (static_cast<int>(bytes.size()) != table_->recordLength())
            throw Error(e4data, table_->fileName() + ": a removed record does not fit the table");
        while (static_cast<long>(records.size()) + 1 < place && next <= table_->count())
            records.push_back(table_->record(next++));
        records.push_back(bytes.data());
    }
    while (next <= table_->count())
        records.push_back(table_->record(next++));
    table_->replaceRecords(records);
    rebuildOpenTags();
    setEof();
    return r4success;
}

int Data4::refresh() {
    flush();
    // At eof, or with no record loaded, the buffer is left as it is.
    if (!eof_ && recNo_ >= 1 && recNo_ <= table_->count())
        loadRecord(recNo_);
    return r4success;
}

int Data4::close() {
    flush();
    // forget destroys this Data4, so the pointer must not be used after close. The destructor's
    // own flush then finds nothing to write.
    code4_->forget(this);
    return r4success;
}

std::unique_ptr<Index> Data4::openTrustedIndex(const std::filesystem::path& file) {
    auto index = std::make_unique<Index>(file, *table_, table_->writable());
    // An index is used as it stands only when its stamp matches the table's current state.
    if (index->trustedFor(table_->stamp()))
        return index;
    // A read-only table cannot have its index rebuilt, so the mismatch is an error.
    if (!table_->writable())
        throw Error(e4index, index->fileName() + " does not match " + table_->fileName() +
                                 "; rebuild the index files");
    // The index was not closed together with its table (a program died in between) or
    // the table was changed by another program: build it anew rather than trust it.
    const IndexHeader h = index->header();
    // The expression, filter and uniqueness come from the old header; the file is closed before
    // being built again.
    index.reset();
    Index::build(file, h.expression, h.filter, h.unique, *table_);
    return std::make_unique<Index>(file, *table_, true);
}

void Data4::openGroup(const std::filesystem::path& groupFile) {
    // A file that is missing or cannot be trusted is recorded in tagProblems_ instead of failing
    // the open, so tag() can report the reason later. Only Error is caught here.
    for (const std::string& listed : readGroupFile(groupFile)) {
        const std::string name = tagNameOf(listed);
        const auto file = withExtension(groupFile.parent_path(), listed, ".ntx");
        try {
            if (!std::filesystem::exists(file))
                throw Error(e4open, file.filename().string() + " is missing");
            tags_.push_back(std::unique_ptr<Tag4>(new Tag4(name, openTrustedIndex(file))));
        } catch (const Error& e) {
            tagProblems_[upper(name)] = e.what();
        }
    }
}

int Data4::createIndex(std::string_view groupName, std::span<const TagInfo> tags) {
    try {
        flush();
        const auto& directory = code4_->directory();
        std::vector<std::filesystem::path> files;
        for (const auto& t : tags) {
            files.push_back(findFileIgnoringCase(directory, t.name + ".ntx"));
            // With safety on, every target is checked before anything is built, so a refusal
            // leaves all files untouched.
            if (code4_->safety() && std::filesystem::exists(files.back()))
                throw Error(e4create, files.back().filename().string() + " already exists");
        }
        const auto groupFile = findFileIgnoringCase(directory, std::string(groupName) + ".cgp");
        if (code4_->safety() && std::filesystem::exists(groupFile))
            throw Error(e4create, groupFile.filename().string() + " already exists");
        buildInParallel(*table_, files, std::vector<TagInfo>(tags.begin(), tags.end()));
        std::string list;
        for (const auto& t : tags)
            list += t.name + "\r\n";
        writeWholeFile(groupFile, list);
        for (size_t i = 0; i < tags.size(); ++i) {
            auto index = std::make_unique<Index>(files[i], *table_, table_->writable());
            // A rebuilt tag replaces an open tag of the same name and any problem recorded for it.
            std::erase_if(tags_, [&](const auto& t) { return sameName(t->name(), tags[i].name); });
            tagProblems_.erase(upper(tags[i].name));
            tags_.push_back(std::unique_ptr<Tag4>(new Tag4(tags[i].name, std::move(index))));
        }
        // The old selection may point at a replaced tag, so record-number order is restored.
        selected_ = nullptr;
        cursor_.frames.clear();
        return r4success;
    } catch (const Error& e) {
        code4_->setError(e.code(), e.what());
        return e.code();
    }
}

// ---------------------------------------------------------------------------- Code4

Code4::Code4(std::filesystem::path directory) : directory_(std::move(directory)) {}

Code4::~Code4() {
    try {
        closeAll();
    } catch (...) {
        // Destruction cannot report; callers close explicitly to see write failures.
    }
}

int Code4::errorCode(int newCode) {
    // The default 0 reads and clears the error in one call.
    const int old = errorCode_;
    errorCode_ = newCode;
    return old;
}

void Code4::setError(int code, std::string text) {
    errorCode_ = code;
    errorText_ = std::move(text);
}

void Code4::errorTest() {
    // Only negative codes are errors. The code is cleared before the throw, so a caught failure is
    // not raised again.
    if (errorCode_ >= 0)
        return;
    const int code = errorCode_;
    errorCode_ = 0;
    throw Error(code, errorText_);
}

Data4* Code4::find(std::string_view alias) {
    for (auto& d : open_)
        if (sameName(d->alias(), alias))
            return d.get();
    return nullptr;
}

Data4* Code4::open(std::string_view name) {
    // Aliases are unique ignoring case; a second open of the same name is refused.
    if (find(name)) {
        setError(e4open, std::string(name) + " is already open");
        return nullptr;
    }
    const auto file = findFileIgnoringCase(directory_, std::string(name) + ".dbf");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        setError(e4open, file.filename().string() + " does not exist in " + directory_.string());
        return nullptr;
    }
    // accessMode 1 takes precedence over readOnly; shared access is used only when neither is set.
    const auto access = accessMode_ == 1 ? Table::Access::Exclusive
                        : readOnly_      ? Table::Access::ReadOnly
                                         : Table::Access::Shared;
    try {
        auto data = std::unique_ptr<Data4>(
            new Data4(*this, std::string(name), std::make_unique<Table>(file, access)));
        // The Data4 is added to open_ only after the table and its group opened without an Error.
        if (autoOpen_) {
            const auto group = findFileIgnoringCase(directory_, std::string(name) + ".cgp");
            if (std::filesystem::exists(group, ec))
                data->openGroup(group);
        }
        open_.push_back(std::move(data));
        return open_.back().get();
    } catch (const Error& e) {
        setError(e.code(), e.what());
        return nullptr;
    }
}

Data4* Code4::create(std::string_view name, std::span<const FieldDef> fields) {
    try {
        // The path is built from the exact name, without the case-insensitive lookup that open
        // then uses.
        Table::create(directory_ / (std::string(name) + ".dbf"), fields);
    } catch (const Error& e) {
        setError(e.code(), e.what());
        return nullptr;
    }
    return open(name);
}

void Code4::flushAll() {
    // The first failure stops the loop, so later tables are left unflushed.
    for (auto& d : open_)
        d->flush();
}

int Code4::closeAll() {
    std::exception_ptr failure;
    // Tables are closed from the last opened backward. Each is destroyed even when its flush
    // throws, and the first failure is rethrown only after all of them are closed.
    while (!open_.empty()) {
        try {
            open_.back()->flush();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        open_.pop_back();
    }
    if (failure)
        std::rethrow_exception(failure);
    return r4success;
}

void Code4::forget(Data4* data) {
    // Erasing the owning pointer destroys the Data4.
    std::erase_if(open_, [&](const auto& d) { return d.get() == data; });
}

} // namespace plr::xbase

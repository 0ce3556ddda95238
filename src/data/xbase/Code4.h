// The table store: dBASE III tables (.dbf) with Clipper index files (.ntx) gathered in
// group files (.cgp). One Code4 handle per run owns the open tables (Data4), which own
// their fields (Field4) and index tags (Tag4).
//
// Return codes of positioning operations: 0 positioned (seek: exact match), r4after when a
// seek stops on a greater key, 3 at end of file. Failures that the caller tests through
// errorCode() (open, tag and field lookups) are negative codes; input/output failures
// during writes throw xbase::Error, whose message names the file.
#pragma once

#include "Ntx.h"
#include "Types.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plr::xbase {

class Code4;
class Data4;

// Told before the engine changes a table file, while the file still holds what is about to
// change, so that it can be kept (the journal of operations keeps it for undo).
class ChangeObserver {
  public:
    virtual ~ChangeObserver() = default;
    // Record recNo, as the file holds it, is about to be overwritten.
    virtual void beforeWrite(Data4& data, long recNo) = 0;
    // A record is about to be appended after the table's records.
    virtual void beforeAppend(Data4& data) = 0;
    // The records marked deleted are about to be removed for good (pack).
    virtual void beforePack(Data4& data) = 0;
    // The table file is about to be replaced by another (zap).
    virtual void beforeReplace(Data4& data) = 0;
};

class Field4 {
  public:
    const std::string& name() const { return name_; }
    char type() const { return type_; }
    int length() const { return length_; }
    int decimals() const { return decimals_; }

    // Whole blank-padded field text of the current record (dates as yyyymmdd).
    std::string str() const;
    std::string_view view() const;
    int asInt() const;
    std::int32_t asLong() const;
    double asDouble() const;
    bool isTrue() const; // T t Y y

    // Text is cut or blank-padded to the width; numbers are right-aligned with the
    // field's decimals, or all '*' when they do not fit.
    void assign(std::string_view text);
    void assignInt(int value);
    void assignLong(std::int32_t value);
    void assignDouble(double value);

  private:
    friend class Data4;
    Field4(Data4& data, std::string name, char type, int offset, int length, int decimals)
        : data_(&data), name_(std::move(name)), type_(type), offset_(offset), length_(length),
          decimals_(decimals) {}
    void assignNumber(double value);
    Data4* data_;
    std::string name_;
    char type_;
    int offset_;
    int length_;
    int decimals_;
};

class Tag4 {
  public:
    const std::string& name() const { return name_; }
    const std::string& expression() const { return index_->header().expression; }
    const std::string& filter() const { return index_->header().filter; }
    int keyLength() const { return index_->keyLength(); }
    Index& index() { return *index_; }
    const Index& index() const { return *index_; }

  private:
    friend class Data4;
    Tag4(std::string name, std::unique_ptr<Index> index)
        : name_(std::move(name)), index_(std::move(index)) {}
    std::string name_;
    std::unique_ptr<Index> index_;
};

class Data4 {
  public:
    ~Data4();
    Data4(const Data4&) = delete;
    Data4& operator=(const Data4&) = delete;

    const std::string& alias() const { return alias_; }
    const std::filesystem::path& path() const { return table_->path(); }
    Code4& code4() { return *code4_; }

    // Field and tag lookup, case ignored. A failed lookup gives nullptr and leaves
    // e4fieldName / e4tagName in the handle (a tag lookup only when errTagName is on; a
    // tag whose file is listed but missing or damaged leaves e4index with the reason).
    Field4* field(std::string_view name);
    Tag4* tag(std::string_view name);
    std::span<Field4> fields() { return fields_; }
    std::vector<Tag4*> tags();

    // nullptr: record-number order.
    void select(Tag4* tag);
    Tag4* selected() const { return selected_; }

    int top();
    int bottom();
    int skip(long count = 1);
    int go(long recNo);
    // Compares the first key.size() bytes of the keys of the selected tag. For a tag over a
    // bare numeric field the text is read as a number and sought in the numeric key form.
    int seek(std::string_view key);

    long recNo() const { return recNo_; }
    long recCount() const;
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    bool deleted() const { return record_[0] == '*'; }
    void markDeleted();
    void recall();
    // Replaces the current record's bytes (deletion flag first) as a whole.
    void assignRecord(std::string_view bytes);

    // Adds a blank record and makes it current; it reaches the file, and the tags, when
    // the table moves on or closes.
    int appendBlank();
    // Removes records first .. first+count-1; the records after them move down. Tags are
    // rebuilt.
    int zap(long first, long count);
    // Removes the records marked deleted for good; open tags are rebuilt.
    int pack();
    // Removes the records after the first count, and their keys from the open tags (the
    // undo of appends).
    int truncate(long count);
    // Puts records that a pack removed back at their places (record numbers as they were
    // before the pack): the records now in the table fill the other places in their order,
    // and any beyond them follow. Tags are rebuilt.
    int restoreRemoved(std::span<const std::pair<long, std::string>> removed);
    // Writes a changed current record and reads it back from the file.
    int refresh();
    // Writes a changed record, brings the open tags up to date and closes the table.
    // The handle is gone afterwards.
    int close();

    // i4create: writes group.cgp and one .ntx per tag, built from the table, and opens
    // them. Gives 0, or a negative code with the reason left in the handle.
    int createIndex(std::string_view groupName, std::span<const TagInfo> tags);

    // Writes the current record if it changed, then the tags' changed pages.
    void flush();

    // While on, changed records do not each reach the file as the table moves on: they are
    // held and written in runs of neighbouring records (Table::holdWrites), at the latest
    // when the table is flushed or closed or the hold ends. For walks that change most of the
    // records they pass; reads see the held records.
    void holdWrites(bool on);

    // Raw bytes of the current record (deletion flag first).
    std::string_view recordBytes() const { return record_; }
    Table& table() { return *table_; }

  private:
    friend class Code4;
    friend class Field4;
    Data4(Code4& code4, std::string alias, std::unique_ptr<Table> table);
    char* recordForWrite();
    void flushRecord();
    void updateTags();
    void loadRecord(long recNo);
    int loadFromCursor();
    int toEnd(bool first);
    void setEof();
    int stepTag(long count);
    void openGroup(const std::filesystem::path& groupFile);
    std::unique_ptr<Index> openTrustedIndex(const std::filesystem::path& file);
    void rebuildOpenTags();
    void deferTagUpdate();
    void applyDeferredTagUpdates();

    Code4* code4_;
    std::string alias_;
    std::unique_ptr<Table> table_;
    std::vector<Field4> fields_;
    std::vector<std::unique_ptr<Tag4>> tags_;
    std::map<std::string, std::string> tagProblems_; // upper-case tag name -> reason
    Tag4* selected_ = nullptr;
    Index::Cursor cursor_;
    std::string record_;   // current record, deletion flag first
    std::string original_; // the record as read, for the tag keys it replaces
    long recNo_ = 0;
    bool changed_ = false;
    bool appended_ = false; // the current record is new and not yet in the file
    bool tagsMarked_ = false;
    // Changes made in record-number order (the cascades' walks) reach the tags when a tag
    // is next used: record number -> the record as it was before its first change. Past
    // a share of the table, rebuilding the tags is cheaper than following each change.
    std::unordered_map<long, std::string> deferred_;
    bool rebuildDeferred_ = false;
    bool eof_ = false;
    bool bof_ = false;
};

class Code4 {
  public:
    explicit Code4(std::filesystem::path directory = ".");
    ~Code4();
    Code4(const Code4&) = delete;
    Code4& operator=(const Code4&) = delete;

    const std::filesystem::path& directory() const { return directory_; }

    // 1: opening a table also opens its group file (alias.cgp) and the tags it lists.
    void autoOpen(bool on) { autoOpen_ = on; }
    bool autoOpen() const { return autoOpen_; }
    // 0: existing index files are overwritten by createIndex.
    void safety(bool on) { safety_ = on; }
    bool safety() const { return safety_; }
    // 1: tables are opened exclusively (no other program may write them); 0: shared.
    void accessMode(int mode) { accessMode_ = mode; }
    int accessMode() const { return accessMode_; }
    // Tables open for reading only (checks and listings); not a mode of the program.
    void readOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }
    // 0: a failed tag lookup quietly gives no tag.
    void errTagName(bool on) { errTagName_ = on; }
    bool errTagName() const { return errTagName_; }

    // Whoever is told of changes before they reach a table file; nullptr for nobody.
    void observe(ChangeObserver* observer) { observer_ = observer; }
    ChangeObserver* observer() const { return observer_; }

    // Returns the pending error code and replaces it by newCode.
    int errorCode(int newCode = 0);
    int peekErrorCode() const { return errorCode_; }
    const std::string& errorText() const { return errorText_; }
    void setError(int code, std::string text);
    // Throws Error when an error is pending (clears it).
    void errorTest();

    // d4open: name without extension, found with any case of ".dbf". nullptr and a pending
    // error when the table cannot be opened.
    Data4* open(std::string_view name);
    // Creates an empty table (alias.dbf) and opens it. Existing files are refused.
    Data4* create(std::string_view name, std::span<const FieldDef> fields);
    int closeAll();
    // Writes the changed records and tags of every open table.
    void flushAll();
    Data4* find(std::string_view alias);

  private:
    friend class Data4;
    void forget(Data4* data);

    std::filesystem::path directory_;
    std::vector<std::unique_ptr<Data4>> open_;
    bool autoOpen_ = true;
    bool safety_ = true;
    int accessMode_ = 0;
    bool errTagName_ = true;
    bool readOnly_ = false;
    ChangeObserver* observer_ = nullptr;
    int errorCode_ = 0;
    std::string errorText_;
};

// Finds name in the directory ignoring case (xBase names are case-free, Linux's are not);
// gives directory/name when no entry matches.
std::filesystem::path findFileIgnoringCase(const std::filesystem::path& directory,
                                           std::string_view name);

} // namespace plr::xbase

// The table store: dBASE III tables (.dbf) with Clipper index files (.ntx) gathered in
// group files (.cgp). One Code4 handle per run owns the open tables (Data4), which own
// their fields (Field4) and index tags (Tag4).
//
// Return codes of positioning operations: 0 positioned (seek: exact match), r4after when a
// seek stops on a greater key, 3 at end of file. Failures that the caller tests through
// errorCode() (open, tag and field lookups) are negative codes; input/output failures
// during writes throw xbase::Error, whose message names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plr::xbase {

enum ReturnCode : int {
    r4success = 0,
    r4after = 2, // seek stopped on a greater key
    r4eof = 3,
    r4bof = 4,
    r4entry = 5, // go to a record number the table does not have
};

enum ErrorCode : int {
    e4none = 0,
    e4open = -60,      // a file could not be opened (missing, held by another program)
    e4data = -80,      // a table file is damaged
    e4write = -70,     // a write failed (disk full, read-only medium)
    e4create = -20,    // a file could not be created
    e4fieldName = -210,
    e4tagName = -330,
    e4index = -310,    // an index file is damaged or does not fit its table
    e4expression = -400,
    e4lock = -50,      // another program holds the table exclusively
};

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

struct FieldDef {
    std::string name; // up to 10 characters
    char type;        // 'C', 'N', 'D', 'L'
    int length;
    int decimals = 0;
};

struct TagInfo {
    std::string name;       // the tag file is name + ".ntx"
    std::string expression; // e.g. "STR(ACCNO,4) + DTOS(EXPDATE)"
    std::string filter;     // "" or ".NOT. DELETED()"
    bool unique = false;
};

class Code4;
class Data4;
class Table;
class Index;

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
    const std::string& name() const;
    const std::string& expression() const;
    const std::string& filter() const;
    int keyLength() const;
    // The key of the current record as this tag stores it.
    std::string currentKey() const;

private:
    friend class Data4;
    Tag4(Data4& data, std::string name, std::unique_ptr<Index> index);
    Data4* data_;
    std::string name_;
    std::unique_ptr<Index> index_;

public:
    ~Tag4();
    Index& index() { return *index_; }
    const Index& index() const { return *index_; }
};

class Data4 {
public:
    ~Data4();
    Data4(const Data4&) = delete;
    Data4& operator=(const Data4&) = delete;

    const std::string& alias() const { return alias_; }
    const std::filesystem::path& path() const;
    Code4& code4() { return *code4_; }

    // Field and tag lookup, case ignored. A failed lookup gives nullptr and leaves
    // e4fieldName / e4tagName in the handle (a tag lookup only when errTagName is on).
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

    bool deleted() const;
    void markDeleted();
    void recall();

    int appendBlank();
    // Removes records first .. first+count-1 and every record after them is moved down;
    // with first 1 and count = recCount() the table becomes empty. Tags are rebuilt.
    int zap(long first, long count);
    // Removes the records marked deleted for good; open tags are rebuilt.
    int pack();
    // Writes a changed current record and drops buffered copies.
    int refresh();
    // Writes a changed record, brings the open tags up to date and closes the table.
    int close();

    // i4create: writes group.cgp and one .ntx per tag, built from the table, and opens them.
    int createIndex(std::string_view groupName, std::span<const TagInfo> tags);

    // Writes the current record if it changed, and the tags' pages.
    void flush();

    // Raw bytes of the current record (deletion flag first).
    std::string_view recordBytes() const;
    Table& table() { return *table_; }

private:
    friend class Code4;
    friend class Field4;
    Data4(Code4& code4, std::string alias, std::unique_ptr<Table> table);
    char* recordForWrite();
    void flushRecord();
    void loadRecord(long recNo);
    void setEof();
    void setBof();
    int positionOnIndexEntry(bool found);
    void openGroup(const std::filesystem::path& groupFile);
    void addTag(std::string name, std::unique_ptr<Index> index);

    Code4* code4_;
    std::string alias_;
    std::unique_ptr<Table> table_;
    std::vector<Field4> fields_;
    std::vector<std::unique_ptr<Tag4>> tags_;
    Tag4* selected_ = nullptr;
    std::string record_;    // current record, deletion flag first
    std::string original_;  // the record as it was read, for the tag keys to replace
    long recNo_ = 0;
    bool changed_ = false;
    bool appended_ = false; // the current record is new and not yet in the file
    bool eof_ = true;
    bool bof_ = true;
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
    // 0: a failed tag lookup quietly gives no tag.
    void errTagName(bool on) { errTagName_ = on; }
    bool errTagName() const { return errTagName_; }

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
    int errorCode_ = 0;
    std::string errorText_;
};

// Finds name in the directory ignoring case (xBase names are case-free, Linux's are not);
// gives directory/name when no entry matches.
std::filesystem::path findFileIgnoringCase(const std::filesystem::path& directory,
                                           std::string_view name);

} // namespace plr::xbase

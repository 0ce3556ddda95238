// Our side: the table engine driven the way the program drives it, through the EXP5 open,
// load and store routines and the maintenance routines.
#include "Engine.h"
#include "ExpenseData.h"

#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/Tables.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

// The one schema used for creating the table and for rebuilding its indexes, so the tags made by
// createEmpty and rebuildIndexes match.
const TableSchema& expenseSchema() {
    return SchemaOf("EXP5");
}

// Turns a failed engine call into an exception carrying the engine's own error text.
void check(xbase::Code4& code4, bool ok) {
    if (!ok)
        throw std::runtime_error(code4.errorText());
}

// The text STR(ACCNO,4) gives, which EAcc keys begin with.
std::string accountKey(int accNo) {
    // Right-aligned in four columns: account 7 gives three blanks then 7, and seekAccountDate(7,
    // "20150301") seeks "   720150301".
    char key[16];
    std::snprintf(key, sizeof key, "%4d", accNo);
    return key;
}

class XbaseTable final : public OpenTable {
  public:
    explicit XbaseTable(const fs::path& dir) : db_(dir) { OpenEXP5(db_); }

    int seekAccount(int accNo) override { return seek(accountKey(accNo)); }

    int seekAccountDate(int accNo, std::string_view dtos) override {
        return seek(accountKey(accNo).append(dtos));
    }

    // Walks every row in EDate order and loads each into the record buffer as the program does, so
    // the time includes LoadEXP5 and not just the skips.
    long walkByDate() override {
        xbase::Data4& data = *db_.EXP5.data;
        data.select(db_.EXP5.EDate);
        long rows = 0;
        for (int rc = data.top(); rc != xbase::r4eof; rc = data.skip(1)) {
            LoadEXP5(db_);
            ++rows;
        }
        return rows;
    }

  private:
    int seek(const std::string& key) {
        xbase::Data4& data = *db_.EXP5.data;
        data.select(db_.EXP5.EAcc);
        // Only an end-of-file result counts as a miss; otherwise the record the seek stopped on is
        // loaded and its account number returned for the caller to compare.
        if (data.seek(key) == xbase::r4eof)
            return 0;
        LoadEXP5(db_);
        return db_.ExpBuf.AccNo;
    }

    Database db_;
};

class XbaseEngine final : public Engine {
  public:
    std::string_view name() const override { return "xbase"; }

    // The index exists before the first append, so each StoreEXP5 writes the buffer filled by
    // fillRecord and keeps every tag current record by record.
    void createAndAppend(const fs::path& dir, long count) override {
        createEmpty(dir);
        Database db(dir);
        OpenEXP5(db);
        xbase::Data4& data = *db.EXP5.data;
        for (long i = 0; i < count; ++i) {
            data.appendBlank();
            fillRecord(expenseRow(i, count), db.ExpBuf);
            StoreEXP5(db);
        }
        db.Code4Handle.closeAll();
    }

    // As the program's index rebuild does it: the table alone, held exclusively, its
    // index files overwritten.
    void rebuildIndexes(const fs::path& dir) override {
        const TableSchema& schema = expenseSchema();
        xbase::Code4 code4(dir);
        code4.autoOpen(false);
        code4.safety(false);
        code4.accessMode(1);
        xbase::Data4* data = code4.open(schema.name);
        check(code4, data != nullptr);
        check(code4, data->createIndex(schema.group, schema.tags) == xbase::r4success);
        code4.closeAll();
    }

    std::unique_ptr<OpenTable> open(const fs::path& dir) override {
        return std::make_unique<XbaseTable>(dir);
    }

    // Records are only marked and stay in the file until pack removes them; a record number that
    // go cannot reach throws.
    void deleteRecords(const fs::path& dir, std::span<const long> recNos) override {
        Database db(dir);
        OpenEXP5(db);
        xbase::Data4& data = *db.EXP5.data;
        for (long recNo : recNos) {
            if (data.go(recNo) != xbase::r4success)
                throw std::runtime_error("EXP5 has no record " + std::to_string(recNo));
            data.markDeleted();
        }
        db.Code4Handle.closeAll();
    }

    void pack(const fs::path& dir) override {
        Database db(dir);
        // A true result from PackTable is taken as failure.
        if (PackTable(db, expenseSchema().name))
            throw std::runtime_error("EXP5 could not be packed in " + dir.string());
    }

  private:
    static void createEmpty(const fs::path& dir) {
        const TableSchema& schema = expenseSchema();
        xbase::Code4 code4(dir);
        xbase::Data4* data = code4.create(schema.name, schema.fields);
        check(code4, data != nullptr);
        check(code4, data->createIndex(schema.group, schema.tags) == xbase::r4success);
        code4.closeAll();
    }
};

} // namespace

std::unique_ptr<Engine> makeXbaseEngine() {
    return std::make_unique<XbaseEngine>();
}

} // namespace plr::bench

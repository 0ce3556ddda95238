/*
 * Rebuilds the tables' index files and packs the tables through the database's table library. A
 * rebuild holds the library exclusive, with bare opens and overwriting allowed, for its whole run.
 * It walks a fixed order of tables and moves the progress bar after each one. With onlyMissing, it
 * rebuilds only tables that lack an index file and shows no progress. Packing runs as one journal
 * operation under exclusive access, packs the tables in a fixed order, and returns the count of
 * records the entry removed.
 */
#include "Maintenance.h"

#include "Journal.h"
#include "Schema.h"

#include <algorithm>
#include <filesystem>

namespace plr {

namespace {

// percentAfter is the progress shown once the table is done, so the last step of each list reaches
// 100.
struct Step {
    std::string_view table;
    int percentAfter;
};

constexpr Step rebuildSteps[] = {
    {"ACC", 35}, {"ACCI", 45}, {"FOLDER", 50}, {"EXP5", 80}, {"INC5", 100},
};

constexpr Step packSteps[] = {
    {"INC5", 40}, {"FOLDER", 50}, {"EXP5", 90}, {"ACC", 95}, {"ACCI", 100},
};

// No other program may write the tables while their files are rewritten.
class ExclusiveAccess {
  public:
    // The mode is set on construction and reset on destruction, so it is undone on leaving the
    // scope, even by an exception.
    explicit ExclusiveAccess(xbase::Code4& code4) : code4_(code4) { code4_.accessMode(1); }
    ~ExclusiveAccess() { code4_.accessMode(0); }
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

  private:
    xbase::Code4& code4_;
};

// Tables open bare (their old index files may be the broken ones) and existing index files
// are overwritten.
class RebuildSettings {
  public:
    // exclusive_ is declared after code4_, so it is built after code4_ is bound and destroyed
    // after this destructor's body restores autoOpen and safety.
    explicit RebuildSettings(xbase::Code4& code4) : code4_(code4), exclusive_(code4) {
        code4_.autoOpen(false);
        code4_.safety(false);
    }
    ~RebuildSettings() {
        code4_.autoOpen(true);
        code4_.safety(true);
    }
    RebuildSettings(const RebuildSettings&) = delete;
    RebuildSettings& operator=(const RebuildSettings&) = delete;

  private:
    xbase::Code4& code4_;
    ExclusiveAccess exclusive_;
};

bool anyIndexFileMissing(const std::filesystem::path& directory, const TableSchema& schema) {
    return std::ranges::any_of(schema.indexFiles, [&](std::string_view name) {
        return !std::filesystem::exists(xbase::findFileIgnoringCase(directory, name));
    });
}

void rebuildTable(Database& db, const TableSchema& schema) {
    xbase::Data4* data = db.Code4Handle.open(schema.name);
    ErrorExitTest(db);
    // The library's error code is checked before the null handle, so a reported error takes
    // precedence.
    if (!data)
        FatalOpenError(db, std::string(schema.name) + ".DBF");
    data->createIndex(schema.group, schema.tags);
    // Closing after each table means the next table opens in its own turn, and no table stays open
    // when the settings are restored.
    db.Code4Handle.closeAll();
    ErrorExitTest(db);
}

void rebuildTables(Database& db, bool onlyMissing, Progress& progress) {
    RebuildSettings settings(db.Code4Handle);
    if (!onlyMissing) {
        progress.ShowProgress(true, "Rebuilding Indexes");
        progress.SetProgress(20);
    }
    for (const Step& step : rebuildSteps) {
        const TableSchema& schema = SchemaOf(step.table);
        if (!onlyMissing || anyIndexFileMissing(db.Code4Handle.directory(), schema))
            rebuildTable(db, schema);
        if (!onlyMissing)
            progress.SetProgress(step.percentAfter);
    }
}

} // namespace

void RebuildIndexes(Database& db, bool onlyMissing, Progress& progress) {
    rebuildTables(db, onlyMissing, progress);
    if (!onlyMissing)
        progress.ShowProgress(false, "");
}

void RebuildTableIndexes(Database& db, std::string_view table) {
    RebuildSettings settings(db.Code4Handle);
    rebuildTable(db, SchemaOf(table));
}

void PackAll(Database& db, Progress& progress) {
    RunOperation(db, {.what = "pack", .one = "deleted record", .many = "deleted records"},
                 [&](JournalEntry& entry) {
                     ExclusiveAccess exclusive(db.Code4Handle);
                     progress.ShowProgress(true, "Packing Data Files");
                     progress.SetProgress(10);
                     for (const Step& step : packSteps) {
                         PackTable(db, step.table);
                         progress.SetProgress(step.percentAfter);
                     }
                     return entry.recordsRemoved();
                 });
    progress.ShowProgress(false, "");
}

bool PackTable(Database& db, std::string_view name) {
    xbase::Code4& code4 = db.Code4Handle;
    ExclusiveAccess exclusive(code4);
    xbase::Data4* data = code4.open(name);
    // Returns true on failure, so an error or a missing table is reported as failed and left
    // unpacked.
    if (code4.errorCode() != 0 || !data)
        return true;
    const bool failed = data->pack() != 0;
    data->close();
    return failed;
}

} // namespace plr

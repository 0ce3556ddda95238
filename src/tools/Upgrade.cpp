/*
 * Converts the old program's tables into the current ones. Every new table is built in a staging
 * directory, and all of them are committed at the end. Conversion copies FOLDER and ACC whole and
 * rebuilds ACCI with a single account. It then rebuilds INC5 and EXP5 from Inc3 and Exp3.
 * IncomeConversion and ExpenseConversion bind the old fields and the new field handles and fill
 * the staged Database's record buffers. Every failure is raised as a FileError. ConvertOldData
 * checks for the old files and asks before overwriting. Upgrade runs the conversion as one journal
 * operation and afterwards rebuilds indexes and packs the tables, whether or not the conversion
 * succeeded.
 */
#include "tools/Upgrade.h"

#include "data/Journal.h"
#include "data/Maintenance.h"
#include "data/Staging.h"
#include "data/xbase/Dbf.h"
#include "tools/PaymentImport.h"

#include <string>
#include <vector>

namespace plr {

namespace {

namespace fs = std::filesystem;

// Looked for in this order; the first one missing stops the upgrade.
constexpr std::string_view kOldFiles[] = {"Inc3.dbf", "Exp3.dbf", "Acc.dbf", "Folder.dbf"};

// A field the table lacks throws a FileError with the table's error text.
xbase::Field4* need(xbase::Data4& data, std::string_view name) {
    xbase::Field4* field = data.field(name);
    if (!field)
        throw FileError(data.code4().errorText());
    return field;
}

// An old table, read in record-number order without index files; other fields than the
// ones looked up are ignored.
class OldTable {
  public:
    OldTable(const fs::path& directory, std::string_view name) : code4_(directory) {
        code4_.readOnly(true);
        code4_.autoOpen(false);
        // A table that cannot be opened throws instead of leaving data_ null.
        data_ = code4_.open(name);
        if (!data_)
            throw FileError(code4_.errorText());
    }
    xbase::Data4& data() { return *data_; }
    xbase::Field4& field(std::string_view name) { return *need(*data_, name); }

  private:
    xbase::Code4 code4_;
    xbase::Data4* data_ = nullptr;
};

// The conversion of one kind of record: the old fields it reads, the new table's handles,
// how an old record fills the record buffer, and how the buffer is stored.
class IncomeConversion {
  public:
    static constexpr std::string_view kOldTable = "Inc3";
    static constexpr std::string_view kTable = "INC5";
    // Income records move the progress from 20 to 60, and expense records from 60 to 100. The
    // earlier steps stop at 5, 10, 15 and 20.
    static constexpr int kFromPercent = 20;
    static constexpr int kToPercent = 60;

    IncomeConversion(OldTable& old, Database& staged, xbase::Data4& data)
        : date_(old.field("IncDate")), desc_(old.field("IncDesc")), amount_(old.field("IncAmt")),
          folder_(old.field("FolNo")), imported_(old.field("IncImp")) {
        // StoreINC5 writes IncBuf through these handles into the new staged table.
        staged.INC5 = {&data,
                       need(data, "IncAcc"),
                       need(data, "IncImp"),
                       need(data, "IncDate"),
                       need(data, "IncDesc"),
                       need(data, "IncAmt"),
                       need(data, "FolNo"),
                       need(data, "Archive")};
        staged.IncBuf = {};
        // Every converted income record goes to account 1, the only account in the ACCI chart that
        // resetIncomeChart writes.
        staged.IncBuf.IncAcc = 1;
        staged.IncBuf.Archive = false;
    }

    // Fills every field but IncAcc and Archive, which keep the values set in the constructor.
    void load(Database& staged) const {
        IncomeRecord& r = staged.IncBuf;
        r.IncDate = DTOSToDate(date_.view());
        r.IncDesc = desc_.str();
        r.IncAmt = amount_.asDouble();
        r.FolNo = folder_.asInt();
        r.IncImp = imported_.isTrue();
    }
    static void store(Database& staged) { StoreINC5(staged); }

  private:
    xbase::Field4& date_;
    xbase::Field4& desc_;
    xbase::Field4& amount_;
    xbase::Field4& folder_;
    xbase::Field4& imported_;
};

class ExpenseConversion {
  public:
    static constexpr std::string_view kOldTable = "Exp3";
    static constexpr std::string_view kTable = "EXP5";
    static constexpr int kFromPercent = 60;
    static constexpr int kToPercent = 100;

    ExpenseConversion(OldTable& old, Database& staged, xbase::Data4& data)
        : date_(old.field("ExpDate")), check_(old.field("CheckNo")), account_(old.field("AccNo")),
          folder_(old.field("FolNo")), payTo_(old.field("PayTo")), memo_(old.field("EMemo")),
          amount_(old.field("Amount")) {
        staged.EXP5 = {&data,
                       need(data, "ExpDate"),
                       need(data, "CheckNo"),
                       need(data, "AccNo"),
                       need(data, "FolNo"),
                       need(data, "PayTo"),
                       need(data, "Amount"),
                       need(data, "EMemo"),
                       need(data, "Archive")};
        // Cleared once; load overwrites every field except Archive.
        staged.ExpBuf = {};
        staged.ExpBuf.Archive = false;
    }

    void load(Database& staged) const {
        ExpenseRecord& r = staged.ExpBuf;
        r.ExpDate = DTOSToDate(date_.view());
        r.CheckNo = check_.asLong();
        r.AccNo = account_.asInt();
        r.FolNo = folder_.asInt();
        r.PayTo = payTo_.str();
        r.EMemo = memo_.str();
        r.Amount = amount_.asDouble();
    }
    static void store(Database& staged) { StoreEXP5(staged); }

  private:
    xbase::Field4& date_;
    xbase::Field4& check_;
    xbase::Field4& account_;
    xbase::Field4& folder_;
    xbase::Field4& payTo_;
    xbase::Field4& memo_;
    xbase::Field4& amount_;
};

class Conversion {
  public:
    Conversion(FileMaintenance& run, const fs::path& oldDirectory)
        : run_(run), oldDirectory_(oldDirectory), staging_(run.dataDirectory(), run.files),
          staged_(staging_.directory()) {
        // Staged tables are opened without index files; Upgrade rebuilds the indexes after the
        // commit.
        staged_.Code4Handle.autoOpen(false);
    }

    void run() {
        // FOLDER and ACC are taken from the old directory unchanged.
        copyOldTable("Folder.dbf", "FOLDER");
        run_.progress.SetProgress(5);
        copyOldTable("Acc.dbf", "ACC");
        run_.progress.SetProgress(10);
        resetIncomeChart();
        convertRecords<IncomeConversion>();
        convertRecords<ExpenseConversion>();
        // Closes every staged table before the working tables are held and replaced by the commit.
        staged_.Code4Handle.closeAll();
        const ExclusiveTables held(run_.dataDirectory());
        // The working tables live on in the journal: the upgrade can be undone.
        for (const CopyStep& step : kCopySet)
            SetAsideInJournal(run_.db, step.stem);
        staging_.commit();
    }

  private:
    // The old file, copied whole, replaces the working table of the same name whatever the
    // case of either name.
    void copyOldTable(std::string_view oldName, std::string_view stem) {
        const fs::path source = xbase::findFileIgnoringCase(oldDirectory_, oldName);
        const fs::path staged = staging_.fileFor(std::string(stem) + ".dbf");
        if (const int error = run_.files.copy(source, staged); error != 0)
            throw FileError(FileErrorText(run_.dataDirectory() / staged.filename(),
                                          "cannot be written", error));
        if (const std::string problem = TableFileProblem(staged, stem, source); !problem.empty())
            throw FileError(problem);
    }

    // An empty table with the fields of the working table it replaces.
    xbase::Data4& createLike(std::string_view stem) {
        std::vector<xbase::FieldDef> fields;
        {
            // Scoped so that the working table is closed again before its copy is created.
            xbase::Code4 working(run_.dataDirectory());
            working.readOnly(true);
            working.autoOpen(false);
            xbase::Data4* data = working.open(stem);
            if (!data)
                throw FileError(working.errorText());
            for (const xbase::Field4& field : data->fields())
                fields.push_back({field.name(), field.type(), field.length(), field.decimals()});
        }
        try {
            xbase::Table::create(staging_.fileFor(std::string(stem) + ".dbf"), fields);
        } catch (const xbase::Error& error) {
            throw FileError(error.what());
        }
        // Opened through staged_'s own handle, so the staged Database's field handles refer to
        // this new table.
        xbase::Data4* data = staged_.Code4Handle.open(stem);
        if (!data)
            throw FileError(staged_.Code4Handle.errorText());
        return *data;
    }

    void resetIncomeChart() {
        xbase::Data4& data = createLike("ACCI");
        staged_.ACCI = {&data, need(data, "AccNo"), need(data, "AcDesc"), need(data, "AcDed")};
        // A blank record is appended first; StoreACCI then fills it from AcciBuf.
        if (data.appendBlank() != 0)
            throw FileError(data.path().filename().string() + ": a record cannot be added");
        run_.progress.SetProgress(15);
        staged_.AcciBuf = {1, "Ordinary Income", true};
        StoreACCI(staged_);
        // ACCI is closed before the income table is created.
        staged_.Code4Handle.closeAll();
        run_.progress.SetProgress(20);
    }

    template <class Kind> void convertRecords() {
        OldTable old(oldDirectory_, Kind::kOldTable);
        xbase::Data4& data = createLike(Kind::kTable);
        // Nothing reads the new table before it is complete; a run that dies leaves it
        // uncommitted in the staging directory.
        data.table().collectAppends(true);
        const Kind kind(old, staged_, data);
        xbase::Data4& records = old.data();
        const long count = records.recCount();
        long done = 0;
        int percent = Kind::kFromPercent;
        // Reads until top or skip stops returning r4success; an empty old table adds no records.
        for (int rc = records.top(); rc == xbase::r4success; rc = records.skip(1)) {
            try {
                kind.load(staged_);
            } catch (const ConversionError& error) {
                // The error names the old file and the record number that failed to convert.
                throw FileError(records.path().string() + ", record " +
                                std::to_string(records.recNo()) + ": " + error.what());
            }
            if (data.appendBlank() != 0)
                throw FileError(data.path().filename().string() + ": a record cannot be added");
            Kind::store(staged_);
            // Deleted in the old table, deleted here: the pack that follows removes it.
            if (records.deleted())
                data.markDeleted();
            // The progress is set only when the percentage changes, not once per record.
            const int reached = PercentDone(++done, count, Kind::kFromPercent, Kind::kToPercent);
            if (reached != percent)
                run_.progress.SetProgress(percent = reached);
        }
        staged_.Code4Handle.closeAll();
    }

    FileMaintenance& run_;
    fs::path oldDirectory_;
    Staging staging_;
    Database staged_;
};

bool oldFilesPresent(FileMaintenance& run, const fs::path& oldDirectory) {
    // Checks the files in kOldFiles order; the message for the first missing one names the
    // directory.
    for (std::string_view name : kOldFiles) {
        std::error_code ec;
        if (!fs::exists(xbase::findFileIgnoringCase(oldDirectory, name), ec)) {
            run.inform(std::string(kDataFilesNotFound) + oldDirectory.string());
            return false;
        }
    }
    return true;
}

} // namespace

fs::path OldDataDirectory(const fs::path& root) {
    // "vyn_bus" is tried before "vyn", and only Inc3.dbf decides the choice. An empty path means
    // neither was found.
    for (const char* name : {"vyn_bus", "vyn"}) {
        std::error_code ec;
        if (fs::exists(xbase::findFileIgnoringCase(root / name, "Inc3.dbf"), ec))
            return root / name;
    }
    return {};
}

bool ConvertOldData(FileMaintenance& run, const fs::path& oldDirectory) {
    if (!oldFilesPresent(run, oldDirectory))
        return false;
    // Any answer but OK leaves the data untouched.
    if (run.messages.show(MsgType::Warning, kOverwriteWarning, MsgButtons::OkCancel) !=
        MsgResult::Ok)
        return false;
    run.progress.ShowProgress(true, kConvertingDataFiles);
    try {
        Conversion(run, oldDirectory).run();
    } catch (const std::exception& error) {
        run.inform(std::string(kUpgradeFailed) + error.what() +
                   "\r\nThe data files were left as they were.");
        return false;
    }
    return true;
}

bool Upgrade(FileMaintenance& run, const fs::path& oldDirectory) {
    bool converted = false;
    RunOperation(run.db,
                 {.what = "upgrade", .details = "from " + SystemMessageText(oldDirectory.string())},
                 [&](JournalEntry&) {
                     converted = ConvertOldData(run, oldDirectory);
                     // Runs after any outcome: the working tables are closed and opened
                     // automatically again, then indexed and packed.
                     run.db.Code4Handle.closeAll();
                     run.db.Code4Handle.autoOpen(true);
                     RebuildIndexes(run.db, false, run.progress);
                     // Packing removes the records that convertRecords marked deleted.
                     PackAll(run.db, run.progress);
                     // Unlike Restore, the operation reports a count of 0.
                     return 0L;
                 });
    return converted;
}

} // namespace plr

// Backup, restore and upgrade on 1,000,000 records in each of EXP5 and INC5. Targets: the
// backup at most 1.5 s; the restore with its index rebuild at most 2 s; the upgrade of
// 1,000,000 old income and 1,000,000 old expense records, with the rebuild and the pack
// after it, at most 6 s.
//
// The tables are made once: the data directory with its indexes, a backup of it, and an
// old directory (Inc3, Exp3, Acc, Folder) with one old record in a hundred marked deleted.
// Each iteration starts from a fresh copy, written through to the disk; only the command
// itself is timed, with everything it flushes to the disk. PLR_BENCH_RECORDS sets a smaller
// table size for profiling.
#include "BenchSupport.h"
#include "ExpenseData.h"

#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "tools/Backup.h"
#include "tools/Restore.h"
#include "tools/Upgrade.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

// Answers every message Ok except a box whose only button is Ok, which it turns into an exception
// carrying the text, so a command that stops on a notice fails the benchmark instead of being
// timed as a success.
class AnswerOk final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons buttons) override {
        if (buttons == MsgButtons::Ok)
            throw std::runtime_error("the command said: " + std::string(text));
        return MsgResult::Ok;
    }
};

// Throws with the table's alias when the name is not a field, so a layout mismatch stops the setup
// with a readable message rather than a null dereference.
xbase::Field4& field(xbase::Data4& data, std::string_view name) {
    xbase::Field4* f = data.field(name);
    if (!f)
        throw std::runtime_error(data.alias() + " has no field " + std::string(name));
    return *f;
}

// On failure the library's error text becomes the exception; on success the caller gets a
// reference to the open table to append to at once.
xbase::Data4& create(xbase::Code4& code4, std::string_view name,
                     const std::vector<xbase::FieldDef>& fields) {
    xbase::Data4* data = code4.create(name, fields);
    if (!data)
        throw std::runtime_error(code4.errorText());
    return *data;
}

// Appends count records numbered from 1; for example count 8 gives FolNo 1 to 8 named "Name 1" to
// "Name 8", the same range the expense rows draw their folder numbers from.
void appendNumbered(xbase::Data4& data, std::string_view number, std::string_view text, int count) {
    for (int n = 1; n <= count; ++n) {
        data.appendBlank();
        field(data, number).assignInt(n);
        field(data, text).assign("Name " + std::to_string(n));
    }
}

// Expenses, in the current table or an old one: the same fields by name.
void appendExpenses(xbase::Data4& data, long count, bool deleteSome) {
    // Each field is found once, outside the row loop; the references stay with the table while
    // records are appended.
    xbase::Field4& date = field(data, "ExpDate");
    xbase::Field4& checkNo = field(data, "CheckNo");
    xbase::Field4& accNo = field(data, "AccNo");
    xbase::Field4& folNo = field(data, "FolNo");
    xbase::Field4& payTo = field(data, "PayTo");
    xbase::Field4& amount = field(data, "Amount");
    xbase::Field4& memo = field(data, "EMemo");
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        data.appendBlank();
        date.assign(row.dtos);
        checkNo.assignLong(row.checkNo);
        accNo.assignInt(row.accNo);
        folNo.assignInt(row.folNo);
        payTo.assign(row.payTo);
        amount.assignDouble(row.amount);
        memo.assign(row.memo);
        // One row in a hundred (7, 107, 207, ...) is marked deleted right after its fields are
        // set, so a table of 1,000,000 holds 10,000 deleted rows.
        if (deleteSome && i % 100 == 7)
            data.markDeleted();
    }
}

// Income with the dates, amounts and memos of the expense rows.
void appendIncome(xbase::Data4& data, long count, bool deleteSome) {
    xbase::Field4& date = field(data, "IncDate");
    xbase::Field4& desc = field(data, "IncDesc");
    xbase::Field4& amount = field(data, "IncAmt");
    xbase::Field4& folNo = field(data, "FolNo");
    xbase::Field4& imported = field(data, "IncImp");
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        data.appendBlank();
        date.assign(row.dtos);
        desc.assign(row.payTo);
        amount.assignDouble(row.amount);
        folNo.assignInt(row.folNo);
        // IncImp is true for rows whose check number is a multiple of 5.
        imported.assign(row.checkNo % 5 == 0 ? "T" : "F");
        // Offset 3, not 7, so the deleted income rows are not the same row numbers as the deleted
        // expense rows.
        if (deleteSome && i % 100 == 3)
            data.markDeleted();
    }
}

// Builds the current data directory: every schema table, 60 accounts, 20 income accounts, 8
// folders, count rows each in EXP5 and INC5, and one settings record with the fiscal year starting
// on January 1.
void makeBooks(const fs::path& dir, long count) {
    makeEmptyDirectory(dir);
    {
        xbase::Code4 code4(dir);
        for (const TableSchema& schema : AllTables())
            create(code4, schema.name, schema.fields);
        appendNumbered(*code4.find("ACC"), "AccNo", "AcDesc", kAccounts);
        appendNumbered(*code4.find("ACCI"), "AccNo", "AcDesc", 20);
        appendNumbered(*code4.find("FOLDER"), "FolNo", "FolName", kFolders);
        appendExpenses(*code4.find("EXP5"), count, false);
        appendIncome(*code4.find("INC5"), count, false);
        xbase::Data4& settings = *code4.find("PLR1");
        settings.appendBlank();
        field(settings, "FyMonth").assignInt(1);
        field(settings, "FyDay").assignInt(1);
        // The tables are closed and the Code4 ends with its scope before the Database opens the
        // same directory to rebuild the indexes from the written files.
        code4.closeAll();
    }
    Database db(dir);
    NoProgress quiet;
    RebuildIndexes(db, false, quiet);
}

// The old program's four tables, in layouts of their own.
void makeOldData(const fs::path& dir, long count) {
    makeEmptyDirectory(dir);
    xbase::Code4 code4(dir);
    // Inc3 and Exp3 get field lists of their own, and both are filled with deleteSome true so the
    // old data carries deleted records.
    appendIncome(create(code4, "Inc3",
                        {{"INCDATE", 'D', 8},
                         {"INCDESC", 'C', 30},
                         {"INCAMT", 'N', 9, 2},
                         {"FOLNO", 'N', 4},
                         {"INCIMP", 'L', 1}}),
                 count, true);
    appendExpenses(create(code4, "Exp3",
                          {{"EXPDATE", 'D', 8},
                           {"CHECKNO", 'N', 8},
                           {"ACCNO", 'N', 4},
                           {"FOLNO", 'N', 4},
                           {"PAYTO", 'C', 30},
                           {"EMEMO", 'C', 30},
                           {"AMOUNT", 'N', 10, 2}}),
                   count, true);
    // Acc and Folder take the current ACC and FOLDER layouts.
    appendNumbered(create(code4, "Acc", SchemaOf("ACC").fields), "AccNo", "AcDesc", kAccounts);
    appendNumbered(create(code4, "Folder", SchemaOf("FOLDER").fields), "FolNo", "FolName",
                   kFolders);
    code4.closeAll();
}

// Built once per run: the current books, the old data and a backup of the books, which is what the
// restore benchmark reads.
class Workspace {
  public:
    explicit Workspace(long count) {
        makeBooks(books(), count);
        makeOldData(old(), count);
        Database db(books());
        AnswerOk ok;
        NoProgress quiet;
        fs::create_directories(backup());
        FileMaintenance run{.db = db, .messages = ok, .progress = quiet};
        if (!Backup(run, backup()))
            throw std::runtime_error("the backup for the restore failed");
        // The setup's writes are settled here so they do not spill into the first timed iteration.
        settleDisk();
    }

    fs::path books() const { return root_.path() / "books"; }
    fs::path old() const { return root_.path() / "old"; }
    fs::path backup() const { return root_.path() / "backup"; }
    // Scratch is overwritten from books at each iteration; stick is emptied each time and receives
    // the backup benchmark's output.
    fs::path scratch() const { return root_.path() / "scratch"; }
    fs::path stick() const { return root_.path() / "stick"; }

  private:
    TempDir root_;
};

using Command = std::function<bool(FileMaintenance&, Workspace&)>;

// Each iteration works on a fresh copy of the books in scratch and an empty stick, settled to the
// disk before timing, so earlier iterations leave nothing behind; only the command is measured.
void runCommand(benchmark::State& state, Workspace& workspace, double targetSeconds,
                const Command& command) {
    AnswerOk ok;
    NoProgress quiet;
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        copyDirectory(workspace.books(), workspace.scratch());
        makeEmptyDirectory(workspace.stick());
        settleDisk();
        Database db(workspace.scratch());
        FileMaintenance run{.db = db, .messages = ok, .progress = quiet};
        bool done = false;
        const Timing t = measured([&] { done = command(run, workspace); });
        // The result is checked after the measured span, so the throw on failure is not part of
        // the time.
        if (!done)
            throw std::runtime_error("the command failed");
        total += t.seconds;
        cpu += t.cpuSeconds;
        state.SetIterationTime(t.seconds);
    }
    // The counters are means over the iterations: three iterations of 1.2, 1.4 and 1.3 s give s =
    // 1.3, shown beside target_s.
    state.counters["s"] = total / static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["target_s"] = targetSeconds;
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr::bench;
    using plr::FileMaintenance;
    benchmark::Initialize(&argc, argv);
    // The workspace is made before any benchmark is registered and is shared by reference by all
    // three.
    Workspace workspace(benchRecordCount());
    struct Entry {
        const char* name;
        double targetSeconds;
        Command command;
    };
    const Entry entries[] = {
        {"Backup", 1.5,
         [](FileMaintenance& run, Workspace& w) { return plr::Backup(run, w.stick()); }},
        {"RestoreWithRebuild", 2.0,
         [](FileMaintenance& run, Workspace& w) { return plr::Restore(run, w.backup()); }},
        {"UpgradeWithRebuildAndPack", 6.0,
         [](FileMaintenance& run, Workspace& w) { return plr::Upgrade(run, w.old()); }},
    };
    for (const Entry& entry : entries)
        benchmark::RegisterBenchmark(entry.name,
                                     [&workspace, entry](benchmark::State& state) {
                                         runCommand(state, workspace, entry.targetSeconds,
                                                    entry.command);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

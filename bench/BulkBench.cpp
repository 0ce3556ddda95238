// The bulk operations on 1,000,000 records in each of EXP5 and INC5, as their dialogs run
// them, from the opening of the tables to the last change on file:
//   RateChange      10,000 expenses of one account over five years rescaled; target 0.3 s
//   ImportPayments  100,000 payments imported over an earlier import of the same range (the
//                   removal walk over all of INC5 and 100,000 deletions included); target 2 s
//   Archive         a range holding half of both tables, every flag of it changed; target 2 s
// Each iteration starts from a fresh copy of the tables. PLR_BENCH_RECORDS sets a smaller
// table size for profiling.
#include "BenchSupport.h"
#include "ExpenseData.h"

#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "tools/Archive.h"
#include "tools/PaymentImport.h"
#include "tools/RateChange.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace plr::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kMileage = kAccounts + 1; // the rate-based account
constexpr int kIncomeAccounts = 20;
// One in this many expenses of the five years is a mileage expense: 10,000 of a million.
constexpr long kMileageShare = 25;
const DateRange kFiveYears{EncodeDate(2016, 1, 1), EncodeDate(2020, 12, 31)};
// The payments' range: two of the twenty years, a tenth of INC5.
const DateRange kPaymentYears{EncodeDate(2024, 1, 1), EncodeDate(2025, 12, 31)};
// The archive range: the last ten of the twenty years, half of each table.
const DateRange kLastTenYears{EncodeDate(2016, 1, 1), EncodeDate(2025, 12, 31)};

class Refusals final : public MessageSink {
  public:
    MsgResult show(MsgType, std::string_view text, MsgButtons) override {
        throw std::runtime_error("refused: " + std::string(text));
    }
};

xbase::Field4& field(xbase::Data4& data, std::string_view name) {
    xbase::Field4* f = data.field(name);
    if (!f)
        throw std::runtime_error(data.alias() + " has no field " + std::string(name));
    return *f;
}

void appendNumbered(xbase::Data4& data, const char* number, const char* name, int count) {
    for (int n = 1; n <= count; ++n) {
        data.appendBlank();
        field(data, number).assignInt(n);
        field(data, name).assign("Name " + std::to_string(n));
    }
}

// The expense rows with nothing archived; in the five years every kMileageShare-th one is a
// mileage expense.
void appendExpenses(xbase::Data4& data, long count) {
    long inFiveYears = 0;
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        const bool mileage = kFiveYears.holds(row.date) && inFiveYears++ % kMileageShare == 0;
        data.appendBlank();
        field(data, "ExpDate").assign(row.dtos);
        field(data, "CheckNo").assignLong(row.checkNo);
        field(data, "AccNo").assignInt(mileage ? kMileage : row.accNo);
        field(data, "FolNo").assignInt(row.folNo);
        field(data, "PayTo").assign(row.payTo);
        field(data, "Amount").assignDouble(row.amount);
        field(data, "EMemo").assign(row.memo);
        field(data, "Archive").assign("F");
    }
}

// Income on the expense rows' dates and amounts; the records of the payments' range are an
// earlier import of it.
void appendIncome(xbase::Data4& data, long count) {
    for (long i = 0; i < count; ++i) {
        const ExpenseRow row = expenseRow(i, count);
        const bool imported = kPaymentYears.holds(row.date);
        data.appendBlank();
        field(data, "IncAcc").assignInt(1 + row.checkNo % kIncomeAccounts);
        field(data, "IncDate").assign(row.dtos);
        field(data, "IncDesc")
            .assign(imported ? "Payment on Invoice #" + std::to_string(i) : row.memo);
        field(data, "IncAmt").assignDouble(row.amount);
        field(data, "FolNo").assignInt(row.folNo);
        field(data, "IncImp").assign(imported ? "T" : "F");
        field(data, "Archive").assign("F");
    }
}

// A tenth of the table's size in payments, all dated in the payments' range, in a table of
// the other program's own layout.
void writePaymentFile(const fs::path& dir, long count) {
    makeEmptyDirectory(dir);
    xbase::Code4 code4(dir);
    const std::vector<xbase::FieldDef> fields = {
        {"CUSTNO", 'N', 6}, {"IVNO", 'C', 10}, {"PDATE", 'D', 8}, {"PAMT", 'N', 12, 2}};
    xbase::Data4* data = code4.create("pmt", fields);
    const long payments = count / 10;
    const long days = static_cast<long>(kPaymentYears.through - kPaymentYears.from) + 1;
    for (long i = 0; i < payments; ++i) {
        const ExpenseRow row = expenseRow(i, payments);
        data->appendBlank();
        field(*data, "CUSTNO").assignInt(static_cast<int>(i % 5000));
        field(*data, "IVNO").assign(std::to_string(100000 + i));
        field(*data, "PDATE").assign(DateToDTOS(kPaymentYears.from + i * days / payments));
        field(*data, "PAMT").assignDouble(row.amount);
    }
    code4.closeAll();
}

void makeTables(const fs::path& dir, long count) {
    makeEmptyDirectory(dir);
    {
        xbase::Code4 code4(dir);
        for (const TableSchema& schema : AllTables())
            if (!code4.create(schema.name, schema.fields))
                throw std::runtime_error(code4.errorText());
        appendNumbered(*code4.find("ACC"), "AccNo", "AcDesc", kMileage);
        appendNumbered(*code4.find("ACCI"), "AccNo", "AcDesc", kIncomeAccounts);
        appendNumbered(*code4.find("FOLDER"), "FolNo", "FolName", kFolders);
        xbase::Data4& setup = *code4.find("PLR1");
        setup.appendBlank();
        field(setup, "FyMonth").assignInt(1);
        field(setup, "FyDay").assignInt(1);
        appendExpenses(*code4.find("EXP5"), count);
        appendIncome(*code4.find("INC5"), count);
        code4.closeAll();
    }
    Database db(dir);
    NoProgress quiet;
    RebuildIndexes(db, false, quiet);
    settleDisk();
}

class Workspace {
  public:
    explicit Workspace(long count) {
        makeTables(tables(), count);
        writePaymentFile(payments(), count);
    }
    fs::path tables() const { return root_.path() / "tables"; }
    fs::path payments() const { return root_.path() / "lumbo"; }
    fs::path scratch() const { return root_.path() / "scratch"; }

  private:
    TempDir root_;
};

// Each operation gives the number of records it changed.
using Operation = std::function<long(Database&, const Workspace&)>;

long rateChange(Database& db, const Workspace&) {
    Refusals refusals;
    OpenACC(db);
    OpenEXP5(db);
    const RateChange change{kMileage, 0.545, 0.58, kFiveYears};
    const long changed = *ApplyRateChange(db, change, Locale::Default(), refusals);
    db.Code4Handle.closeAll();
    return changed;
}

long importPayments(Database& db, const Workspace& workspace) {
    Refusals refusals;
    NoProgress quiet;
    OpenINC5(db);
    OpenFOLDER(db);
    OpenACCI(db);
    const std::optional<PaymentImport> read =
        ReadPayments(db, {workspace.payments() / "pmt.dbf", kPaymentYears, 1, 1}, refusals);
    RunPaymentImport(db, *read, quiet, refusals);
    db.Code4Handle.closeAll();
    return static_cast<long>(read->payments.size());
}

long archive(Database& db, const Workspace&) {
    NoProgress quiet;
    return ArchiveRecords(db, ArchiveMode, kLastTenYears, quiet).changed;
}

void runOperation(benchmark::State& state, const Workspace& workspace, const Operation& operation) {
    double total = 0;
    double cpu = 0;
    long changed = 0;
    for (auto _ : state) {
        copyDirectory(workspace.tables(), workspace.scratch());
        Database db(workspace.scratch());
        const Timing t = measured([&] { changed = operation(db, workspace); });
        total += t.seconds;
        cpu += t.cpuSeconds;
        state.SetIterationTime(t.seconds);
    }
    state.counters["records"] = static_cast<double>(changed);
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["s"] = total / static_cast<double>(state.iterations());
}

} // namespace

} // namespace plr::bench

int main(int argc, char** argv) {
    using namespace plr::bench;
    benchmark::Initialize(&argc, argv);
    const Workspace workspace(benchRecordCount());
    for (const auto& [name, operation] :
         {std::pair<const char*, Operation>{"RateChange", rateChange},
          {"ImportPayments", importPayments},
          {"Archive", archive}})
        benchmark::RegisterBenchmark(name,
                                     [&workspace, op = operation](benchmark::State& state) {
                                         runOperation(state, workspace, op);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

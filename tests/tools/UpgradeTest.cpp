// Upgrade from an old directory written by the table engine with layouts of its own: the
// records each new table holds, the fixed values, the empty date, the import and deletion
// marks, the case of file names; and that every failure before the new tables are in place
// (a missing or damaged old file, Cancel, a full disk) leaves the data directory as it was.
#include "tools/Upgrade.h"
#include "FileMaintenanceFixture.h"
#include "TestDir.h"
#include "data/Staging.h"
#include "data/Tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::FieldValues;
using test::TestRecord;
using ::testing::HasSubstr;

// 15 March 2026, 10:00.
constexpr DateTime kToday = 46096 + 10.0 / 24;

// The INC5 fields in the order Records joins them with '|'.
const std::vector<std::string> kIncomeFields = {"INCACC", "INCDATE", "INCDESC", "INCAMT",
                                                "FOLNO",  "INCIMP",  "ARCHIVE"};
const std::vector<std::string> kExpenseFields = {"EXPDATE", "CHECKNO", "ACCNO", "FOLNO",
                                                 "PAYTO",   "AMOUNT",  "EMEMO", "ARCHIVE"};

// The defaults are the usual mixed-case names. Tests pass other cases to show that names are
// matched without regard to case.
struct OldNames {
    std::string income = "Inc3";
    std::string expenses = "Exp3";
    std::string accounts = "Acc";
    std::string folders = "Folder";
    std::string extension = ".dbf";
};

// The old tables: fields in an order of their own, other widths, and a field the upgrade
// does not read.
void MakeOldTable(const fs::path& dir, const std::string& name, const std::string& fileName,
                  const std::vector<xbase::FieldDef>& fields,
                  const std::vector<TestRecord>& records) {
    {
        // The engine creates the table under its name in dir and is closed before the records are
        // appended through another handle.
        xbase::Code4 code4(dir);
        ASSERT_NE(code4.create(name, fields), nullptr) << code4.errorText();
        code4.closeAll();
    }
    test::AppendRecords(dir, name, records);
    // The rename gives the file a name whose case and extension can differ from what the engine
    // wrote.
    fs::rename(dir / (name + ".dbf"), dir / fileName);
}

std::vector<TestRecord> OldIncome(int count = 0) {
    // The second record has no INCDATE, so it has the empty date. The third is imported and
    // carries the NOTE field, which the upgrade does not read.
    std::vector<TestRecord> records = {
        {{{"INCDATE", "20250304"},
          {"INCDESC", "Lawn care Smith"},
          {"INCAMT", "120.5"},
          {"FOLNO", "1"},
          {"INCIMP", "F"}}},
        {{{"INCDESC", "Hedge trimming"}, {"INCAMT", "80"}, {"FOLNO", "2"}, {"INCIMP", "F"}}},
        {{{"INCDATE", "20250520"},
          {"INCDESC", "Payment 1044"},
          {"INCAMT", "300"},
          {"FOLNO", "1"},
          {"INCIMP", "T"},
          {"NOTE", "imported"}}},
    };
    // The extra visits only make the old income table larger. The full-disk test needs that so the
    // new INC5 grows past the size limit.
    for (int i = 0; i < count; ++i)
        records.push_back({{{"INCDATE", "20250601"},
                            {"INCDESC", "Visit " + std::to_string(i)},
                            {"INCAMT", "10"},
                            {"FOLNO", "1"}}});
    return records;
}

void MakeOldBooks(const fs::path& dir, const OldNames& names = {},
                  const std::vector<TestRecord>& income = OldIncome()) {
    fs::create_directories(dir);
    MakeOldTable(dir, names.income, names.income + names.extension,
                 {{"INCDESC", 'C', 40},
                  {"NOTE", 'C', 10},
                  {"INCAMT", 'N', 9, 2},
                  {"INCIMP", 'L', 1},
                  {"FOLNO", 'N', 3},
                  {"INCDATE", 'D', 8}},
                 income);
    // The second expense has no EMEMO, so its memo converts empty.
    MakeOldTable(dir, names.expenses, names.expenses + names.extension,
                 {{"AMOUNT", 'N', 9, 2},
                  {"EXPDATE", 'D', 8},
                  {"PAYTO", 'C', 25},
                  {"CHECKNO", 'N', 7},
                  {"ACCNO", 'N', 4},
                  {"FOLNO", 'N', 4},
                  {"EMEMO", 'C', 25}},
                 {{{{"EXPDATE", "20250310"},
                    {"CHECKNO", "1001"},
                    {"ACCNO", "5"},
                    {"FOLNO", "1"},
                    {"PAYTO", "Hardware Store"},
                    {"EMEMO", "Seed"},
                    {"AMOUNT", "45.25"}}},
                  {{{"EXPDATE", "20250402"},
                    {"CHECKNO", "1002"},
                    {"ACCNO", "6"},
                    {"FOLNO", "2"},
                    {"PAYTO", "Gas Station"},
                    {"AMOUNT", "30"}}}});
    MakeOldTable(dir, names.accounts, names.accounts + names.extension,
                 {{"ACCNO", 'N', 4}, {"ACDESC", 'C', 30}, {"ACDED", 'L', 1}},
                 {{{{"ACCNO", "5"}, {"ACDESC", "Supplies"}, {"ACDED", "T"}}},
                  {{{"ACCNO", "6"}, {"ACDESC", "Fuel"}, {"ACDED", "F"}}}});
    MakeOldTable(dir, names.folders, names.folders + names.extension,
                 {{"FOLNO", 'N', 4}, {"FOLNAME", 'C', 30}},
                 {{{{"FOLNO", "1"}, {"FOLNAME", "Smith Yard"}}},
                  {{{"FOLNO", "2"}, {"FOLNAME", "Jones Yard"}}}});
}

class UpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock is fixed to kToday, so the empty date converts to 15 March 2026. TearDown
        // removes the fixed clock.
        SetClockForTesting([] { return kToday; });
        fs::create_directories(books);
        test::MakeBooks(books);
        before = test::TableBytes(books);
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    // This is built anew for each call, so every run sees the fixture's current answers.
    FileMaintenance maintenance() {
        return {.db = db, .messages = answers, .progress = progress, .files = files};
    }
    // Upgrade runs the conversion, then the index rebuild and the pack. convert runs only
    // ConvertOldData, so a deleted record stays in its table.
    bool upgrade() {
        FileMaintenance run = maintenance();
        return Upgrade(run, old);
    }
    bool convert() {
        FileMaintenance run = maintenance();
        return ConvertOldData(run, old);
    }

    // The warning comes first, then the failure, with the cause between "Upgrade Failed . . " and
    // the closing sentence.
    void expectUnchangedAfter(const std::string& failure) {
        EXPECT_EQ(answers.texts(), (std::vector<std::string>{
                                       "Warning: All previously entered data will be overwritten",
                                       "Upgrade Failed . . " + failure +
                                           "\r\nThe data files were left as they were."}));
        expectUnchanged();
    }
    void expectUnchanged() {
        EXPECT_EQ(test::TableBytes(books), before);
        EXPECT_FALSE(fs::exists(books / Staging::kDirectoryName));
        EXPECT_EQ(test::BooksProblems(books), "");
    }

    test::TestDir dir;
    fs::path books = dir / "books";
    fs::path old = dir / "old";
    std::map<std::string, std::string> before;
    Database db{books};
    // One OK is queued for the overwrite warning that every conversion past the file checks asks
    // first.
    test::Answers answers{{MsgResult::Ok}};
    test::ProgressRecorder progress;
    test::FaultyFiles files;
};

TEST_F(UpgradeTest, TheOldDataReplaceAllCurrentDataWithOneIncomeAccount) {
    MakeOldBooks(old);
    ASSERT_TRUE(upgrade());
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].type, MsgType::Warning);
    EXPECT_EQ(answers.shown[0].buttons, MsgButtons::OkCancel);

    // ACCI holds one income account, and every income record is given account 1.
    EXPECT_EQ(test::Records(books, "ACCI", {"ACCNO", "ACDESC", "ACDED"}),
              std::vector<std::string>{"1|Ordinary Income|T"});
    // The empty date became 20260315 from kToday, the amounts are written with two decimals, the
    // import mark is carried over and ARCHIVE is F.
    EXPECT_EQ(test::Records(books, "INC5", kIncomeFields),
              (std::vector<std::string>{"1|20250304|Lawn care Smith|120.50|1|F|F",
                                        "1|20260315|Hedge trimming|80.00|2|F|F",
                                        "1|20250520|Payment 1044|300.00|1|T|F"}));
    // The field order and widths of Exp3 do not matter, and the missing memo is empty.
    EXPECT_EQ(test::Records(books, "EXP5", kExpenseFields),
              (std::vector<std::string>{"20250310|1001|5|1|Hardware Store|45.25|Seed|F",
                                        "20250402|1002|6|2|Gas Station|30.00||F"}));
    EXPECT_EQ(test::Records(books, "ACC", {"ACCNO", "ACDESC", "ACDED"}),
              (std::vector<std::string>{"5|Supplies|T", "6|Fuel|F"}));
    EXPECT_EQ(test::Records(books, "FOLDER", {"FOLNO", "FOLNAME"}),
              (std::vector<std::string>{"1|Smith Yard", "2|Jones Yard"}));
    // PLR1 is not converted and keeps its bytes.
    EXPECT_EQ(test::TableBytes(books).at("PLR1"), before.at("PLR1"));
    EXPECT_EQ(test::BooksProblems(books), "");
    // The conversion phase is followed directly by the rebuild without a hide of its own. The
    // rebuild and the pack each end with a hide.
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"show Converting Data Files",
                                                        "5",
                                                        "10",
                                                        "15",
                                                        "20",
                                                        "33",
                                                        "46",
                                                        "60",
                                                        "80",
                                                        "100",
                                                        "show Rebuilding Indexes",
                                                        "20",
                                                        "35",
                                                        "45",
                                                        "50",
                                                        "80",
                                                        "100",
                                                        "hide ",
                                                        "show Packing Data Files",
                                                        "10",
                                                        "40",
                                                        "50",
                                                        "90",
                                                        "95",
                                                        "100",
                                                        "hide "}));
}

TEST_F(UpgradeTest, AnOldRecordMarkedDeletedIsConvertedDeletedAndPackedAway) {
    auto income = OldIncome();
    // The second old income record is marked deleted.
    income[1].deleted = true;
    MakeOldBooks(old, {}, income);
    ASSERT_TRUE(convert());
    // The conversion keeps the record and its deletion mark, which Records shows as a leading "*".
    EXPECT_EQ(test::Records(books, "INC5", {"INCDESC"}),
              (std::vector<std::string>{"Lawn care Smith", "*Hedge trimming", "Payment 1044"}));
    // A new OK is queued for the warning of the second run.
    answers = test::Answers({MsgResult::Ok});
    // The upgrade converts again from the old tables and then packs the deleted record away.
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(test::Records(books, "INC5", {"INCDESC"}),
              (std::vector<std::string>{"Lawn care Smith", "Payment 1044"}));
}

TEST_F(UpgradeTest, FileNamesAreMatchedWithoutRegardToCase) {
    // Each old name is given a different case: INC3, exp3, ACC and folder, all with the extension
    // .DBF.
    MakeOldBooks(old, {"INC3", "exp3", "ACC", "folder", ".DBF"});
    // The working folder table is given a mixed-case name.
    fs::rename(books / "FOLDER.dbf", books / "Folder.dbf");
    ASSERT_TRUE(upgrade());
    std::vector<std::string> folderTables;
    // The data directory is listed without regard to case, so a second folder table with another
    // case would also be counted.
    for (const auto& entry : fs::directory_iterator(books))
        if (strcasecmp(entry.path().filename().c_str(), "folder.dbf") == 0)
            folderTables.push_back(entry.path().filename().string());
    // There is one folder table, and it keeps the name it had.
    EXPECT_EQ(folderTables, std::vector<std::string>{"Folder.dbf"});
    EXPECT_EQ(test::Records(books, "FOLDER", {"FOLNAME"}),
              (std::vector<std::string>{"Smith Yard", "Jones Yard"}));
    EXPECT_EQ(test::Records(books, "INC5", {"INCDESC"}).size(), 3u);
}

TEST_F(UpgradeTest, AMissingOldFileIsReportedBeforeAnyQuestion) {
    // Each old file is missing in turn, from freshly made old books.
    for (const char* missing : {"Inc3.dbf", "Exp3.dbf", "Acc.dbf", "Folder.dbf"}) {
        SCOPED_TRACE(missing);
        fs::remove_all(old);
        MakeOldBooks(old);
        fs::remove(old / missing);
        // No answer is queued, and the message list shows no warning: the check for the files
        // comes before the question.
        answers = test::Answers();
        EXPECT_FALSE(convert());
        EXPECT_EQ(answers.texts(),
                  std::vector<std::string>{"Data files not found in " + old.string()});
        expectUnchanged();
    }
}

TEST_F(UpgradeTest, CancelAtTheWarningChangesNothing) {
    MakeOldBooks(old);
    answers = test::Answers({MsgResult::Cancel});
    EXPECT_FALSE(convert());
    EXPECT_EQ(answers.texts(),
              std::vector<std::string>{"Warning: All previously entered data will be overwritten"});
    // There are no progress steps, so nothing had started when Cancel was given.
    EXPECT_TRUE(progress.steps.empty());
    expectUnchanged();
}

TEST_F(UpgradeTest, AfterAFailedConversionTheIndexesAreStillRebuiltAndTheTablesPacked) {
    MakeOldBooks(old);
    answers = test::Answers({MsgResult::Cancel});
    // Cancel makes the conversion fail, yet Upgrade still goes on to rebuild and pack.
    EXPECT_FALSE(upgrade());
    // The expenses are still those of the working books, check numbers 101 and 102.
    EXPECT_EQ(test::Records(books, "EXP5", {"CHECKNO"}), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(progress.steps.front(), "show Rebuilding Indexes");
    EXPECT_EQ(progress.steps.back(), "hide ");
    EXPECT_EQ(test::BooksProblems(books), "");
}

struct DamagedOldCase {
    const char* what;
    std::function<void(const fs::path& old)> damage;
    // The expected failure is built from the old directory, since some messages show the full path
    // and others only the file name.
    std::function<std::string(const fs::path& old)> failure;
};

std::vector<DamagedOldCase> DamagedOldCases() {
    return {
        {"Inc3.dbf cut short",
         [](const fs::path& old) {
             // Thirty bytes are cut from the end, so the header counts more records than the file
             // holds.
             fs::resize_file(old / "Inc3.dbf", fs::file_size(old / "Inc3.dbf") - 30);
         },
         [](const fs::path&) {
             return "Inc3.dbf is damaged: its header counts 3 records but the file holds 2 (the "
                    "file was cut short)";
         }},
        {"a date in Inc3.dbf that is no date",
         [](const fs::path& old) {
             std::string bytes = test::ReadBytes(old / "Inc3.dbf");
             // Month 13 cannot be encoded, and the message names the third record.
             bytes.replace(bytes.find("20250520"), 8, "20251340");
             test::WriteBytes(old / "Inc3.dbf", bytes);
         },
         [](const fs::path& old) {
             return (old / "Inc3.dbf").string() + ", record 3: Invalid argument to date encode";
         }},
        {"an Exp3.dbf without payees",
         [](const fs::path& old) {
             // Exp3 is made again with every field but PAYTO and no records. The message spells
             // the field PayTo.
             fs::remove(old / "Exp3.dbf");
             MakeOldTable(old, "Exp3", "Exp3.dbf",
                          {{"EXPDATE", 'D', 8},
                           {"CHECKNO", 'N', 7},
                           {"ACCNO", 'N', 4},
                           {"FOLNO", 'N', 4},
                           {"EMEMO", 'C', 25},
                           {"AMOUNT", 'N', 9, 2}},
                          {});
         },
         [](const fs::path&) { return std::string("Exp3.dbf has no field PayTo"); }},
        {"an Acc.dbf that is no table",
         [](const fs::path& old) {
             // Plain text replaces the accounts table.
             test::WriteBytes(old / "Acc.dbf", "Accounts: see the blue notebook on the shelf.");
         },
         [](const fs::path& old) {
             return (old / "Acc.dbf").string() + " is not a dBASE III table (version byte 65)";
         }},
    };
}

TEST_F(UpgradeTest, ADamagedOldTableIsNamedAndTheDataStayAsTheyWere) {
    for (const DamagedOldCase& c : DamagedOldCases()) {
        SCOPED_TRACE(c.what);
        // The old directory is made again for each case, so only that case's damage is present.
        fs::remove_all(old);
        MakeOldBooks(old);
        c.damage(old);
        answers = test::Answers({MsgResult::Ok});
        EXPECT_FALSE(convert());
        expectUnchangedAfter(c.failure(old));
    }
}

// The accounts copy fails with ENOSPC while the new ACC.dbf is written.
TEST_F(UpgradeTest, ADiskThatFillsWhileTheAccountsAreCopiedLeavesTheDataAsTheyWere) {
    MakeOldBooks(old);
    files.faults = {{"ACC.dbf", ENOSPC}};
    EXPECT_FALSE(convert());
    expectUnchangedAfter((books / "ACC.dbf").string() + " cannot be written: the disk is full");
}

TEST_F(UpgradeTest, ADiskThatFillsWhileTheIncomeIsConvertedLeavesTheDataAsTheyWere) {
    MakeOldBooks(old, {}, OldIncome(60));
    // The child's result comes back through this pipe as "1" or "0", followed by the last message
    // shown.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Every file stops growing past 3000 bytes: the new INC5 does, part way.
        std::signal(SIGXFSZ, SIG_IGN);
        // The size limit is set only in the child, so the parent's checks afterwards are not bound
        // by it.
        const rlimit limit{3000, 3000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool converted = convert();
        const std::string last = answers.shown.empty() ? "" : answers.shown.back().text;
        const std::string message = (converted ? "1" : "0") + last;
        // _exit ends the child without running the exit handlers of the copied test process, and
        // exit status 0 means the report was written.
        _exit(write(report[1], message.data(), message.size()) > 0 ? 0 : 1);
    }
    // The parent closes its write end, so the read loop ends once the child's end closes.
    close(report[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    // The status is checked after all output is read, so a child that died is reported instead of
    // a missing message.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The conversion failed, and the message names INC5.dbf as the file that could not be written.
    EXPECT_THAT(message, ::testing::StartsWith("0Upgrade Failed . . INC5.dbf cannot be written"));
    // The data directory is checked in the parent after the child has exited.
    expectUnchanged();
}

TEST(OldDataDirectory, IsVynBusOrVynWhereTheOldIncomeTableIs) {
    test::TestDir root;
    // This returns an empty path when neither directory holds the old income table.
    EXPECT_EQ(OldDataDirectory(root.path()), fs::path());
    fs::create_directories(root / "vyn_bus");
    fs::create_directories(root / "vyn");
    test::WriteBytes(root / "vyn" / "Inc3.dbf", "");
    // Only vyn holds Inc3.dbf, so vyn is chosen even though vyn_bus exists.
    EXPECT_EQ(OldDataDirectory(root.path()), root / "vyn");
    test::WriteBytes(root / "vyn_bus" / "INC3.DBF", "");
    // Once vyn_bus holds INC3.DBF, in other case, it is chosen ahead of vyn.
    EXPECT_EQ(OldDataDirectory(root.path()), root / "vyn_bus");
}

} // namespace
} // namespace plr

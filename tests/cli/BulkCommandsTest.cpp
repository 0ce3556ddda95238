// plrtool rate-change, import-payments, archive and dearchive: what each says it would change
// without --yes (writing nothing), what it changes with it, and its refusals: the dialogs'
// texts, a non-zero exit code and every file left as it was.
#include "../data/OtherProgram.h"
#include "BooksTest.h"
#include "data/DateTime.h"
#include "data/xbase/Code4.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plr::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Half a day past the encoded date. SetClockForTesting makes every command in the fixture see this
// fixed time.
const DateTime kNow = EncodeDate(2026, 6, 15) + 0.5;

// Expense accounts 5 and 7, income accounts 3 and 4, folders 1 and 2; four expenses and one
// income record entered by hand.
class BulkCommandsTest : public BooksTest {
  protected:
    // Records are numbered in the order they are added. Expenses 1 to 3 are on account 5 (Jan 1,
    // Mar 15, Jul 1), expense 4 is on account 7 (Feb 1), and income 1 is the cash sale. ASSERT
    // stops at the first setup command that fails, showing its name and error output.
    void SetUp() override {
        SetClockForTesting([] { return kNow; });
        const std::vector<std::vector<std::string>> setup = {
            {"init"},
            {"account", "add", "--kind", "E", "5", "Mileage"},
            {"account", "add", "--kind", "E", "7", "Supplies"},
            {"account", "add", "--kind", "I", "3", "Sales"},
            {"account", "add", "--kind", "I", "4", "Consulting"},
            {"folder", "add", "Shop"},
            {"folder", "add", "Jobs"},
            expense("2026-01-01", "5", "100"),
            expense("2026-03-15", "5", "33.33"),
            expense("2026-07-01", "5", "100"),
            expense("2026-02-01", "7", "100"),
            {"income", "add", "--date", "2026-02-01", "--account", "3", "--folder", "1", "--amount",
             "500", "--desc", "Cash sale"},
        };
        for (const auto& args : setup) {
            const ToolRun done = run(args);
            ASSERT_EQ(done.code, 0) << args[0] << ": " << done.err;
        }
    }
    // Puts the real clock back, so later tests are not pinned to kNow.
    void TearDown() override { SetClockForTesting(nullptr); }

    // Every expense goes to folder 1 and is paid to "Payee"; only date, account and amount vary.
    static std::vector<std::string> expense(const std::string& date, const std::string& account,
                                            const std::string& amount) {
        return {"expense",  "add", "--date",   date,   "--account", account,
                "--folder", "1",   "--amount", amount, "--payto",   "Payee"};
    }

    // A payment file of the other program, fields in its own order.
    fs::path writePayments(const fs::path& at) {
        fs::create_directories(at);
        xbase::Code4 code4(at);
        const std::vector<xbase::FieldDef> fields = {
            {"IVNO", 'C', 10}, {"PAMT", 'N', 12, 2}, {"PDATE", 'D', 8}};
        xbase::Data4* data = code4.create("PMT", fields);
        // The first two payments fall in January to March. The April 1 payment lies outside the
        // range that the import tests use.
        for (const auto& [date, amount, invoice] : {std::tuple{"20260105", "150.00", "1042"},
                                                    {"20260331", "20.25", "1043"},
                                                    {"20260401", "99.00", "1044"}}) {
            data->appendBlank();
            data->field("PDATE")->assign(date);
            data->field("PAMT")->assign(amount);
            data->field("IVNO")->assign(invoice);
        }
        code4.closeAll();
        return at / "PMT.dbf";
    }

    // The CSV listing omits archived records, which is how the archive test sees which flags are
    // set.
    std::string listed(const std::string& kind) { return run({kind, "list", "--csv"}).out; }
};

// Only account 5 between Jan 1 and Jun 30 counts, which is records 1 and 2. Each amount is
// multiplied by 0.6/0.5 = 1.2: 100 becomes 120.00, and 33.33 becomes 39.996, shown as 40.00.
// Without --yes the exit code is 1 and every file stays byte for byte the same.
TEST_F(BulkCommandsTest, RateChangeSaysWhatItWouldChangeAndChangesItWithYes) {
    const std::vector<std::string> args = {"rate-change", "--account", "5",         "--old",
                                           "0.5",         "--new",     "0.6",       "--from",
                                           "2026-01-01",  "--through", "2026-06-30"};
    const auto before = files();
    const ToolRun asked = run(args);
    EXPECT_EQ(asked.code, 1);
    EXPECT_EQ(asked.err, "plrtool: this changes the amounts of 2 expenses of expense account 5 "
                         "(Mileage) dated 2026-01-01 through 2026-06-30: each amount times "
                         "0.6000 / 0.5000\nNothing was changed; add --yes to go ahead.\n");
    EXPECT_TRUE(files() == before);

    std::vector<std::string> yes = args;
    yes.push_back("--yes");
    const ToolRun done = run(yes);
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(done.out, "Changed the amounts of 2 expenses of expense account 5 (Mileage) dated "
                        "2026-01-01 through 2026-06-30.\n");
    EXPECT_EQ(listed("expense"), "Date,Acc#,Fol#,Check#,Amount,Paid To,RecNo\n"
                                 "1/1/26,5,1,0,120.00,Payee,1\n"
                                 "2/1/26,7,1,0,100.00,Payee,4\n"
                                 "3/15/26,5,1,0,40.00,Payee,2\n"
                                 "7/1/26,5,1,0,100.00,Payee,3\n");
    // A zero exit from check shows the rewritten tables are still consistent.
    EXPECT_EQ(run({"check"}).code, 0);
}

TEST_F(BulkCommandsTest, ImportPaymentsReplacesTheRangesEarlierImport) {
    const fs::path file = writePayments(dir / "lumbo");
    const std::vector<std::string> args = {
        "import-payments", "--file",     (dir / "lumbo").string(),
        "--from",          "2026-01-01", "--through",
        "2026-03-31",      "--account",  "4",
        "--folder",        "2"};
    const auto before = files();
    const ToolRun asked = run(args);
    EXPECT_EQ(asked.code, 1);
    EXPECT_EQ(asked.err, "plrtool: this imports 2 payments dated 2026-01-01 through 2026-03-31 "
                         "from " +
                             file.string() +
                             " into income account 4 (Consulting), folder 2 (Jobs), and "
                             "deletes the 0 income records imported earlier for those dates\n"
                             "Nothing was changed; add --yes to go ahead.\n");
    EXPECT_TRUE(files() == before);

    std::vector<std::string> yes = args;
    yes.push_back("--yes");
    ASSERT_EQ(run(yes).code, 0);
    // The second run names the PMT.dbf file instead of its directory. It deletes income records 2
    // and 3 from the first import and adds 4 and 5, while the hand-entered record 1 stays.
    yes[2] = file.string();
    const ToolRun again = run(yes);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "Imported 2 payments dated 2026-01-01 through 2026-03-31 into income "
                         "account 4 (Consulting), folder 2 (Jobs); deleted the 2 income records "
                         "imported earlier for those dates (marked deleted until plrtool "
                         "pack).\n");
    EXPECT_EQ(listed("income"), "Date,Folder,Amount,Description,RecNo\n"
                                "1/5/26,2,150.00,Payment on Invoice #1042,4\n"
                                "2/1/26,1,500.00,Cash sale,1\n"
                                "3/31/26,2,20.25,Payment on Invoice #1043,5\n");
    EXPECT_EQ(run({"check"}).code, 0);
}

// Jan 1 to Mar 15 covers expenses 1, 2 and 4 and the income record, so 4 flags change. Dearchiving
// Feb 1 to Dec 31 covers expenses 2, 3 and 4 and the income record, but expense 3 was never
// archived, so only 3 flags change and the Jan 1 expense stays hidden.
TEST_F(BulkCommandsTest, ArchiveAndDearchiveFlagTheRangesRecords) {
    const auto before = files();
    const ToolRun asked = run({"archive", "--from", "2026-01-01", "--through", "2026-03-15"});
    EXPECT_EQ(asked.code, 1);
    EXPECT_EQ(asked.err, "plrtool: this archives the 3 expense and 1 income records dated "
                         "2026-01-01 through 2026-03-15 (the flag of 4 of them changes)\nNothing "
                         "was changed; add --yes to go ahead.\n");
    EXPECT_TRUE(files() == before);

    const ToolRun archived =
        run({"archive", "--from", "2026-01-01", "--through", "2026-03-15", "--yes"});
    EXPECT_EQ(archived.out, "Archived the 3 expense and 1 income records dated 2026-01-01 "
                            "through 2026-03-15; the flag of 4 of them changed.\n");
    EXPECT_EQ(listed("expense"), "Date,Acc#,Fol#,Check#,Amount,Paid To,RecNo\n"
                                 "7/1/26,5,1,0,100.00,Payee,3\n");
    EXPECT_EQ(listed("income"), "Date,Folder,Amount,Description,RecNo\n");

    const ToolRun restored =
        run({"dearchive", "--from", "2026-02-01", "--through", "2026-12-31", "--yes"});
    EXPECT_EQ(restored.out, "De-archived the 3 expense and 1 income records dated 2026-02-01 "
                            "through 2026-12-31; the flag of 3 of them changed.\n");
    EXPECT_EQ(listed("expense"), "Date,Acc#,Fol#,Check#,Amount,Paid To,RecNo\n"
                                 "2/1/26,7,1,0,100.00,Payee,4\n"
                                 "3/15/26,5,1,0,33.33,Payee,2\n"
                                 "7/1/26,5,1,0,100.00,Payee,3\n");
    EXPECT_EQ(run({"check"}).code, 0);
}

TEST_F(BulkCommandsTest, RefusalsSayWhyAndChangeNothing) {
    writePayments(dir / "lumbo");
    fs::create_directories(dir / "empty");
    // Starts from a valid rate-change and replaces only the options named in changed. It always
    // adds --yes, so each refusal is tested on a run that would otherwise write.
    const auto rate = [](std::vector<std::pair<std::string, std::string>> changed) {
        std::vector<std::pair<std::string, std::string>> options = {{"--account", "5"},
                                                                    {"--old", "0.5"},
                                                                    {"--new", "0.6"},
                                                                    {"--from", "2026-01-01"},
                                                                    {"--through", "2026-06-30"}};
        for (auto& [option, value] : options)
            for (const auto& [newOption, newValue] : changed)
                if (option == newOption)
                    value = newValue;
        std::vector<std::string> args = {"rate-change"};
        for (const auto& [option, value] : options)
            args.insert(args.end(), {option, value});
        args.push_back("--yes");
        return args;
    };
    const auto import = [&](const std::string& file, const std::string& folder = "2") {
        return std::vector<std::string>{
            "import-payments", "--file",    file, "--from",   "2026-01-01", "--through",
            "2026-03-31",      "--account", "4",  "--folder", folder,       "--yes"};
    };
    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // Some expected messages stop short of their full text, which HasSubstr allows. ".5" is
    // refused as equal to "0.5". The overflow case is 100 × 99999 / 0.0001 = 99999000000.00.
    const std::vector<Refusal> refusals = {
        {rate({{"--old", "0"}, {"--new", "0"}}), "RATES MUST BE NON-ZERO\n"},
        {rate({{"--old", "0.5"}, {"--new", ".5"}}), "RATES MUST NOT BE EQUAL\n"},
        {rate({{"--from", "2026-07-01"}}), "Beginning date must be on or before end date.\n"},
        {rate({{"--old", "abc"}}), "'abc' is not a rate like 0.575\n"},
        {rate({{"--old", "0.12345"}}), "the rate 0.12345 has more than four decimals\n"},
        {rate({{"--new", "123456"}}), "the rate 123456 has more than the five places before the "
                                      "decimal point (sign included) that the rate field holds\n"},
        {rate({{"--account", "9"}}),
         "there is no expense account 9 (plrtool account list --kind E lists them)\n"},
        {rate({{"--account", "3"}}), "there is no expense account 3"},
        {rate({{"--through", "2085-12-31"}, {"--from", "1985-01-01"}}),
         "1985-01-01 is outside 1986 to 2085"},
        {rate({{"--old", "0.0001"}, {"--new", "99999"}}),
         "The expense of 1/1/26 (record 1, amount 100.00) would become 99999000000.00, more "
         "than an amount can hold.\nNothing was changed.\n"},
        {import((dir / "empty").string()),
         (dir / "empty").string() + "\nis not a valid Lumbo Payment file. Try again.\n"},
        {import((dir / "gone" / "pmt.dbf").string()),
         "Unable to Open " + (dir / "gone" / "pmt.dbf").string() + "\npmt.dbf does not exist"},
        {import((dir / "lumbo").string(), "9"),
         "there is no folder 9 (plrtool folder list lists them)\n"},
        {{"archive", "--from", "2026-02-30", "--through", "2026-03-01", "--yes"},
         "'2026-02-30' is not a date like 2026-03-31\n"},
        {{"dearchive", "--from", "2026-01-01", "--through", "2086-01-01", "--yes"},
         "2086-01-01 is outside 1986 to 2085"},
    };
    // One snapshot before all refusals, compared once after the loop, shows that none of them
    // wrote anything.
    const auto before = files();
    for (const Refusal& r : refusals) {
        const ToolRun refused = run(r.args);
        EXPECT_EQ(refused.code, 1) << testing::PrintToString(r.args);
        EXPECT_THAT(refused.err, HasSubstr("plrtool: " + r.message))
            << testing::PrintToString(r.args);
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_TRUE(files() == before);
}

TEST_F(BulkCommandsTest, ATableAnotherProgramHasOpenIsRefusedByName) {
    writePayments(dir / "lumbo");
    struct Case {
        const char* table;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"EXP5",
         {"rate-change", "--account", "5", "--old", "0.5", "--new", "0.6", "--from", "2026-01-01",
          "--through", "2026-06-30", "--yes"}},
        {"INC5",
         {"import-payments", "--file", (dir / "lumbo").string(), "--from", "2026-01-01",
          "--through", "2026-03-31", "--account", "4", "--folder", "2", "--yes"}},
        {"INC5", {"archive", "--from", "2026-01-01", "--through", "2026-06-30", "--yes"}},
    };
    const auto before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Built inside the loop, so each case gets its own OtherProgram holding the named table.
        // The archive case expects the refusal to name INC5.
        test::OtherProgram other(books, c.table, 0);
        const ToolRun refused = run(c.args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.err, "plrtool: cannot open " + std::string(c.table) + ".dbf: " + c.table +
                                   ".dbf is in use by another program\n");
    }
    EXPECT_TRUE(files() == before);
}

} // namespace
} // namespace plr::cli

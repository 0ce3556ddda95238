// The payment import on a small INC5 and payment files made for each test (fields in
// another order than the other program's, and extra ones): which earlier imports the import
// replaces, the income records it writes, the payment files it refuses before changing
// anything, a disk that fills up half way (the import is put back), and where it finds the
// payment file.
#include "../ledger/WriteFault.h"
#include "Books.h"

#include "../data/OtherProgram.h"
#include "data/History.h"
#include "data/xbase/Code4.h"
#include "ledger/LedgerTexts.h"
#include "tools/PaymentImport.h"

#include <fstream>

namespace plr {
namespace {

namespace fs = std::filesystem;
using test::Income;

// Parses the dialog's date texts, such as " 1/ 1/26", into dates.
const Locale locale = Locale::Default();

struct PaymentRecord {
    // Stored as YYYYMMDD; an empty text leaves the date blank.
    std::string date; // PDATE as stored
    std::string amount;
    std::string invoice;
    bool deleted = false;
};

// The import has to find its fields by name: IVNO comes first, and CUSTNO and NOTE are fields the
// import does not use.
std::vector<xbase::FieldDef> paymentFields() {
    return {{"IVNO", 'C', 12},
            {"CUSTNO", 'N', 6},
            {"PAMT", 'N', 12, 2},
            {"PDATE", 'D', 8},
            {"NOTE", 'C', 20}};
}

// Creates pmt.dbf in dir with the given fields; a value is written only when its field exists, so
// a test can leave out PAMT or IVNO.
fs::path writePaymentFile(const fs::path& dir, const std::vector<PaymentRecord>& records,
                          const std::vector<xbase::FieldDef>& fields = paymentFields()) {
    xbase::Code4 code4(dir);
    xbase::Data4* data = code4.create("pmt", fields);
    for (const PaymentRecord& r : records) {
        data->appendBlank();
        for (const auto& [name, value] : {std::pair{"PDATE", r.date},
                                          {"PAMT", r.amount},
                                          {"IVNO", r.invoice},
                                          {"NOTE", std::string("paid in cash")}})
            if (xbase::Field4* field = data->field(name))
                field->assign(value);
        data->code4().errorCode(); // the fields a test leaves out
        // The record is marked deleted after its fields are filled, so a deleted payment still has
        // a date and an amount inside the range.
        if (r.deleted)
            data->markDeleted();
    }
    code4.closeAll();
    return dir / "pmt.dbf";
}

// Between 1/1/26 and 3/31/26 lie 1042, A-7, 902 (deleted) and 123456789012; 900 and 901 lie just
// outside. So three payments are imported: "  1042" loses its spaces, and the 12-digit invoice is
// cut to "#1234567890".
const std::vector<PaymentRecord> payments = {
    {"20260101", "100.00", "  1042"},   {"20260331", "250.50", "A-7"},
    {"20251231", "10.00", "900"},       {"20260401", "20.00", "901"},
    {"20260210", "75.25", "902", true}, {"20260211", "12.00", "123456789012"},
};

// Earlier income: entered by hand, imported in and out of the range, imported and deleted.
const std::vector<Income> earlierIncome = {
    {"20260201", 3, "500.00", "Cash sale"},
    {"20260115", 3, "40.00", "Payment on Invoice #77", true},
    {"20260415", 3, "60.00", "Payment on Invoice #78", true},
    {"20260120", 4, "30.00", "Payment on Invoice #79", true, 1, false, true},
    {"20260331", 4, "5.00", "Payment on Invoice #80", true, 1, true},
};

// The texts are padded the way the dialog's boxes and lists hold them.
PaymentImportFields firstQuarter(const char* account = "   4 - Consulting",
                                 const char* folder = "   2 - Jobs") {
    return {" 1/ 1/26", " 3/31/26", account, folder};
}

class PaymentImportTest : public test::BooksTest {
  protected:
    // Import as the dialog does it, from the file's path to the end; true when it ran to its
    // end (the dialog then closes).
    bool import(const fs::path& file, const PaymentImportFields& fields) {
        Database db(dir.path());
        OpenINC5(db);
        OpenFOLDER(db);
        OpenACCI(db);
        bool done = false;
        if (auto request = ReadPaymentImportFields(file, fields, locale, messages))
            if (auto read = ReadPayments(db, *request, messages))
                done = RunPaymentImport(db, *read, progress, messages);
        // Read before closing, because db is gone once import returns.
        packOnExit = db.PackOnExit;
        db.Code4Handle.closeAll();
        return done;
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& message : messages.shown)
            texts.push_back(message.text);
        return texts;
    }

    test::TestDir payDir;
    test::ProgressRecorder progress;
    bool packOnExit = false;
};

TEST_F(PaymentImportTest, ReplacesTheRangesEarlierImportsByThePaymentsOfTheRange) {
    test::AddIncome(dir.path(), earlierIncome);
    const fs::path file = writePaymentFile(payDir.path(), payments);
    EXPECT_TRUE(import(file, firstQuarter()));
    // In the range, the earlier imports #77 (account 3) and #80 become marked deleted whatever
    // their account; #79 was already deleted. The hand-entered sale and #78 of 4/15 stay as they
    // were, and the three payments are appended in account 4, folder 2.
    EXPECT_EQ(test::ReadIncome(dir.path()),
              (std::vector<Income>{
                  {"20260201", 3, "500.00", "Cash sale"},
                  {"20260115", 3, "40.00", "Payment on Invoice #77", true, 1, false, true},
                  {"20260415", 3, "60.00", "Payment on Invoice #78", true},
                  {"20260120", 4, "30.00", "Payment on Invoice #79", true, 1, false, true},
                  {"20260331", 4, "5.00", "Payment on Invoice #80", true, 1, true, true},
                  {"20260101", 4, "100.00", "Payment on Invoice #1042", true, 2},
                  {"20260331", 4, "250.50", "Payment on Invoice #A-7", true, 2},
                  {"20260211", 4, "12.00", "Payment on Invoice #1234567890", true, 2},
              }));
    // Records were marked deleted, so the tables are to be packed when the program ends.
    EXPECT_TRUE(packOnExit);
    EXPECT_TRUE(messages.shown.empty());
    // The exact sequence of progress steps: the dialog is shown with its title, steps of percent
    // follow, and it is hidden at the end.
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"show Loading Payments", "20", "40", "60",
                                                        "80", "100", "16", "33", "100", "hide "}));
    EXPECT_EQ(test::Problems(dir.path()), "");
}

TEST_F(PaymentImportTest, ImportingTheRangeAgainIntoAnotherAccountAndFolderMovesItsPayments) {
    const fs::path file = writePaymentFile(payDir.path(), payments);
    ASSERT_TRUE(import(file, firstQuarter()));
    // The second import marks the first import's three records deleted and adds the same payments
    // again in account 3, folder 1.
    ASSERT_TRUE(import(file, firstQuarter("   3 - Sales", "   1 - Shop")));
    EXPECT_EQ(test::ReadIncome(dir.path()),
              (std::vector<Income>{
                  {"20260101", 4, "100.00", "Payment on Invoice #1042", true, 2, false, true},
                  {"20260331", 4, "250.50", "Payment on Invoice #A-7", true, 2, false, true},
                  {"20260211", 4, "12.00", "Payment on Invoice #1234567890", true, 2, false, true},
                  {"20260101", 3, "100.00", "Payment on Invoice #1042", true, 1},
                  {"20260331", 3, "250.50", "Payment on Invoice #A-7", true, 1},
                  {"20260211", 3, "12.00", "Payment on Invoice #1234567890", true, 1},
              }));
}

TEST_F(PaymentImportTest, ARangeWithoutPaymentsStillRemovesItsEarlierImports) {
    test::AddIncome(dir.path(), earlierIncome);
    const fs::path file = writePaymentFile(payDir.path(), payments);
    // No payment is dated 4/2 through 4/30 (901 is dated 4/1), yet #78 of 4/15 is marked deleted.
    EXPECT_TRUE(import(file, {"4/2/26", "4/30/26", "   4 - Consulting", "   2 - Jobs"}));
    EXPECT_EQ(test::ReadIncome(dir.path()),
              (std::vector<Income>{
                  {"20260201", 3, "500.00", "Cash sale"},
                  {"20260115", 3, "40.00", "Payment on Invoice #77", true},
                  {"20260415", 3, "60.00", "Payment on Invoice #78", true, 1, false, true},
                  {"20260120", 4, "30.00", "Payment on Invoice #79", true, 1, false, true},
                  {"20260331", 4, "5.00", "Payment on Invoice #80", true, 1, true},
              }));
}

TEST_F(PaymentImportTest, AReversedRangeRemovesAndLoadsNothing) {
    test::AddIncome(dir.path(), earlierIncome);
    const fs::path file = writePaymentFile(payDir.path(), payments);
    const test::FileBytes before = test::ReadFiles(dir.path());
    // A range that ends before it starts passes the dialog's checks (see the end of
    // ImportsFirstStepsRefuseWithTheDialogsTexts), but the import leaves every file byte for byte
    // as it was and asks for no pack.
    EXPECT_TRUE(import(file, {"3/31/26", "1/1/26", "   4 - Consulting", "   2 - Jobs"}));
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
    EXPECT_FALSE(packOnExit);
}

TEST_F(PaymentImportTest, APaymentWithoutADateIsDatedToday) {
    const fs::path file = writePaymentFile(payDir.path(), {{"", "9.99", "77"}});
    // The range holds only 3/15/26, the date the payment gets when its PDATE is blank.
    ASSERT_TRUE(import(file, {"3/15/26", "3/15/26", "   3 - Sales", "   1 - Shop"}));
    EXPECT_EQ(test::ReadIncome(dir.path()),
              (std::vector<Income>{{"20260315", 3, "9.99", "Payment on Invoice #77", true}}));
}

TEST_F(PaymentImportTest, ThePaymentFileIsOnlyRead) {
    const fs::path file = writePaymentFile(payDir.path(), payments);
    const test::FileBytes before = test::ReadFiles(payDir.path());
    // Compares the write time as well as the bytes, because rewriting the same bytes would still
    // change the time.
    const auto written = fs::last_write_time(file);
    ASSERT_TRUE(import(file, firstQuarter()));
    EXPECT_TRUE(test::ReadFiles(payDir.path()) == before);
    EXPECT_EQ(fs::last_write_time(file), written);
}

TEST_F(PaymentImportTest, TheDefaultPathIsTakenInTheDataDirectory) {
    writePaymentFile(dir.path(), {{"20260105", "1.50", "5"}});
    // The name is relative and in a different case from the pmt.dbf on disk; it is looked up in
    // the data directory.
    ASSERT_TRUE(import("Pmt.dbf", firstQuarter()));
    EXPECT_EQ(test::ReadIncome(dir.path()),
              (std::vector<Income>{{"20260105", 4, "1.50", "Payment on Invoice #5", true, 2}}));
}

TEST_F(PaymentImportTest, AFileThatCannotBeImportedWholeChangesNothing) {
    const std::vector<xbase::FieldDef> textAmount = {
        {"PDATE", 'D', 8}, {"IVNO", 'C', 12}, {"PAMT", 'C', 12}};
    struct Case {
        const char* what;
        std::vector<PaymentRecord> records;
        std::vector<xbase::FieldDef> fields;
        std::string problem; // after the path
    };
    // Record numbers count from 1 in the file's order. In the "no amount" case, "n/a" lies outside
    // the range and goes unreported, so record 2's "12x.50" is the one named.
    const Case cases[] = {
        {"no amount field",
         {{"20260105", "", "5"}},
         {{"PDATE", 'D', 8}, {"IVNO", 'C', 12}},
         "cannot be imported: it has no field PAMT."},
        {"no invoice field",
         {{"20260105", "1.00", ""}},
         {{"PDATE", 'D', 8}, {"PAMT", 'N', 10, 2}},
         "cannot be imported: it has no field IVNO."},
        {"a date that is no date",
         {{"20260105", "1.00", "5"}, {"20261345", "2.00", "6"}},
         paymentFields(),
         "cannot be imported: record 2 has the date \"20261345\" in PDATE, which is no date."},
        {"an amount of the range that is no amount",
         {{"20251231", "n/a", "4"}, {"20260105", "12x.50", "5"}},
         textAmount,
         "cannot be imported: record 2 has \"12x.50\" in PAMT, which is no amount."},
        {"an amount too large for an income record",
         {{"20260105", "12345678.90", "5"}},
         paymentFields(),
         "cannot be imported: record 1 has the amount 12345678.90, more than an income amount "
         "can hold."},
    };
    test::AddIncome(dir.path(), earlierIncome);
    const test::FileBytes before = test::ReadFiles(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDir files;
        // Each case gets its own directory, since every payment file is named pmt.dbf.
        const fs::path file = writePaymentFile(files.path(), c.records, c.fields);
        messages.shown.clear();
        EXPECT_FALSE(import(file, firstQuarter()));
        // One message: the file's path, then the problem, then "Nothing was changed.", joined by
        // CRLF.
        EXPECT_EQ(shown(), (std::vector<std::string>{file.string() + "\r\n" + c.problem +
                                                     "\r\nNothing was changed."}));
        // The same bytes as before the loop, so no failed case left anything behind.
        EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
    }
}

TEST_F(PaymentImportTest, AnAmountOutsideTheRangeIsNotRead) {
    // The "n/a" dated 12/31/25 lies outside the range and is never parsed, so the import goes
    // through.
    const fs::path file =
        writePaymentFile(payDir.path(), {{"20251231", "n/a", "4"}, {"20260105", "12.50", "5"}},
                         {{"PDATE", 'D', 8}, {"IVNO", 'C', 12}, {"PAMT", 'C', 12}});
    ASSERT_TRUE(import(file, firstQuarter()));
    EXPECT_EQ(test::ReadIncome(dir.path()),
              (std::vector<Income>{{"20260105", 4, "12.50", "Payment on Invoice #5", true, 2}}));
}

TEST_F(PaymentImportTest, AFileThatCannotBeOpenedChangesNothing) {
    test::AddIncome(dir.path(), earlierIncome);
    const test::FileBytes before = test::ReadFiles(dir.path());

    // Neither the file nor its directory exists.
    const fs::path missing = payDir / "gone" / "pmt.dbf";
    EXPECT_FALSE(import(missing, firstQuarter()));

    const fs::path cut = writePaymentFile(payDir.path(), payments);
    // Cutting 10 bytes leaves the header's count of 6 records, but the file now holds only 5 whole
    // ones.
    fs::resize_file(cut, fs::file_size(cut) - 10);
    EXPECT_FALSE(import(cut, firstQuarter()));

    test::TestDir held;
    const fs::path heldFile = writePaymentFile(held.path(), payments);
    {
        // Holds the payment file open until the block ends, so the import finds it in use.
        test::OtherProgram other(held.path(), "pmt", 1);
        EXPECT_FALSE(import(heldFile, firstQuarter()));
    }
    EXPECT_EQ(
        shown(),
        (std::vector<std::string>{
            "Unable to Open " + missing.string() + "\r\npmt.dbf does not exist in " +
                missing.parent_path().string(),
            "Unable to Open " + cut.string() +
                "\r\npmt.dbf is damaged: its header counts 6 records but the file holds 5 "
                "(the file was cut short)",
            "Unable to Open " + heldFile.string() + "\r\npmt.dbf is in use by another program",
        }));
    // None of the three failures touched the data directory.
    EXPECT_TRUE(test::ReadFiles(dir.path()) == before);
}

// Only the dialog's first step runs here; each refusal shows exactly one message.
TEST_F(PaymentImportTest, ImportsFirstStepsRefuseWithTheDialogsTexts) {
    struct Case {
        const char* what;
        fs::path file;
        PaymentImportFields fields;
        MsgType type;
        std::string_view message;
    };
    const Case cases[] = {
        {"no payment file", "", firstQuarter(), MsgType::Information, ChoosePaymentFileMessage},
        {"no payment file and no date",
         "",
         {"", "", "", ""},
         MsgType::Information,
         ChoosePaymentFileMessage},
        {"a date that is no date",
         "pmt.dbf",
         {"2/30/26", "3/31/26", "   4 - C", "   2 - J"},
         MsgType::Warning,
         ConversionFailedMessage},
        {"no account selected", "pmt.dbf", firstQuarter(""), MsgType::Warning,
         ConversionFailedMessage},
        {"a folder typed into the box", "pmt.dbf", firstQuarter("   4 - C", "Jobs"),
         MsgType::Warning, ConversionFailedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        // With no file chosen, the information message is shown even when the dates are blank too,
        // so the file is checked before the dates.
        EXPECT_EQ(ReadPaymentImportFields(c.file, c.fields, locale, messages), std::nullopt);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].type, c.type);
        EXPECT_EQ(messages.shown[0].text, c.message);
    }
    // A reversed range is not refused here; AReversedRangeRemovesAndLoadsNothing shows what the
    // import does with it.
    EXPECT_TRUE(ReadPaymentImportFields("pmt.dbf", {"3/31/26", "1/1/26", "   4 - C", "   2 - J"},
                                        locale, messages));
}

// The imported income of the first quarter that is live: what one whole import leaves.
std::vector<Income> firstQuarterImports(const fs::path& dir) {
    std::vector<Income> imported;
    for (const Income& income : test::ReadIncome(dir))
        if (income.imported && !income.deleted && income.date <= "20260331" &&
            income.date >= "20260101")
            imported.push_back(income);
    return imported;
}

const std::vector<Income> importedFirstQuarter = {
    {"20260101", 4, "100.00", "Payment on Invoice #1042", true, 2},
    {"20260331", 4, "250.50", "Payment on Invoice #A-7", true, 2},
    {"20260211", 4, "12.00", "Payment on Invoice #1234567890", true, 2},
};

TEST_F(PaymentImportTest, ADiskFullForAMomentStopsTheImportWhichChangesNothingAndCanRunAgain) {
    test::AddIncome(dir.path(), earlierIncome);
    const std::vector<Income> before = test::ReadIncome(dir.path());
    const fs::path file = writePaymentFile(payDir.path(), payments);
    Database db(dir.path());
    OpenINC5(db);
    OpenFOLDER(db);
    OpenACCI(db);
    // The tables stay open and read is kept, so the same import can be run again after the
    // failure.
    const auto read =
        ReadPayments(db, *ReadPaymentImportFields(file, firstQuarter(), locale, messages), messages);
    ASSERT_TRUE(read);
    {
        // The date stamp, two deletions and one appended record reach the file; then one
        // write fails.
        test::WriteFault full(dir / "INC5.dbf", 4, 1);
        EXPECT_FALSE(RunPaymentImport(db, *read, progress, messages));
    }
    // The failure is reported by one message, and the progress is hidden afterwards.
    EXPECT_EQ(shown(), (std::vector<std::string>{std::string(ImportFailedMessage)}));
    EXPECT_EQ(progress.steps.back(), "hide ");
    EXPECT_EQ(test::ReadIncome(dir.path()), before) << "what it had done is put back";

    // The dialog shows again, its tables open: Import once more finishes the job.
    ASSERT_TRUE(RunPaymentImport(db, *read, progress, messages));
    db.Code4Handle.closeAll();
    EXPECT_EQ(firstQuarterImports(dir.path()), importedFirstQuarter);
    EXPECT_EQ(test::Problems(dir.path()), "");
}

TEST_F(PaymentImportTest, ADiskThatStaysFullEndsTheProgramAndTheNextStartPutsTheImportBack) {
    test::AddIncome(dir.path(), earlierIncome);
    const std::vector<Income> before = test::ReadIncome(dir.path());
    const fs::path file = writePaymentFile(payDir.path(), payments);
    {
        Database db(dir.path());
        OpenINC5(db);
        OpenFOLDER(db);
        OpenACCI(db);
        const auto read = ReadPayments(
            db, *ReadPaymentImportFields(file, firstQuarter(), locale, messages), messages);
        ASSERT_TRUE(read);
        // With no count, every write to INC5.dbf after the first four keeps failing.
        test::WriteFault full(dir / "INC5.dbf", 4);
        // A write that keeps failing must throw FatalError; returning normally fails the test.
        try {
            RunPaymentImport(db, *read, progress, messages);
            ADD_FAILURE() << "the import went on";
        } catch (const FatalError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "INC5.dbf cannot be written: the disk is full\r\n\r\n" +
                          std::string(kPutBackAtNextStart));
        }
    }
    // A fresh Database plays the next start; RecoverUnfinished returns the message it shows for
    // each operation it undoes.
    Database next(dir.path());
    EXPECT_EQ(RecoverUnfinished(next),
              std::vector<std::string>{
                  "The last payment import was not finished and has been undone."});
    EXPECT_EQ(test::ReadIncome(dir.path()), before);
    EXPECT_EQ(test::Problems(dir.path()), "");

    // After the recovery, a normal import gives the same three records as one that was never
    // interrupted.
    ASSERT_TRUE(import(file, firstQuarter()));
    EXPECT_EQ(firstQuarterImports(dir.path()), importedFirstQuarter);
}

// ---- Finding the payment file ------------------------------------------------------------------

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "";
}

TEST(PaymentFileTest, TheDefaultIsTheFirstPaymentFileFoundWhateverTheCaseOfItsName) {
    struct Case {
        const char* what;
        std::vector<const char*> files; // under the test's directory: data/ and root/
        std::string expected;           // "root/..." under the test's directory, or as shown
    };
    // The order searched is the data directory, then root/vyn_bus, then root/vyn, ignoring the
    // case of the names. In the data directory the result is the bare relative "Pmt.dbf", and a
    // directory or a file with another extension does not count.
    const Case cases[] = {
        {"in the data directory", {"data/PMT.DBF", "root/vyn_bus/pmt.dbf"}, "Pmt.dbf"},
        {"in /vyn_bus before /vyn",
         {"root/VYN_BUS/Pmt.Dbf", "root/vyn/pmt.dbf"},
         "root/VYN_BUS/Pmt.Dbf"},
        {"in /vyn", {"root/vyn_bus/other.dbf", "root/vyn/pmt.dbf"}, "root/vyn/pmt.dbf"},
        {"a directory named pmt.dbf is no payment file", {"root/vyn/pmt.dbf/x"}, ""},
        {"nowhere", {"data/pmt.ntx"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDir top;
        fs::create_directories(top / "data");
        fs::create_directories(top / "root");
        for (const char* file : c.files)
            touch(top / file);
        const fs::path found = DefaultPaymentFile(top / "data", top / "root");
        // An expected path beginning "root/" becomes absolute under the test's directory;
        // otherwise it is compared as written, where "" means no file was found.
        EXPECT_EQ(found, c.expected.starts_with("root/") ? top / c.expected : fs::path(c.expected));
    }
}

TEST(PaymentFileTest, ADirectoryHoldsAPaymentFileWhenItHasPmtDbfInAnyCase) {
    test::TestDir top;
    touch(top / "a" / "PMT.DBF");
    touch(top / "b" / "payments.dbf");
    // Returns the name as it is on disk, case included; a directory without the file, or one that
    // does not exist, gives nullopt.
    EXPECT_EQ(PaymentFileIn(top / "a"), top / "a" / "PMT.DBF");
    EXPECT_EQ(PaymentFileIn(top / "b"), std::nullopt);
    EXPECT_EQ(PaymentFileIn(top / "c"), std::nullopt);
    EXPECT_EQ(NotValidPaymentFileMessage("/home/u/x.dbf"),
              "/home/u/x.dbf\r\nis not a valid Lumbo Payment file. Try again.");
}

} // namespace
} // namespace plr

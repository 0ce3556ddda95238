/*
 * These tests exercise the income and expense entry screens: listing records under a folder
 * filter, the text of each list cell and each combo item, turning typed fields into the record
 * buffer, and saving, editing and deleting records. The fixture writes accounts and folders to
 * fresh data files and fixes the clock so that new records get a known date. Each test appends its
 * own records, then opens the kind's tables through the EntryKindRow before calling the function
 * under test. Failed conversions throw ConversionError and must leave db.IncBuf and db.ExpBuf
 * unchanged.
 */
#include "ledger/Entries.h"

#include "../data/DataFiles.h"
#include "LedgerData.h"
#include "TestDir.h"
#include "data/Convert.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

using test::FieldValues;
using test::ScriptedMessages;

// An income record: date (DTOS), folder, amount, archived.
test::TestRecord Income(std::string date, int folder, double amount, bool archive = false,
                        bool deleted = false) {
    // INCACC is always 1 and the description is always the same, so only date, folder, amount and
    // the two flags vary between records.
    return {{{"INCDATE", date},
             {"INCACC", "1"},
             {"FOLNO", std::to_string(folder)},
             {"INCAMT", std::to_string(amount)},
             {"INCDESC", "Lawn care"},
             {"ARCHIVE", archive ? "T" : "F"}},
            deleted};
}

// The amount is always 10 and the record is never deleted.
test::TestRecord Expense(std::string date, int account, int folder, bool archive = false) {
    return {{{"EXPDATE", date},
             {"ACCNO", std::to_string(account)},
             {"FOLNO", std::to_string(folder)},
             {"AMOUNT", "10"},
             {"ARCHIVE", archive ? "T" : "F"}}};
}

class EntriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::CreateDataFiles(dir.path());
        test::AddAccounts(dir.path(), "ACCI", {{1, "Sales"}, {3, "Old", true, true}, {7, "Fees"}});
        test::AddAccounts(dir.path(), "ACC", {{2, "Fuel"}, {5, "Tools"}});
        test::AddFolders(dir.path(), {{1, "Main"}, {2, "Job A"}, {4, "Job C"}});
        // A fixed clock makes Now() predictable, so a new record's date can be compared exactly.
        SetClockForTesting([] { return EncodeDate(2026, 12, 12) + 0.5; });
    }
    // Passing nullptr puts the real clock back for the tests that follow.
    void TearDown() override { SetClockForTesting(nullptr); }

    // Opens every table of the kind, lists it, hands the current row index back through the
    // pointer and closes everything, so each case starts from freshly opened files.
    std::vector<long> listed(const EntryKindRow& kind, int filter, long choice, int* current) {
        kind.openAll(db);
        const EntryList list = ListEntries(db, kind, filter, choice);
        *current = list.current;
        db.Code4Handle.closeAll();
        return list.recNos;
    }

    // dir is declared before db, so the directory exists before db is constructed from its path.
    test::TestDir dir;
    Database db{dir.path()};
    Locale locale;
};

TEST_F(EntriesTest, IncomeListShowsTheFilteredFolderWithoutArchivedOrDeletedRecordsByDate) {
    // Records 1 to 6: record 3 is archived and record 4 is deleted, so neither may appear. Records
    // 5 and 6 share a date.
    test::AppendRecords(dir.path(), "INC5",
                        {Income("20260305", 2, 1), Income("20260101", 1, 2),
                         Income("20260201", 2, 3, true), Income("20260110", 2, 4, false, true),
                         Income("20260105", 2, 5), Income("20260105", 1, 6)});
    struct Case {
        int filter;
        long choice;
        std::vector<long> rows;
        int current;
    } cases[] = {
        {-1, 0, {2, 5, 6, 1}, 3}, // all folders, the last (latest) row current
        {2, 0, {5, 1}, 1},
        {2, 5, {5, 1}, 0}, // the chosen record current
        {2, 6, {5, 1}, 0}, // chosen but in another folder: the first row
        {4, 0, {}, 0},     // nothing in the folder
        {2, -1, {5, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << ", choice " << c.choice);
        int current = -1;
        EXPECT_EQ(listed(IncomeEntries, c.filter, c.choice, &current), c.rows);
        EXPECT_EQ(current, c.current);
    }
}

TEST_F(EntriesTest, ExpensesOfOneDateAreListedByAccount) {
    // Record 4 is archived. Record 3 has the earliest date and comes first; on Jan 5, account 2
    // (record 2) comes before account 5 (record 1).
    test::AppendRecords(dir.path(), "EXP5",
                        {Expense("20260105", 5, 1), Expense("20260105", 2, 1),
                         Expense("20260104", 9, 1), Expense("20260105", 2, 2, true)});
    int current = -1;
    EXPECT_EQ(listed(ExpenseEntries, -1, 0, &current), (std::vector<long>{3, 2, 1}));
}

// The income cells are m/d/yy date, folder, amount right-aligned in 12 places with a thousands
// separator, description padded to 30, and record number. The expense cells add account and check
// number.
TEST_F(EntriesTest, RowTextsFollowTheListsColumns) {
    test::AppendRecords(dir.path(), "INC5", {Income("20260305", 2, 1234.5)});
    test::AppendRecords(dir.path(), "EXP5",
                        {{{{"EXPDATE", "20261101"},
                           {"ACCNO", "5"},
                           {"FOLNO", "4"},
                           {"CHECKNO", "123"},
                           {"AMOUNT", "-12.3"},
                           {"PAYTO", "Hardware store"}}}});
    IncomeEntries.openAll(db);
    EXPECT_EQ(EntryCells(db, IncomeEntries, 1, locale),
              (std::vector<std::string>{"3/5/26", "2", "    1,234.50",
                                        "Lawn care                     ", "1", ""}));
    db.Code4Handle.closeAll();
    ExpenseEntries.openAll(db);
    EXPECT_EQ(EntryCells(db, ExpenseEntries, 1, locale),
              (std::vector<std::string>{"11/1/26", "5", "4", "123", "      -12.30",
                                        "Hardware store                ", "1"}));
    EXPECT_EQ(IncomeEntries.columns.size(), 6u);
    EXPECT_EQ(ExpenseEntries.columns[ExpenseEntries.recNoColumn].heading, "RecNo");
}

// Month 13 cannot be decoded, so the cell shows the stored text rather than throwing.
TEST_F(EntriesTest, AStoredDateThatIsNoDateIsListedAsStored) {
    test::AppendRecords(dir.path(), "INC5", {Income("20261345", 1, 1)});
    IncomeEntries.openAll(db);
    EXPECT_EQ(EntryCells(db, IncomeEntries, 1, locale).front(), "20261345");
}

// Account 3 is marked ("Old") and is left out. Items are the number right-aligned in 4 places, " -
// " and the name padded to 30 characters.
TEST_F(EntriesTest, ComboItemsAreTheLiveRecordsAsStoredInNumberOrder) {
    IncomeEntries.openAll(db);
    const std::vector<std::string> accounts = AccountItems(db, IncomeAccounts);
    EXPECT_EQ(accounts, (std::vector<std::string>{"   1 - Sales                         ",
                                                  "   7 - Fees                          "}));
    const std::vector<std::string> folders = FolderItems(db);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[2], "   4 - Job C                         ");
    EXPECT_EQ(ItemNumber(accounts[1]), 7);
    EXPECT_EQ(ItemIndex(accounts, 7), 1);
    // Asking for an account that is not offered gives index 0 rather than an error.
    EXPECT_EQ(ItemIndex(accounts, 3), 0) << "a number not offered: the first item";
    EXPECT_THROW(ItemNumber(""), ConversionError) << "no item selected";
}

// The leading spaces in the amount and around the description test that reading the fields trims
// them.
EntryFields IncomeFields() {
    EntryFields fields;
    fields.date = "12/3/26";
    fields.amount = "  1234.50";
    fields.accountItem = "   7 - Fees";
    fields.folderItem = "   2 - Job A";
    fields.description = "  Spring cleanup  ";
    return fields;
}

EntryFields ExpenseFields() {
    EntryFields fields;
    fields.date = "1/2/95";
    fields.amount = "   -12.30";
    fields.accountItem = "   5 - Tools";
    fields.folderItem = "   4 - Job C";
    fields.checkNo = "     123";
    fields.payTo = "Hardware store";
    fields.memo = "rake";
    return fields;
}

// start with -1 and save with record 0 append a new record. A second Database reads the file
// itself, which shows the record is on disk without any close. The description comes back trimmed
// and padded to its 30-character field.
TEST_F(EntriesTest, SavedRecordsHoldWhatWasTypedAndReachTheFileAtOnce) {
    IncomeEntries.openAll(db);
    IncomeEntries.start(db, -1);
    ReadEntryFields(db, IncomeEntries, IncomeFields(), locale);
    ScriptedMessages messages;
    const long recNo = SaveEntry(db, IncomeEntries, 0, messages);
    EXPECT_EQ(recNo, 1);

    Database reader(dir.path());
    OpenINC5(reader);
    LoadINC5(reader);
    IncomeRecord expected;
    expected.IncAcc = 7;
    expected.IncDate = EncodeDate(2026, 12, 3);
    expected.IncDesc = "Spring cleanup                ";
    expected.IncAmt = 1234.5;
    expected.FolNo = 2;
    EXPECT_EQ(reader.IncBuf, expected);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EntriesTest, TwoDigitYearsAreStoredInTheCenturyWindow) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"1/2/95", "19950102"},
                 {"3/4/30", "20300304"},
                 {"12/31/86", "19861231"},
                 {"1/1/85", "20850101"}};
    ExpenseEntries.openAll(db);
    ScriptedMessages messages;
    for (const Case& c : cases) {
        ExpenseEntries.start(db, -1);
        EntryFields fields = ExpenseFields();
        fields.date = c.typed;
        ReadEntryFields(db, ExpenseEntries, fields, locale);
        SaveEntry(db, ExpenseEntries, 0, messages);
        EXPECT_EQ(db.EXP5.ExpDate->str(), c.stored) << c.typed;
    }
}

TEST_F(EntriesTest, EditingKeepsTheImportFlagAndClearsArchive) {
    test::AppendRecords(dir.path(), "INC5",
                        {{{{"INCDATE", "20260101"},
                           {"INCACC", "1"},
                           {"FOLNO", "1"},
                           {"INCAMT", "5"},
                           {"INCIMP", "T"},
                           {"ARCHIVE", "T"}}}});
    IncomeEntries.openAll(db);
    LoadEntry(db, IncomeEntries, 1);
    ReadEntryFields(db, IncomeEntries, IncomeFields(), locale);
    ScriptedMessages messages;
    // Saving with record 1 rewrites that record; a count of 1 afterwards shows nothing was
    // appended.
    EXPECT_EQ(SaveEntry(db, IncomeEntries, 1, messages), 1);
    db.Code4Handle.closeAll();
    OpenINC5(db);
    LoadINC5(db);
    // The import flag survives the edit while archive is cleared.
    EXPECT_TRUE(db.IncBuf.IncImp);
    EXPECT_FALSE(db.IncBuf.Archive);
    EXPECT_EQ(db.INC5.data->recCount(), 1);
}

TEST_F(EntriesTest, AFieldThatDoesNotConvertLeavesTheBufferAsItWas) {
    struct Case {
        const char* what;
        EntryFields (*fields)();
        void (*spoil)(EntryFields&);
    } cases[] = {
        {"no account chosen", IncomeFields, [](EntryFields& f) { f.accountItem.clear(); }},
        {"no folder chosen", ExpenseFields, [](EntryFields& f) { f.folderItem.clear(); }},
        {"a date that is none", IncomeFields, [](EntryFields& f) { f.date = "13/45/26"; }},
        {"a blank date", ExpenseFields, [](EntryFields& f) { f.date = "  /  /  "; }},
        {"letters in the amount", IncomeFields, [](EntryFields& f) { f.amount = "  12a.00"; }},
        {"an amount too big for its field", IncomeFields, [](EntryFields& f) { f.amount = "1e9"; }},
        {"a blank check number", ExpenseFields, [](EntryFields& f) { f.checkNo = "        "; }},
        {"a negative check number", ExpenseFields, [](EntryFields& f) { f.checkNo = "-1"; }},
        {"a nine-digit check number", ExpenseFields,
         [](EntryFields& f) { f.checkNo = "123456789"; }},
        {"a payee longer than its field", ExpenseFields,
         [](EntryFields& f) { f.payTo = std::string(31, 'x'); }},
        {"a description longer than its field", IncomeFields,
         [](EntryFields& f) { f.description = std::string(31, 'x'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kind is chosen by comparing function pointers, so income cases use IncomeEntries and
        // expense cases use ExpenseEntries.
        const EntryKindRow& kind = c.fields == IncomeFields ? IncomeEntries : ExpenseEntries;
        // Folder 2 gives the buffers non-default contents to compare against.
        kind.start(db, 2);
        const IncomeRecord income = db.IncBuf;
        const ExpenseRecord expense = db.ExpBuf;
        EntryFields fields = c.fields();
        c.spoil(fields);
        EXPECT_THROW(ReadEntryFields(db, kind, fields, locale), ConversionError);
        EXPECT_EQ(db.IncBuf, income);
        EXPECT_EQ(db.ExpBuf, expense);
    }
}

TEST_F(EntriesTest, AddAnotherKeepsDateAccountAndFolder) {
    ExpenseEntries.openAll(db);
    ExpenseEntries.start(db, 4);
    ReadEntryFields(db, ExpenseEntries, ExpenseFields(), locale);
    const ExpenseRecord saved = db.ExpBuf;
    // Only date, account and folder are kept from the saved record; every other field returns to
    // its default, as in a fresh ExpenseRecord.
    ExpenseEntries.clearForAnother(db);
    ExpenseRecord expected;
    expected.ExpDate = saved.ExpDate;
    expected.AccNo = saved.AccNo;
    expected.FolNo = saved.FolNo;
    EXPECT_EQ(db.ExpBuf, expected);
}

TEST_F(EntriesTest, NewRecordsStartTodayInTheFilteredFolder) {
    // Folder 3 is used without checking that it exists, and the account starts at 0.
    IncomeEntries.start(db, 3);
    EXPECT_EQ(db.IncBuf.IncDate, Now());
    EXPECT_EQ(db.IncBuf.FolNo, 3);
    EXPECT_EQ(db.IncBuf.IncAcc, 0);
    ExpenseEntries.start(db, -1);
    // With no filter (-1) the new record's folder is -1 too.
    EXPECT_EQ(db.ExpBuf.FolNo, -1);
    EXPECT_EQ(db.ExpBuf.CheckNo, 0);
}

TEST_F(EntriesTest, DeleteMarksTheRecordAndAsksForAPackAtExit) {
    test::AppendRecords(dir.path(), "EXP5", {Expense("20260105", 5, 1), Expense("20260106", 5, 1)});
    ExpenseEntries.openAll(db);
    // The record is only marked deleted; PackOnExit leaves removing it until exit, and the list
    // already skips it.
    DeleteEntry(db, ExpenseEntries, 1);
    EXPECT_TRUE(db.PackOnExit);
    EXPECT_EQ(ListEntries(db, ExpenseEntries, -1, 0).recNos, (std::vector<long>{2}));
    db.Code4Handle.closeAll();
    EXPECT_EQ(test::Problems(dir.path()), "");
}

TEST(CheckNumberExit, RightAlignsTheNumberInEightPlaces) {
    // Leading and trailing spaces are dropped and the digits are right-aligned in eight places. An
    // empty field cannot convert and throws.
    EXPECT_EQ(CheckNumberExit("123     "), "     123");
    EXPECT_EQ(CheckNumberExit("       0"), "       0");
    EXPECT_EQ(CheckNumberExit("  42    "), "      42");
    EXPECT_THROW(CheckNumberExit(""), ConversionError);
    // The test is on the minus sign, so -0.00 counts as negative although its value is zero.
    EXPECT_TRUE(AmountLooksNegative("    -0.00"));
    EXPECT_FALSE(AmountLooksNegative("    12.00"));
}

} // namespace
} // namespace plr

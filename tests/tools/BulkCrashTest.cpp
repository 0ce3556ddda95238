// A process running a bulk operation is killed at moments spread over the operation's run.
// The next start rolls the operation back: every table then holds exactly what it held
// before the operation, or what the whole operation made of it when the kill came after its
// end. Every table opens with its index tags, every table and index file checks out sound,
// and running the operation again completes it.
#include "Books.h"

#include "../data/TableSnapshot.h"
#include "data/History.h"
#include "data/Convert.h"
#include "tools/Archive.h"
#include "tools/PaymentImport.h"
#include "tools/RateChange.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::Expense;
using test::Income;

constexpr int kRecords = 20000;
constexpr int kRounds = 12;
const Locale locale = Locale::Default();

std::string dtos(int dayAfter2025) {
    return DateToDTOS(EncodeDate(2025, 1, 1) + dayAfter2025);
}

std::string cents(long value) {
    return FormatNumber("%.2f", static_cast<double>(value) / 100, locale);
}

// The files of a directory copied with their modification times, so that the index files
// stay trusted by their tables.
void copyBooks(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path copy = to / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        fs::last_write_time(copy, fs::last_write_time(entry.path()));
    }
}

// Runs work in a child process and kills it delay after the child has begun; true when the
// kill came before the work was done.
bool killedDuring(const std::function<void()>& work, Clock::duration delay) {
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(ends[0]);
        char begun = 'b';
        if (write(ends[1], &begun, 1) != 1)
            _exit(2);
        try {
            work();
        } catch (...) {
            _exit(3);
        }
        char done = 'd';
        _exit(write(ends[1], &done, 1) == 1 ? 0 : 2);
    }
    close(ends[1]);
    char begun = 0;
    if (read(ends[0], &begun, 1) != 1)
        throw std::runtime_error("the child did not begin");
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    char done = 0;
    const bool finished = read(ends[0], &done, 1) == 1;
    close(ends[0]);
    if (!finished && !WIFSIGNALED(status))
        throw std::runtime_error("the child failed with " + std::to_string(WEXITSTATUS(status)));
    return !finished;
}

// What the program does before a command: every table opens with its tags (one a killed
// process left half-written is built anew).
void openEveryTable(const fs::path& dir) {
    Database db(dir);
    OpenACC(db);
    OpenACCI(db);
    OpenFOLDER(db);
    OpenEXP5(db);
    OpenINC5(db);
    db.Code4Handle.closeAll();
}

// One operation on a data directory, and the checks after it was killed and after a run
// of its own. The first run on the untouched books gives the outcome a whole run has.
class BulkCrashTest : public test::BooksTest {
  protected:
    using Operation = std::function<void(const fs::path&)>;
    using Check = std::function<void(const fs::path&)>;

    void killRepeatedly(const Operation& operation, const Check& afterKill,
                        const Check& afterRerun) {
        const fs::path pristine = dir.path();
        const fs::path reference = work / "reference";
        copyBooks(pristine, reference);
        const auto started = Clock::now();
        operation(reference);
        const Clock::duration whole = Clock::now() - started;
        reached = reference;
        const test::TablesSnapshot before = test::SnapshotTables(pristine);
        const test::TablesSnapshot after = test::SnapshotTables(reference);

        int killed = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const fs::path books = work / "round";
            copyBooks(pristine, books);
            killed += killedDuring([&] { operation(books); }, whole * round / kRounds) ? 1 : 0;
            {
                Database next(books);
                RecoverUnfinished(next);
            }
            const test::TablesSnapshot found = test::SnapshotTables(books);
            ASSERT_TRUE(found == before || found == after) << test::Differences(before, found);
            ASSERT_NO_THROW(openEveryTable(books));
            EXPECT_EQ(test::Problems(books), "");
            afterKill(books);
            operation(books);
            EXPECT_EQ(test::Problems(books), "");
            afterRerun(books);
            if (HasFailure())
                return;
        }
        EXPECT_GE(killed, kRounds / 2); // most kills fell inside the operation
    }

    test::TestDir work;
    fs::path reached; // the books after a whole run
};

TEST_F(BulkCrashTest, ARateChangeKilledLeavesEachAmountAsItWasOrRescaled) {
    std::vector<Expense> expenses;
    for (int i = 0; i < kRecords; ++i)
        expenses.push_back({dtos(i * 7 % 700), i % 3 == 0 ? 7 : 5, cents(1000 + i % 977 * 137)});
    test::AddExpenses(dir.path(), expenses);
    const RateChange change{5, 0.8, 1.1, {EncodeDate(2025, 6, 1), EncodeDate(2026, 5, 31)}};
    const auto apply = [&](const fs::path& books) {
        Database db(books);
        OpenACC(db);
        OpenEXP5(db);
        test::ScriptedMessages none;
        if (!ApplyRateChange(db, change, locale, none))
            throw std::runtime_error("refused");
        db.Code4Handle.closeAll();
    };
    std::vector<Expense> rescaled;
    killRepeatedly(
        apply,
        [&](const fs::path& books) {
            if (rescaled.empty())
                rescaled = test::ReadExpenses(reached);
            const std::vector<Expense> found = test::ReadExpenses(books);
            ASSERT_EQ(found.size(), expenses.size());
            for (std::size_t i = 0; i < found.size(); ++i)
                ASSERT_TRUE(found[i] == expenses[i] || found[i] == rescaled[i])
                    << "record " << i + 1 << ": " << testing::PrintToString(found[i]);
        },
        [](const fs::path&) {});
    // The whole run rescaled the account's expenses of the range and nothing else.
    long changed = 0;
    for (std::size_t i = 0; i < expenses.size(); ++i) {
        const bool inRange = expenses[i].account == 5 && expenses[i].date >= "20250601" &&
                             expenses[i].date <= "20260531";
        changed += rescaled[i].amount != expenses[i].amount ? 1 : 0;
        EXPECT_EQ(rescaled[i].amount != expenses[i].amount, inRange) << i;
    }
    EXPECT_GT(changed, kRecords / 4);
}

TEST_F(BulkCrashTest, AnImportKilledIsCompletedByImportingAgain) {
    std::vector<Income> income;
    for (int i = 0; i < kRecords; ++i)
        income.push_back(
            {dtos(i * 11 % 730), 3, cents(500 + i), "Entry " + std::to_string(i), i % 4 == 0});
    test::AddIncome(dir.path(), income);
    const fs::path payments = work / "lumbo";
    fs::create_directories(payments);
    {
        xbase::Code4 code4(payments);
        const std::vector<xbase::FieldDef> fields = {
            {"PDATE", 'D', 8}, {"PAMT", 'N', 10, 2}, {"IVNO", 'C', 8}};
        xbase::Data4* data = code4.create("pmt", fields);
        for (int i = 0; i < kRecords / 2; ++i) {
            data->appendBlank();
            data->field("PDATE")->assign(dtos(i * 13 % 730));
            data->field("PAMT")->assign(cents(100 + i));
            data->field("IVNO")->assign(std::to_string(5000 + i));
        }
        code4.closeAll();
    }
    const DateRange range{EncodeDate(2025, 4, 1), EncodeDate(2025, 12, 31)};
    const auto inRange = [](const std::string& date) {
        return date >= "20250401" && date <= "20251231";
    };
    const auto import = [&](const fs::path& books) {
        Database db(books);
        OpenINC5(db);
        OpenFOLDER(db);
        OpenACCI(db);
        test::ScriptedMessages none;
        const auto read = ReadPayments(db, {payments / "pmt.dbf", range, 4, 2}, none);
        NoProgress silent;
        if (!read || !RunPaymentImport(db, *read, silent, none))
            throw std::runtime_error("refused");
        db.Code4Handle.closeAll();
    };
    // One income record per payment of the range, in the payment file's order.
    std::vector<Income> loaded;
    for (int i = 0; i < kRecords / 2; ++i)
        if (inRange(dtos(i * 13 % 730)))
            loaded.push_back({dtos(i * 13 % 730), 4, cents(100 + i),
                              "Payment on Invoice #" + std::to_string(5000 + i), true, 2});
    const auto earlierImport = [&](const Income& record) {
        return record.imported && inRange(record.date);
    };
    killRepeatedly(
        import,
        [&](const fs::path& books) {
            const std::vector<Income> found = test::ReadIncome(books);
            ASSERT_GE(found.size(), income.size());
            for (std::size_t i = 0; i < income.size(); ++i) {
                Income kept = found[i];
                kept.deleted = income[i].deleted;
                ASSERT_EQ(kept, income[i]) << "record " << i + 1;
                ASSERT_TRUE(!found[i].deleted || earlierImport(income[i])) << "record " << i + 1;
            }
            ASSERT_LE(found.size() - income.size(), loaded.size());
            for (std::size_t i = income.size(); i < found.size(); ++i)
                ASSERT_EQ(found[i], loaded[i - income.size()]) << "record " << i + 1;
        },
        [&](const fs::path& books) {
            std::vector<Income> live;
            for (const Income& record : test::ReadIncome(books)) {
                if (record.deleted)
                    continue;
                if (earlierImport(record))
                    live.push_back(record);
                else
                    ASSERT_FALSE(record.imported && record.account == 4) << record.date;
            }
            EXPECT_EQ(live, loaded);
        });
}

TEST_F(BulkCrashTest, AnArchiveKilledIsCompletedByArchivingAgain) {
    std::vector<Expense> expenses;
    std::vector<Income> income;
    for (int i = 0; i < kRecords; ++i) {
        expenses.push_back({dtos(i * 7 % 730), 5, cents(i), 1, i % 5 == 0});
        income.push_back({dtos(i * 3 % 730), 3, cents(i), "Sale", false, 1, i % 7 == 0});
    }
    test::AddExpenses(dir.path(), expenses);
    test::AddIncome(dir.path(), income);
    const DateRange range{EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)};
    const auto archive = [&](const fs::path& books) {
        Database db(books);
        NoProgress silent;
        ArchiveRecords(db, ArchiveMode, range, silent);
    };
    // Every field as it was but the flag, which is either as it was or set in the range.
    const auto flaggedOrNot = [](const auto& found, const auto& before, bool done) {
        ASSERT_EQ(found.size(), before.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            auto unflagged = found[i];
            unflagged.archive = before[i].archive;
            ASSERT_EQ(unflagged, before[i]) << "record " << i + 1;
            const bool inRange = before[i].date <= "20251231";
            if (!inRange || !done)
                ASSERT_TRUE(found[i].archive == before[i].archive || inRange) << i + 1;
            else
                ASSERT_TRUE(found[i].archive) << "record " << i + 1;
        }
    };
    killRepeatedly(
        archive,
        [&](const fs::path& books) {
            flaggedOrNot(test::ReadExpenses(books), expenses, false);
            flaggedOrNot(test::ReadIncome(books), income, false);
        },
        [&](const fs::path& books) {
            flaggedOrNot(test::ReadExpenses(books), expenses, true);
            flaggedOrNot(test::ReadIncome(books), income, true);
        });
}

} // namespace
} // namespace plr

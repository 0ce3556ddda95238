// A writer process is killed at random moments while it appends, changes and deletes
// records, flushes, reopens, packs and rebuilds. Afterwards every table opens (index files
// the writer left half-written are found out and rebuilt), the two ledgers hold exactly
// what the writer had reported on file, give or take the one step it was in, and every
// table and index file checks out sound. Each round goes on from what the last one left.
#include "DataFiles.h"
#include "TestDir.h"
#include "data/Maintenance.h"
#include "data/Messages.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "data/xbase/Verify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The tables the writer fills, and the fields that make each of their records tell-tale.
struct Ledger {
    std::string_view table;
    std::string_view id; // a number no other record has (CheckNo, or the description)
    std::string_view amount;
    std::string_view date;
    std::string_view account;
};

constexpr Ledger ledgers[] = {
    {"EXP5", "CHECKNO", "AMOUNT", "EXPDATE", "ACCNO"},
    {"INC5", "INCDESC", "INCAMT", "INCDATE", "INCACC"},
};

const Ledger& ledgerOf(std::string_view table) {
    for (const Ledger& ledger : ledgers)
        if (ledger.table == table)
            return ledger;
    throw std::invalid_argument("no ledger " + std::string(table));
}

// What the writer puts into a record, as one text: id, amount in cents, date, account.
std::string valuesOf(xbase::Data4& data, const Ledger& ledger) {
    std::ostringstream text;
    text << std::stol(data.field(ledger.id)->str()) << ' '
         << std::llround(data.field(ledger.amount)->asDouble() * 100) << ' '
         << data.field(ledger.date)->str() << ' ' << data.field(ledger.account)->asInt();
    return text.str();
}

void storeValues(xbase::Data4& data, const Ledger& ledger, const std::string& values) {
    std::istringstream text(values);
    long id = 0, cents = 0;
    std::string date;
    int account = 0;
    text >> id >> cents >> date >> account;
    data.field(ledger.id)->assign(std::to_string(id));
    data.field(ledger.amount)->assignDouble(static_cast<double>(cents) / 100);
    data.field(ledger.date)->assign(date);
    data.field(ledger.account)->assignInt(account);
}

struct RecordState {
    bool deleted = false;
    std::string values;
    bool operator==(const RecordState&) const = default;
};

// The ledgers' records in record-number order.
using State = std::map<std::string, std::vector<RecordState>, std::less<>>;

std::string describe(const State& state) {
    std::ostringstream text;
    for (const auto& [table, records] : state) {
        text << table << ":";
        for (size_t r = 0; r < records.size(); ++r)
            text << " " << r + 1 << (records[r].deleted ? "*" : "") << "[" << records[r].values
                 << "]";
        text << "\n";
    }
    return text.str();
}

// One step of the writer, as it announces it before starting and confirms it once it is
// on file: "step KIND TABLE RECNO VALUES", then "done".
struct Step {
    char kind = 0; // append, change, delete, flush, reopen, pack, rebuild
    std::string table;
    long recNo = 0;
    std::string values;

    std::string line() const {
        return std::string("step ") + kind + " " + table + " " + std::to_string(recNo) + " " +
               values + "\n";
    }
    static Step parse(const std::string& line) {
        std::istringstream text(line.substr(5));
        Step step;
        text >> step.kind >> step.table >> step.recNo >> std::ws;
        std::getline(text, step.values);
        return step;
    }
};

void applyStep(State& state, const Step& step) {
    auto& records = state[step.table];
    switch (step.kind) {
    case 'a':
        records.push_back({false, step.values});
        break;
    case 'c':
        records.at(step.recNo - 1).values = step.values;
        break;
    case 'd':
        records.at(step.recNo - 1).deleted = true;
        break;
    case 'p':
        std::erase_if(records, [](const RecordState& r) { return r.deleted; });
        break;
    default:
        break; // flush, reopen and rebuild leave the records as they are
    }
}

// How often (per thousand steps) the writer packs a ledger and rebuilds all indexes, and
// whether it is killed at a random moment or right as a pack or rebuild gets under way.
struct Mix {
    unsigned packs;
    unsigned rebuilds;
    bool killInMaintenance;
};

// ---- The writer ---------------------------------------------------------------------------

class Writer {
  public:
    Writer(const fs::path& dir, unsigned seed, int round, Mix mix, int out)
        : db_(dir), random_(seed), round_(round), mix_(mix), out_(out) {}

    [[noreturn]] void run() {
        try {
            openAll();
            for (long serial = 0;; ++serial)
                perform(choose(serial));
        } catch (const std::exception& e) {
            say(std::string("error ") + e.what() + "\n");
        }
        _exit(1);
    }

  private:
    void say(const std::string& line) {
        if (write(out_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            _exit(2);
    }

    void openAll() {
        for (const TableSchema& schema : AllTables())
            reopen(schema.name);
    }

    void reopen(std::string_view table) {
        xbase::Data4* data = db_.Code4Handle.open(table);
        if (!data)
            throw std::runtime_error("cannot open " + db_.Code4Handle.errorText());
        open_[std::string(table)] = data;
    }

    unsigned below(unsigned bound) {
        return std::uniform_int_distribution<unsigned>(0, bound - 1)(random_);
    }

    Step choose(long serial) {
        const Ledger& ledger = ledgers[below(2)];
        Step step{'a', std::string(ledger.table), 0, ""};
        const long count = open_.at(step.table)->recCount();
        const unsigned roll = below(1000);
        const unsigned rebuilds = mix_.packs + mix_.rebuilds;
        if (roll < mix_.packs)
            step.kind = 'p';
        else if (roll < rebuilds)
            step.kind = 'r';
        else if (roll < rebuilds + 30)
            step.kind = 'f';
        else if (roll < rebuilds + 50)
            step.kind = 'o';
        else if (roll < rebuilds + 200 && count > 0)
            step.kind = 'd';
        else if (roll < rebuilds + 400 && count > 0)
            step.kind = 'c';
        if (step.kind == 'c' || step.kind == 'd')
            step.recNo = 1 + static_cast<long>(below(static_cast<unsigned>(count)));
        if (step.kind == 'a' || step.kind == 'c') {
            char date[16];
            std::snprintf(date, sizeof date, "%04u%02u%02u", 1990 + below(40), 1 + below(12),
                          1 + below(28));
            const long cents = static_cast<long>(below(199999999)) - 99999999;
            step.values = std::to_string(round_ * 100000L + serial) + " " + std::to_string(cents) +
                          " " + date + " " + std::to_string(below(10000));
        }
        return step;
    }

    // A changed record reaches the file when the table moves on: to its top here.
    void perform(const Step& step) {
        say(step.line());
        xbase::Data4* data = open_.at(step.table);
        const Ledger& ledger = ledgerOf(step.table);
        switch (step.kind) {
        case 'a':
            data->appendBlank();
            storeValues(*data, ledger, step.values);
            data->top();
            break;
        case 'c':
            data->go(step.recNo);
            storeValues(*data, ledger, step.values);
            data->top();
            break;
        case 'd':
            data->go(step.recNo);
            data->markDeleted();
            data->top();
            break;
        case 'f':
            data->flush();
            break;
        case 'o':
            data->close();
            reopen(step.table);
            break;
        case 'p':
            data->close();
            if (PackTable(db_, step.table))
                throw std::runtime_error("pack of " + step.table + " failed");
            reopen(step.table);
            break;
        case 'r':
            db_.Code4Handle.closeAll();
            RebuildIndexes(db_, false, progress_);
            openAll();
            break;
        }
        say("done\n");
    }

    Database db_;
    NoProgress progress_;
    std::mt19937 random_;
    int round_;
    Mix mix_;
    int out_;
    std::map<std::string, xbase::Data4*> open_;
};

// ---- The parent -----------------------------------------------------------------------------

// The writer's report, read as it comes.
class Report {
  public:
    explicit Report(int in) : in_(in) {}

    // Reads until the deadline, the end of the pipe, or a line for which stop holds.
    template <class Stop> void readUntil(Clock::time_point deadline, Stop stop) {
        while (!takeLines(stop)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0)
                return;
            pollfd p{in_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(in_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    void readToEnd() {
        readUntil(Clock::now() + std::chrono::seconds(10),
                  [](const std::string&) { return false; });
    }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    // Moves the complete lines read so far to lines_; true when stop held for one.
    template <class Stop> bool takeLines(Stop stop) {
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            lines_.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            if (stop(lines_.back()))
                return true;
        }
        return false;
    }

    int in_;
    std::string pending_;
    std::vector<std::string> lines_;
};

struct Outcome {
    State before; // every step the writer confirmed
    State after;  // and the one it had started
    std::string error;
    long steps = 0;
};

Outcome replay(State state, const std::vector<std::string>& lines) {
    Outcome outcome;
    std::optional<Step> started;
    for (const std::string& line : lines) {
        if (line.starts_with("step ")) {
            started = Step::parse(line);
        } else if (line == "done" && started) {
            applyStep(state, *started);
            started.reset();
            ++outcome.steps;
        } else if (line.starts_with("error ")) {
            outcome.error = line;
        }
    }
    outcome.before = state;
    if (started)
        applyStep(state, *started);
    outcome.after = state;
    return outcome;
}

State readLedgers(const fs::path& dir) {
    xbase::Code4 code4(dir);
    code4.readOnly(true);
    code4.autoOpen(false);
    State state;
    for (const Ledger& ledger : ledgers) {
        xbase::Data4* data = code4.open(ledger.table);
        if (!data)
            throw std::runtime_error(code4.errorText());
        auto& records = state[std::string(ledger.table)];
        for (int rc = data->top(); rc == xbase::r4success; rc = data->skip())
            records.push_back({data->deleted(), valuesOf(*data, ledger)});
    }
    return state;
}

class CrashSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override { test::CreateDataFiles(dir.path()); }

    // Starts a writer, kills it, and gives what it had reported.
    Outcome killWriterOnce(Mix mix, unsigned seed, int round, const State& known) {
        std::mt19937 random(seed);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        const pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0) {
            close(pipeEnds[0]);
            Writer(dir.path(), seed, round, mix, pipeEnds[1]).run();
        }
        close(pipeEnds[1]);
        Report report(pipeEnds[0]);
        if (mix.killInMaintenance) {
            report.readUntil(Clock::now() + std::chrono::seconds(3), [](const std::string& l) {
                return l.starts_with("step p") || l.starts_with("step r");
            });
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        } else {
            report.readUntil(Clock::now() + std::chrono::milliseconds(2 + random() % 40),
                             [](const std::string&) { return false; });
        }
        kill(pid, SIGKILL);
        report.readToEnd();
        close(pipeEnds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        Outcome outcome = replay(known, report.lines());
        if (!WIFSIGNALED(status) && outcome.error.empty())
            outcome.error = "the writer ended by itself";
        return outcome;
    }

    // Every table opens with all its tags; an index that no longer fits is rebuilt here.
    void expectTablesOpenWithTheirTags() {
        xbase::Code4 code4(dir.path());
        for (const TableSchema& schema : AllTables()) {
            xbase::Data4* data = code4.open(schema.name);
            ASSERT_NE(data, nullptr) << code4.errorText();
            for (const auto& tag : schema.tags)
                EXPECT_NE(data->tag(tag.name), nullptr)
                    << code4.errorText() << filesAndGroupLists();
        }
        code4.closeAll();
    }

    // The directory's files with their sizes and the group files' lists, for a failure.
    std::string filesAndGroupLists() {
        std::ostringstream text;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            text << "\n" << e.path().filename().string() << " " << e.file_size();
            if (e.path().extension() == ".cgp") {
                std::ifstream in(e.path());
                text << " [" << std::string(std::istreambuf_iterator<char>(in), {}) << "]";
            }
        }
        return text.str();
    }

    void expectAllFilesSound() {
        for (const TableSchema& schema : AllTables()) {
            const fs::path dbf =
                xbase::findFileIgnoringCase(dir.path(), std::string(schema.name) + ".dbf");
            for (const auto& problem : xbase::verifyTable(dbf))
                ADD_FAILURE() << problem.file << ": " << problem.message;
            for (const auto& tag : schema.tags) {
                const fs::path ntx = xbase::findFileIgnoringCase(dir.path(), tag.name + ".ntx");
                for (const auto& problem : xbase::verifyIndex(dbf, ntx, tag.expression))
                    ADD_FAILURE() << problem.file << ": " << problem.message;
            }
        }
    }

    // What the program does at start-up and in its commands.
    void expectProgramStarts() {
        Database db(dir.path());
        NoProgress progress;
        try {
            RebuildIndexes(db, true, progress);
            OpenACC(db);
            OpenACCI(db);
            OpenFOLDER(db);
            OpenEXP5(db);
            OpenINC5(db);
            OpenPLR1(db);
        } catch (const FatalError& e) {
            ADD_FAILURE() << e.what();
        }
        db.Code4Handle.closeAll();
    }

    // Kills a writer rounds times, each round going on from what the last one left, and
    // checks the files after each kill.
    void killWriterRepeatedly(Mix mix, int rounds) {
        State known = readLedgers(dir.path());
        long steps = 0;
        for (int round = 0; round < rounds; ++round) {
            const unsigned seed = 7919u * static_cast<unsigned>(round) + 17u;
            SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
            const Outcome outcome = killWriterOnce(mix, seed, round, known);
            ASSERT_EQ(outcome.error, "");
            steps += outcome.steps;

            expectTablesOpenWithTheirTags();
            const State found = readLedgers(dir.path());
            ASSERT_TRUE(found == outcome.before || found == outcome.after)
                << "on file:\n"
                << describe(found) << "confirmed:\n"
                << describe(outcome.before) << "with the step begun:\n"
                << describe(outcome.after);
            expectAllFilesSound();
            expectProgramStarts();
            if (HasFailure())
                return;
            known = found;
        }
        EXPECT_GT(steps, rounds); // the writer got work done before it was killed
    }

    test::TestDir dir;
};

TEST_F(CrashSafetyTest, KilledWhileEditingLeavesEveryConfirmedChangeAndSoundFiles) {
    killWriterRepeatedly({.packs = 3, .rebuilds = 0, .killInMaintenance = false}, 40);
}

TEST_F(CrashSafetyTest, KilledWhilePackingLeavesTheTableBeforeOrAfterThePack) {
    killWriterRepeatedly({.packs = 60, .rebuilds = 0, .killInMaintenance = true}, 20);
}

TEST_F(CrashSafetyTest, KilledWhileRebuildingIndexesLeavesEveryTagListed) {
    killWriterRepeatedly({.packs = 0, .rebuilds = 60, .killInMaintenance = true}, 20);
}

} // namespace
} // namespace plr

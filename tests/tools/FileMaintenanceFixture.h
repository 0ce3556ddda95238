// What the backup, restore, erase and upgrade tests share: data directories with a few
// records in every table, the files of a directory byte by byte, the records of a table,
// message boxes answered from a script, and file operations that fail the way a full disk
// or a read-only medium makes them fail.
#pragma once

#include "data/FileOps.h"
#include "data/Messages.h"

#include "../data/DataFiles.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plr::test {

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// Every file of the directory by name with its bytes; the staging directory is listed by
// its name when it is there.
std::map<std::string, std::string> DirectoryBytes(const std::filesystem::path& dir);

// The bytes of the five data tables and PLR1, by table name (files found ignoring case).
std::map<std::string, std::string> TableBytes(const std::filesystem::path& dir);

// The records of a table in record order, each as its fields' texts trimmed and joined by
// "|", a leading "*" for a record marked deleted. Fields by name, in the order given.
std::vector<std::string> Records(const std::filesystem::path& dir, std::string_view table,
                                 const std::vector<std::string>& fields);

// The six tables with their indexes and a few records in each; variant 1 and 2 give books
// that differ in every table but PLR1.
void MakeBooks(const std::filesystem::path& dir, int variant = 1);

// What the verifier finds wrong with the tables and index files of a data directory ("" when
// all is sound), after every table has been opened as the program opens it.
std::string BooksProblems(const std::filesystem::path& dir);

struct Shown {
    MsgType type;
    std::string text;
    MsgButtons buttons;
};

// Answers the questions in order; a message with only OK takes no answer. A question beyond
// the script fails the test and is answered Cancel. onShow runs before the answer is given
// (to put in "another disk").
class Answers final : public MessageSink {
  public:
    explicit Answers(std::vector<MsgResult> answers = {})
        : answers_(answers.begin(), answers.end()) {}
    MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) override;
    std::vector<std::string> texts() const;

    std::vector<Shown> shown;
    std::function<void(const Shown&)> onShow;

  private:
    std::deque<MsgResult> answers_;
};

// The system's file operations with faults put in: a copy to a file of a given name writes
// part of the file and fails with the given error number; a copy can also be made to write
// other bytes than it read, as a damaged medium would. Every call is logged.
class FaultyFiles : public FileOps {
  public:
    struct Fault {
        std::string target; // file name (without directory) of the copy's target
        int error;          // 0: the copy "succeeds" but changes a byte
        int times = 1;      // how many copies fail; then they succeed again
    };

    int copy(const std::filesystem::path& source, const std::filesystem::path& target) override;
    int sync(const std::filesystem::path& path) override;
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int remove(const std::filesystem::path& path) override;

    std::vector<Fault> faults;
    // "copy ACC.dbf ACC.bak.tmp", "rename ACC.bak.tmp ACC.bak", "sync ..", "remove .."
    std::vector<std::string> calls;
    // Runs before every call, with its number from 0 (the crash tests end the process here).
    std::function<void(int call)> beforeCall;

  private:
    void log(const std::string& call);
};

} // namespace plr::test

// Data directories for the account and folder tests: accounts, folders and transactions
// put in straight through the engine, read back in record order (deleted ones included),
// the soundness of every table and index file, and message boxes answered from a script.
#pragma once

#include "data/Messages.h"

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plr::test {

struct Account {
    int number;
    std::string description;
    bool flag = true;
    bool deleted = false;
    bool operator==(const Account&) const = default;
};

struct Folder {
    int number;
    std::string name;
    bool deleted = false;
    bool operator==(const Folder&) const = default;
};

// An income or expense record; id tells the records apart (stored as the amount).
struct Transaction {
    int id;
    int account;
    int folder;
    bool deleted = false;
    bool operator==(const Transaction&) const = default;
};

void AddAccounts(const std::filesystem::path& dir, std::string_view table,
                 const std::vector<Account>& accounts);
void AddFolders(const std::filesystem::path& dir, const std::vector<Folder>& folders);
void AddTransactions(const std::filesystem::path& dir, std::string_view table,
                     const std::vector<Transaction>& records);

std::vector<Account> ReadAccounts(const std::filesystem::path& dir, std::string_view table);
std::vector<Folder> ReadFolders(const std::filesystem::path& dir);
std::vector<Transaction> ReadTransactions(const std::filesystem::path& dir, std::string_view table);

// What the verifier finds wrong with the tables and their index files ("" when sound).
std::string Problems(const std::filesystem::path& dir);

struct ShownMessage {
    MsgType type;
    std::string text;
    MsgButtons buttons;
};

// Answers the questions in order; a message with only an OK button takes no answer. A
// question beyond the script fails the test and is answered Cancel or No.
class ScriptedMessages final : public MessageSink {
  public:
    explicit ScriptedMessages(std::vector<MsgResult> answers = {})
        : answers_(answers.begin(), answers.end()) {}
    MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) override;

    std::vector<ShownMessage> shown;

  private:
    std::deque<MsgResult> answers_;
};

} // namespace plr::test

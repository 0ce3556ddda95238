// plrtool income | expense list | add | delete: the selection lists and the entry dialogs
// of income and expense records on the command line, through the same steps as the
// dialogs' Save and Delete, so that a record added here has the bytes the dialog would
// have written.
#pragma once

#include "ledger/Entries.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace plr::cli {

// A text option of the add command and the dialog field it fills.
struct EntryTextOption {
    std::string_view option; // "--desc"
    std::string EntryFields::*field;
    std::string_view what; // names the field in refusals
    std::string_view help;
};

// What the commands of one kind add to the kind's core row.
struct EntryCommandRow {
    const EntryKindRow* kind;
    std::string_view summary;
    std::span<const EntryTextOption> texts;
    bool checkNumber; // the add command takes --check
};

extern const EntryCommandRow IncomeCommandRow;
extern const EntryCommandRow ExpenseCommandRow;

class EntryCommands {
  public:
    // Adds the commands to app; dir is read when a command runs.
    EntryCommands(CLI::App& app, const std::string& dir, const EntryCommandRow& row);

    bool chosen() const { return command_->parsed(); }
    bool writes() const { return chosen() && !list_->parsed(); }
    int run(std::ostream& out) const;

  private:
    void list(Database& db, std::ostream& out) const;
    void add(Database& db, std::ostream& out) const;
    void remove(Database& db, std::ostream& out) const;

    const std::string& dir_;
    const EntryCommandRow& row_;
    CLI::App* command_;
    CLI::App* list_;
    CLI::App* add_;
    CLI::App* delete_;

    std::string folder_;
    bool csv_ = false;
    std::string date_;
    std::string account_;
    std::string amount_;
    std::string checkNo_ = "0";
    EntryFields texts_; // the text options, as typed
    std::string recNo_;
    bool yes_ = false;
};

} // namespace plr::cli

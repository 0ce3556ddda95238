// plrtool account list | add | edit | delete: the account dialogs' work on the command
// line, for either chart of accounts (--kind E or I), with the dialogs' rules and checks.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace plr::cli {

class AccountCommands {
  public:
    // Adds the commands to app; dir is read when a command runs.
    AccountCommands(CLI::App& app, const std::string& dir);

    bool chosen() const { return command_->parsed(); }
    bool writes() const { return chosen() && !list_->parsed(); }
    int run(std::ostream& out) const;

  private:
    const std::string& dir_;
    CLI::App* command_;
    CLI::App* list_;
    CLI::App* add_;
    CLI::App* edit_;
    CLI::App* delete_;
    CLI::Option* description_ = nullptr; // of edit
    CLI::Option* flag_ = nullptr;        // of edit
    CLI::Option* newNumber_ = nullptr;   // of edit

    std::string kind_;
    std::string number_;
    std::string descriptionText_;
    std::string flagText_ = "yes";
    std::string newNumberText_;
    bool csv_ = false;
    bool yes_ = false;
};

} // namespace plr::cli

// plrtool folder list | add | edit | delete: the folder dialogs' work on the command line,
// with their rules and checks.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace plr::cli {

class FolderCommands {
  public:
    // Adds the commands to app; dir is read when a command runs.
    FolderCommands(CLI::App& app, const std::string& dir);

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
    CLI::Option* name_ = nullptr;      // of edit
    CLI::Option* newNumber_ = nullptr; // of edit

    std::string number_;
    std::string nameText_;
    std::string newNumberText_;
    bool csv_ = false;
    bool yes_ = false;
};

} // namespace plr::cli

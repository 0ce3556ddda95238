// plrtool backup | restore | erase | upgrade: the file maintenance of the main window on
// the command line, through the same core. Questions are answered on the command line
// (--yes, and erase's choice of tables); a prompt for another disk cannot be answered
// here and counts as Cancel. A failure is reported with every message the command gave, and
// leaves the data directory as it was.
#pragma once

#include "data/Progress.h"

#include <CLI/CLI.hpp>

#include <array>
#include <ostream>
#include <string>

namespace plr::cli {

class FileMaintenanceCommands {
  public:
    // Adds the commands to app; dir is read when a command runs.
    FileMaintenanceCommands(CLI::App& app, const std::string& dir);

    bool chosen() const;
    // Every command but backup changes the tables.
    bool writes() const { return chosen() && !backup_->parsed(); }
    int run(std::ostream& out, Progress& progress) const;

  private:
    int backup(std::ostream& out, Progress& progress) const;
    int restore(std::ostream& out, Progress& progress) const;
    int erase(std::ostream& out) const;
    int upgrade(std::ostream& out, Progress& progress) const;

    const std::string& dir_;
    CLI::App* backup_;
    CLI::App* restore_;
    CLI::App* erase_;
    CLI::App* upgrade_;

    std::string directory_;
    bool yes_ = false;
    // erase's flags, in the order of its steps: INC5, EXP5, ACCI, ACC, FOLDER.
    std::array<bool, 5> eraseTables_ = {};
};

} // namespace plr::cli

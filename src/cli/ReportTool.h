// plrtool report NAME: builds one of the program's reports over a period and a choice of
// folders, as the report commands of the main window do, and writes it as aligned text,
// tab-delimited text or CSV to standard output or a file, or its pages as PDF and a profit
// report's chart as PNG to a file.
#pragma once

#include "data/Progress.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace plr::cli {

class ReportTool {
  public:
    // Adds the command to app; dir is read when the command runs.
    ReportTool(CLI::App& app, const std::string& dir);

    bool chosen() const { return command_->parsed(); }
    int run(std::ostream& out, Progress& progress) const;

  private:
    const std::string& dir_;
    CLI::App* command_;

    std::string name_;
    std::string from_;
    std::string through_;
    std::string folders_ = "all";
    std::string account_;
    std::string format_ = "txt";
    std::string output_;
    int lines_ = 60;
};

} // namespace plr::cli

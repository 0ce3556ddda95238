// plrtool rate-change | import-payments | archive | dearchive: the bulk operations on the
// command line, through the same core functions as their dialogs. Without --yes a command
// says what it would change and writes nothing; the dialogs' refusals are its refusals. The
// tables are taken for this program alone while it works: a table another program has open
// is refused by name.
#pragma once

#include "data/Progress.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace plr::cli {

class BulkCommands {
  public:
    // Adds the commands to app; dir is read when a command runs.
    BulkCommands(CLI::App& app, const std::string& dir);

    bool chosen() const;
    int run(std::ostream& out, Progress& progress) const;

  private:
    void rateChange(std::ostream& out) const;
    void importPayments(std::ostream& out, Progress& progress) const;
    void archive(std::ostream& out, Progress& progress, bool archiving) const;

    const std::string& dir_;
    CLI::App* rateChange_;
    CLI::App* import_;
    CLI::App* archive_;
    CLI::App* deArchive_;

    std::string account_;
    std::string folder_;
    std::string oldRate_;
    std::string newRate_;
    std::string from_;
    std::string through_;
    std::string file_;
    bool yes_ = false;
};

} // namespace plr::cli

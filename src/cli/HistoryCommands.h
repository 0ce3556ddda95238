// plrtool history | undo: the journal of operations on the command line (data/History.h),
// and the roll-back of an unfinished operation that every command that writes does first.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace plr::cli {

class HistoryCommands {
  public:
    // Adds the commands to app; dir is read when a command runs.
    HistoryCommands(CLI::App& app, const std::string& dir);

    bool chosen() const { return history_->parsed() || undo_->parsed(); }
    bool writes() const { return undo_->parsed(); }
    int run(std::ostream& out) const;

  private:
    void list(std::ostream& out) const;
    void undo(std::ostream& out) const;

    const std::string& dir_;
    CLI::App* history_;
    CLI::App* undo_;
    bool csv_ = false;
    int entry_ = 0;
    bool yes_ = false;
};

// What the program's start does before anything else: the operations that a program died in
// the middle of are rolled back (the notices are printed, one per line). Nothing when the
// directory does not exist: the command refuses it itself.
void RecoverBeforeWriting(const std::string& dir, std::ostream& out);

// "512 B", "7.4 KB", "12.0 MB"
std::string SizeText(std::uint64_t bytes);

} // namespace plr::cli

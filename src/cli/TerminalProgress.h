// The progress of a long command as a one-line bar redrawn in place on a terminal.
#pragma once

#include "data/Progress.h"

#include <ostream>
#include <string>

namespace plr::cli {

class TerminalProgress final : public Progress {
  public:
    explicit TerminalProgress(std::ostream& terminal) : terminal_(terminal) {}
    void ShowProgress(bool visible, std::string_view text) override;
    void SetProgress(int percent) override;

  private:
    void draw();
    std::ostream& terminal_;
    std::string caption_;
    int percent_ = 0;
    bool visible_ = false;
};

} // namespace plr::cli

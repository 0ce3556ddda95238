// The progress box long operations report to. The main window implements it; the
// command-line tool draws a bar on a terminal; tests record the steps.
#pragma once

#include <string_view>

namespace plr {

class Progress {
public:
    virtual ~Progress() = default;
    // Makes the box visible or hidden with the text as its caption; the bar restarts at 0.
    virtual void ShowProgress(bool visible, std::string_view text) = 0;
    virtual void SetProgress(int percent) = 0;
};

// For callers that show no progress (the start-up rebuild, tests).
class NoProgress final : public Progress {
public:
    void ShowProgress(bool, std::string_view) override {}
    void SetProgress(int) override {}
};

} // namespace plr

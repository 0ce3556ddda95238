// The progress box while a report is built: "Building Report", and the share of the
// records read so far.
#pragma once

#include "data/Progress.h"

#include <string_view>

namespace plr {

class BuildProgress {
  public:
    static constexpr std::string_view kText = "Building Report";

    // Shows the box; total is the number of steps the whole build takes.
    BuildProgress(Progress& progress, long long total) : progress_(progress), total_(total) {
        progress_.ShowProgress(true, kText);
    }
    // A build stopped by an error does not leave the box up.
    ~BuildProgress() { Hide(); }
    BuildProgress(const BuildProgress&) = delete;
    BuildProgress& operator=(const BuildProgress&) = delete;

    // One more step done. The bar is told only when its percentage changes: a build over
    // millions of records would otherwise spend its time redrawing it.
    void Step() {
        ++done_;
        const int percent = static_cast<int>(done_ * 100 / total_);
        if (percent != shown_) {
            shown_ = percent;
            progress_.SetProgress(percent);
        }
    }

    void Hide() {
        if (visible_)
            progress_.ShowProgress(false, {});
        visible_ = false;
    }

  private:
    Progress& progress_;
    long long total_;
    long long done_ = 0;
    int shown_ = -1;
    bool visible_ = true;
};

} // namespace plr

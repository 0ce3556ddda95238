/*
 * Shows a captioned bar of 30 columns on one terminal line. Each change redraws the whole line in
 * place by returning to the line start and erasing it first, and hiding the bar only erases the
 * line.
 */
#include "TerminalProgress.h"

#include <algorithm>
#include <iomanip>

namespace plr::cli {

namespace {
constexpr int barWidth = 30;
constexpr const char* clearLine = "\r\x1b[K";
} // namespace

void TerminalProgress::ShowProgress(bool visible, std::string_view text) {
    visible_ = visible;
    caption_ = text;
    percent_ = 0;
    if (visible_)
        draw();
    else
        terminal_ << clearLine << std::flush;
}

void TerminalProgress::SetProgress(int percent) {
    percent_ = std::clamp(percent, 0, 100);
    if (visible_)
        draw();
}

void TerminalProgress::draw() {
    // Multiplying before dividing keeps the fraction: 50 percent gives 50 * 30 / 100 = 15 filled
    // columns.
    const int filled = percent_ * barWidth / 100;
    terminal_ << clearLine << caption_ << " [" << std::string(filled, '#')
              << std::string(barWidth - filled, ' ') << "] " << std::setw(3) << percent_ << '%'
              << std::flush;
}

} // namespace plr::cli

/*
 * ProgressCounter passes the walk's percentage to the progress box only when it changes, and
 * FitsNumberField tests a value by formatting it the way the table engine stores it.
 */
#include "tools/BulkSupport.h"

#include "data/xbase/KeyExpr.h"

#include <string>

namespace plr {

void ProgressCounter::step() {
    moveTo(counter_ + 1);
}

void ProgressCounter::moveTo(long counter) {
    counter_ = counter;
    // A total of zero or less keeps the percentage at 0. For example, 3 of 7 gives 300/7, which is
    // 42.
    const int percent = total_ > 0 ? static_cast<int>(counter_ * 100 / total_) : 0;
    if (percent == shown_)
        return;
    shown_ = percent;
    progress_.SetProgress(percent);
}

bool FitsNumberField(const xbase::Field4& field, double value) {
    // The buffer has exactly the field's width. Any asterisk formatNumber writes means the value
    // overflowed it.
    std::string stored(static_cast<std::size_t>(field.length()), ' ');
    xbase::formatNumber(value, field.length(), field.decimals(), stored.data());
    return stored.find('*') == std::string::npos;
}

} // namespace plr

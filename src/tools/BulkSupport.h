// What the bulk operations share: a date range, the progress of a walk, and the test that a
// new amount fits its numeric field.
#pragma once

#include "data/DateTime.h"
#include "data/Progress.h"
#include "data/xbase/Code4.h"

namespace plr {

// Both days included.
struct DateRange {
    DateTime from = 0;
    DateTime through = 0;

    bool holds(DateTime date) const { return from <= date && date <= through; }
};

// A walk's count as a share of its total, passed on to the progress box only when the
// percentage changes: the box repaints at every call, and a walk may take a million steps.
class ProgressCounter {
  public:
    ProgressCounter(Progress& progress, long total) : progress_(progress), total_(total) {}

    // The counter goes up by one, or to counter; the percentage is counter x 100 / total,
    // truncated.
    void step();
    void moveTo(long counter);

  private:
    Progress& progress_;
    long total_;
    long counter_ = 0;
    int shown_ = -1;
};

// The table engine writes a number its field cannot hold as asterisks, which read back as
// nothing: an amount that does not fit is lost. True when value, rounded to the field's
// decimals, fits its width.
bool FitsNumberField(const xbase::Field4& field, double value);

} // namespace plr

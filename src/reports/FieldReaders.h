// Fields the builders read from every record of a walk, read straight from the current
// record and remembered by their text: a walk in date order meets each date many times in
// a row, and every walk meets the same few folders over and over. The values are exactly
// those a record load gives.
#pragma once

#include "data/DateTime.h"
#include "data/xbase/Code4.h"
#include "reports/ReportRun.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plr {

// The date a date field holds, as DTOSToDate reads it. A blank date is not remembered: it
// reads as the time it is read.
class DateReader {
  public:
    explicit DateReader(const xbase::Field4& field) : field_(field) {}

    DateTime operator()() {
        const std::string_view text = field_.view();
        if (text == last_)
            return date_;
        date_ = DTOSToDate(text);
        if (text.find_first_not_of(' ') == std::string_view::npos)
            last_.clear();
        else
            last_.assign(text);
        return date_;
    }

  private:
    const xbase::Field4& field_;
    std::string last_;
    DateTime date_ = 0;
};

// Whether the folder of the current record is one of the run's selected folders.
class SelectedFolderTest {
  public:
    SelectedFolderTest(const ReportRun& run, const xbase::Field4& folder)
        : run_(run), folder_(folder) {}

    bool operator()() {
        const std::string_view text = folder_.view();
        for (const auto& [seenText, selected] : seen_) {
            if (seenText == text)
                return selected;
        }
        const bool selected = IsSelectedFolder(run_, folder_.asInt());
        // Past a few dozen folder texts a search would cost more than the number.
        if (seen_.size() < kRemembered)
            seen_.emplace_back(text, selected);
        return selected;
    }

  private:
    static constexpr std::size_t kRemembered = 32;
    const ReportRun& run_;
    const xbase::Field4& folder_;
    std::vector<std::pair<std::string, bool>> seen_;
};

} // namespace plr

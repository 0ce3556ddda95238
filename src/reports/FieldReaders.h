// Fields the builders read from every record of a walk, read straight from the current
// record and remembered by their text: a walk meets each date many times (in date order
// one after the other, in the file's order within a few weeks of each other), and every
// walk meets the same few folders over and over. The values are exactly those a record
// load gives. Texts of up to eight characters (the date and folder fields) are compared as
// one number.
#pragma once

#include "data/DateTime.h"
#include "data/xbase/Code4.h"
#include "reports/ReportRun.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace plr {

// A text of up to eight characters as one number; two texts of one length are equal when
// their numbers are.
inline std::uint64_t PackedText(std::string_view text) {
    std::uint64_t packed = 0;
    std::memcpy(&packed, text.data(), std::min(text.size(), sizeof packed));
    return packed;
}

// The date a date field holds, as DTOSToDate reads it. A blank date is not remembered: it
// reads as the time it is read.
class DateReader {
  public:
    explicit DateReader(const xbase::Field4& field) : field_(field) { slots_.fill({kBlank, 0}); }

    DateTime operator()() {
        const std::string_view text = field_.view();
        if (text.size() != sizeof(std::uint64_t))
            return DTOSToDate(text);
        const std::uint64_t packed = PackedText(text);
        Slot& slot = slots_[(packed * 0x9E3779B97F4A7C15) >> 56];
        if (slot.text == packed)
            return slot.date;
        const DateTime date = DTOSToDate(text);
        if (packed != kBlank)
            slot = {packed, date};
        return date;
    }

  private:
    struct Slot {
        std::uint64_t text;
        DateTime date;
    };
    // Eight blanks, which no slot ever remembers: an empty slot holds them.
    static constexpr std::uint64_t kBlank = 0x2020202020202020;

    const xbase::Field4& field_;
    std::array<Slot, 256> slots_; // by a hash of the text; a newer text takes the slot
};

// Whether the folder of the current record is one of the run's selected folders.
class SelectedFolderTest {
  public:
    SelectedFolderTest(const ReportRun& run, const xbase::Field4& folder)
        : run_(run), folder_(folder) {}

    bool operator()() {
        const std::string_view text = folder_.view();
        if (text.size() > sizeof(std::uint64_t))
            return IsSelectedFolder(run_, folder_.asInt());
        const std::uint64_t packed = PackedText(text);
        for (const auto& [seenText, selected] : seen_) {
            if (seenText == packed)
                return selected;
        }
        const bool selected = IsSelectedFolder(run_, folder_.asInt());
        // Past a few dozen folder texts a search would cost more than the number.
        if (seen_.size() < kRemembered)
            seen_.emplace_back(packed, selected);
        return selected;
    }

  private:
    static constexpr std::size_t kRemembered = 32;
    const ReportRun& run_;
    const xbase::Field4& folder_;
    std::vector<std::pair<std::uint64_t, bool>> seen_;
};

} // namespace plr

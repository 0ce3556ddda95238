// Archive and de-archive: the Archive flag of every income and expense record dated within a
// range set (archive) or cleared (de-archive). Records are never moved; the income and
// expense lists show only records whose flag is clear, reports ignore it.
#pragma once

#include "data/Journal.h"
#include "data/Locale.h"
#include "data/Messages.h"
#include "data/Progress.h"
#include "data/Tables.h"
#include "tools/BulkSupport.h"

#include <optional>
#include <string_view>

namespace plr {

// What differs between the two commands.
struct ArchiveModeRow {
    bool archive;
    std::string_view caption;   // the dialog's
    std::string_view fromLabel; // Label1
    std::string_view flag;      // the value written: "T" or "F"
    std::string_view verb;      // for plrtool: "archive" or "de-archive"
};

extern const ArchiveModeRow ArchiveMode;
extern const ArchiveModeRow DeArchiveMode;

inline constexpr std::string_view ArchivingProgress = "Archiving Data"; // in both modes

// The last complete fiscal year before today: from the start of the fiscal year before the
// current one to the day before the current one began. Throws as FiscalYearStart.
DateRange DefaultArchiveRange(DateTime today, const SetupRecord& setup);

// OK's check of one date field: CheckDateText (which shows "Invalid Date Entered" and gives
// nothing for a text that is no date), then the text read as a date.
std::optional<DateTime> ReadArchiveDate(std::string_view text, const Locale& locale,
                                        MessageSink& messages);

struct ArchiveCounts {
    long expenses = 0; // records of the range, flagged (or to be flagged) in each table
    long income = 0;
    long changed = 0; // of those, the records whose flag was not the mode's value

    bool operator==(const ArchiveCounts&) const = default;
};

// OK's work, after the dates were read (there is no check that the range is in order): both
// dates put into the century window, EXP5 and INC5 opened and walked in full in date order,
// the mode's value written to the Archive flag of every record of the range (a record that
// holds it already is left as it is); then all tables closed. One operation of the journal:
// it can be undone. The progress box shows "Archiving Data" over both tables together.
// Deleted records are not in the date tags and are not visited.
ArchiveCounts ArchiveRecords(Database& db, const ArchiveModeRow& mode, const DateRange& range,
                             Progress& progress);

// The archive or de-archive of a range (in the century window) as the history names it:
// "archive from 1/1/25 through 12/31/25 (120 income and expense records)".
Operation ArchiveOperation(const ArchiveModeRow& mode, const DateRange& range);

// The same walk without writing: what ArchiveRecords would flag.
ArchiveCounts CountArchiveRecords(Database& db, const ArchiveModeRow& mode, const DateRange& range);

} // namespace plr

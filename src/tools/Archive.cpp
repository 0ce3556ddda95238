#include "tools/Archive.h"

#include "data/Convert.h"
#include "data/FiscalYear.h"
#include "data/Journal.h"

#include <algorithm>

#include <string>

namespace plr {

const ArchiveModeRow ArchiveMode{
    .archive = true,
    .caption = "Archive Income & Expenses",
    .fromLabel = "Archive Data From:",
    .flag = "T",
    .verb = "archive",
};

const ArchiveModeRow DeArchiveMode{
    .archive = false,
    .caption = "De-Archive Income & Expenses",
    .fromLabel = "De-Archive Data From:",
    .flag = "F",
    .verb = "de-archive",
};

namespace {

// A table whose records carry a date and the Archive flag.
struct FlaggedTable {
    bool (*open)(Database&);
    xbase::Data4* (*data)(Database&);
    xbase::Field4* (*date)(Database&);
    xbase::Field4* (*flag)(Database&);
    long ArchiveCounts::*count;
};

// In the order they are walked.
const FlaggedTable flaggedTables[] = {
    {OpenEXP5, [](Database& db) { return db.EXP5.data; },
     [](Database& db) { return db.EXP5.ExpDate; }, [](Database& db) { return db.EXP5.Archive; },
     &ArchiveCounts::expenses},
    {OpenINC5, [](Database& db) { return db.INC5.data; },
     [](Database& db) { return db.INC5.IncDate; }, [](Database& db) { return db.INC5.Archive; },
     &ArchiveCounts::income},
};

// Walks both tables, in date order and in full; write then puts the mode's flag on the
// records of the range that do not hold it yet, kept in the journal first. Leaves the tables
// open.
ArchiveCounts walkTables(Database& db, const ArchiveModeRow& mode, const DateRange& range,
                         ProgressCounter& progress, bool write) {
    ArchiveCounts counts;
    for (const FlaggedTable& table : flaggedTables) {
        xbase::Data4& data = *table.data(db);
        const xbase::Field4& date = *table.date(db);
        xbase::Field4& flag = *table.flag(db);
        std::vector<long> toFlag;
        for (db.Rc = data.top(); db.Rc != xbase::r4eof; db.Rc = data.skip(1)) {
            progress.step();
            // The date is all the walk reads of a record, as the record buffer would load it.
            if (!range.holds(DTOSToDate(date.view())))
                continue;
            ++(counts.*table.count);
            // Writing the flag a record already holds would change no byte of it.
            if (flag.view() == mode.flag)
                continue;
            ++counts.changed;
            toFlag.push_back(data.recNo());
        }
        if (!write)
            continue;
        KeepInJournal(db, data, toFlag);
        // A range may hold most of the table: its flags go out in runs of records.
        data.holdWrites(true);
        std::sort(toFlag.begin(), toFlag.end());
        for (long recNo : toFlag) {
            db.Rc = data.go(recNo);
            flag.assign(mode.flag);
        }
    }
    return counts;
}

void openTables(Database& db) {
    for (const FlaggedTable& table : flaggedTables)
        table.open(db);
}

// The range moved into the century window, as stored dates are.
DateRange storedRange(const DateRange& range) {
    return {DTOSToDate(DateToDTOS(range.from)), DTOSToDate(DateToDTOS(range.through))};
}

} // namespace

Operation ArchiveOperation(const ArchiveModeRow& mode, const DateRange& range) {
    return {.what = std::string(mode.verb),
            .hasRange = true,
            .from = range.from,
            .through = range.through,
            .one = "income or expense record",
            .many = "income and expense records"};
}

DateRange DefaultArchiveRange(DateTime today, const SetupRecord& setup) {
    const DateTime currentStart = FiscalYearStart(setup, today);
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(currentStart, year, month, day);
    return {EncodeDate(year - 1, month, day), currentStart - 1};
}

std::optional<DateTime> ReadArchiveDate(std::string_view text, const Locale& locale,
                                        MessageSink& messages) {
    std::string checked(text);
    if (!CheckDateText(checked, locale, messages))
        return std::nullopt;
    return StrToDate(checked, locale);
}

ArchiveCounts ArchiveRecords(Database& db, const ArchiveModeRow& mode, const DateRange& range,
                             Progress& progress) {
    const DateRange stored = storedRange(range);
    openTables(db);
    long total = 0;
    for (const FlaggedTable& table : flaggedTables)
        total += table.data(db)->recCount();
    progress.ShowProgress(true, ArchivingProgress);
    ProgressCounter counter(progress, total);
    ArchiveCounts counts;
    RunOperation(db, ArchiveOperation(mode, stored), [&](JournalEntry&) {
        counts = walkTables(db, mode, stored, counter, true);
        db.Code4Handle.closeAll();
        return counts.changed;
    });
    progress.ShowProgress(false, "");
    return counts;
}

ArchiveCounts CountArchiveRecords(Database& db, const ArchiveModeRow& mode,
                                  const DateRange& range) {
    openTables(db);
    NoProgress silent;
    ProgressCounter counter(silent, 0);
    const ArchiveCounts counts = walkTables(db, mode, storedRange(range), counter, false);
    db.Code4Handle.closeAll();
    return counts;
}

} // namespace plr

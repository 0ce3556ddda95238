/*
 * Holds the helpers that every report run shares: the default period, the folder choice, the title
 * lines, the included-folders trailer and the closing step. Folder lookups go through FOLDER's
 * record pointer and db.Rc, so FolderName and AddIncludedFolders move FOLDER's current record.
 * ChooseFolders has to run before IsSelectedFolder, which reads SelectedFolders without checking
 * that it is set. ShowOrReportEmpty ends a run and frees the document in both of its branches.
 */
#include "reports/ReportRun.h"

#include "data/Convert.h"

#include <algorithm>

namespace plr {

namespace {

// Only spaces are stripped. An all-blank or empty text gives the empty string. Example: "  Home "
// gives first 2 and last 5, so the substring has length 4, "Home".
std::string Trimmed(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Seeks FOLDER for the folder number; true when the seek found a record (the return code
// is not end of file), which is then the current record.
bool SeekFolder(Database& db, int folNo) {
    // The key is the folder number padded to width 4 by PadLeft. The result code is kept in db.Rc,
    // where other code reads it.
    db.Rc = db.FOLDER.data->seek(KeyText(PadLeft(folNo, 4)));
    return db.Rc != 3;
}

} // namespace

void DefaultPeriod(ReportPeriod& period, DateTime today) {
    int year, month, day;
    DecodeDate(today, year, month, day);
    // December is handled on its own because month + 1 would be 13. Any other month ends one unit
    // before the first of the next month: April gives EncodeDate(year, 5, 1) - 1.
    period.PeriodFrom = EncodeDate(year, month, 1);
    period.PeriodThrough =
        month == 12 ? EncodeDate(year, 12, 31) : EncodeDate(year, month + 1, 1) - 1;
}

int MonthOf(DateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    return month;
}

bool ChooseFolders(ReportRun& run) {
    Database& db = run.db;
    // Reset first, so a run with no folders leaves SelectedFolders unset.
    run.SelectedFolders.reset();
    int count = 0;
    // Counts the records that are not deleted, walking FOLDER from the top until Rc reaches 3.
    for (db.Rc = db.FOLDER.data->top(); db.Rc != 3; db.Rc = db.FOLDER.data->skip(1)) {
        if (!db.FOLDER.data->deleted())
            ++count;
    }
    if (count == 0) {
        run.messages.show(MsgType::Information, "Create folders before running reports",
                          MsgButtons::Ok);
        return false;
    }
    if (count == 1) {
        db.Rc = db.FOLDER.data->top();
        LoadFOLDER(db);
        run.SelectedFolders = std::vector<int>{db.FolderBuf.FolNo};
        return true;
    }
    run.SelectedFolders = run.chooseFolders();
    // An empty choice is treated like a cancel, so the function returns false.
    if (run.SelectedFolders && run.SelectedFolders->empty())
        run.SelectedFolders.reset();
    return run.SelectedFolders.has_value();
}

bool IsSelectedFolder(const ReportRun& run, int folNo) {
    // Precondition: SelectedFolders must be set, because it is dereferenced without a check.
    const auto& folders = *run.SelectedFolders;
    return std::find(folders.begin(), folders.end(), folNo) != folders.end();
}

std::string FolderName(ReportRun& run, int folNo) {
    if (!SeekFolder(run.db, folNo))
        return {};
    return Trimmed(run.db.FOLDER.FolName->str());
}

std::vector<std::string> PeriodTitles(ReportRun& run, std::string_view reportName) {
    std::string first(reportName);
    // With one folder the name goes in front of the report name: "Home" and "Profit" give "Home
    // Profit". With more folders the trailer lists them instead.
    if (run.SelectedFolders && run.SelectedFolders->size() == 1)
        first = FolderName(run, run.SelectedFolders->front()) + " " + first;
    const Locale& locale = run.setup.locale;
    return {first, "for " + ShortDateText(run.period.PeriodFrom, locale) + " through " +
                       ShortDateText(run.period.PeriodThrough, locale)};
}

void AddIncludedFolders(ReportRun& run) {
    // A single folder already appears in the title, so no trailer is added.
    if (!run.SelectedFolders || run.SelectedFolders->size() < 2)
        return;
    ReportDocument& doc = run.doc;
    doc.NewLine();
    doc.NewLine();
    bool first = true;
    for (int folNo : *run.SelectedFolders) {
        doc.CheckPage(doc.PageLine + 1, false);
        doc.NewLine();
        // Only the first row carries the label. Every name uses the same cell code, so the names
        // line up beneath one another.
        if (first)
            doc.SetCell(0, "L00Included Folders:");
        first = false;
        // A folder that is not found still takes a row, but the row has no name.
        if (SeekFolder(run.db, folNo))
            doc.SetCell(1, "L18" + run.db.FOLDER.FolName->str());
    }
}

void ShowOrReportEmpty(ReportRun& run, const std::function<void()>& finish) {
    // LastRow below 0 means no row was ever added.
    if (run.doc.LastRow < 0) {
        run.messages.show(MsgType::Information, ReportDocument::kNoData, MsgButtons::Ok);
    } else {
        if (finish)
            finish();
        run.showReport();
    }
    // Runs after showReport returns, and also on the empty path.
    run.doc.FreeReport();
}

} // namespace plr

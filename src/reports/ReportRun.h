// One run of a report: what every builder reads and writes besides the tables (the period,
// the chosen folders, the document, progress and messages), the folder choice, the title
// lines and the included-folders trailer that all period reports share.
//
// The desktop program and plrtool differ only in the callbacks: how more than one folder
// is chosen (the folder dialog or the command line), how an account is picked for the
// account reports, and what showing the finished report means (the report window, or
// writing a file).
#pragma once

#include "data/Locale.h"
#include "data/Messages.h"
#include "data/Progress.h"
#include "data/Tables.h"
#include "reports/ReportDocument.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plr {

struct AccountKindRow;

// The report period, kept for the whole run of the program. Monthly profit moves
// PeriodFrom to the first of its month.
struct ReportPeriod {
    DateTime PeriodFrom = 0;
    DateTime PeriodThrough = 0;
};

// PeriodFrom := the first day of today's month, PeriodThrough := its last day.
void DefaultPeriod(ReportPeriod& period, DateTime today);
int MonthOf(DateTime date);

struct ReportRun {
    Database& db;
    ReportDocument& doc;
    ReportPeriod& period;
    ReportSetup setup; // page capacity, locale, today
    Progress& progress;
    MessageSink& messages;

    // Shown when more than one folder exists: the folder numbers chosen, in list order
    // (ascending folder number), or nothing when the user cancelled or chose none. FOLDER
    // is open on FolTag.
    std::function<std::optional<std::vector<int>>()> chooseFolders;
    // The account reports: the record number of the account chosen in the account list
    // of the kind (its table open on its tag), or below 1 when the user left the list.
    std::function<long(const AccountKindRow&)> pickAccount;
    // Shows the finished document (the report window, modal) or writes it.
    std::function<void()> showReport;

    // The folders of the current run; unset when the run was cancelled or no folder
    // exists. Kept between runs.
    std::optional<std::vector<int>> SelectedFolders;
};

// Fills run.SelectedFolders: no folder gives "Create folders before running reports" and
// leaves it unset; one folder is taken without asking; more ask chooseFolders. FOLDER must
// be open. True when a report is to be built.
bool ChooseFolders(ReportRun& run);
bool IsSelectedFolder(const ReportRun& run, int folNo);

// FolName of the folder without outer blanks, or the empty text when there is none. Moves
// FOLDER's record pointer.
std::string FolderName(ReportRun& run, int folNo);

// The two title lines of a period report: the name (the folder's name and a blank in front
// when exactly one folder is selected), and "for <from> through <through>" in the short
// date format.
std::vector<std::string> PeriodTitles(ReportRun& run, std::string_view reportName);

// The included-folders trailer; nothing unless more than one folder is selected, so every
// builder calls it after its last total row.
void AddIncludedFolders(ReportRun& run);

// The end of every builder: "Report contains no data." when the document has no row,
// else showReport; then FreeReport. finish adds the closing rows before the report shows.
void ShowOrReportEmpty(ReportRun& run, const std::function<void()>& finish = {});

} // namespace plr

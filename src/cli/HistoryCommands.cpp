/*
 * Lists the operation journal with the room each entry takes and undoes one chosen entry, asking
 * for --yes before any table is touched. The undo itself runs inside RunOnBooks, and any refusal
 * from Undo becomes a ToolError. RecoverBeforeWriting rolls back operations left unfinished,
 * outside RunOnBooks. SizeText formats the byte counts for the listing.
 */
#include "HistoryCommands.h"

#include "DataDirectory.h"
#include "LedgerCommands.h"
#include "ToolError.h"
#include "data/History.h"

#include <cstdio>

namespace plr::cli {

namespace {

std::string ShownOperation(const HistoryEntry& entry, const Locale& locale) {
    std::string text = TerminalText(OperationText(entry, locale));
    // An entry under way is tested first, so it never also gets the unfinished note.
    if (entry.inUse)
        text += " (under way)";
    else if (!entry.finished)
        text += " (not finished: the next command that writes undoes it)";
    return text;
}

// The entry the question is about: the one asked for, or the newest that can be undone.
const HistoryEntry* EntryToUndo(const std::vector<HistoryEntry>& entries, int number) {
    // number 0 means no ENTRY was given, because PositiveNumber rejects a typed 0. In that case
    // the first finished entry not in use is taken. A numbered entry is returned whatever its
    // state, and Undo decides.
    for (const HistoryEntry& e : entries)
        if (number == 0 ? e.finished && !e.inUse : e.number == number)
            return &e;
    return nullptr;
}

} // namespace

// Divides by 1024 until the value is below 1024 or reaches TB. 7577 bytes gives 7.399, shown as
// "7.4 KB". 1048575 bytes stays in KB at 1023.999 and prints as "1024.0 KB". Sizes past 1024 TB
// stay in TB.
std::string SizeText(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double size = static_cast<double>(bytes) / 1024;
    int unit = 0;
    for (; size >= 1024 && unit < 3; ++unit)
        size /= 1024;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
    return text;
}

HistoryCommands::HistoryCommands(CLI::App& app, const std::string& dir) : dir_(dir) {
    history_ = app.add_subcommand(
        "history", "List the operations that can be undone, newest first, with the room each "
                   "takes in the history folder");
    history_->add_flag("--csv", csv_, "As CSV");
    undo_ = app.add_subcommand(
        "undo", "Undo the newest operation in the history (or the one numbered ENTRY): every "
                "table it changed is put back as it was before it");
    undo_->add_option("ENTRY", entry_, "The operation's number in plrtool history")
        ->check(CLI::PositiveNumber);
    undo_->add_flag("--yes", yes_, "Go ahead (required)");
}

int HistoryCommands::run(std::ostream& out) const {
    // A missing directory is refused before anything else. Failures are thrown, so the return
    // value is always 0.
    ExistingDataDirectory(dir_);
    if (*history_)
        list(out);
    else
        undo(out);
    return 0;
}

void HistoryCommands::list(std::ostream& out) const {
    const Locale locale = Locale::Default();
    const std::vector<HistoryEntry> entries = ListHistory(dir_);
    std::vector<std::vector<std::string>> rows;
    for (const HistoryEntry& e : entries)
        rows.push_back({std::to_string(e.number), TerminalText(MadeText(e.made, locale)),
                        csv_ ? std::to_string(e.size) : SizeText(e.size),
                        ShownOperation(e, locale)});
    PrintListing(out, {{"Entry", true}, {"Made", false}, {"Size", true}, {"Operation", false}},
                 rows, csv_);
    // The summary line is left out so that CSV output holds only rows.
    if (csv_)
        return;
    const std::uint64_t history = HistorySize(dir_);
    out << entries.size() << (entries.size() == 1 ? " operation takes " : " operations take ")
        << SizeText(history) << " in " << std::string(kHistoryFolderName) << "; the tables take "
        << SizeText(TablesSize(dir_)) << ". The history keeps the last " << kHistoryEntries
        << " operations, in at most twice the tables' room.\n";
}

void HistoryCommands::undo(std::ostream& out) const {
    const Locale locale = Locale::Default();
    const std::vector<HistoryEntry> entries = ListHistory(dir_);
    // The entry is found before --yes is checked, so the refusal can show the question about that
    // exact operation.
    const HistoryEntry* entry = EntryToUndo(entries, entry_);
    if (!entry)
        throw ToolError(entry_ == 0 ? std::string(kNothingToUndo)
                                    : "the history holds no operation " + std::to_string(entry_) +
                                          " (plrtool history lists them)");
    if (!yes_)
        throw ToolError(TerminalText(UndoQuestion(*entry, locale)) +
                        "\nNothing was changed; add --yes to go ahead.");
    RunOnBooks(dir_, [&](Database& db) {
        if (const auto refusal = Undo(db, entry->number, locale))
            throw ToolError(TerminalText(*refusal));
    });
    out << "Undone: " << TerminalText(OperationText(*entry, locale)) << ", made "
        << TerminalText(MadeText(entry->made, locale)) << ".\n";
}

void RecoverBeforeWriting(const std::string& dir, std::ostream& out) {
    std::error_code ec;
    // The error_code form makes a missing or unreadable path return quietly instead of throwing.
    if (!std::filesystem::is_directory(dir, ec))
        return;
    Database db(dir);
    try {
        for (const std::string& notice : RecoverUnfinished(db))
            out << TerminalText(notice) << '\n';
    } catch (const FatalError& failure) {
        // The core's fatal failure is passed on as the tool's own error, in terminal text.
        throw ToolError(TerminalText(failure.what()));
    }
}

} // namespace plr::cli

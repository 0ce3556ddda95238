/*
 * Registers the backup, restore, erase and upgrade subcommands and runs whichever was parsed
 * against the core file maintenance tools inside RunOnBooks. Commands that change the tables
 * refuse without --yes before the books are opened, so a refusal touches nothing. Every message
 * from the core goes through a ToolMessages sink. It answers only the questions the command line
 * agreed to in advance and keeps the notices, so that a failed tool call can be thrown as one
 * ToolError holding everything that was said. erase also checks its flags against the dependencies
 * of EraseSteps() before asking for --yes.
 */
#include "FileMaintenanceCommands.h"

#include "LedgerCommands.h"
#include "ToolError.h"
#include "tools/Backup.h"
#include "tools/EraseData.h"
#include "tools/Restore.h"
#include "tools/Upgrade.h"

#include <algorithm>
#include <vector>

namespace plr::cli {

namespace {

// erase's flag for each of its steps, in their order.
struct EraseOption {
    std::string_view flag;
    std::string_view table;
    std::string_view erased; // "Erased " + this
    std::string_view help;
};

// A row's index is also its index into eraseTables_ and into EraseSteps(), so the rows must stay
// in the order of the steps; moving one would bind a flag to another table's step.
constexpr EraseOption kEraseOptions[] = {
    {"--income", "INC5", "all income records", "Erase all income records"},
    {"--expenses", "EXP5", "all expense records", "Erase all expense records"},
    {"--income-accounts", "ACCI", "all income account definitions",
     "Erase all income accounts (with --income)"},
    {"--expense-accounts", "ACC", "all expense account definitions",
     "Erase all expense accounts (with --expenses)"},
    {"--folders", "FOLDER", "all folder definitions",
     "Erase all folders (with --income and --expenses)"},
};

// The text used in the backup and restore messages.
constexpr std::string_view kTableList = "ACC, ACCI, FOLDER, EXP5 and INC5";

// The messages of a command: notices are kept for a failure; a question the command line
// agreed to is printed and answered OK, any other is answered Cancel.
class ToolMessages final : public MessageSink {
  public:
    ToolMessages(std::ostream& out, std::vector<std::string_view> agreed)
        : out_(out), agreed_(std::move(agreed)) {}

    // Ok-only boxes are notices: they are kept for fail() and never printed on success. For Yes/No
    // the answer is Yes or No; for any other buttons it is Ok or Cancel.
    MsgResult show(MsgType, std::string_view text, MsgButtons buttons) override {
        const std::string shown = TerminalText(text);
        if (buttons == MsgButtons::Ok) {
            said_ += shown + "\n";
            return MsgResult::Ok;
        }
        const bool yesNo = buttons == MsgButtons::YesNo;
        // The match is made on the core's own text, not the terminal form, so an agreed entry must
        // equal the question exactly.
        if (std::ranges::find(agreed_, text) != agreed_.end()) {
            out_ << shown << '\n';
            return yesNo ? MsgResult::Yes : MsgResult::Ok;
        }
        said_ += shown + " (answered Cancel: plrtool cannot wait for it)\n";
        return yesNo ? MsgResult::No : MsgResult::Cancel;
    }

    // Everything the command said, as the tool's error.
    [[noreturn]] void fail() const {
        // Drops the last newline, and falls back to a generic message when the core said nothing
        // before failing.
        std::string text = said_;
        if (!text.empty())
            text.pop_back();
        throw ToolError(text.empty() ? "the command failed" : text);
    }

  private:
    std::ostream& out_;
    std::vector<std::string_view> agreed_;
    std::string said_;
};

void requireGoAhead(bool yes, const std::string& what) {
    if (!yes)
        throw ToolError(what + "\nNothing was changed; add --yes to go ahead.");
}

// Opens its own read-only handle, apart from the books' handle, and reports 0 when the table
// cannot be opened.
long recordCount(const std::string& dir, std::string_view table) {
    xbase::Code4 code4(dir);
    code4.readOnly(true);
    code4.autoOpen(false);
    const xbase::Data4* data = code4.open(table);
    return data ? data->recCount() : 0;
}

// The table must be one of the five names in kEraseOptions.
const EraseOption& optionOf(std::string_view table) {
    return *std::ranges::find(kEraseOptions, table, &EraseOption::table);
}

// The flags a chosen step needs that were not given, as the refusal; "" when none.
std::string missingFlags(const std::array<bool, 5>& chosen) {
    // For each chosen step, another step is needed when its marks share a bit with this step's
    // needs and it was not chosen. Only the first chosen step with a gap is reported. For example,
    // if the FOLDER step's needs overlap the marks of the INC5 and EXP5 steps and neither was
    // chosen, the refusal is "--folders needs --income and --expenses: ...".
    const auto steps = EraseSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!chosen[i])
            continue;
        std::string needed;
        for (size_t j = 0; j < steps.size(); ++j)
            if ((steps[j].marks & steps[i].needs) != 0 && !chosen[j])
                needed +=
                    (needed.empty() ? "" : " and ") + std::string(optionOf(steps[j].table).flag);
        if (!needed.empty())
            return std::string(optionOf(steps[i].table).flag) + " needs " + needed +
                   ": definitions are erased only together with the records that use them";
    }
    return "";
}

} // namespace

// directory_ and yes_ are shared by the subcommands; only one of them parses, so they never clash.
FileMaintenanceCommands::FileMaintenanceCommands(CLI::App& app, const std::string& dir)
    : dir_(dir) {
    backup_ = app.add_subcommand(
        "backup", "Copy ACC, ACCI, FOLDER, EXP5 and INC5 into DIR as ACC.bak ... INC5.bak");
    backup_->add_option("DIR", directory_, "The backup directory")->required();

    restore_ = app.add_subcommand(
        "restore", "Put the .bak files of DIR back in place of the five tables, all or none, "
                   "and rebuild the index files");
    restore_->add_option("DIR", directory_, "The directory holding the .bak files")->required();
    restore_->add_flag("--yes", yes_, "Go ahead (required)");

    erase_ = app.add_subcommand("erase", "Empty tables, as erase data does with sample data");
    // Each flag writes eraseTables_[i], the same index erase() uses into EraseSteps().
    for (size_t i = 0; i < std::size(kEraseOptions); ++i)
        erase_->add_flag(std::string(kEraseOptions[i].flag), eraseTables_[i],
                         std::string(kEraseOptions[i].help));
    erase_->add_flag("--yes", yes_, "Go ahead (required)");

    upgrade_ = app.add_subcommand(
        "upgrade", "Replace all data with the data of version 3 or 4 in DIR (Inc3.dbf, Exp3.dbf, "
                   "Acc.dbf, Folder.dbf), then rebuild the index files and pack the tables");
    upgrade_->add_option("DIR", directory_, "The old program's data directory")->required();
    upgrade_->add_flag("--yes", yes_, "Go ahead (required)");
}

bool FileMaintenanceCommands::chosen() const {
    return backup_->parsed() || restore_->parsed() || erase_->parsed() || upgrade_->parsed();
}

// Anything that is not backup, restore or erase is taken as upgrade, so the caller must check
// chosen() first.
int FileMaintenanceCommands::run(std::ostream& out, Progress& progress) const {
    if (backup_->parsed())
        return backup(out, progress);
    if (restore_->parsed())
        return restore(out, progress);
    if (erase_->parsed())
        return erase(out);
    return upgrade(out, progress);
}

// Needs no --yes because it leaves the tables unchanged. With nothing agreed, any question the
// core asks is answered Cancel.
int FileMaintenanceCommands::backup(std::ostream& out, Progress& progress) const {
    return RunOnBooks(dir_, [&](Database& db) {
        ToolMessages messages(out, {});
        FileMaintenance run{.db = db, .messages = messages, .progress = progress};
        if (!Backup(run, directory_))
            messages.fail();
        out << "Backed up " << kTableList << " into " << directory_
            << " as ACC.bak, ACCI.bak, FOLDER.bak, EXP5.bak and INC5.bak.\n";
    });
}

int FileMaintenanceCommands::restore(std::ostream& out, Progress& progress) const {
    requireGoAhead(yes_, "restore replaces " + std::string(kTableList) +
                             " with the .bak files in " + directory_ + ".");
    return RunOnBooks(dir_, [&](Database& db) {
        ToolMessages messages(out, {});
        FileMaintenance run{.db = db, .messages = messages, .progress = progress};
        if (!Restore(run, directory_))
            messages.fail();
        out << "Restored " << kTableList << " from the .bak files in " << directory_
            << " and rebuilt the index files.\n";
    });
}

// All three refusals come before RunOnBooks: nothing chosen, a missing dependency, then no --yes.
int FileMaintenanceCommands::erase(std::ostream& out) const {
    if (std::ranges::none_of(eraseTables_, [](bool chosen) { return chosen; }))
        throw ToolError("name what to erase: --income, --expenses, --income-accounts, "
                        "--expense-accounts, --folders");
    if (const std::string missing = missingFlags(eraseTables_); !missing.empty())
        throw ToolError(missing);
    std::vector<std::string_view> agreed;
    std::string chosenTables;
    // Each chosen step's question is both agreed and listed. The leading newline puts each one on
    // its own line after the colon.
    for (size_t i = 0; i < eraseTables_.size(); ++i)
        if (eraseTables_[i]) {
            agreed.push_back(EraseSteps()[i].question);
            chosenTables += "\n" + std::string(EraseSteps()[i].question);
        }
    requireGoAhead(yes_,
                   "erase answers OK to these questions and empties their tables:" + chosenTables);
    return RunOnBooks(dir_, [&](Database& db) {
        ToolMessages messages(out, agreed);
        // EraseData returns the names of the tables it emptied; each one is printed even when the
        // command then fails. With --income --expenses --yes and both steps run, it prints "Erased
        // all income records." and "Erased all expense records.".
        const auto emptied = EraseData(db, messages);
        for (std::string_view table : emptied)
            out << "Erased " << optionOf(table).erased << ".\n";
        // Fewer tables emptied than questions agreed means a chosen step did not run.
        if (emptied.size() != agreed.size())
            messages.fail();
    });
}

int FileMaintenanceCommands::upgrade(std::ostream& out, Progress& progress) const {
    requireGoAhead(yes_, "upgrade replaces all data in " + dir_ + " with the data in " +
                             directory_ + ".");
    return RunOnBooks(dir_, [&](Database& db) {
        // Only the overwrite warning is agreed; any other question is answered Cancel.
        ToolMessages messages(out, {kOverwriteWarning});
        FileMaintenance run{.db = db, .messages = messages, .progress = progress};
        if (!Upgrade(run, directory_))
            messages.fail();
        // The counts are read from the converted tables through a fresh read-only handle while the
        // books are still open.
        out << "Converted the data in " << directory_ << ": " << recordCount(dir_, "INC5")
            << " income and " << recordCount(dir_, "EXP5")
            << " expense records; rebuilt the index files and packed the tables.\n";
    });
}

} // namespace plr::cli

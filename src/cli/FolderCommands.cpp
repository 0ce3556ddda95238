/*
 * Registers the folder subcommands and runs them on the books opened by RunOnBooks, with FOLDER
 * opened first. Changes go through the same core calls as the folder dialogs: SaveFolder and
 * DeleteFolderCascade. They get CommandLineMessages, which carries --yes and refuses with what the
 * core said. edit and delete first find the folder and load it into FolderBuf, so edit starts from
 * the fields the dialog would show.
 */
#include "FolderCommands.h"

#include "LedgerCommands.h"
#include "ToolError.h"
#include "data/Cp1252.h"
#include "ledger/Folders.h"
#include "ledger/LedgerTexts.h"

namespace plr::cli {

namespace {

void list(Database& db, bool csv, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    for (const FolderListRow& row : ListFolders(db)) {
        std::string name = Cp1252ToUtf8(row.name);
        // Removes the trailing padding of the fixed-width name. An all-blank name gives npos + 1 =
        // 0 and becomes empty.
        name.erase(name.find_last_not_of(' ') + 1);
        rows.push_back({std::to_string(row.number), name, std::to_string(row.recNo)});
    }
    PrintListing(out, {{"Number", true}, {"Description", false}, {"RecNo", true}}, rows, csv);
}

// The live folder with the number, loaded into FolderBuf as the dialog shows it.
long showFolder(Database& db, int number) {
    // FindFolder gives 0 when no live folder has the number, otherwise the record to go to.
    const long choice = FindFolder(db, number);
    if (choice == 0)
        throw ToolError("there is no folder " + std::to_string(number) +
                        " (plrtool folder list lists them)");
    db.Rc = db.FOLDER.data->go(choice);
    LoadFOLDER(db);
    return choice;
}

} // namespace

FolderCommands::FolderCommands(CLI::App& app, const std::string& dir) : dir_(dir) {
    command_ =
        app.add_subcommand("folder", "List, add, rename, renumber, merge or delete the folders");
    command_->require_subcommand(1);

    list_ = command_->add_subcommand("list", "The folders in number order");
    list_->add_flag("--csv", csv_, "As CSV");

    add_ = command_->add_subcommand(
        "add", "Add a folder; it gets the lowest number not in use, which is printed");
    add_->add_option("NAME", nameText_, "Up to 30 characters")->required();

    edit_ = command_->add_subcommand(
        "edit", "Rename a folder or change its number: a free number moves its records, "
                "another folder's number merges the two");
    edit_->add_option("NUMBER", number_, "The folder's number")->required();
    name_ = edit_->add_option("--name", nameText_, "New name");
    newNumber_ = edit_->add_option("--number", newNumberText_, "New number, 0 to 9999");
    edit_->add_flag("--yes", yes_, "Go ahead with the renumbering or merge");

    delete_ =
        command_->add_subcommand("delete", "Delete a folder with all its income and expenses");
    delete_->add_option("NUMBER", number_, "The folder's number")->required();
    delete_->add_flag("--yes", yes_, "Go ahead (required)");
}

int FolderCommands::run(std::ostream& out) const {
    return RunOnBooks(dir_, [&](Database& db) {
        OpenFOLDER(db);
        if (*list_)
            return list(db, csv_, out);

        CommandLineMessages messages(out, yes_);
        if (*add_) {
            // A number of 0 and choice 0 make SaveFolder treat this as a new folder. It puts the
            // number it assigns back into FolderBuf, and that is what gets printed.
            db.FolderBuf = {0, EntryText(nameText_, "name")};
            if (SaveFolder(db, 0, "0", messages) == 0)
                messages.refuse();
            out << "Added folder " << db.FolderBuf.FolNo << ".\n";
            return;
        }
        // Parsed only now, because add has no NUMBER.
        const int number = FolderNumberArgument(number_);
        const long choice = showFolder(db, number);
        if (*delete_) {
            if (!DeleteFolderCascade(db, choice, messages))
                messages.refuse();
            out << "Deleted folder " << number
                << " and its income and expenses (marked deleted until plrtool pack).\n";
            return;
        }
        // Without --name, the loaded name is kept but trimmed, as the dialog would pass it. With
        // neither option the folder is saved unchanged.
        db.FolderBuf.FolName = name_->count() ? EntryText(nameText_, "name")
                                              : std::string(Trimmed(db.FolderBuf.FolName));
        // The target goes to SaveFolder as text, like the dialog's number field. A free number
        // moves the folder, and another folder's number merges the two.
        const int target = newNumber_->count() ? FolderNumberArgument(newNumberText_) : number;
        if (SaveFolder(db, choice, std::to_string(target), messages) == 0)
            messages.refuse();
        out << "Saved folder " << target << ".\n";
    });
}

} // namespace plr::cli

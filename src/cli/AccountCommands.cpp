/*
 * Runs the account subcommands against the books. The constructor registers list, add, edit and
 * delete, and all their options write into shared members. After parsing, run opens the chosen
 * kind's table and acts on whichever subcommand was parsed. Edit and delete first find and load
 * the live account through showAccount. They then go through the same save and cascade-delete
 * functions as the account dialog, so its checks and questions apply, with CommandLineMessages
 * answering them by --yes where the subcommand has that option.
 */
#include "AccountCommands.h"

#include "LedgerCommands.h"
#include "ToolError.h"
#include "data/Cp1252.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerTexts.h"

namespace plr::cli {

namespace {

const auto yesOrNo = CLI::IsMember({"yes", "no"}, CLI::ignore_case);

// Example: a kind whose name is X and the number 12 give "X account 12".
std::string accountName(const AccountKindRow& kind, int number) {
    return std::string(kind.name) + " account " + std::to_string(number);
}

void list(Database& db, const AccountKindRow& kind, bool csv, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    for (const AccountListRow& row : ListAccounts(db, kind)) {
        std::string description = Cp1252ToUtf8(row.description);
        // For an all-blank description find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the whole text is erased instead of being left as blanks.
        description.erase(description.find_last_not_of(' ') + 1);
        rows.push_back({std::to_string(row.number), description, row.flag ? "Yes" : "No",
                        std::to_string(row.recNo)});
    }
    // The true entries right-align the number columns; the flag column takes the kind's own
    // heading.
    PrintListing(out,
                 {{"Number", true},
                  {"Description", false},
                  {std::string(kind.flagHeading), false},
                  {"RecNo", true}},
                 rows, csv);
}

// The live account with the number, loaded into the kind's buffer as the dialog shows it.
long showAccount(Database& db, const AccountKindRow& kind, int number) {
    // FindAccount returns 0 when no live account has the number; any other value is the record to
    // go to.
    const long choice = FindAccount(db, kind, number);
    if (choice == 0)
        throw ToolError("there is no " + accountName(kind, number) +
                        " (plrtool account list --kind " + std::string(kind.code) + " lists them)");
    // The record must be current before load copies it into the kind's buffer; the result of go is
    // kept in db.Rc.
    db.Rc = kind.table(db).data->go(choice);
    kind.load(db);
    return choice;
}

} // namespace

AccountCommands::AccountCommands(CLI::App& app, const std::string& dir) : dir_(dir) {
    command_ = app.add_subcommand("account", "List, add, change, renumber, merge or delete "
                                             "the income (I) or expense (E) accounts");
    // Exactly one of list, add, edit or delete must follow account.
    command_->require_subcommand(1);
    // The lambdas bind the same members for every subcommand; only one subcommand parses in a run,
    // so sharing them does not mix values.
    const auto addKind = [&](CLI::App* sub) {
        sub->add_option("--kind", kind_, "E for expense accounts, I for income accounts")
            ->required()
            ->check(CLI::IsMember({"E", "I"}, CLI::ignore_case));
    };
    const auto addNumber = [&](CLI::App* sub, const char* what) {
        sub->add_option("NUMBER", number_, what)->required();
    };

    list_ = command_->add_subcommand("list", "The accounts in number order, as the account "
                                             "list shows them");
    addKind(list_);
    list_->add_flag("--csv", csv_, "As CSV");

    add_ = command_->add_subcommand("add", "Add an account");
    addKind(add_);
    addNumber(add_, "Its number, 1 to 9999, that no account of the kind has");
    add_->add_option("DESCRIPTION", descriptionText_, "Up to 30 characters")->required();
    // flagText_ starts as "yes", so an add without --flag sets the flag.
    add_->add_option("--flag", flagText_, "Tax deductible (E) or taxable (I): yes (default) or no")
        ->check(yesOrNo);

    edit_ = command_->add_subcommand(
        "edit", "Change an account's description or flag, or its number: a free number "
                "moves its records, another account's number merges the two");
    addKind(edit_);
    addNumber(edit_, "The account's number");
    // The Option pointers are kept so run can tell by count() whether --desc, --flag or --number
    // was typed, which the shared text members alone cannot show.
    description_ = edit_->add_option("--desc", descriptionText_, "New description");
    flag_ = edit_->add_option("--flag", flagText_, "yes or no")->check(yesOrNo);
    newNumber_ = edit_->add_option("--number", newNumberText_, "New number");
    edit_->add_flag("--yes", yes_, "Go ahead with the renumbering or merge");

    delete_ =
        command_->add_subcommand("delete", "Delete an account with all its income or expenses");
    addKind(delete_);
    addNumber(delete_, "The account's number");
    delete_->add_flag("--yes", yes_, "Go ahead (required)");
}

int AccountCommands::run(std::ostream& out) const {
    // Worked out before the books open; edit uses it only when --flag was typed.
    const bool flag = flagText_ == "yes";
    return RunOnBooks(dir_, [&](Database& db) {
        const AccountKindRow& kind = AccountKindOf(kind_);
        kind.open(db);
        // The list lambda returns list's void result, ending the callback before any number is
        // read.
        if (*list_)
            return list(db, kind, csv_, out);

        const int number = AccountNumberArgument(number_);
        // add has no --yes option, so yes_ stays false for it.
        CommandLineMessages messages(out, yes_);
        if (*add_) {
            // The new record is built in the kind's buffer; choice 0 makes SaveAccount add rather
            // than change, and a 0 result means it refused.
            kind.record(db) = {number, EntryText(descriptionText_, "description"), flag};
            if (SaveAccount(db, kind, 0, std::to_string(number), messages) == 0)
                messages.refuse();
            out << "Added " << accountName(kind, number) << ".\n";
            return;
        }
        const long choice = showAccount(db, kind, number);
        AccountRecord& account = kind.record(db);
        if (*delete_) {
            if (!DeleteAccountCascade(db, kind, choice, messages))
                messages.refuse();
            out << "Deleted " << accountName(kind, number) << " and its " << kind.transactions->noun
                << " (marked deleted until plrtool pack).\n";
            return;
        }
        // Untyped fields keep the loaded values; the kept description loses its padding blanks
        // before the save.
        account.AcDesc = description_->count() ? EntryText(descriptionText_, "description")
                                               : std::string(Trimmed(account.AcDesc));
        if (flag_->count())
            account.AcDed = flag;
        // Without --number the account keeps its number; with it SaveAccount gets the new number
        // as text, and --yes answers the move or merge question.
        const int target = newNumber_->count() ? AccountNumberArgument(newNumberText_) : number;
        if (SaveAccount(db, kind, choice, std::to_string(target), messages) == 0)
            messages.refuse();
        out << "Saved " << accountName(kind, target) << ".\n";
    });
}

} // namespace plr::cli

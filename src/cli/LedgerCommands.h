// What the account, folder, income and expense commands share: the dialogs' message boxes
// on a terminal, the checks of what is typed on the command line, the listings, and the run
// of one command on the data directory.
#pragma once

#include "data/Locale.h"
#include "data/Messages.h"
#include "data/Tables.h"
#include "ledger/AccountKind.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace plr::cli {

// The dialogs' messages on the command line. A notice (a message with only OK) is kept: the
// command then refuses with it, as the dialog stays open. A question is printed and
// answered with the go-ahead when --yes was given; without it, it is answered Cancel or No
// and the command refuses with the question and how to go ahead.
class CommandLineMessages final : public MessageSink {
  public:
    CommandLineMessages(std::ostream& out, bool goAhead) : out_(out), goAhead_(goAhead) {}
    MsgResult show(MsgType type, std::string_view text, MsgButtons buttons) override;

    // Throws ToolError with the reason the dialog would have stayed open.
    [[noreturn]] void refuse() const;

  private:
    std::ostream& out_;
    bool goAhead_;
    std::string notice_;
    std::string unansweredQuestion_;
};

// A text of the program (Windows-1252, lines ended by carriage return and line feed) as
// the terminal shows it.
std::string TerminalText(std::string_view text);

// What is typed for a description or a name: trimmed, as the dialog saves it, and in
// Windows-1252; refused when longer than the dialog's 30 characters or when a character has
// no place in the code page. what names the field in the refusal.
std::string EntryText(std::string_view utf8, std::string_view what);

// Numbers as the dialogs' number fields take them (up to four digits): the platform's
// conversion error for what is no whole number, then the range.
int AccountNumberArgument(std::string_view text);
int FolderNumberArgument(std::string_view text);

// A date typed on the command line: exactly yyyy-mm-dd, a day the calendar has.
std::chrono::year_month_day IsoDateArgument(const std::string& text);

// A date typed on the command line for a dialog's date field. The field's year has two
// digits, which the program puts into the century window of stored dates: a year outside
// the window would be taken as another year, so it is refused.
DateTime WindowedDateArgument(const std::string& text);

// A dialog's number field: its places before the decimal separator (a sign takes one), its
// decimals, the format its exit rule writes it with, and for refusals what it holds and an
// example.
struct NumberFieldShape {
    std::string_view noun; // "amount"
    std::size_t places;
    std::size_t decimals;
    std::string_view format; // "%9.2f"
    std::string_view example;
};

// The number typed on the command line as the field holds it after its exit rule; refused
// when the field's mask could not take it.
std::string NumberFieldText(const std::string& typed, const NumberFieldShape& field,
                            const Locale& locale);

// The item of the account or folder box that the typed number picks, as the dialog's box
// offers it; a number no item has is refused, naming the command that lists them.
std::string ChosenAccountItem(const std::vector<std::string>& items, const std::string& typed,
                              const AccountKindRow& kind);
std::string ChosenFolderItem(const std::vector<std::string>& items, const std::string& typed);

bool AllDigits(std::string_view text);

struct ListingColumn {
    std::string heading;
    bool rightAligned;
};

// A listing: aligned columns, or CSV.
void PrintListing(std::ostream& out, const std::vector<ListingColumn>& columns,
                  const std::vector<std::vector<std::string>>& rows, bool csv);

// Runs the command on the data directory with its tables: a missing directory or table is
// refused first; a failure that would end the program is reported as the tool's error.
int RunOnBooks(const std::string& dir, const std::function<void(Database&)>& command);

} // namespace plr::cli

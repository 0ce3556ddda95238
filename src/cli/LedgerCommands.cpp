/*
 * Gives the ledger commands their shared terminal side. It checks and converts what is typed
 * (names, numbers, dates, amounts, box choices) into the Windows-1252 form the dialogs would
 * store, and refuses with a ToolError otherwise. CommandLineMessages stands in for the dialogs'
 * message boxes: it keeps the last notice or unanswered question so that refuse() can report why
 * nothing was written. PrintListing prints rows as padded columns or CSV. RunOnBooks checks the
 * directory, opens the database, runs one command and turns a FatalError into a ToolError.
 */
#include "LedgerCommands.h"

#include "Csv.h"
#include "DataDirectory.h"
#include "ToolError.h"
#include "data/Convert.h"
#include "data/Cp1252.h"
#include "ledger/Entries.h"
#include "ledger/LedgerTexts.h"

#include <algorithm>
#include <cctype>
#include <iomanip>

namespace plr::cli {

namespace {

// Checked after conversion to the single-byte code page, so 30 bytes are 30 characters.
constexpr std::size_t entryLimit = 30;
// The century window of stored dates: from 40 years before the current year, 100 years.
constexpr int windowYearsBack = 40;
constexpr int windowYears = 100;

// Spells 0 to 6 as words and anything larger in digits: 2 gives "two", 9 gives "9".
std::string numberWord(std::size_t n) {
    constexpr const char* words[] = {"no", "one", "two", "three", "four", "five", "six"};
    return n < std::size(words) ? words[n] : std::to_string(n);
}

// ItemIndex gives a position for the typed number, but the item there is taken only when
// ItemNumber reads the same number back from it, so a near match is refused. The empty check comes
// first, so items[at] is never read on an empty list.
std::string chosenItem(const std::vector<std::string>& items, const std::string& typed,
                       const std::string& what, const std::string& lister) {
    const int number = StrToInt(Trimmed(typed));
    const int at = ItemIndex(items, number);
    if (items.empty() || ItemNumber(items[at]) != number)
        throw ToolError("there is no " + what + " " + std::to_string(number) + " (" + lister +
                        " lists them)");
    return items[at];
}

// A text that is no whole number fails inside StrToInt with its own error before the range is
// looked at. The upper bound 9999 is the fields' four digits.
int numberArgument(std::string_view text, int lowest, const std::string& outOfRange) {
    const int number = StrToInt(Trimmed(text));
    if (number < lowest || number > 9999)
        throw ToolError(outOfRange);
    return number;
}

// Characters on the terminal: a Windows-1252 byte may take more than one byte of UTF-8.
std::size_t shownWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

// A later notice or question replaces an earlier one, so refuse() reports the last one. With --yes
// a question is echoed to out and answered as if confirmed.
MsgResult CommandLineMessages::show(MsgType, std::string_view text, MsgButtons buttons) {
    if (buttons == MsgButtons::Ok) {
        notice_ = TerminalText(text);
        return MsgResult::Ok;
    }
    const bool yesNo = buttons == MsgButtons::YesNo;
    if (!goAhead_) {
        unansweredQuestion_ = TerminalText(text);
        return yesNo ? MsgResult::No : MsgResult::Cancel;
    }
    out_ << TerminalText(text) << '\n';
    return yesNo ? MsgResult::Yes : MsgResult::Ok;
}

// An unanswered question wins over a notice, because only the question can be got past with --yes.
void CommandLineMessages::refuse() const {
    if (!unansweredQuestion_.empty())
        throw ToolError(unansweredQuestion_ + "\nNothing was changed; add --yes to go ahead.");
    throw ToolError(notice_.empty() ? "nothing was changed" : notice_);
}

// Searching from the start each time and erasing one character turns each CR LF into a lone LF.
std::string TerminalText(std::string_view text) {
    std::string shown = Cp1252ToUtf8(text);
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;)
        shown.erase(at, 1);
    return shown;
}

// Trimming comes first, so surrounding blanks neither count toward the limit nor are stored. A
// nullopt from the conversion means some character has no Windows-1252 byte.
std::string EntryText(std::string_view utf8, std::string_view what) {
    const std::optional<std::string> text = Utf8ToCp1252(Trimmed(utf8));
    if (!text)
        throw ToolError("the " + std::string(what) +
                        " holds a character that Windows-1252 text fields cannot store");
    if (text->size() > entryLimit)
        throw ToolError("the " + std::string(what) + " has more than " +
                        std::to_string(entryLimit) + " characters");
    return *text;
}

// Zero and negative numbers get their own message first, so the range message below is only
// reached for numbers above 9999.
int AccountNumberArgument(std::string_view text) {
    if (StrToInt(Trimmed(text)) <= 0)
        throw ToolError(std::string(AccountNumberZeroMessage));
    return numberArgument(
        text, 1, "an account number has at most four digits, not " + std::string(Trimmed(text)));
}

// Unlike account numbers, 0 is a valid folder number.
int FolderNumberArgument(std::string_view text) {
    return numberArgument(text, 0,
                          "a folder number runs from 0 to 9999, not " + std::string(Trimmed(text)));
}

// The shape is checked before any stoi, so stoi only ever sees digits. A text of the wrong shape
// gets a zero-valued date, which fails ok() just like a shaped impossible day such as 2026-02-30,
// so both get one message.
std::chrono::year_month_day IsoDateArgument(const std::string& text) {
    using namespace std::chrono;
    bool shaped = text.size() == 10;
    for (std::size_t i = 0; shaped && i < text.size(); ++i)
        shaped =
            i == 4 || i == 7 ? text[i] == '-' : std::isdigit(static_cast<unsigned char>(text[i]));
    const auto number = [&](std::size_t at, std::size_t length) {
        return std::stoi(text.substr(at, length));
    };
    const year_month_day date =
        shaped ? year{number(0, 4)} / number(5, 2) / number(8, 2) : year_month_day{};
    if (!date.ok())
        throw ToolError("'" + text + "' is not a date like 2026-03-31");
    return date;
}

// The window runs from 40 years before the current year to 59 years after it, 100 years in all.
// Each year in it has distinct last two digits, so any year outside would be read back as a year
// inside.
DateTime WindowedDateArgument(const std::string& text) {
    const std::chrono::year_month_day date = IsoDateArgument(text);
    const int year = static_cast<int>(date.year());
    const int first = CurrentYear() - windowYearsBack;
    const int last = first + windowYears - 1;
    if (year < first || year > last)
        throw ToolError(text + " is outside " + std::to_string(first) + " to " +
                        std::to_string(last) +
                        ", the years a date's two typed year digits can stand for");
    return EncodeDate(year, static_cast<int>(static_cast<unsigned>(date.month())),
                      static_cast<int>(static_cast<unsigned>(date.day())));
}

// Splits at the first locale decimal separator. The whole part may start with one sign, and that
// sign counts toward places. At least one digit must be present, because AllDigits accepts an
// empty text. Example with places 6, decimals 2 and separator '.': "-1234.5" gives whole "-1234"
// (5 places) and decimals "5", and is passed on; "12.345" is refused for three decimals; "." is
// refused for having no digit.
std::string NumberFieldText(const std::string& typed, const NumberFieldShape& field,
                            const Locale& locale) {
    const std::string text(Trimmed(typed));
    const std::string noun(field.noun);
    const std::size_t separator = text.find(locale.decimalSeparator);
    const std::string whole = text.substr(0, separator);
    const std::string decimals = separator == std::string::npos ? "" : text.substr(separator + 1);
    const std::size_t sign = whole.starts_with('-') || whole.starts_with('+') ? 1 : 0;
    if (!AllDigits(whole.substr(sign)) || !AllDigits(decimals) ||
        whole.size() - sign + decimals.size() == 0)
        throw ToolError("'" + typed + "' is not " + (noun.starts_with('a') ? "an " : "a ") + noun +
                        " like " + std::string(field.example));
    if (decimals.size() > field.decimals)
        throw ToolError("the " + noun + " " + text + " has more than " +
                        numberWord(field.decimals) + " decimals");
    if (whole.size() > field.places)
        throw ToolError(
            "the " + noun + " " + text + " has more than the " + numberWord(field.places) +
            " places before the decimal point (sign included) that the " + noun + " field holds");
    return NormalizeAmount(text, field.format, locale);
}

std::string ChosenAccountItem(const std::vector<std::string>& items, const std::string& typed,
                              const AccountKindRow& kind) {
    return chosenItem(items, typed, std::string(kind.name) + " account",
                      "plrtool account list --kind " + std::string(kind.code));
}

std::string ChosenFolderItem(const std::vector<std::string>& items, const std::string& typed) {
    return chosenItem(items, typed, "folder", "plrtool folder list");
}

// True for an empty text.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Widths are the widest shown width of heading or cell per column, and CSV output ignores them.
// Rows are indexed against columns and widths by cell position, so a row has at most as many cells
// as there are columns. Example: heading "Amount" (6) over the cell "12.50" (5) right-aligned
// prints one space before the cell.
void PrintListing(std::ostream& out, const std::vector<ListingColumn>& columns,
                  const std::vector<std::vector<std::string>>& rows, bool csv) {
    const auto print = [&](const std::vector<std::string>& cells,
                           const std::vector<std::size_t>& widths) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (csv) {
                out << (i ? "," : "") << csvField(cells[i]);
                continue;
            }
            const std::size_t padding = widths[i] - shownWidth(cells[i]);
            const bool right = columns[i].rightAligned;
            out << (i ? "  " : "") << (right ? std::string(padding, ' ') : "") << cells[i]
                << (right ? "" : std::string(padding, ' '));
        }
        out << '\n';
    };
    std::vector<std::string> headings;
    std::vector<std::size_t> widths;
    for (const ListingColumn& column : columns) {
        headings.push_back(column.heading);
        widths.push_back(shownWidth(column.heading));
    }
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], shownWidth(row[i]));
    print(headings, widths);
    for (const auto& row : rows)
        print(row, widths);
}

// The data directory and its tables are checked before the database is opened. closeAll runs only
// when the command returns normally. A FatalError's text is Windows-1252, hence TerminalText;
// other exceptions pass through unchanged.
int RunOnBooks(const std::string& dir, const std::function<void(Database&)>& command) {
    RequireDataTables(ExistingDataDirectory(dir), true);
    Database db(dir);
    try {
        command(db);
        db.Code4Handle.closeAll();
    } catch (const FatalError& failure) {
        throw ToolError(TerminalText(failure.what()));
    }
    return 0;
}

} // namespace plr::cli

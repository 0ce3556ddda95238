// Conversions between the texts the user types and sees and the dates and numbers the
// program works with. Dates follow the locale's short date format, numbers its decimal
// and thousands separators. Failures throw ConversionError with the platform's texts.
#pragma once

#include "data/DateTime.h"
#include "data/Locale.h"
#include "data/Messages.h"

#include <span>
#include <string>
#include <string_view>

namespace plr {

// ---- Numbers

// Blanks in front allowed, then an optional sign and decimal digits, nothing after; the
// value must fit in 32 bits. StrToInt throws "'text' is not a valid integer value".
bool TryStrToInt(std::string_view text, int& value);
int StrToInt(std::string_view text);

// Blanks around allowed; optional sign, digits, the locale's decimal separator, digits,
// optional exponent. A lone decimal separator (signed or not) is zero. Throws "'text' is
// not a valid floating point value".
double StrToFloat(std::string_view text, const Locale& locale);

// One printf-like conversion "%[width][.decimals]type", right-aligned in width:
//   f  fixed decimals (default 2), e.g. "%9.2f", "%10.4f"
//   n  as f with thousands separators, e.g. "%12.2n", "%13.2n"
//   d  a whole number, e.g. "%d"
// Amounts round half away from zero on their decimal value as written (1.005 -> 1.01),
// and a value that rounds to zero has no sign. Throws std::invalid_argument for any
// other format.
std::string FormatNumber(std::string_view format, double value, const Locale& locale);

// The typed amount read and written again with the format, for an amount or rate field
// that is left or gets the decimal separator typed: blanks are dropped before reading,
// and a minus sign typed in front of a zero amount is kept, with the result blank-padded
// in front to the length of the typed text. Throws as StrToFloat.
std::string NormalizeAmount(std::string_view text, std::string_view format, const Locale& locale);

// n in decimal with blanks in front up to width; a longer text is returned whole.
std::string PadLeft(int n, int width);

// ---- Dates

// Writes the date with a format of d, dd, m, mm, yy, yyyy (either case); a '/' stands
// for the locale's date separator and any other character is written as it is.
std::string FormatDate(DateTime date, std::string_view format, const Locale& locale);
std::string ShortDateText(DateTime date, const Locale& locale);

// Reads a date typed in the short date format: numbers in the format's order separated by
// the date separator, blanks around them allowed. A year below 100 falls in the current
// century; a text with only day and month takes the current year.
bool TryParseShortDate(std::string_view text, const Locale& locale, DateTime& date);
// As above; throws "'text' is not a valid date".
DateTime StrToDate(std::string_view text, const Locale& locale);

// The check when a date field is left: a date typed in the short date format is rewritten
// in it and true returned; otherwise the warning "Invalid Date Entered" is shown, the text
// kept, and false returned.
bool CheckDateText(std::string& text, const Locale& locale, MessageSink& messages);

// The short date format with one-letter parts doubled and in upper case (m/d/yy gives
// MM/DD/YY), so that every date in a report column has the same width.
std::string ReportDateFormat(const Locale& locale);

// ---- Keys and lists

// The seek key for the table store: the text cut to the 60 characters a key can have.
std::string KeyText(std::string_view text);

// Index of the first element equal to text, or -1.
int IndexOfText(std::span<const std::string> list, std::string_view text);

} // namespace plr

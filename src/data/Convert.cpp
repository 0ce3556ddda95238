/*
 * Converts between typed text and numbers or dates, using the locale's separators and its short
 * date format. Number reading first rewrites the locale's form into the plain form std::from_chars
 * accepts. Number writing parses a small printf-like format, then builds its own digits from a
 * 15-significant-digit scientific rendering, so rounding follows the decimal value as written.
 * Date writing expands runs of d, m and y letters. Date reading scans two or three numbers and
 * assigns them in the order in which the format's letters first appear.
 */
#include "data/Convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace plr {

namespace {

constexpr std::size_t kMaxKeyLength = 60;
// A double holds 15 significant decimal digits for certain; rounding starts from them so
// that a value written as 1.005 rounds as 1.005 and not as its binary neighbour 1.00499...
constexpr int kSignificantDigits = 15;

[[noreturn]] void ThrowNotValid(std::string_view text, std::string_view what) {
    throw ConversionError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Changes only ASCII letters, whatever the C locale is.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    return pos;
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    return pos;
}

// Only the space character counts as blank, so tabs are kept; an empty or all-blank text gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// ---- Reading numbers

// Steps over a '+' or '-' at pos; true for '-'.
bool ReadSign(std::string_view text, std::size_t& pos) {
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        return text[pos++] == '-';
    }
    return false;
}

// Checks the shape the platform accepts and gives the text with '.' as decimal point and
// no '+', as from_chars reads it; a lone separator gives zero.
bool ToPlainFloatText(std::string_view text, char decimalSeparator, std::string& plain) {
    std::size_t pos = 0;
    const bool negative = ReadSign(text, pos);
    const std::size_t wholeStart = pos;
    pos = SkipDigits(text, pos);
    const std::size_t wholeDigits = pos - wholeStart;
    const bool hasSeparator = pos < text.size() && text[pos] == decimalSeparator;
    if (hasSeparator) {
        pos = SkipDigits(text, pos + 1);
    }
    // True when at least one digit was read on either side of the separator: for "-." pos -
    // wholeStart is 1 with a separator, so there are no digits.
    const bool hasDigits = pos - wholeStart > (hasSeparator ? 1u : 0u);
    if (!hasDigits) {
        // A separator alone, as in "." or "-.", reads as zero. No digits and no separator (an
        // empty text or a lone sign) fails the shape check.
        plain = negative ? "-0" : "0";
        return hasSeparator && pos == text.size();
    }
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" fail.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        ReadSign(text, pos);
        const std::size_t exponentStart = pos;
        pos = SkipDigits(text, pos);
        if (pos == exponentStart) {
            return false;
        }
    }
    if (pos != text.size()) {
        return false;
    }
    // Copying from wholeStart drops any sign, and '-' is put back only for a negative number. With
    // ',' as separator, "-1,5" becomes "-1.5" with the separator at index 1 + 1 = 2.
    plain.assign(negative ? 1 : 0, '-');
    const std::size_t separatorAt = plain.size() + wholeDigits;
    plain.append(text.substr(wholeStart));
    if (hasSeparator) {
        plain[separatorAt] = '.';
    }
    return true;
}

// ---- Writing numbers

struct NumberFormat {
    std::size_t width = 0;
    int decimals = 2;
    bool thousands = false;
};

NumberFormat ParseNumberFormat(std::string_view format) {
    const auto invalid = [&] {
        throw std::invalid_argument("Format '" + std::string(format) +
                                    "' invalid or incompatible with argument");
    };
    if (format.size() < 2 || format.front() != '%') {
        invalid();
    }
    NumberFormat result;
    std::size_t pos = 1;
    const auto readNumber = [&](auto& value) {
        const std::size_t end = SkipDigits(format, pos);
        // Width and decimals take one to three digits each, so "%1000f" is rejected.
        if (end == pos || end - pos > 3) {
            invalid();
        }
        // The auto parameter lets the same reader fill the size_t width and the int decimals.
        std::from_chars(format.data() + pos, format.data() + end, value);
        pos = end;
    };
    if (pos < format.size() && IsDigit(format[pos])) {
        readNumber(result.width);
    }
    const bool hasDecimals = pos < format.size() && format[pos] == '.';
    if (hasDecimals) {
        ++pos;
        readNumber(result.decimals);
    }
    // Exactly one type letter must remain: for "%9.2f", pos is at 'f' (index 4) and the size is 5.
    if (pos + 1 != format.size()) {
        invalid();
    }
    switch (format[pos]) {
    case 'n':
        result.thousands = true;
        break;
    case 'f':
        break;
    // A d format takes no decimals part and forces zero decimals, so 2.5 written with "%d" rounds
    // half away from zero to "3".
    case 'd':
        if (hasDecimals) {
            invalid();
        }
        result.decimals = 0;
        break;
    default:
        invalid();
    }
    return result;
}

// The digits of |value| * 10^decimals, rounded half away from zero, with no leading zeros
// beyond those that put at least one digit before the decimal point.
std::string ScaledDigits(double magnitude, int decimals) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    // buffer holds d.dddddddddddddde[+-]x..., the first digit's weight being 10^exponent.
    std::string digits(1, buffer[0]);
    // Skips the decimal point at buffer[1]; the 14 characters after it complete the 15 significant
    // digits.
    digits.append(buffer + 2, buffer + 1 + kSignificantDigits);
    int exponent = 0;
    // Points at the exponent's sign after the 'e'. A '+' is stepped over because from_chars reads
    // only '-'.
    const char* exponentText = buffer + 2 + kSignificantDigits;
    std::from_chars(exponentText + (*exponentText == '+'), written.ptr, exponent);

    // For 1.005 with 2 decimals, the digits are 100500000000000 with exponent 0, so keep is 3.
    // Digit index 3 is '5', so the result rounds up to 101, read as 1.01.
    const int keep = exponent + 1 + decimals; // digits down to 10^-decimals
    // A value below half of the last kept place leaves no digits: 0.0004 with 2 decimals has
    // exponent -4 and keep -1, so it becomes zero.
    if (keep < 0) {
        digits.clear();
    } else if (static_cast<std::size_t>(keep) < digits.size()) {
        const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (roundUp) {
            auto it = digits.rbegin();
            for (; it != digits.rend() && *it == '9'; ++it) {
                *it = '0';
            }
            // When every kept digit is 9, or none was kept, the carry adds a new leading 1. So
            // 9.995 with 2 decimals becomes 1000, and 0.006 (keep 0, first digit 6) becomes 1,
            // read as 0.01.
            if (it == digits.rend()) {
                digits.insert(digits.begin(), '1');
            } else {
                ++*it;
            }
        }
    } else {
        // When there are fewer significant digits than places, as for 1e20, zeros fill the rest.
        digits.append(static_cast<std::size_t>(keep) - digits.size(), '0');
    }
    // At least decimals + 1 digits are kept so that one digit stands before the point; extra
    // leading zeros are dropped. So 0.01 gives "001" and 12.5 gives "1250".
    const std::size_t minimum = static_cast<std::size_t>(decimals) + 1;
    if (digits.size() < minimum) {
        digits.insert(0, minimum - digits.size(), '0');
    }
    const std::size_t leadingZeros =
        std::min(digits.find_first_not_of('0'), digits.size() - minimum);
    return digits.substr(leadingZeros);
}

std::string Grouped(std::string_view whole, char separator) {
    std::string result;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" becomes "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            result += separator;
        }
        result += whole[i];
    }
    return result;
}

std::string NumberText(double value, const NumberFormat& format, const Locale& locale) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
    }
    const std::string digits = ScaledDigits(std::fabs(value), format.decimals);
    // A value that rounds to all zeros, such as -0.004 with 2 decimals, gets no minus sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    const std::size_t wholeLength = digits.size() - static_cast<std::size_t>(format.decimals);
    const std::string_view whole = std::string_view(digits).substr(0, wholeLength);
    std::string text = value < 0 && !zero ? "-" : "";
    text += format.thousands ? Grouped(whole, locale.thousandsSeparator) : std::string(whole);
    if (format.decimals > 0) {
        text += locale.decimalSeparator;
        text += digits.substr(wholeLength);
    }
    return text;
}

std::string PadInFront(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// ---- Dates

enum DatePart { Day, Month, Year };

// The order of day, month and year in a date format, from where each letter first occurs.
std::array<DatePart, 3> DateOrder(std::string_view format) {
    // Either case of a letter counts. A missing letter gives npos, which sorts after every found
    // position.
    const auto firstOf = [&](char letter) {
        return format.find_first_of(std::string{letter, UpperAscii(letter)});
    };
    std::array<std::pair<std::size_t, DatePart>, 3> found{
        {{firstOf('d'), Day}, {firstOf('m'), Month}, {firstOf('y'), Year}}};
    // The stable sort keeps missing parts at the end in day, month, year order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return {found[0].second, found[1].second, found[2].second};
}

// A number of up to four digits, blanks in front allowed.
bool ScanNumber(std::string_view text, std::size_t& pos, int& number) {
    // Up to four digits, so a full year fits and a fifth digit fails.
    const std::size_t start = SkipBlanks(text, pos);
    const std::size_t end = SkipDigits(text, start);
    if (end == start || end - start > 4) {
        return false;
    }
    std::from_chars(text.data() + start, text.data() + end, number);
    pos = end;
    return true;
}

bool ScanChar(std::string_view text, std::size_t& pos, char c) {
    const std::size_t at = SkipBlanks(text, pos);
    if (at < text.size() && text[at] == c) {
        pos = at + 1;
        return true;
    }
    return false;
}

void AppendNumber(std::string& text, int value, int minimumDigits) {
    const std::string digits = std::to_string(value);
    if (digits.size() < static_cast<std::size_t>(minimumDigits)) {
        text.append(static_cast<std::size_t>(minimumDigits) - digits.size(), '0');
    }
    text += digits;
}

} // namespace

bool TryStrToInt(std::string_view text, int& value) {
    std::size_t pos = SkipBlanks(text, 0);
    const bool negative = ReadSign(text, pos);
    // Requiring a digit here stops from_chars, which reads a '-' of its own, from accepting a
    // second sign as in "--5".
    if (pos == text.size() || !IsDigit(text[pos])) {
        return false;
    }
    long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data() + pos, text.data() + text.size(), magnitude);
    // Any trailing character, including a blank, fails, and so does a magnitude beyond long long.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    // Range-checking after the sign is applied lets -2147483648 through while 2147483648 fails.
    if (signedValue < INT_MIN || signedValue > INT_MAX) {
        return false;
    }
    value = static_cast<int>(signedValue);
    return true;
}

int StrToInt(std::string_view text) {
    int value = 0;
    if (!TryStrToInt(text, value)) {
        ThrowNotValid(text, "integer value");
    }
    return value;
}

double StrToFloat(std::string_view text, const Locale& locale) {
    std::string plain;
    double value = 0;
    // Blanks are trimmed only at the ends; a blank inside the text fails the shape check.
    if (!ToPlainFloatText(TrimBlanks(text), locale.decimalSeparator, plain)) {
        ThrowNotValid(text, "floating point value");
    }
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc{} || end != plain.data() + plain.size()) {
        ThrowNotValid(text, "floating point value");
    }
    return value;
}

std::string FormatNumber(std::string_view format, double value, const Locale& locale) {
    const NumberFormat parsed = ParseNumberFormat(format);
    return PadInFront(NumberText(value, parsed, locale), parsed.width);
}

std::string NormalizeAmount(std::string_view text, std::string_view format, const Locale& locale) {
    std::string compact;
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact),
                 [](char c) { return c != ' '; });
    const double value = StrToFloat(compact, locale);
    std::string result = FormatNumber(format, value, locale);
    // A minus typed in front of a zero stays, so that the user sees the sign being typed.
    if (!compact.empty() && compact.front() == '-' && !(value < 0)) {
        std::string signedZero(1, '-');
        signedZero += TrimBlanks(result);
        result = PadInFront(signedZero, text.size());
    }
    return result;
}

std::string PadLeft(int n, int width) {
    return PadInFront(std::to_string(n), static_cast<std::size_t>(std::max(width, 0)));
}

std::string FormatDate(DateTime date, std::string_view format, const Locale& locale) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    std::string text;
    for (std::size_t pos = 0; pos < format.size();) {
        const char letter = LowerAscii(format[pos]);
        std::size_t end = pos + 1;
        // Runs are measured ignoring case, so "dd" and "DD" both give two-digit days.
        while (end < format.size() && LowerAscii(format[end]) == letter) {
            ++end;
        }
        const std::size_t count = end - pos;
        switch (letter) {
        case 'd':
            AppendNumber(text, day, count >= 2 ? 2 : 1);
            break;
        case 'm':
            AppendNumber(text, month, count >= 2 ? 2 : 1);
            break;
        case 'y':
            // A run of one or two y letters writes the year modulo 100 in two digits; three or
            // more write four digits.
            AppendNumber(text, count <= 2 ? year % 100 : year, count <= 2 ? 2 : 4);
            break;
        case '/':
            text.append(count, locale.dateSeparator);
            break;
        default:
            // Characters other than d, m, y and '/' are copied run by run.
            text.append(format.substr(pos, count));
        }
        pos = end;
    }
    return text;
}

std::string ShortDateText(DateTime date, const Locale& locale) {
    return FormatDate(date, locale.shortDateFormat, locale);
}

bool TryParseShortDate(std::string_view text, const Locale& locale, DateTime& date) {
    int numbers[3];
    std::size_t count = 2;
    std::size_t pos = 0;
    if (!ScanNumber(text, pos, numbers[0]) || !ScanChar(text, pos, locale.dateSeparator) ||
        !ScanNumber(text, pos, numbers[1])) {
        return false;
    }
    if (ScanChar(text, pos, locale.dateSeparator)) {
        if (!ScanNumber(text, pos, numbers[2])) {
            return false;
        }
        count = 3;
    }
    if (SkipBlanks(text, pos) != text.size()) {
        return false;
    }
    // With only two numbers, the year keeps the current year.
    const int currentYear = CurrentYear();
    int parts[3] = {0, 0, currentYear}; // indexed by DatePart
    std::size_t next = 0;
    for (const DatePart part : DateOrder(locale.shortDateFormat)) {
        // For "m/d/yy", the text "3/7" gives month 3 and day 7 and skips the year slot.
        if (part != Year || count == 3) {
            parts[part] = numbers[next++];
        }
    }
    // Years below 100 take the current century: 5 becomes 2005 in any year of the 2000s.
    if (parts[Year] < 100) {
        parts[Year] += currentYear / 100 * 100;
    }
    if (!IsValidDate(parts[Year], parts[Month], parts[Day])) {
        return false;
    }
    date = EncodeDate(parts[Year], parts[Month], parts[Day]);
    return true;
}

DateTime StrToDate(std::string_view text, const Locale& locale) {
    DateTime date = 0;
    if (!TryParseShortDate(text, locale, date)) {
        ThrowNotValid(text, "date");
    }
    return date;
}

bool CheckDateText(std::string& text, const Locale& locale, MessageSink& messages) {
    DateTime date = 0;
    if (!TryParseShortDate(text, locale, date)) {
        messages.show(MsgType::Warning, "Invalid Date Entered", MsgButtons::Ok);
        return false;
    }
    text = ShortDateText(date, locale);
    return true;
}

std::string ReportDateFormat(const Locale& locale) {
    std::string format = locale.shortDateFormat;
    std::transform(format.begin(), format.end(), format.begin(), UpperAscii);
    for (const char letter : {'M', 'D', 'Y'}) {
        const std::size_t first = format.find(letter);
        // A letter is doubled only when its first occurrence does not start a doubled run, so "MM"
        // and "YYYY" stay as they are.
        if (first != std::string::npos && first != format.find(std::string(2, letter))) {
            format.insert(first + 1, 1, letter);
        }
    }
    return format;
}

std::string KeyText(std::string_view text) {
    // substr stops at the text's end, so a shorter text comes back whole.
    return std::string(text.substr(0, kMaxKeyLength));
}

int IndexOfText(std::span<const std::string> list, std::string_view text) {
    // std::find compares each std::string with the string_view directly.
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

} // namespace plr

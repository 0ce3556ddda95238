#include "data/Locale.h"

#include <algorithm>
#include <array>

namespace plr {

namespace {

// The lengths a part may have: d and m with or without a leading zero, two or four year
// digits. Longer runs are names (weekday, month) that a typed date cannot hold.
struct DatePartRule {
    char letter;
    std::size_t shortLength;
    std::size_t longLength;
};
constexpr std::array<DatePartRule, 3> kDateParts{{{'d', 1, 2}, {'m', 1, 2}, {'y', 2, 4}}};

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiPunctuation(char c) {
    // A quote opens literal text in the desktop's notation.
    return c > ' ' && c < 0x7f && !IsAsciiLetterOrDigit(c) && c != '\'';
}

// Locales that group digits with a no-break or narrow space hand it over as several
// bytes; a blank reads the same.
char ThousandsSeparatorOf(std::string_view text) {
    return text.size() == 1 ? text[0] : ' ';
}

bool IsDatePart(char letter, std::size_t length) {
    return std::any_of(kDateParts.begin(), kDateParts.end(), [&](const DatePartRule& rule) {
        return rule.letter == letter && (length == rule.shortLength || length == rule.longLength);
    });
}

// True for exactly three parts, each of day, month and year once, with the same
// separator between them; the separator is returned.
bool IsDayMonthYearFormat(std::string_view format, char& separator) {
    std::string seen;
    std::size_t pos = 0;
    for (std::size_t part = 0; part < kDateParts.size(); ++part) {
        if (part > 0) {
            if (pos >= format.size() || !IsAsciiPunctuation(format[pos]) ||
                (part > 1 && format[pos] != separator)) {
                return false;
            }
            separator = format[pos++];
        }
        if (pos >= format.size()) {
            return false;
        }
        const char letter = LowerAscii(format[pos]);
        const std::size_t end = std::min(format.find_first_not_of(format[pos], pos), format.size());
        if (!IsDatePart(letter, end - pos) || seen.find(letter) != std::string::npos) {
            return false;
        }
        seen += letter;
        pos = end;
    }
    return pos == format.size();
}

} // namespace

Locale LocaleFromDesktop(std::string_view shortDateFormat, std::string_view decimalSeparator,
                         std::string_view thousandsSeparator) {
    char dateSeparator = 0;
    const char thousands = ThousandsSeparatorOf(thousandsSeparator);
    if (!IsDayMonthYearFormat(shortDateFormat, dateSeparator) || decimalSeparator.size() != 1 ||
        !IsAsciiPunctuation(decimalSeparator[0]) || IsAsciiLetterOrDigit(thousands) ||
        thousands == decimalSeparator[0]) {
        return Locale::Default();
    }
    Locale locale;
    locale.shortDateFormat.resize(shortDateFormat.size());
    std::transform(shortDateFormat.begin(), shortDateFormat.end(), locale.shortDateFormat.begin(),
                   LowerAscii);
    locale.dateSeparator = dateSeparator;
    locale.decimalSeparator = decimalSeparator[0];
    locale.thousandsSeparator = thousands;
    return locale;
}

} // namespace plr

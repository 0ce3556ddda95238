// The user's date and number conventions, as the core reads and writes dates and numbers.
// The program builds it from the desktop's settings; tests set it explicitly.
#pragma once

#include <string>
#include <string_view>

namespace plr {

struct Locale {
    // Day, month and year parts (d or dd, m or mm, yy or yyyy) in the user's order, with
    // the date separator between them. A '/' in any date format stands for dateSeparator.
    std::string shortDateFormat = "m/d/yy";
    char dateSeparator = '/';
    char decimalSeparator = '.';
    char thousandsSeparator = ',';

    static Locale Default() { return Locale{}; }
};

// The locale from a desktop's raw settings: a short date format in the desktop's notation
// (d, dd, M, MM, yy, yyyy), the decimal separator and the thousands separator, each in
// the code page of the core's texts. Settings the core cannot work with give Default():
// a date format that is not exactly a day, a month and a year part with one and the same
// punctuation character between them (a C/POSIX locale's format, month names, weekdays,
// extra text), a decimal separator that is not one punctuation character, a thousands
// separator that is a letter, a digit or the decimal separator. A thousands separator
// that is not one byte (none, or a space of several bytes) becomes a blank.
Locale LocaleFromDesktop(std::string_view shortDateFormat, std::string_view decimalSeparator,
                         std::string_view thousandsSeparator);

} // namespace plr

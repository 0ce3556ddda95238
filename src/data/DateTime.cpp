/*
 * Converts between calendar dates, the day-count DateTime and eight-digit DTOS text, using
 * std::chrono's civil calendar for the day arithmetic. EncodeDate and DecodeDate shift chrono's
 * 1970-based day count by kUnixEpoch; DateToDTOS passes a date through CenturyWindow, which
 * depends on CurrentYear, before writing its digits, and DTOSToDate parses the digits back through
 * EncodeDate. Now and CurrentYear share the clock slot that SetClockForTesting fills; while it is
 * empty they read the system clock and the local time zone.
 */
#include "data/DateTime.h"

#include "data/Convert.h"
#include "data/Messages.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

namespace plr {

namespace {

namespace chr = std::chrono;

constexpr int kUnixEpoch = 25569; // 1 January 1970 as a DateTime
constexpr double kSecondsPerDay = 86400.0;
constexpr DateTime kFirstDay = -693593; // 1 January 0001
constexpr DateTime kLastDay = 2958465;  // 31 December 9999
// The window starts this many years before the current year and spans a hundred years.
constexpr int kWindowYearsBack = 40;

// A function-local static, so the slot exists before any caller needs it; returning a reference
// lets SetClockForTesting replace it and Now and CurrentYear read it.
std::function<DateTime()>& TestClock() {
    static std::function<DateTime()> clock;
    return clock;
}

// The local calendar fields give the date and seconds, and the milliseconds come from the epoch
// count. For 18:00:00.500 the fraction is 64800.5 / 86400, about 0.750006.
DateTime SystemNow() {
    const auto now = chr::system_clock::now();
    const auto sinceEpoch = now.time_since_epoch();
    const std::time_t seconds = chr::system_clock::to_time_t(now);
    const auto millis = chr::duration_cast<chr::milliseconds>(sinceEpoch).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    const double secondOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           (secondOfDay + static_cast<double>(millis) / 1000.0) / kSecondsPerDay;
}

// Where the year, month and day digits sit in DTOS text.
struct DtosPart {
    std::size_t pos;
    std::size_t length;
};
constexpr DtosPart kYear{0, 4};
constexpr DtosPart kMonth{4, 2};
constexpr DtosPart kDay{6, 2};

std::string_view PartText(std::string_view text, const DtosPart& part) {
    // A pos past the end would make substr throw, so text too short for a part gives an empty
    // part; substr also cuts a part that runs past the end, so "202403" gives month "03" and an
    // empty day.
    return part.pos < text.size() ? text.substr(part.pos, part.length) : std::string_view{};
}

bool IsBlank(std::string_view text) {
    for (const char c : text) {
        // The unsigned cast makes bytes of 0x80 and up count as text; spaces and control
        // characters are blank, and empty text is blank.
        if (static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

// Writes from the right, keeping only the lowest count digits: value 7 with count 2 gives "07".
void PutDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

bool IsValidDate(int year, int month, int day) {
    // The bounds come first so that only years 1 to 9999 pass; ok() then rejects days past the end
    // of the month, such as 31 April or 29 February 2023.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    return chr::year_month_day{chr::year{year} / month / day}.ok();
}

DateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) {
        throw ConversionError("Invalid argument to date encode");
    }
    const chr::sys_days days{chr::year{year} / month / day};
    // sys_days counts from 1 January 1970, so adding 25569 rebases the count on 30 December 1899:
    // 2 January 1970 gives 1 + 25569 = 25570.
    return static_cast<DateTime>(days.time_since_epoch().count() + kUnixEpoch);
}

void DecodeDate(DateTime date, int& year, int& month, int& day) {
    // Written as a negated range so that a NaN date fails too; the bounds admit any time of day on
    // the first and last days.
    if (!(date > kFirstDay - 1 && date < kLastDay + 1)) {
        throw ConversionError("Invalid argument to date decode");
    }
    // The whole days count towards zero: -1.25 is 29 December 1899, 6 o'clock.
    const auto wholeDays = static_cast<int>(std::trunc(date));
    // Turns the whole days back into chrono's 1970-based count before the calendar split.
    const chr::year_month_day ymd{chr::sys_days{chr::days{wholeDays - kUnixEpoch}}};
    year = static_cast<int>(ymd.year());
    month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

DateTime Now() {
    const auto& clock = TestClock();
    // A clock put in by a test wins over the system clock.
    return clock ? clock() : SystemNow();
}

int CurrentYear() {
    // Under a test clock the year follows that clock, so the per-second cache is bypassed.
    if (TestClock()) {
        int year, month, day;
        DecodeDate(Now(), year, month, day);
        return year;
    }
    // Storing a date asks for the year each time; the calendar is read once a second.
    thread_local std::time_t cachedSecond = -1;
    thread_local int cachedYear = 0;
    const std::time_t second = std::time(nullptr);
    if (second != cachedSecond) {
        std::tm local{};
        localtime_r(&second, &local);
        cachedYear = local.tm_year + 1900;
        cachedSecond = second;
    }
    return cachedYear;
}

void SetClockForTesting(std::function<DateTime()> clock) {
    TestClock() = std::move(clock);
}

DateTime CenturyWindow(DateTime date) {
    // With a current year of 2024 the window is 1984 to 2083: 1950 becomes 2050, 2090 becomes 1990
    // and 2000 stays.
    const int low = CurrentYear() - kWindowYearsBack;
    int year, month, day;
    DecodeDate(date, year, month, day);
    // Only one shift of a hundred years is made, so a year far outside the window, such as 1700,
    // moves to 1800 and stays outside.
    if (year < low) {
        year += 100;
    } else if (year >= low + 100) {
        year -= 100;
    }
    // Re-encoding drops the time of day, and throws when the shifted year lacks the day, as when
    // 29 February 2000 moves to 2100.
    return EncodeDate(year, month, day);
}

std::string DateToDTOS(DateTime date) {
    int year, month, day;
    DecodeDate(CenturyWindow(date), year, month, day);
    // Every digit is overwritten below: 5 March 2024 gives "20240305".
    std::string text(8, '0');
    PutDigits(text.data(), year, 4);
    PutDigits(text.data() + 4, month, 2);
    PutDigits(text.data() + 6, day, 2);
    return text;
}

bool DTOSToYMD(std::string_view text, int& year, int& month, int& day) {
    // Short-circuits at the first part that is not a number, leaving the later outputs unset.
    return TryStrToInt(PartText(text, kYear), year) && TryStrToInt(PartText(text, kMonth), month) &&
           TryStrToInt(PartText(text, kDay), day);
}

DateTime DTOSToDate(std::string_view text) {
    if (IsBlank(text)) {
        // The blank case returns the current time, time of day included, without the century
        // window.
        return Now();
    }
    const int year = StrToInt(PartText(text, kYear));
    const int month = StrToInt(PartText(text, kMonth));
    const int day = StrToInt(PartText(text, kDay));
    // EncodeDate is what rejects digits that parse but name no day, such as "20230229".
    return EncodeDate(year, month, day);
}

} // namespace plr

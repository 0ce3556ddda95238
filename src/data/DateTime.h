// Dates in memory and the date text stored in the tables.
//
// A DateTime counts days since 30 December 1899; the fraction is the time of day. Dates
// are stored and indexed as DTOS text, the eight digits yyyymmdd, after the century
// window has put the year into the hundred years that start 40 years before the
// current year (two-digit years typed by the user get their century there).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plr {

using DateTime = double;

bool IsValidDate(int year, int month, int day); // years 1 to 9999

// Throws ConversionError "Invalid argument to date encode" for a day that does not exist.
DateTime EncodeDate(int year, int month, int day);
void DecodeDate(DateTime date, int& year, int& month, int& day);

// Local date and time, from the system clock unless a test has put its own clock in.
DateTime Now();
int CurrentYear();
// nullptr puts the system clock back.
void SetClockForTesting(std::function<DateTime()> clock);

// The year moved by a hundred into [CurrentYear() - 40, CurrentYear() + 60), the time of
// day dropped. Throws ConversionError when that makes a 29 February that does not exist.
DateTime CenturyWindow(DateTime date);

// yyyymmdd of the date after CenturyWindow.
std::string DateToDTOS(DateTime date);

// The date that DTOS text holds; blank text gives Now() (a blank date field reads as
// "now", not as an empty date). Text that is no number throws ConversionError "'x' is
// not a valid integer value", digits that make no date "Invalid argument to date encode".
// Allocates nothing unless it throws: record loads go through it.
DateTime DTOSToDate(std::string_view text);

// The year, month and day digits of DTOS text, without checking that they make a date;
// false when a part is not a number (blank text included).
bool DTOSToYMD(std::string_view text, int& year, int& month, int& day);

} // namespace plr

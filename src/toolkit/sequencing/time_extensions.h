// Conversions between time units and between dates and Unix times.
//
// The overloads differ on purpose and callers pick them by argument type:
//   ConvertMsToSeconds(1999.0) == 1.999    (double: scaled)
//   ConvertMsToSeconds(int64_t{1999}) == 1 (64-bit: whole seconds, truncated)
//   ConvertMsToSeconds(1999) == 1.999      (int: scaled, as double)
// Integer results saturate at the limits of their type instead of wrapping.
#pragma once

#include <cstdint>

#include "toolkit/sequencing/date_time.h"

namespace Orvo::CommonToolkit::Sequencing::TimeExtensions {

// Milliseconds since the Unix epoch of the instant `date` stands for; a local or unspecified
// date is first taken as local clock time.
std::int64_t UtcMillisecondsFromDate(const DateTime& date);
// The same in whole seconds (rounded down).
std::int64_t UtcSecondsFromDate(const DateTime& date);
// The UTC clock time of a Unix time, with an unspecified kind. Throws std::out_of_range outside years 1..9999.
DateTime DateFromUtcMilliseconds(std::int64_t milliseconds);
DateTime DateFromUtcSeconds(std::int64_t seconds);

double ConvertMsToSeconds(double milliseconds);
std::int64_t ConvertMsToSeconds(std::int64_t milliseconds);
double ConvertMsToSeconds(int milliseconds);
double ConvertMsToMinutes(int milliseconds);

double ConvertSecondsToMs(double seconds);
std::int64_t ConvertSecondsToMs(std::int64_t seconds);
int ConvertSecondsToMs(int seconds);

double ConvertSecondsToMinutes(double seconds);
float ConvertSecondsToMinutes(float seconds);

int ConvertMinutesToMs(int minutes);
double ConvertMinutesToSeconds(double minutes);
float ConvertMinutesToSeconds(float minutes);

}  // namespace Orvo::CommonToolkit::Sequencing::TimeExtensions

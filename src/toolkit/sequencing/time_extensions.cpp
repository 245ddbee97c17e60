// Unit factors come from TimeConstants so every conversion in the game rounds the same way.
#include "toolkit/sequencing/time_extensions.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "toolkit/sequencing/time_constants.h"

namespace Orvo::CommonToolkit::Sequencing::TimeExtensions {
namespace {

// Truncates toward zero and clamps at the limits of the type, because casting an out-of-range
// double to an integer is undefined behaviour. NaN fails every comparison, so it is caught first
// and gives 0.
template <typename Integer>
Integer SaturatingCast(double value) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<Integer>::max());
    if (std::isnan(value)) return 0;
    if (value <= lowest) return std::numeric_limits<Integer>::min();
    // The comparison includes equality because the 64-bit maximum rounds up to 2^63 as a double, a
    // value that no longer fits the type.
    if (value >= highest) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

// Rounds down where plain division truncates toward zero, so times before the epoch land in the
// unit that contains them: -1500 by 1000 gives quotient -1 and remainder -500, hence -2. The
// divisor must be positive.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor < 0) --quotient;
    return quotient;
}

}  // namespace

std::int64_t UtcMillisecondsFromDate(const DateTime& date) {
    return FloorDivide(date.ToUniversalTime().Ticks() - DateTime::UnixEpochTicks, DateTime::TicksPerMillisecond);
}

std::int64_t UtcSecondsFromDate(const DateTime& date) {
    return FloorDivide(date.ToUniversalTime().Ticks() - DateTime::UnixEpochTicks, DateTime::TicksPerSecond);
}

DateTime DateFromUtcMilliseconds(std::int64_t milliseconds) {
    // Both bounds truncate toward zero, so they stay inside the tick range. Checking them before
    // the multiplication keeps it from overflowing.
    constexpr std::int64_t lowest = -DateTime::UnixEpochTicks / DateTime::TicksPerMillisecond;
    constexpr std::int64_t highest = (DateTime::MaxTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerMillisecond;
    if (milliseconds < lowest || milliseconds > highest) throw std::out_of_range("Unix time is outside the range of dates");
    return DateTime(DateTime::UnixEpochTicks + milliseconds * DateTime::TicksPerMillisecond);
}

DateTime DateFromUtcSeconds(std::int64_t seconds) {
    constexpr std::int64_t lowest = -DateTime::UnixEpochTicks / DateTime::TicksPerSecond;
    constexpr std::int64_t highest = (DateTime::MaxTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
    if (seconds < lowest || seconds > highest) throw std::out_of_range("Unix time is outside the range of dates");
    return DateTime(DateTime::UnixEpochTicks + seconds * DateTime::TicksPerSecond);
}

double ConvertMsToSeconds(double milliseconds) { return milliseconds * TimeConstants::MsToSeconds; }
// Truncates toward zero, unlike FloorDivide: -1999 gives -1.
std::int64_t ConvertMsToSeconds(std::int64_t milliseconds) { return milliseconds / 1000; }
double ConvertMsToSeconds(int milliseconds) { return milliseconds / 1000.0; }
// The rounded factor makes 60000 ms come out as about 1.000002 minutes.
double ConvertMsToMinutes(int milliseconds) { return milliseconds * TimeConstants::MsToMinutes; }

double ConvertSecondsToMs(double seconds) { return seconds * TimeConstants::SecondsToMs; }

std::int64_t ConvertSecondsToMs(std::int64_t seconds) {
    // The largest magnitude that can be multiplied by 1000 without overflow; the product is
    // computed only after both checks pass.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (seconds > limit) return std::numeric_limits<std::int64_t>::max();
    if (seconds < -limit) return std::numeric_limits<std::int64_t>::min();
    return seconds * 1000;
}

// The product is formed in double, so it cannot overflow before the clamp: 3000000 seconds would
// be 3000000000 ms and becomes 2147483647.
int ConvertSecondsToMs(int seconds) { return SaturatingCast<int>(seconds * TimeConstants::SecondsToMs); }

double ConvertSecondsToMinutes(double seconds) { return seconds * TimeConstants::SecondsToMinutes; }
float ConvertSecondsToMinutes(float seconds) {
    return static_cast<float>(static_cast<double>(seconds) * TimeConstants::SecondsToMinutes);
}

// 35791 minutes still fit, as 2147460000 ms; 35792 saturate.
int ConvertMinutesToMs(int minutes) { return SaturatingCast<int>(minutes * TimeConstants::MinutesToMs); }
double ConvertMinutesToSeconds(double minutes) { return minutes * TimeConstants::MinutesToSeconds; }
float ConvertMinutesToSeconds(float minutes) { return minutes * static_cast<float>(TimeConstants::MinutesToSeconds); }

}  // namespace Orvo::CommonToolkit::Sequencing::TimeExtensions

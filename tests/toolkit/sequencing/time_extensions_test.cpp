/*
 * Checks the conversions between milliseconds, seconds and minutes, and between Unix times and
 * dates. Static assertions fix the result type of the overloads at compile time; the tests then
 * cover values, saturation at the integer limits and the range of dates. Tests that depend on
 * local time pin the zone with a LocalZone object, which puts the old zone back at the end of the
 * scope.
 */
#include "toolkit/sequencing/time_extensions.h"

#include "local_zone.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::Sequencing {
namespace {

using namespace TimeExtensions;

// Each overload keeps its own result type; callers rely on picking one by the argument's type.
static_assert(std::is_same_v<decltype(ConvertMsToSeconds(std::int64_t{1})), std::int64_t>);
// A plain int yields a double and keeps the fraction, unlike the int64 overload above. Changing an
// argument's type at a call site can therefore change the value, not just its width.
static_assert(std::is_same_v<decltype(ConvertMsToSeconds(1)), double>);
static_assert(std::is_same_v<decltype(ConvertSecondsToMs(1)), int>);
static_assert(std::is_same_v<decltype(ConvertSecondsToMs(std::int64_t{1})), std::int64_t>);
static_assert(std::is_same_v<decltype(ConvertSecondsToMinutes(1.0f)), float>);
static_assert(std::is_same_v<decltype(ConvertMinutesToSeconds(1.0f)), float>);

TEST(TimeExtensions, IntegerOverloadsOfMsToSecondsDiffer) {
    EXPECT_EQ(ConvertMsToSeconds(std::int64_t{1999}), 1);
    EXPECT_EQ(ConvertMsToSeconds(std::int64_t{-1999}), -1);  // truncates toward zero
    EXPECT_DOUBLE_EQ(ConvertMsToSeconds(1999), 1.999);
    EXPECT_DOUBLE_EQ(ConvertMsToSeconds(1999.0), 1.999);
    EXPECT_DOUBLE_EQ(ConvertMsToSeconds(-250), -0.25);
}

// All results are widened to double so that one table can hold every overload.
TEST(TimeExtensions, UnitConversions) {
    struct Case {
        const char* name;
        double actual;
        double expected;
    };
    // Two expected values use rounded factors rather than a division by 60: 90 * 0.01666666666
    // gives 1.4999999994, and 60000 * 0.0000166667 gives 1.000002. EXPECT_DOUBLE_EQ tolerates only
    // a few last-place units, so an exact division would fail here.
    const Case cases[] = {
        {"seconds to ms, double", ConvertSecondsToMs(1.5), 1500.0},
        {"seconds to ms, int", static_cast<double>(ConvertSecondsToMs(3)), 3000.0},
        {"seconds to ms, int64", static_cast<double>(ConvertSecondsToMs(std::int64_t{-4})), -4000.0},
        {"seconds to minutes, double", ConvertSecondsToMinutes(90.0), 90.0 * 0.01666666666},
        {"seconds to minutes, float", ConvertSecondsToMinutes(90.0f), 1.5},
        {"ms to minutes", ConvertMsToMinutes(60000), 60000 * 0.0000166667},
        {"minutes to ms", static_cast<double>(ConvertMinutesToMs(2)), 120000.0},
        {"minutes to seconds, double", ConvertMinutesToSeconds(1.5), 90.0},
        {"minutes to seconds, float", ConvertMinutesToSeconds(0.25f), 15.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;
}

TEST(TimeExtensions, IntegerResultsSaturateInsteadOfWrapping) {
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr std::int64_t longMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t longMin = std::numeric_limits<std::int64_t>::min();
    // The largest int is 2147483647, so 2147483 seconds still fit as 2147483000 ms, while one
    // second more would need 2147484000 and is held at the maximum.
    EXPECT_EQ(ConvertSecondsToMs(intMax / 1000), intMax / 1000 * 1000);
    EXPECT_EQ(ConvertSecondsToMs(intMax / 1000 + 1), intMax);
    EXPECT_EQ(ConvertSecondsToMs(intMin), intMin);
    EXPECT_EQ(ConvertMinutesToMs(intMax), intMax);
    // Would be -6,000,000,000 ms, below the smallest int, so the result stops at the lower limit
    // instead of wrapping to an unrelated value.
    EXPECT_EQ(ConvertMinutesToMs(-100000), intMin);
    EXPECT_EQ(ConvertSecondsToMs(longMax / 1000), longMax / 1000 * 1000);
    EXPECT_EQ(ConvertSecondsToMs(longMax / 1000 + 1), longMax);
    EXPECT_EQ(ConvertSecondsToMs(longMin), longMin);
}

TEST(TimeExtensions, UnixTimesFromDatesFollowTheDateKind) {
    const LocalZone zone("XST-2");  // two hours east of UTC, no daylight saving
    struct Case {
        const char* name;
        DateTime date;
        std::int64_t milliseconds;
        std::int64_t seconds;
    };
    // In this zone 02:00:01.5 local time is 00:00:01.5 UTC, so the first three rows must agree on
    // 1500 ms. In the row before the epoch, -500 ms becomes -1 s, where truncation would give 0.
    const Case cases[] = {
        {"utc", DateTime(1970, 1, 1, 0, 0, 1, 500, DateTimeKind::Utc), 1500, 1},
        {"local", DateTime(1970, 1, 1, 2, 0, 1, 500, DateTimeKind::Local), 1500, 1},
        {"unspecified counts as local", DateTime(1970, 1, 1, 2, 0, 1, 500), 1500, 1},
        // Before the epoch the seconds round down, as they do for the milliseconds.
        {"before the epoch", DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc), -500, -1},
        {"a recent date", DateTime(2026, 12, 23, 10, 0, 0, 0, DateTimeKind::Utc), 1'798'020'000'000, 1'798'020'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtcMillisecondsFromDate(c.date), c.milliseconds) << c.name;
        EXPECT_EQ(UtcSecondsFromDate(c.date), c.seconds) << c.name;
    }
}

TEST(TimeExtensions, DatesFromUnixTimesAreUtcClockTimesWithoutKind) {
    // A zone away from UTC makes a mistaken conversion to local time visible: the clock would read
    // 02:00:01.5 instead of 00:00:01.5.
    const LocalZone zone("XST-2");
    const DateTime fromMs = DateFromUtcMilliseconds(1500);
    EXPECT_EQ(fromMs, DateTime(1970, 1, 1, 0, 0, 1, 500));
    EXPECT_EQ(fromMs.Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(DateFromUtcSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59));

    const DateTime date(2031, 5, 6, 7, 8, 9, 10, DateTimeKind::Utc);
    // The source is Utc and the result Unspecified, yet they must compare equal, so the comparison
    // goes by the clock value and not by the kind.
    EXPECT_EQ(DateFromUtcMilliseconds(UtcMillisecondsFromDate(date)), date);

    // The first and last representable instants, and one step past each.
    EXPECT_EQ(DateFromUtcMilliseconds(-62'135'596'800'000).Ticks(), 0);
    EXPECT_EQ(DateFromUtcSeconds(253'402'300'799), DateTime(9999, 12, 31, 23, 59, 59));
    // One millisecond before tick 0, the start of year 1. Such input must throw rather than be
    // clamped to the nearest date.
    EXPECT_THROW(DateFromUtcMilliseconds(-62'135'596'800'001), std::out_of_range);
    EXPECT_THROW(DateFromUtcSeconds(253'402'300'800), std::out_of_range);
    // Scaling this many seconds to a finer unit would overflow 64 bits, so the range error must
    // come out instead of a wrapped value that looks like a valid date.
    EXPECT_THROW(DateFromUtcSeconds(std::numeric_limits<std::int64_t>::max()), std::out_of_range);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::Sequencing

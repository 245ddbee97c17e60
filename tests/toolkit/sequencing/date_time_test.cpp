/*
 * Exercises a calendar date stored as a tick count together with a kind: UTC, local or
 * unspecified. Fields are converted to ticks and back, local and universal time are converted
 * under a chosen zone, and round-trip text is written and parsed. Tests that depend on the zone
 * create a LocalZone before converting, so the results do not hang on the machine's own setting.
 * Out-of-range numbers throw, while unreadable text gives an empty optional.
 */
#include "toolkit/sequencing/date_time.h"

#include <gtest/gtest.h>

#include "local_zone.h"

namespace Orvo::CommonToolkit::Sequencing {
namespace {

TEST(DateTime, FieldsAndTicksAgree) {
    struct Case {
        int year, month, day, hour, minute, second, millisecond;
        std::int64_t ticks;
    };
    // A tick is 100 nanoseconds, counted from the first instant of year 1. The 2024 case is
    // 738,944 whole days of 864,000,000,000 ticks plus 476,556,780,000 for 13:14:15.678. The last
    // case stops at millisecond 999, which leaves 9,999 ticks before the maximum.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 0, DateTime::UnixEpochTicks},
        {2000, 1, 1, 0, 0, 0, 0, 630'822'816'000'000'000},
        {2024, 2, 29, 13, 14, 15, 678, 638'448'092'556'780'000},
        {9999, 12, 31, 23, 59, 59, 999, DateTime::MaxTicks - 9'999},
    };
    for (const Case& c : cases) {
        const DateTime date(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        EXPECT_EQ(date.Ticks(), c.ticks) << c.year << "-" << c.month << "-" << c.day;
        // Going back from the tick count checks the opposite conversion on its own, independently
        // of the fields passed in above.
        const DateTime back(c.ticks);
        EXPECT_EQ(back.Year(), c.year);
        EXPECT_EQ(back.Month(), c.month);
        EXPECT_EQ(back.Day(), c.day);
        EXPECT_EQ(back.Hour(), c.hour);
        EXPECT_EQ(back.Minute(), c.minute);
        EXPECT_EQ(back.Second(), c.second);
        EXPECT_EQ(back.Millisecond(), c.millisecond);
    }
}

TEST(DateTime, RejectsFieldsAndTicksOutsideTheCalendar) {
    struct Case {
        int year, month, day, hour, minute, second, millisecond;
    };
    // Covers each field beyond its limit, and days that depend on the month: 29 February in a
    // common year and 31 April. Hour 24 and second 60 are refused as well, so there is no
    // end-of-day form and no leap second.
    const Case invalid[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},   {10000, 1, 1, 0, 0, 0, 0}, {2020, 13, 1, 0, 0, 0, 0},
        {2020, 0, 1, 0, 0, 0, 0},  {2020, 4, 31, 0, 0, 0, 0}, {2020, 1, 1, 24, 0, 0, 0}, {2020, 1, 1, 0, 60, 0, 0},
        {2020, 1, 1, 0, 0, 60, 0}, {2020, 1, 1, 0, 0, 0, 1000}, {2020, 1, 1, -1, 0, 0, 0},
    };
    for (const Case& c : invalid) {
        EXPECT_THROW(DateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond), std::out_of_range)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    // Addition is held to the same range as construction: one tick past either end throws and does
    // not wrap or clamp.
    EXPECT_THROW(DateTime(DateTime::MaxTicks).AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime(0).AddTicks(-1), std::out_of_range);
    // Landing exactly on tick 0 is allowed, and the kind is carried over to the result.
    EXPECT_EQ(DateTime(5, DateTimeKind::Utc).AddTicks(-5).Kind(), DateTimeKind::Utc);
}

TEST(DateTime, LocalAndUniversalTimeFollowTheZoneRulesOfTheDate) {
    // In POSIX zone strings the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs
    // from the last Sunday in March at 02:00 to the last Sunday in October at 03:00.
    const LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* name;
        DateTime local;
        DateTime utc;
    };
    const Case cases[] = {
        {"winter", DateTime(2026, 1, 15, 12, 0, 0, 0, DateTimeKind::Local),
         DateTime(2026, 1, 15, 11, 0, 0, 0, DateTimeKind::Utc)},
        {"summer", DateTime(2026, 7, 1, 12, 0, 0, 0, DateTimeKind::Local),
         DateTime(2026, 7, 1, 10, 0, 0, 0, DateTimeKind::Utc)},
        // The first local hour after the spring change (29 March 2026, 02:00 -> 03:00).
        {"after the change", DateTime(2026, 3, 29, 3, 30, 0, 0, DateTimeKind::Local),
         DateTime(2026, 3, 29, 1, 30, 0, 0, DateTimeKind::Utc)},
        {"before the change", DateTime(2026, 3, 29, 1, 30, 0, 0, DateTimeKind::Local),
         DateTime(2026, 3, 29, 0, 30, 0, 0, DateTimeKind::Utc)},
    };
    for (const Case& c : cases) {
        // Each pair is converted in both directions. The offset has to come from the date itself:
        // noon in January becomes 11:00 UTC, noon in July 10:00.
        const DateTime utc = c.local.ToUniversalTime();
        EXPECT_EQ(utc, c.utc) << c.name;
        EXPECT_EQ(utc.Kind(), DateTimeKind::Utc) << c.name;
        const DateTime local = c.utc.ToLocalTime();
        EXPECT_EQ(local, c.local) << c.name;
        EXPECT_EQ(local.Kind(), DateTimeKind::Local) << c.name;
    }

    // An unspecified clock time is local when going to UTC and UTC when going to local time.
    const DateTime unspecified(2026, 1, 15, 12, 0, 0);
    // The same noon moves in opposite directions: read as local it goes back an hour to 11:00,
    // read as UTC it goes forward to 13:00.
    EXPECT_EQ(unspecified.ToUniversalTime(), DateTime(2026, 1, 15, 11, 0, 0));
    EXPECT_EQ(unspecified.ToLocalTime(), DateTime(2026, 1, 15, 13, 0, 0));
    // Converting to the kind a date already has changes nothing.
    EXPECT_EQ(cases[0].utc.ToUniversalTime(), cases[0].utc);
    EXPECT_EQ(cases[0].local.ToLocalTime(), cases[0].local);
}

TEST(DateTime, EdgesOfTheCalendarClampWhenTheZoneShiftsThem) {
    const LocalZone zone("XST-2");
    // The zone is two hours ahead of UTC, so this result would lie two hours before tick 0.
    // Conversion clamps at the limit, unlike AddTicks, which throws.
    EXPECT_EQ(DateTime(0, DateTimeKind::Local).ToUniversalTime().Ticks(), 0);
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime().Ticks(), DateTime::MaxTicks);
}

TEST(DateTime, NowIsUtcNowInTheLocalZone) {
    const LocalZone zone("XST-2");
    // UTC is read first. With the two-hour offset removed, the later local reading can then only
    // be equal or slightly ahead, and a minute is allowed for a slow run.
    const DateTime utc = DateTime::UtcNow();
    const DateTime local = DateTime::Now();
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    const std::int64_t difference = local.Ticks() - utc.Ticks() - 2 * 3600 * DateTime::TicksPerSecond;
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 60 * DateTime::TicksPerSecond);
    EXPECT_GT(utc.Year(), 2020);
}

// Round-trip text under fixed zones: what is written, and that reading it gives the same instant back.
TEST(DateTime, RoundTripTextUnderFixedZones) {
    struct Case {
        const char* name;
        const char* zone;
        DateTime date;
        const char* text;
    };
    // 1,234,560 ticks are 0.123456 seconds. The seventh digit is 0 and is left out of the text.
    const DateTime fractional = DateTime(2026, 3, 1, 18, 5, 9, 0, DateTimeKind::Local).AddTicks(1'234'560);
    // The three cases that share this date differ only in their zone, so the offset is worked out
    // when the text is written and is not stored in the date. Tick 0 is written without an offset
    // even when its kind is local.
    const Case cases[] = {
        {"plus one hour", "XST-1", fractional, "2026-03-01T18:05:09.123456+01:00"},
        {"minus five and a half hours", "XST+05:30", fractional, "2026-03-01T18:05:09.123456-05:30"},
        {"zero offset", "UTC0", fractional, "2026-03-01T18:05:09.123456+00:00"},
        {"whole second has no point", "XST-1", DateTime(2026, 3, 1, 18, 5, 9, 0, DateTimeKind::Local),
         "2026-03-01T18:05:09+01:00"},
        {"seven digits kept", "XST-1", DateTime(2026, 3, 1, 18, 5, 9, 0, DateTimeKind::Local).AddTicks(1),
         "2026-03-01T18:05:09.0000001+01:00"},
        {"minimum date bare", "XST-1", DateTime(), "0001-01-01T00:00:00"},
        {"minimum local date bare", "XST-1", DateTime(0, DateTimeKind::Local), "0001-01-01T00:00:00"},
        {"utc", "XST-1", DateTime(2026, 3, 1, 17, 5, 9, 500, DateTimeKind::Utc), "2026-03-01T17:05:09.5Z"},
        {"unspecified", "XST-1", DateTime(2026, 3, 1, 17, 5, 9, 0), "2026-03-01T17:05:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone has to cover the parsing too, because an offset in the text is converted back
        // to local clock time.
        const LocalZone zone(c.zone);
        EXPECT_EQ(c.date.ToRoundTripString(), c.text);
        const auto back = DateTime::ParseRoundTrip(c.text);
        ASSERT_TRUE(back.has_value());
        // Ticks compares the clock reading and UniversalTicks the instant, so a wrong offset
        // cannot hide behind a matching clock time.
        EXPECT_EQ(back->Ticks(), c.date.Ticks());
        EXPECT_EQ(back->UniversalTicks(), c.date.UniversalTicks());
    }
}

TEST(DateTime, ReadsOtherOffsetsAsTheSameInstantInTheLocalZone) {
    const LocalZone zone("XST-1");
    struct Case {
        const char* text;
        DateTime expected;
        DateTimeKind kind;
    };
    // Text with an offset becomes local time whatever the offset was: 12:35:09-05:30 is 18:05:09
    // UTC and so 19:05:09 in this zone. "Z" keeps UTC, and no suffix leaves the kind unspecified.
    const Case cases[] = {
        {"2026-03-01T18:05:09.1234560+01:00", DateTime(2026, 3, 1, 18, 5, 9, 0).AddTicks(1'234'560), DateTimeKind::Local},
        {"2026-03-01T12:35:09-05:30", DateTime(2026, 3, 1, 19, 5, 9, 0), DateTimeKind::Local},
        {"2026-03-01T17:05:09Z", DateTime(2026, 3, 1, 17, 5, 9, 0), DateTimeKind::Utc},
        {"2026-03-01T17:05:09", DateTime(2026, 3, 1, 17, 5, 9, 0), DateTimeKind::Unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = DateTime::ParseRoundTrip(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->Ticks(), c.expected.Ticks());
        EXPECT_EQ(parsed->Kind(), c.kind);
    }
    // A trailing ".1234560" is read and written back without its trailing zero.
    EXPECT_EQ(DateTime::ParseRoundTrip("2026-03-01T18:05:09.1234560+01:00")->ToRoundTripString(),
              "2026-03-01T18:05:09.123456+01:00");
}

TEST(DateTime, RefusesMalformedRoundTripText) {
    // Among the less obvious refusals are a point without digits, eight decimals, a one-digit
    // offset hour, an offset of 15 hours and text after the "Z". The last entry is well formed,
    // but its instant lies 30 minutes before tick 0.
    for (const char* text : {"", "yesterday", "2026-03-01", "2026-03-01 18:05:09", "2026-13-01T18:05:09",
                             "2026-02-30T18:05:09", "2026-03-01T24:00:00", "2026-03-01T18:05:09.", "2026-03-01T18:05:09.12345678",
                             "2026-03-01T18:05:09+1:00", "2026-03-01T18:05:09+15:00", "2026-03-01T18:05:09Zjunk",
                             "0001-01-01T00:30:00+01:00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::ParseRoundTrip(text).has_value());
    }
}

}  // namespace
}  // namespace Orvo::CommonToolkit::Sequencing

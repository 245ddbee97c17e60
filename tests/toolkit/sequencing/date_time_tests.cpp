/*
 * Verifies the date type's arithmetic and zone conversion without touching its text form. Tables
 * of cases run through the constructors and accessors, and then through ToUniversalTime and
 * ToLocalTime under a fixed LocalZone. Ticks are the common measure, and the kind is asserted
 * separately because it decides which way a conversion shifts the clock.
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
    // The rows take in both ends of the range, the Unix epoch and a leap day. The year 2000 row is
    // 730,119 days times 864,000,000,000 ticks.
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
        // Built from the table's ticks and not from date.Ticks(), so a mistake in one direction
        // cannot cancel out a mistake in the other.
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
    // Every row has just one bad field, so a missing check for that field cannot be covered up by
    // another check.
    const Case invalid[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},   {10000, 1, 1, 0, 0, 0, 0}, {2020, 13, 1, 0, 0, 0, 0},
        {2020, 0, 1, 0, 0, 0, 0},  {2020, 4, 31, 0, 0, 0, 0}, {2020, 1, 1, 24, 0, 0, 0}, {2020, 1, 1, 0, 60, 0, 0},
        {2020, 1, 1, 0, 0, 60, 0}, {2020, 1, 1, 0, 0, 0, 1000}, {2020, 1, 1, -1, 0, 0, 0},
    };
    for (const Case& c : invalid) {
        EXPECT_THROW(DateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond), std::out_of_range)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
    // A single argument is taken as a tick count. The valid range includes both 0 and MaxTicks, so
    // these are the nearest values outside it.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks).AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime(0).AddTicks(-1), std::out_of_range);
    // Five minus five reaches the lower limit without crossing it. The result must still be UTC
    // and not fall back to another kind.
    EXPECT_EQ(DateTime(5, DateTimeKind::Utc).AddTicks(-5).Kind(), DateTimeKind::Utc);
}

TEST(DateTime, LocalAndUniversalTimeFollowTheZoneRulesOfTheDate) {
    // Declared ahead of the conversions, which depend on the local zone. The rules put local time
    // one hour ahead of UTC in winter and two in summer.
    const LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* name;
        DateTime local;
        DateTime utc;
    };
    // The two rows around the spring change are two hours apart on the local clock but one hour
    // apart in UTC: 01:30 and 03:30 become 00:30 and 01:30.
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
        const DateTime utc = c.local.ToUniversalTime();
        EXPECT_EQ(utc, c.utc) << c.name;
        EXPECT_EQ(utc.Kind(), DateTimeKind::Utc) << c.name;
        const DateTime local = c.utc.ToLocalTime();
        EXPECT_EQ(local, c.local) << c.name;
        EXPECT_EQ(local.Kind(), DateTimeKind::Local) << c.name;
    }

    // An unspecified clock time is local when going to UTC and UTC when going to local time.
    const DateTime unspecified(2026, 1, 15, 12, 0, 0);
    // With no kind given, the direction of the call decides how noon is read, so the two results
    // lie two hours apart.
    EXPECT_EQ(unspecified.ToUniversalTime(), DateTime(2026, 1, 15, 11, 0, 0));
    EXPECT_EQ(unspecified.ToLocalTime(), DateTime(2026, 1, 15, 13, 0, 0));
    // Converting to the kind a date already has changes nothing.
    EXPECT_EQ(cases[0].utc.ToUniversalTime(), cases[0].utc);
    EXPECT_EQ(cases[0].local.ToLocalTime(), cases[0].local);
}

TEST(DateTime, EdgesOfTheCalendarClampWhenTheZoneShiftsThem) {
    const LocalZone zone("XST-2");
    EXPECT_EQ(DateTime(0, DateTimeKind::Local).ToUniversalTime().Ticks(), 0);
    // Two hours ahead of the last UTC tick would fall in year 10000, so the result stays at
    // MaxTicks.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime().Ticks(), DateTime::MaxTicks);
}

TEST(DateTime, NowIsUtcNowInTheLocalZone) {
    const LocalZone zone("XST-2");
    const DateTime utc = DateTime::UtcNow();
    const DateTime local = DateTime::Now();
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    // The zone is two hours ahead, so 7,200 seconds' worth of ticks is taken off. What remains is
    // the time that passed between the two clock readings, and it is not negative as long as
    // UtcNow is called first.
    const std::int64_t difference = local.Ticks() - utc.Ticks() - 2 * 3600 * DateTime::TicksPerSecond;
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 60 * DateTime::TicksPerSecond);
    EXPECT_GT(utc.Year(), 2020);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::Sequencing

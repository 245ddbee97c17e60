// A calendar date and clock time counted in ticks of 100 ns since 1 January of year 1, with a kind
// that says whether the clock time is UTC, local, or not said. This is the form in which dates are
// stored as decimal tick text and exchanged with Unix times, and written as round-trip ISO 8601 text.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Orvo::CommonToolkit::Sequencing {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 864'000'000'000;
    static constexpr std::int64_t MinTicks = 0;
    // 31 December 9999, 23:59:59.9999999.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // 1 January 1970, 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // Tick 0: midnight at the start of 1 January of year 1.
    constexpr DateTime() = default;
    // Throws std::out_of_range for ticks outside [MinTicks, MaxTicks].
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Throws std::out_of_range for a field out of its range (year 1..9999, month 1..12, a day the month has, ...).
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime UtcNow();
    static DateTime Now();

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;

    // The same instant as UTC clock time; an unspecified kind is taken as local time.
    DateTime ToUniversalTime() const;
    // The same instant as local clock time; an unspecified kind is taken as UTC.
    DateTime ToLocalTime() const;

    // Throws std::out_of_range when the result leaves the calendar.
    DateTime AddTicks(std::int64_t ticks) const;

    // Round-trip ISO 8601: "2026-03-01T18:05:09.123456+01:00". Up to seven fraction digits with trailing
    // zeros dropped (no "." for a whole second); local times carry the zone's offset at that instant,
    // UTC times "Z", unspecified ones nothing. The minimum date is written bare: "0001-01-01T00:00:00".
    std::string ToRoundTripString() const;
    // Reads that form, also with "Z" or no offset. A time with an offset becomes the same instant in
    // local time; "Z" gives UTC; no offset gives an unspecified kind. Nothing for any other text.
    static std::optional<DateTime> ParseRoundTrip(std::string_view text);

    // The instant, comparable across kinds (an unspecified kind is taken as local time).
    std::int64_t UniversalTicks() const { return ToUniversalTime().Ticks(); }

    // Compares the tick counts only, whatever the kinds, as stored dates are compared.
    friend constexpr bool operator==(const DateTime& left, const DateTime& right) { return left.ticks_ == right.ticks_; }
    friend constexpr std::strong_ordering operator<=>(const DateTime& left, const DateTime& right) {
        return left.ticks_ <=> right.ticks_;
    }

private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Orvo::CommonToolkit::Sequencing

// Calendar arithmetic through the standard civil-date types; local time through the C library's zone rules.
#include "toolkit/sequencing/date_time.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace Orvo::CommonToolkit::Sequencing {
namespace {

// Days from 1 January of year 1 to 1 January 1970.
constexpr std::int64_t UnixEpochDays = DateTime::UnixEpochTicks / DateTime::TicksPerDay;

std::chrono::year_month_day CivilDate(std::int64_t ticks) {
    // Tick counts of dates are never negative, so this division rounds down to the whole day. Tick
    // 0 gives -719162, which the civil calendar turns into 1 January of year 1.
    const std::int64_t days = ticks / DateTime::TicksPerDay - UnixEpochDays;
    return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days)));
}

std::int64_t TimeOfDayTicks(std::int64_t ticks) { return ticks % DateTime::TicksPerDay; }

void CheckRange(std::int64_t ticks) {
    if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
        throw std::out_of_range("Ticks are outside the range of dates");
    }
}

// Seconds east of UTC that the local zone applies at the given UTC second.
std::int64_t LocalOffsetSecondsAtUtc(std::time_t utcSeconds) {
    // localtime_r writes into this caller-owned structure, so no static buffer is shared between
    // threads as with localtime. The offset already includes daylight saving for that instant.
    std::tm local{};
    localtime_r(&utcSeconds, &local);
    return local.tm_gmtoff;
}

std::time_t UnixSeconds(std::int64_t ticks) {
    // Floor division: ticks before 1970 give negative seconds.
    const std::int64_t sinceEpoch = ticks - DateTime::UnixEpochTicks;
    // Integer division truncates towards zero, so one tick before 1970 gives 0 with remainder -1.
    // The decrement below turns that into second -1, the second which contains the tick.
    std::int64_t seconds = sinceEpoch / DateTime::TicksPerSecond;
    if (sinceEpoch % DateTime::TicksPerSecond < 0) --seconds;
    return static_cast<std::time_t>(seconds);
}

}  // namespace

// Results of arithmetic pass through this check, so callers that may leave the calendar must clamp
// first or expect the exception.
DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) { CheckRange(ticks); }

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : kind_(kind) {
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // The ok() test knows month lengths and leap years: 29 February passes for 2024 but not for
    // 2023. Second 60 is refused, so leap seconds have no representation. The test comes before
    // the conversion to days, which needs a valid date.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || !date.ok() || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        throw std::out_of_range("Date or time field is out of range");
    }
    // Days are counted from 1970 by the library and shifted to year 1: 2 January 1970 is 1 +
    // 719162 = 719163 days.
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count() + UnixEpochDays;
    ticks_ = days * TicksPerDay + ((hour * 60LL + minute) * 60LL + second) * TicksPerSecond +
             millisecond * TicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The cast counts in units of 100 ns, whatever the system clock's own resolution is, and drops
    // any finer remainder.
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(sinceEpoch);
    return DateTime(UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

int DateTime::Year() const { return static_cast<int>(CivilDate(ticks_).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(CivilDate(ticks_).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(CivilDate(ticks_).day())); }
int DateTime::Hour() const { return static_cast<int>(TimeOfDayTicks(ticks_) / (TicksPerSecond * 3600)); }
// Division removes the smaller units and the remainder removes the larger ones. At 18:05 the day
// has run 65,100 seconds, or 1085 minutes, and 1085 % 60 leaves 5.
int DateTime::Minute() const { return static_cast<int>(TimeOfDayTicks(ticks_) / (TicksPerSecond * 60) % 60); }
int DateTime::Second() const { return static_cast<int>(TimeOfDayTicks(ticks_) / TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(TimeOfDayTicks(ticks_) / TicksPerMillisecond % 1000); }

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset is looked up at the local clock reading taken as UTC, then once more at the corrected
    // instant, which settles the hour around a daylight-saving change.
    const std::int64_t firstGuess = LocalOffsetSecondsAtUtc(UnixSeconds(ticks_));
    // Take a zone that moves from +1 to +2 hours at 01:00 UTC. A local reading of 01:30 first
    // finds +2, but the corrected instant, 23:30 the day before, finds +1, so the result is 00:30
    // UTC.
    const std::int64_t offset = LocalOffsetSecondsAtUtc(UnixSeconds(ticks_ - firstGuess * TicksPerSecond));
    std::int64_t utcTicks = ticks_ - offset * TicksPerSecond;
    // Shifting a date close to either end of the calendar can leave the range. Clamping returns
    // the nearest limit, where the constructor would throw.
    if (utcTicks < MinTicks) utcTicks = MinTicks;
    if (utcTicks > MaxTicks) utcTicks = MaxTicks;
    return DateTime(utcTicks, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // One lookup is enough here because the ticks are already read as UTC, the form that the
    // offset function expects.
    const std::int64_t offset = LocalOffsetSecondsAtUtc(UnixSeconds(ticks_));
    std::int64_t localTicks = ticks_ + offset * TicksPerSecond;
    if (localTicks < MinTicks) localTicks = MinTicks;
    if (localTicks > MaxTicks) localTicks = MaxTicks;
    return DateTime(localTicks, DateTimeKind::Local);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // The limit is moved instead of the sum being formed first, since adding a large positive
    // argument could overflow before any comparison.
    if ((ticks > 0 && ticks_ > MaxTicks - ticks) || (ticks < 0 && ticks_ < MinTicks - ticks)) {
        throw std::out_of_range("The added time leaves the range of dates");
    }
    return DateTime(ticks_ + ticks, kind_);
}

}  // namespace Orvo::CommonToolkit::Sequencing

namespace Orvo::CommonToolkit::Sequencing {
namespace {

void AppendDigits(std::string& text, std::int64_t value, int width) {
    char digits[24];
    // Digits are filled from the right, so short values gain leading zeros: 5 with width 2 becomes
    // "05". Digits beyond the width are dropped, so callers must pass a width that fits, and a
    // value that is not negative.
    for (int place = width - 1; place >= 0; --place) {
        digits[place] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.append(digits, static_cast<std::size_t>(width));
}

// Reads exactly `count` decimal digits at `position`, moving past them.
bool ReadDigits(std::string_view text, std::size_t& position, int count, int& value) {
    // On failure the position stays where it was, because it is advanced only after every digit
    // has been accepted. The value may already have changed, so it is meaningful only when the
    // result is true.
    if (position + static_cast<std::size_t>(count) > text.size()) return false;
    value = 0;
    for (int index = 0; index < count; ++index) {
        const char c = text[position + static_cast<std::size_t>(index)];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    position += static_cast<std::size_t>(count);
    return true;
}

bool Expect(std::string_view text, std::size_t& position, char c) {
    if (position >= text.size() || text[position] != c) return false;
    ++position;
    return true;
}

}  // namespace

std::string DateTime::ToRoundTripString() const {
    std::string text;
    // The longest form is 19 characters of date and time, 8 for a point with seven digits, and 6
    // for an offset, 33 in all.
    text.reserve(33);
    AppendDigits(text, Year(), 4);
    text += '-';
    AppendDigits(text, Month(), 2);
    text += '-';
    AppendDigits(text, Day(), 2);
    text += 'T';
    AppendDigits(text, Hour(), 2);
    text += ':';
    AppendDigits(text, Minute(), 2);
    text += ':';
    AppendDigits(text, Second(), 2);
    // Only the ticks are compared, so a minimum date loses its UTC or local mark here and reads
    // back with an unspecified kind.
    if (ticks_ == MinTicks) return text;
    std::int64_t fraction = ticks_ % TicksPerSecond;
    if (fraction != 0) {
        int digits = 7;
        // The width shrinks with each zero removed, which preserves leading zeros. A twentieth of
        // a second is 500000 ticks: five zeros go, leaving 5 with width 2, written ".05". The loop
        // ends because the fraction is not zero.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text += '.';
        AppendDigits(text, fraction, digits);
    }
    if (kind_ == DateTimeKind::Utc) {
        text += 'Z';
    } else if (kind_ == DateTimeKind::Local) {
        // The offset is the gap between the local and UTC clocks in whole minutes. The sign is
        // written separately because division and remainder of a negative number would give
        // negative digits: -210 becomes "-03:30".
        const std::int64_t offsetMinutes = (ticks_ - ToUniversalTime().ticks_) / (TicksPerSecond * 60);
        const std::int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        text += offsetMinutes < 0 ? '-' : '+';
        AppendDigits(text, magnitude / 60, 2);
        text += ':';
        AppendDigits(text, magnitude % 60, 2);
    }
    return text;
}

std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view text) {
    std::size_t position = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, position, 4, year) || !Expect(text, position, '-') || !ReadDigits(text, position, 2, month) ||
        !Expect(text, position, '-') || !ReadDigits(text, position, 2, day) || !Expect(text, position, 'T') ||
        !ReadDigits(text, position, 2, hour) || !Expect(text, position, ':') || !ReadDigits(text, position, 2, minute) ||
        !Expect(text, position, ':') || !ReadDigits(text, position, 2, second))
        return std::nullopt;
    std::int64_t fraction = 0;
    if (position < text.size() && text[position] == '.') {
        ++position;
        int digits = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            // An eighth digit would be finer than a tick, so the text is refused rather than
            // rounded.
            if (++digits > 7) return std::nullopt;
            fraction = fraction * 10 + (text[position] - '0');
            ++position;
        }
        if (digits == 0) return std::nullopt;
        // Scaling to seven places turns the digits into ticks: ".05" reads as 5 with two digits,
        // then five multiplications give 500000.
        for (; digits < 7; ++digits) fraction *= 10;
    }
    DateTimeKind kind = DateTimeKind::Unspecified;
    std::int64_t offsetMinutes = 0;
    if (position < text.size() && text[position] == 'Z') {
        ++position;
        kind = DateTimeKind::Utc;
    } else if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        const bool negative = text[position] == '-';
        ++position;
        int offsetHours = 0, offsetRest = 0;
        if (!ReadDigits(text, position, 2, offsetHours) || !Expect(text, position, ':') ||
            !ReadDigits(text, position, 2, offsetRest) || offsetHours > 14 || offsetRest > 59)
            return std::nullopt;
        offsetMinutes = (offsetHours * 60 + offsetRest) * (negative ? -1 : 1);
        kind = DateTimeKind::Local;
    }
    // Anything left after the optional suffix makes the whole text invalid, including trailing
    // spaces.
    if (position != text.size()) return std::nullopt;
    try {
        // The fields are checked by the constructor, whose exception becomes an empty result
        // below. The fraction is added separately because the constructor accepts only
        // milliseconds.
        const DateTime clock = DateTime(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified).AddTicks(fraction);
        if (kind != DateTimeKind::Local) return DateTime(clock.ticks_, kind);
        // Subtracting the written offset gives UTC: 18:05 at +01:00 is 17:05. Conversion then uses
        // this machine's zone, so the offset in the text is not kept.
        const DateTime utc(clock.ticks_ - offsetMinutes * 60 * TicksPerSecond, DateTimeKind::Utc);
        return utc.ToLocalTime();
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace Orvo::CommonToolkit::Sequencing

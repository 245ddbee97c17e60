/*
 * Stores a date as decimal tick text and parses it back, treating anything unreadable as the
 * default date.
 */
#include "core/preference_extensions.h"

#include <charconv>
#include <string>

#include "engine/preferences.h"

namespace Kinetra::Utility {

void PreferenceExtensions::SetDateTime(std::string_view key, const DateTime& date, bool save) {
    Engine::Preferences::SetString(key, std::to_string(date.Ticks()));
    if (save) Engine::Preferences::Save();
}

PreferenceExtensions::DateTime PreferenceExtensions::GetDateTime(std::string_view key) {
    const std::string text = Engine::Preferences::GetString(key);
    std::int64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The end check refuses trailing text such as "12x", and empty text already fails to parse.
    // The range check comes before a DateTime is built from the ticks.
    if (error != std::errc() || end != text.data() + text.size() || ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks)
        return DateTime();
    return DateTime(ticks);
}

}  // namespace Kinetra::Utility

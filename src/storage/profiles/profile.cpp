/*
 * Creates, orders and converts one profile to and from its text form. A new profile takes the
 * current time and an id that CreateNewID has checked against ProfileManager's map. ToJson and
 * FromJson use the same five keys, and FromJson reports bad input by exception, an empty result or
 * badLastPlayed, which leaves the caller to decide what happens to the file.
 */
#include "storage/profiles/profile.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"
#include "storage/profiles/profile_manager.h"
#include "toolkit/memory/guid.h"

namespace Kinetra::Core::Profiles {
namespace {

using Orvo::CommonToolkit::Sequencing::DateTime;

}  // namespace

Profile::Profile(std::string profileInitials, Engine::PixelImage picture)
    : initials(std::move(profileInitials)), profilePicture(std::move(picture)), lastPlayed(DateTime::Now()),
      id(CreateNewID()) {}

int Profile::CompareTo(const Profile& other) const {
    const auto mine = lastPlayed.UniversalTicks();
    const auto theirs = other.lastPlayed.UniversalTicks();
    // The larger tick count wins: 200 against 100 returns -1, so the later profile sorts first
    // under operator<.
    if (mine != theirs) return mine > theirs ? -1 : 1;
    return id.compare(other.id) < 0 ? -1 : id == other.id ? 0 : 1;
}

std::string Profile::CreateNewID() {
    std::string candidate;
    do {
        // HasProfile looks only in the loaded map, so profiles should be loaded before new ids are
        // drawn.
        candidate = Orvo::CommonToolkit::MemoryManagement::Guid::NewGuid();
    } while (ProfileManager::HasProfile(candidate));
    return candidate;
}

std::string Profile::ToJson() const {
    // ordered_json keeps insertion order, so the assignments below fix the order of the keys in
    // the file.
    nlohmann::ordered_json document;
    document["id"] = id;
    document["initials"] = initials;
    // Set explicitly so that a profile without scores still writes {} instead of lacking the key.
    document["highscores"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : highscores) document["highscores"][key] = value;
    document["lastPlayed"] = lastPlayed.ToRoundTripString();
    document["hasCompletedTutorial"] = hasCompletedTutorial;
    // Initials typed on a device may hold broken UTF-8; write a replacement rather than fail the save.
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<Profile> Profile::FromJson(std::string_view text, std::string_view source,
                                         std::optional<std::string>& badLastPlayed) {
    badLastPlayed.reset();
    auto parsed = Engine::ParseJson(text, Engine::JsonFileKind::Store, source);
    if (!parsed) throw std::runtime_error(parsed.error);
    const nlohmann::json& document = *parsed.value;
    if (document.is_null()) return std::nullopt;
    if (!document.is_object())
        throw std::runtime_error(std::string(source) + ": a profile is a JSON object, not " + document.type_name());
    Profile profile;
    try {
        profile.id = document.value("id", std::string());
        profile.initials = document.value("initials", std::string());
        profile.highscores = document.value("highscores", std::map<std::string, std::int32_t>());
        profile.hasCompletedTutorial = document.value("hasCompletedTutorial", false);
        // A missing or empty date keeps the default silently; only non-empty text that fails to
        // parse reaches badLastPlayed.
        const std::string played = document.value("lastPlayed", std::string());
        if (!played.empty()) {
            if (const auto date = DateTime::ParseRoundTrip(played)) profile.lastPlayed = *date;
            else badLastPlayed = played;
        }
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string(source) + ": " + error.what());
    }
    return profile;
}

}  // namespace Kinetra::Core::Profiles

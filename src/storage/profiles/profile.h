// One local player profile: initials, a picture, when it last played and whether it has done the
// tutorial. Its text form is one line of JSON with the keys in a fixed order; the picture lives beside
// it as a PNG and is never part of the text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/pixel_image.h"
#include "toolkit/sequencing/date_time.h"

namespace Kinetra::Core::Profiles {

class Profile {
public:
    // For reading: empty highscores, lastPlayed at the minimum date, no id.
    Profile() = default;
    // A new profile: a fresh id unused by the store, lastPlayed = now (local time).
    Profile(std::string profileInitials, Engine::PixelImage picture);

    const std::string& ID() const { return id; }

    // Most recently played first; equal instants by id, so the order is total.
    int CompareTo(const Profile& other) const;
    bool operator<(const Profile& other) const { return CompareTo(other) < 0; }

    // A GUID that HasProfile does not know yet.
    static std::string CreateNewID();

    // {"id":…,"initials":…,"highscores":{},"lastPlayed":…,"hasCompletedTutorial":false}
    std::string ToJson() const;
    // Parses the text form; unknown keys are ignored, missing ones keep the defaults. Returns nothing for
    // the JSON literal null. Throws std::runtime_error naming `source` for malformed text or a
    // wrong-typed member. A "lastPlayed" that does not read gives the minimum date and `badLastPlayed`.
    static std::optional<Profile> FromJson(std::string_view text, std::string_view source,
                                           std::optional<std::string>& badLastPlayed);

    std::string initials;
    std::map<std::string, std::int32_t> highscores;
    Engine::PixelImage profilePicture;
    Orvo::CommonToolkit::Sequencing::DateTime lastPlayed;
    bool hasCompletedTutorial = false;

private:
    friend class ProfileManager;
    std::string id;
};

}  // namespace Kinetra::Core::Profiles

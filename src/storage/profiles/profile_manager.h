// The local profiles: loaded once at start-up from one folder per profile under
// <data>/Profiles/<id>/ (Profile.txt and Icon.png), kept in memory by id, written back one profile at
// a time, plus which profiles player 1 and player 2 chose for the coming game.
//
// Saves are atomic per file and write Icon.png before Profile.txt, so a folder is either the old
// profile, the new one, or (for a first save cut short) a picture without text that loads as nothing.
// A file that cannot be read as a profile is set aside as "<name>.corrupt" and logged; the rest load.
// Ids from outside name one folder directly under Profiles/ or nothing is touched.
// Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/render/pixel_image.h"
#include "storage/profiles/profile.h"

namespace Kinetra::Core::Profiles {

class ProfileManager {
public:
    static constexpr const char* DirectoryName_Root = "Profiles";
    static constexpr const char* FileName_Profile = "Profile.txt";
    static constexpr const char* FileName_Icon = "Icon.png";
    // Larger files are not profiles; reading them whole would only cost memory.
    static constexpr std::size_t MaximumProfileTextBytes = 64 * 1024;
    static constexpr std::size_t MaximumIconBytes = 16 * 1024 * 1024;

    // <persistent data>/Profiles, set by Initialize.
    static inline std::filesystem::path RootDirectory;
    static inline std::map<std::string, Profile> Profiles;
    static inline std::string player1ID;
    static inline std::string player2ID;
    static inline Engine::Event<> OnProfileDeleted;

    // RootDirectory from the persistent-data folder, VerifyDirectory, LoadProfiles.
    static void Initialize();
    static void VerifyDirectory();
    static void LoadProfiles();
    static void LoadProfile(const std::string& id);
    static void ClearProfiles();

    static bool HasProfile(std::string_view id);
    // A safe id whose folder exists under Profiles/, loaded or not (a profile whose files failed to
    // load still owns its high scores).
    static bool HasProfileFolder(std::string_view id);

    // Icon.png, then Profile.txt; false (logged "Error saving profile: …") when the id is unknown or
    // unsafe or a write failed. Memory keeps the profile either way.
    static bool SaveProfile(const std::string& id);
    // Builds, stores and saves a new profile; "profile.create" goes out only when it was saved.
    static std::string CreateProfile(const std::string& initials, const Engine::PixelImage& picture, bool isUserPhoto);
    // Removes the profile from memory and its folder from disk, then raises OnProfileDeleted (the high
    // scores drop the entries of players who no longer exist).
    static void DeleteProfile(const std::string& id);
    static void DeleteAllProfiles();

    static Profile* GetPlayer1();
    static Profile* GetPlayer2();
    static void ClearSelectedProfiles();

    // The picture a profile gets when its Icon.png could not be decoded.
    static Engine::PixelImage FallbackIcon();
};

}  // namespace Kinetra::Core::Profiles

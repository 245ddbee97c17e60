/*
 * Keeps the in-memory map of profiles in step with one folder per profile on disk. Initialize must
 * run first, because loading, saving and deleting all build their paths from the RootDirectory it
 * sets. Loading goes from LoadProfiles to LoadProfile for each subfolder, and the folder name
 * becomes the map key. Creating and deleting change the map before the disk, so the two can differ
 * when the data folder may not be changed or a write fails.
 */
#include "storage/profiles/profile_manager.h"

#include <system_error>
#include <vector>

#include "engine/file_recovery.h"
#include "engine/file_writer.h"
#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/png_writer.h"
#include "services/analytics/analytics.h"
#include "services/analytics/analytics_event_keys.h"
#include "storage/store_files.h"

namespace Kinetra::Core::Profiles {
namespace {

namespace fs = std::filesystem;
using Kinetra::Analytics::AnalyticsEventKeys;

// Looks at the entry itself, not its target. A missing path or a failed query counts as no link.
bool IsSymlink(const fs::path& path) {
    std::error_code code;
    return fs::is_symlink(fs::symlink_status(path, code));
}

// The folder of a profile id, or nothing (with a warning) for an id that is not one entry under the root.
std::optional<fs::path> ProfileFolder(std::string_view id, std::string_view operation) {
    // ChildOf resolves links in the root but not in the last component, so callers test the
    // returned folder with IsSymlink themselves.
    auto folder = Storage::ChildOf(ProfileManager::RootDirectory, id);
    if (!folder) Engine::Log::Warning(operation, ": '", std::string(id), "' is not a profile id; nothing done");
    return folder;
}

}  // namespace

void ProfileManager::Initialize() {
    RootDirectory = Engine::Paths::PersistentDataPath() / DirectoryName_Root;
    VerifyDirectory();
    LoadProfiles();
}

void ProfileManager::VerifyDirectory() {
    // When saving is off the folder is not created, and LoadProfiles then logs an error if it does
    // not exist.
    if (!Engine::DataFolder::SavingEnabled()) return;
    std::error_code code;
    fs::create_directories(RootDirectory, code);
    if (code) Engine::Log::Error("Cannot create the profiles folder ", RootDirectory.string(), ": ", code.message());
}

void ProfileManager::LoadProfiles() {
    // Starting from an empty map drops profiles whose folders have gone, and it invalidates
    // pointers obtained from GetPlayer1 and GetPlayer2.
    ClearProfiles();
    std::error_code code;
    // Names are gathered first, so the directory walk is over before LoadProfile renames or
    // removes anything.
    std::vector<std::string> names;
    for (fs::directory_iterator entry(RootDirectory, code), end; !code && entry != end; entry.increment(code)) {
        // Kept apart from code: a type query that fails for one entry must not end the walk over
        // the others.
        std::error_code typeError;
        if (entry->is_symlink(typeError)) {
            Engine::Log::Warning("Skipping ", entry->path().string(), ": a profile folder may not be a link");
            continue;
        }
        if (entry->is_directory(typeError)) names.push_back(entry->path().filename().string());
    }
    // After a listing error the names found so far are still loaded.
    if (code) Engine::Log::Error("Cannot list the profiles in ", RootDirectory.string(), ": ", code.message());
    for (const auto& name : names) LoadProfile(name);
}

// Each early return leaves the map as it was, so an entry already loaded under this id survives a
// failed reload.
void ProfileManager::LoadProfile(const std::string& id) {
    const auto folder = ProfileFolder(id, "LoadProfile");
    std::error_code code;
    if (!folder || !fs::is_directory(*folder, code) || IsSymlink(*folder)) return;
    // Another game may own the folder: then its files are read, never renamed or removed.
    const bool mayChange = Engine::DataFolder::SavingEnabled();
    if (mayChange) Engine::RemoveStaleTemporaries(*folder);

    const fs::path textPath = *folder / FileName_Profile;
    const fs::path iconPath = *folder / FileName_Icon;
    std::string error;
    const auto text = Storage::ReadSmallFile(textPath, MaximumProfileTextBytes, error);
    // Text that cannot be read, or is over the limit, stays where it is. Only text that was read
    // but does not parse is set aside further down.
    if (!text) {
        Engine::Log::Error("Error loading profile: ", error);
        return;
    }
    // An icon too large to read is treated as undecodable below: the profile still loads.
    std::string iconError;
    const auto iconBytes = Storage::ReadSmallFile(iconPath, MaximumIconBytes, iconError);
    std::error_code iconCode;
    // Only an absent icon ends the load. One that exists but could not be read goes on without
    // bytes and ends up with the fallback picture.
    if (!iconBytes && !fs::exists(iconPath, iconCode)) {
        Engine::Log::Error("Error loading profile: ", iconError);
        return;
    }

    std::optional<Profile> parsed;
    std::optional<std::string> badLastPlayed;
    try {
        parsed = Profile::FromJson(*text, textPath.string(), badLastPlayed);
    } catch (const std::exception& failure) {
        Engine::Log::Error("Error deserializing profile: ", failure.what());
        if (mayChange) Engine::KeepAside(textPath);
        return;
    }
    // An empty result without an exception means the text was the JSON literal null, which is
    // treated like malformed text.
    if (!parsed) {
        Engine::Log::Error("Error deserializing profile from JSON: [", *text, "] in ", textPath.string());
        if (mayChange) Engine::KeepAside(textPath);
        return;
    }
    if (badLastPlayed)
        Engine::Log::Warning(textPath.string(), ": \"lastPlayed\" '", *badLastPlayed,
                             "' is not a date; the profile counts as never played");

    // Starts with the read error, so the message below has a reason even when there were no bytes
    // to decode.
    std::string decodeError = iconError;
    std::optional<Engine::PixelImage> picture;
    if (iconBytes) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(iconBytes->data());
        picture = Engine::PixelImage::DecodePng({bytes, iconBytes->size()}, decodeError);
    }
    if (picture) {
        parsed->profilePicture = std::move(*picture);
    } else {
        // Set the picture aside so the next save cannot replace the only copy with the fallback.
        Engine::Log::Error("Error loading profile picture ", iconPath.string(), ": ", decodeError);
        if (mayChange) Engine::KeepAside(iconPath);
        parsed->profilePicture = FallbackIcon();
    }

    // The folder name wins. Text with id "b2" in folder "a1" loads as "a1", so the next save goes
    // back to the same folder. An empty id inside is filled in without a warning.
    if (!parsed->id.empty() && parsed->id != id) {
        Engine::Log::Warning(textPath.string(), ": the id inside ('", parsed->id, "') differs from its folder; using '",
                             id, "'");
        parsed->id = id;
    }
    parsed->id = id;
    Profiles.insert_or_assign(id, std::move(*parsed));
}

void ProfileManager::ClearProfiles() { Profiles.clear(); }

bool ProfileManager::HasProfile(std::string_view id) {
    return !id.empty() && Profiles.find(std::string(id)) != Profiles.end();
}

// Asks the disk, not the map, and calls ChildOf directly so that an unusable id is answered with
// false and no warning.
bool ProfileManager::HasProfileFolder(std::string_view id) {
    const auto folder = Storage::ChildOf(RootDirectory, id);
    std::error_code code;
    return folder && fs::is_directory(*folder, code) && !IsSymlink(*folder);
}

bool ProfileManager::SaveProfile(const std::string& id) {
    const auto found = Profiles.find(id);
    if (found == Profiles.end()) return false;
    const auto folder = ProfileFolder(id, "SaveProfile");
    if (!folder || !Storage::MayChangeFiles("Profiles")) return false;
    // Must come before create_directories, which accepts a link to a directory; the writes would
    // then land in the folder it points at.
    if (IsSymlink(*folder)) {
        Engine::Log::Error("Error saving profile: ", folder->string(), " is a link, not a profile folder");
        return false;
    }
    std::error_code code;
    fs::create_directories(*folder, code);
    if (code) {
        Engine::Log::Error("Error saving profile: cannot create ", folder->string(), ": ", code.message());
        return false;
    }
    const Profile& profile = found->second;
    std::string error;
    // FallbackIcon returns by value, so the conditional makes a temporary in both cases, copying
    // the profile's own picture. Binding it to a const reference keeps it alive until the function
    // ends.
    const Engine::PixelImage& picture = profile.profilePicture.Empty() ? FallbackIcon() : profile.profilePicture;
    // Encoding finishes before either file is written, so a failure here leaves both as they were.
    const auto png = Engine::EncodePng(picture.width, picture.height, picture.rgba.data(), error);
    if (!png) {
        Engine::Log::Error("Error saving profile: cannot encode the picture of ", id, ": ", error);
        return false;
    }
    // The picture first: a save cut short after it leaves the old text, which still loads.
    const auto iconWritten = Engine::WriteFileAtomically(*folder / FileName_Icon, *png);
    if (!iconWritten) {
        Engine::Log::Error("Error saving profile: ", iconWritten.error);
        return false;
    }
    const auto textWritten = Engine::WriteFileAtomically(*folder / FileName_Profile, profile.ToJson());
    if (!textWritten) {
        Engine::Log::Error("Error saving profile: ", textWritten.error);
        return false;
    }
    return true;
}

std::string ProfileManager::CreateProfile(const std::string& initials, const Engine::PixelImage& picture, bool isUserPhoto) {
    Profile profile(initials, picture);
    // ID returns a reference into profile, so the id is copied before the move on the next line.
    const std::string id = profile.ID();
    Profiles.insert_or_assign(id, std::move(profile));
    if (SaveProfile(id)) {
        Kinetra::Analytics::Analytics::ReportEvent(
            AnalyticsEventKeys::CREATE_PROFILE_EVENT,
            {{AnalyticsEventKeys::PROFILE_ID_METRIC, id}, {AnalyticsEventKeys::IS_USER_PHOTO_METRIC, isUserPhoto ? "True" : "False"}});
    }
    // The id is returned even when the save failed; the profile can then be used from memory for
    // this session.
    return id;
}

void ProfileManager::DeleteProfile(const std::string& id) {
    // The id is checked before the erase, so a rejected id changes neither memory nor disk.
    const auto folder = ProfileFolder(id, "DeleteProfile");
    if (!folder) return;
    Profiles.erase(id);
    std::error_code code;
    // symlink_status also finds a link whose target is gone, so such a link is still removed
    // below. With nothing on disk the method ends here without raising the event.
    const auto status = fs::symlink_status(*folder, code);
    if (code || status.type() == fs::file_type::not_found) return;
    if (!Storage::MayChangeFiles("Profiles")) {
        // The folder stays on disk, but the profile has left memory, so listeners are told all the
        // same.
        OnProfileDeleted.Raise();
        return;
    }
    // remove_all never follows links: a linked folder loses the link, never what it points at.
    fs::remove_all(*folder, code);
    if (code) Engine::Log::Error("Cannot delete the profile folder ", folder->string(), ": ", code.message());
    OnProfileDeleted.Raise();
}

void ProfileManager::DeleteAllProfiles() {
    // Memory is emptied even when the files may not be changed; the folders then load again at the
    // next LoadProfiles.
    Profiles.clear();
    if (!Storage::MayChangeFiles("Profiles")) return;
    std::error_code code;
    fs::remove_all(RootDirectory, code);
    if (code) Engine::Log::Error("Cannot delete ", RootDirectory.string(), ": ", code.message());
    // remove_all took the root folder too, so an empty one is made for the next listing.
    VerifyDirectory();
}

// Points into the map, so the result holds only until that entry is erased or the map is cleared.
// Null means no choice was made or the chosen id is not loaded.
Profile* ProfileManager::GetPlayer1() {
    const auto found = player1ID.empty() ? Profiles.end() : Profiles.find(player1ID);
    return found == Profiles.end() ? nullptr : &found->second;
}

Profile* ProfileManager::GetPlayer2() {
    const auto found = player2ID.empty() ? Profiles.end() : Profiles.find(player2ID);
    return found == Profiles.end() ? nullptr : &found->second;
}

// Forgets only the two choices; the profiles stay loaded.
void ProfileManager::ClearSelectedProfiles() {
    player1ID.clear();
    player2ID.clear();
}

Engine::PixelImage ProfileManager::FallbackIcon() {
    // A grey disc on a clear square: plainly a placeholder, never mistaken for a photo.
    constexpr int Size = 64;
    Engine::PixelImage icon(Size, Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const float dx = static_cast<float>(x) - (Size - 1) / 2.0f;
            const float dy = static_cast<float>(y) - (Size - 1) / 2.0f;
            // The centre is 31.5 and the radius 32. Pixel (0, 31) gives 992.25 + 0.25 = 992.5,
            // within 1024, and is painted; corner (0, 0) gives 1984.5 and is left untouched.
            if (dx * dx + dy * dy <= (Size / 2.0f) * (Size / 2.0f)) {
                std::uint8_t* pixel = icon.Pixel(x, y);
                pixel[0] = pixel[1] = pixel[2] = 150;
                pixel[3] = 255;
            }
        }
    }
    return icon;
}

}  // namespace Kinetra::Core::Profiles

/*
 * Finds a song by guid or folder name across three sources, and brings in folders from outside the
 * shipped list. ResolveSongArgument asks the songs already in memory first, then treats its
 * argument as a path, then searches the player's songs on disk. Both disk routes end in
 * AddSongFolder, so its checks for repeated folders and guids apply to each. Songs added this way
 * stay in one list for the rest of the run.
 */
#include "gameplay/data/song_lookup.h"

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/data/user_songs.h"

namespace Kinetra::Gameplay {

namespace fs = std::filesystem;

namespace {

// Holds shared pointers, so growing the vector moves the pointers and not the songs, and
// references handed out earlier stay valid. Nothing removes an entry, and there is no lock.
std::vector<std::shared_ptr<const SongData>>& Added() {
    static std::vector<std::shared_ptr<const SongData>> songs;
    return songs;
}

bool Names(const SongData& song, std::string_view guidOrFolderName) {
    return song.guid == guidOrFolderName || song.folder.filename() == guidOrFolderName;
}

// Reads just the guid, without loading or checking the rest of the pack. A file that does not open
// or parse, or a guid that is not text, gives an empty string; FindUserSongFolder turns away empty
// queries before comparing.
std::string GuidIn(const fs::path& folder) {
    std::ifstream file(folder / "song.json");
    if (!file) return {};
    try {
        const auto json = nlohmann::json::parse(file);
        return json.value("guid", std::string());
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

const SongData* FindSong(std::string_view guidOrFolderName) {
    if (guidOrFolderName.empty()) return nullptr;
    if (const auto* song = SongDataCollection::Shipped().Find(guidOrFolderName)) return song;
    for (const auto& song : Added())
        if (Names(*song, guidOrFolderName)) return song.get();
    // The library may not exist yet. An entry counts once it is Ready and holds a song; in other
    // states its name finds nothing.
    if (const auto* library = UserSongLibrary::Current())
        for (const auto& entry : library->Entries())
            if (entry.state == UserSongEntry::State::Ready && entry.song &&
                (entry.folderName == guidOrFolderName || entry.song->guid == guidOrFolderName))
                return entry.song.get();
    return nullptr;
}

const SongData& AddSongFolder(const fs::path& folder) {
    std::error_code error;
    // Resolves dots and links, so that "songs/a" and "songs/b/../a" are recognised as one folder
    // in the comparisons below.
    const fs::path canonical = fs::weakly_canonical(folder, error);
    // A shipped song's own folder, or one added before, is that song.
    for (const auto& song : SongDataCollection::Shipped().songList)
        if (fs::weakly_canonical(song->folder, error) == canonical) return *song;
    for (const auto& song : Added())
        if (fs::weakly_canonical(song->folder, error) == canonical) return *song;
    auto song = SongData::LoadPack(folder);
    const SongData* other = SongDataCollection::Shipped().FindByGuid(song->guid);
    for (const auto& added : Added())
        if (added->guid == song->guid) other = added.get();
    // Thrown before the list is touched, so a refused folder leaves no trace and can be tried
    // again.
    if (other) throw std::runtime_error(folder.string() + ": its guid " + song->guid + " is already the song in " + other->folder.string());
    Added().push_back(song);
    return *song;
}

std::optional<fs::path> FindUserSongFolder(const fs::path& songsFolder, std::string_view guidOrFolderName) {
    std::error_code error;
    if (guidOrFolderName.empty() || !fs::is_directory(songsFolder, error)) return std::nullopt;
    // A folder name is one plain name, never a path out of the songs folder.
    const fs::path name(guidOrFolderName);
    // A match by name needs no file parsed, so it comes before the scan. "../other" differs from
    // its own filename "other" and can then match only as a guid.
    if (name.has_filename() && name == name.filename() && name != "." && name != ".." &&
        fs::is_regular_file(songsFolder / name / "song.json", error))
        return songsFolder / name;
    for (const auto& item : fs::directory_iterator(songsFolder, error)) {
        std::error_code kind;
        if (item.is_directory(kind) && GuidIn(item.path()) == guidOrFolderName) return item.path();
    }
    return std::nullopt;
}

const SongData* ResolveSongArgument(std::string_view argument, const fs::path& userSongsFolder) {
    if (const auto* song = FindSong(argument)) return song;
    std::error_code error;
    // A relative path is taken from the working directory. A song already known by this name has
    // won above, even if such a folder exists here.
    if (fs::is_regular_file(fs::path(argument) / "song.json", error)) return &AddSongFolder(fs::path(argument));
    if (const auto folder = FindUserSongFolder(userSongsFolder, argument)) return &AddSongFolder(*folder);
    return nullptr;
}

}  // namespace Kinetra::Gameplay

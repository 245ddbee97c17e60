// Every song the game can play, by guid or folder name: the shipped songs, the player's charted songs
// (UserSongLibrary) and song folders named by path on the command line. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "gameplay/data/song_data.h"

namespace Kinetra::Gameplay {

// The shipped songs first, then the folders added below, then the player's charted songs.
const SongData* FindSong(std::string_view guidOrFolderName);

// Loads a song folder from outside the shipped list (the folder holding song.json) so that FindSong
// finds it; the same folder twice is loaded once, and a shipped song's folder is that song. Throws
// std::runtime_error with the reason, also when its guid is another song's.
const SongData& AddSongFolder(const std::filesystem::path& folder);

// A song the player has charted in songsFolder (<data>/songs), by its folder's name or its guid, read
// from disk so that it is found before the library starts. A name is only ever a folder of
// songsFolder, never a path.
std::optional<std::filesystem::path> FindUserSongFolder(const std::filesystem::path& songsFolder, std::string_view guidOrFolderName);

// What --song and --play name: a song FindSong knows, a path to a song folder, or a song of the
// player's in userSongsFolder (the folder is added). Null when nothing goes by that name; throws
// std::runtime_error when the folder it names does not load.
const SongData* ResolveSongArgument(std::string_view argument, const std::filesystem::path& userSongsFolder);

}  // namespace Kinetra::Gameplay

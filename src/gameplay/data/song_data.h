// The songs the game ships: one folder per song under assets/songs/ with its metadata ("song.json"), its
// audio and its choreography, and the ordered song list ("songs.json").
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/audio/choreography.h"

namespace Kinetra::Gameplay {

struct SongData {
    std::string displayName;
    // Names the song's high-score file, so only a plain GUID (hex digits and hyphens) is accepted.
    std::string guid;
    std::shared_ptr<const Engine::Audio::Choreography> songChoreography;
    bool canBePlayedFullBody = true;
    bool supportsHandsOnly = false;
    bool canBePlayedHandsOnly = false;

    std::string artist;
    std::string credits;
    double tempo = 0;                // beats per minute
    double previewStartSeconds = 0;  // where the menu's preview starts
    double lengthSeconds = 0;        // as song.json says (0: not given)
    // The cover picture inside the song's folder; empty when the song has none (the wheel draws a card).
    std::filesystem::path cover;
    std::filesystem::path folder;

    static bool IsPlainGuid(std::string_view text);
    // A random version-4 GUID in the usual 8-4-4-4-12 form.
    static std::string NewGUID();

    // Reads <folder>/song.json and its choreography; throws std::runtime_error naming the file and
    // the problem.
    static std::shared_ptr<const SongData> LoadPack(const std::filesystem::path& folder);
};

struct SongDataCollection {
    std::vector<std::shared_ptr<const SongData>> songList;

    // Reads <songsFolder>/songs.json and every pack it lists, in its order. A malformed pack, or one
    // whose guid another song already uses, is skipped with an error naming the file; the others load.
    static SongDataCollection Load(const std::filesystem::path& songsFolder);
    // The shipped songs (assets/songs), loaded once.
    static const SongDataCollection& Shipped();

    const SongData* FindByGuid(std::string_view guid) const;
    // By guid or by the name of the song's folder.
    const SongData* Find(std::string_view guidOrFolderName) const;
};

}  // namespace Kinetra::Gameplay

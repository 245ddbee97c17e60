/*
 * Turns song folders into SongData records and gathers them into an ordered collection. LoadPack
 * is strict and throws on anything that makes a song unusable, while Load catches per song, logs
 * and goes on, so a bad pack costs only itself. Read fills one field at a time and leaves the
 * field's default in place when an optional key is absent. The find methods walk the list and hand
 * out plain pointers; the collection's shared pointers keep those songs alive.
 */
#include "gameplay/data/song_data.h"

#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "toolkit/memory/guid.h"

namespace Kinetra::Gameplay {
namespace {

// Returns the root object by moving it out of the reader's result. The object check gives a root
// array its own message; otherwise the key lookups would find nothing in it and report the first
// required key as missing.
nlohmann::json ReadDocument(const std::filesystem::path& file, Engine::JsonFileKind kind) {
    auto document = Engine::ReadJson(file, kind);
    if (!document) throw std::runtime_error("Song file " + document.error);
    if (!document.value->is_object()) throw std::runtime_error("Song file '" + file.string() + "' is not a JSON object");
    return std::move(*document.value);
}

// Copies one key into value. An absent optional key leaves value untouched, which is how the
// initialisers in SongData act as defaults. Optional excuses absence only: a tempo written as
// "120" in quotes still refuses the song.
template <typename Value>
void Read(const nlohmann::json& document, const char* key, Value& value, const std::filesystem::path& file, bool required) {
    const auto found = document.find(key);
    if (found == document.end()) {
        if (required) throw std::runtime_error("Song file '" + file.string() + "': \"" + key + "\" is missing");
        return;
    }
    // The library's conversion error names neither file nor key, so it is replaced by a
    // runtime_error that has both, the type LoadPack promises.
    try {
        found->get_to(value);
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("Song file '" + file.string() + "': \"" + key + "\" has the wrong kind of value");
    }
}

}  // namespace

bool SongData::IsPlainGuid(std::string_view text) { return Orvo::CommonToolkit::MemoryManagement::Guid::IsPlainGuid(text); }

std::string SongData::NewGUID() { return Orvo::CommonToolkit::MemoryManagement::Guid::NewGuid(); }

// Reads every key first, then mends or refuses values, and opens the choreography last, so a fault
// in song.json itself is reported before the other files are touched.
std::shared_ptr<const SongData> SongData::LoadPack(const std::filesystem::path& folder) {
    const auto file = folder / "song.json";
    const auto document = ReadDocument(file, Engine::JsonFileKind::Song);
    auto song = std::make_shared<SongData>();
    song->folder = folder;
    std::string choreography;
    Read(document, "displayName", song->displayName, file, true);
    Read(document, "guid", song->guid, file, true);
    Read(document, "songChoreography", choreography, file, true);
    Read(document, "canBePlayedFullBody", song->canBePlayedFullBody, file, false);
    Read(document, "supportsHandsOnly", song->supportsHandsOnly, file, false);
    Read(document, "canBePlayedHandsOnly", song->canBePlayedHandsOnly, file, false);
    Read(document, "artist", song->artist, file, false);
    Read(document, "credits", song->credits, file, false);
    Read(document, "tempo", song->tempo, file, false);
    Read(document, "previewStartSeconds", song->previewStartSeconds, file, false);
    Read(document, "lengthSeconds", song->lengthSeconds, file, false);
    std::string cover;
    Read(document, "cover", cover, file, false);
    // Out-of-range numbers are one warning and the default, not a refused song.
    if (song->tempo < 0 || song->tempo > 1000) {
        Engine::Log::Warning("Song file '", file.string(), "': \"tempo\" ", song->tempo, " is out of range (0 to 1000); using none");
        song->tempo = 0;
    }
    if (song->previewStartSeconds < 0) {
        Engine::Log::Warning("Song file '", file.string(), "': \"previewStartSeconds\" ", song->previewStartSeconds,
                             " is before the start; previewing from the start");
        song->previewStartSeconds = 0;
    }
    if (!IsPlainGuid(song->guid))
        throw std::runtime_error("Song file '" + file.string() + "': \"guid\" '" + song->guid +
                                 "' is not a plain GUID (8-4-4-4-12 hex digits)");
    if (song->displayName.empty()) throw std::runtime_error("Song file '" + file.string() + "': \"displayName\" is empty");
    const auto choreographyPath = Engine::Paths::Inside(folder, choreography);
    if (!choreographyPath)
        throw std::runtime_error("Song file '" + file.string() + "': \"songChoreography\" must name a file inside the song's folder");
    // An absent cover and an empty one are treated alike: the song loads without a picture. A
    // cover that is named must resolve inside the folder, or the whole song is refused.
    if (!cover.empty()) {
        const auto coverPath = Engine::Paths::Inside(folder, cover);
        if (!coverPath)
            throw std::runtime_error("Song file '" + file.string() + "': \"cover\" must name a file inside the song's folder");
        song->cover = *coverPath;
    }
    // A length outside 0 to just under 24 hours becomes 0, the value for "not given", without a
    // warning: 86399 is kept, 86400 and -5 turn into 0.
    if (!(song->lengthSeconds >= 0 && song->lengthSeconds < 24 * 3600)) song->lengthSeconds = 0;
    // Rethrown with the song file in front, so that the log line leads to the song and not just to
    // its choreography.
    try {
        song->songChoreography = Engine::Audio::Choreography::LoadFile(*choreographyPath);
    } catch (const std::exception& error) {
        throw std::runtime_error("Song file '" + file.string() + "': " + error.what());
    }
    // A choreography that names no audio file is accepted. One that names a file must find it now,
    // so the song is refused at load and not when it is played.
    if (!song->songChoreography->AudioFile().empty() && !std::filesystem::exists(song->songChoreography->AudioFile()))
        throw std::runtime_error("Song file '" + file.string() + "': its audio '" +
                                 song->songChoreography->AudioFile().string() + "' is missing");
    return song;
}

// Does not fail as a whole when the list is unreadable: the error is logged and the caller gets an
// empty collection.
SongDataCollection SongDataCollection::Load(const std::filesystem::path& songsFolder) {
    SongDataCollection collection;
    const auto listFile = songsFolder / "songs.json";
    std::vector<std::string> names;
    try {
        const auto document = ReadDocument(listFile, Engine::JsonFileKind::SongList);
        Read(document, "songList", names, listFile, true);
    } catch (const std::exception& error) {
        Engine::Log::Error("No songs: ", error.what());
        return collection;
    }
    // Guids of the songs loaded so far. The first song in list order keeps a guid and a later one
    // with the same guid is skipped; a pack that fails to load never reserves its guid.
    std::set<std::string> guids;
    for (const auto& name : names) {
        const std::filesystem::path folderName(name);
        // Each entry must be a direct child of the songs folder. "extra/song1" has the parent
        // "extra" and is skipped, as are the empty name and the two dot names.
        if (name.empty() || folderName.has_parent_path() || name == "." || name == "..") {
            Engine::Log::Error("Song list '", listFile.string(), "': '", name, "' is not a song folder name; skipped");
            continue;
        }
        try {
            auto song = SongData::LoadPack(songsFolder / folderName);
            // Thrown inside the same try so that a duplicate takes the same path as a broken pack:
            // logged, then skipped.
            if (!guids.insert(song->guid).second)
                throw std::runtime_error("Song file '" + (songsFolder / folderName / "song.json").string() + "': guid " +
                                         song->guid + " is already used by another song");
            collection.songList.push_back(std::move(song));
        } catch (const std::exception& error) {
            Engine::Log::Error(error.what(), "; the song is skipped");
        }
    }
    return collection;
}

// Loaded on the first call and kept until the program ends, so pointers to its songs stay valid
// that long; later changes to songs.json are not seen.
const SongDataCollection& SongDataCollection::Shipped() {
    static const SongDataCollection shipped = Load(Engine::Paths::Asset("songs"));
    return shipped;
}

const SongData* SongDataCollection::FindByGuid(std::string_view guid) const {
    for (const auto& song : songList)
        if (song->guid == guid) return song.get();
    return nullptr;
}

}  // namespace Kinetra::Gameplay

namespace Kinetra::Gameplay {

// The guid is tried on the whole list before any folder name, so a guid match wins even when an
// earlier song's folder happens to carry that text as its name.
const SongData* SongDataCollection::Find(std::string_view guidOrFolderName) const {
    if (const auto* song = FindByGuid(guidOrFolderName)) return song;
    for (const auto& song : songList)
        if (song->folder.filename() == guidOrFolderName) return song.get();
    return nullptr;
}

}  // namespace Kinetra::Gameplay

/*
 * Builds the table that tells the fuzzer which loaders to feed, with which seed files, and how to
 * set up and run one case. MakeTargets registers the component types first, then adds one entry
 * per kind of file, collecting seeds from the assets and the source tree through Matching. Where a
 * load function has a catch, it swallows only the listed exception types; anything else leaves the
 * function and reaches the caller. Building the table also writes to disk: move texts and a
 * preferences file go into a temporary folder named after the process id.
 */
#include "targets.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/choreography.h"
#include "engine/json_reader.h"
#include "engine/paths.h"
#include "engine/pose/graph_model.h"
#include "engine/preferences.h"
#include "engine/render/pixel_image.h"
#include "engine/render/register.h"
#include "engine/scene_file.h"
#include "engine/world.h"
#include "bands/colors/band_colors.h"
#include "game/game_components.h"
#include "gameplay/data/choreography_lint.h"
#include "gameplay/data/move_data.h"
#include "gameplay/data/song_data.h"
#include "gameplay/song_preview.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/script.h"
#include "ui/ui_components.h"

namespace Kinetra::Fuzz {
namespace fs = std::filesystem;
namespace {

// When a name is given the extension is ignored, which is why such callers pass an empty one. A
// folder that cannot be opened gives an empty list rather than an exception.
std::vector<fs::path> Matching(const fs::path& folder, const std::string& extension, const std::string& name = "") {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file()) continue;
        const auto& path = it->path();
        if (!name.empty() ? path.filename() == name : path.extension() == extension) found.push_back(path);
    }
    // Directory iteration has no specified order; sorting keeps the order of seeds, and the choice
    // wherever a list is cut short, the same from run to run.
    std::sort(found.begin(), found.end());
    return found;
}

// Removes an old link first, because create_symlink fails if the name exists. Errors are dropped,
// so a failed link simply leaves the companion file absent. The target is stored as given: a
// relative one is resolved from the link's own folder, not from the working directory.
void Link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::remove(link, error);
    fs::create_symlink(target, link, error);
}

// Move texts: the payloads of the shipped choreographies' events, one file each.
std::vector<fs::path> MoveTextSeeds(const fs::path& assets, const fs::path& folder) {
    std::vector<fs::path> seeds;
    // MakeTargets later writes the preferences seed into this folder too, so it has to exist even
    // if no move text is found.
    fs::create_directories(folder);
    for (const auto& file : Matching(assets / "songs", "", "choreography.json")) {
        // Samples every seventh event of each track (0, 7, 14, ...), so the seeds are not all
        // neighbours. The limit of 24 is shared by the whole set of songs, so songs early in the
        // sorted order can use it up.
        const auto choreography = Engine::Audio::Choreography::LoadFile(file);
        for (const auto& track : choreography->Tracks())
            for (std::size_t index = 0; index < track.EventCount() && seeds.size() < 24; index += 7) {
                const auto& event = track.Event(index);
                // A plain substring test, enough to pick likely move texts without parsing them.
                if (!event.HasText() || event.Text().find("moves") == std::string::npos) continue;
                // Numbered by seeds kept, not by event index, so the names run on without gaps
                // from move-0.json.
                const fs::path seed = folder / ("move-" + std::to_string(seeds.size()) + ".json");
                // The temporary stream is destroyed at the end of the statement, which flushes and
                // closes the file before it is listed as a seed.
                std::ofstream(seed, std::ios::binary) << event.Text();
                seeds.push_back(seed);
            }
    }
    return seeds;
}

}  // namespace

std::vector<Target> MakeTargets(const fs::path& assets, const fs::path& sourceRoot) {
    Engine::RegisterRenderComponents();
    Core::RegisterGameComponents();
    Gameplay::RegisterGameplayComponents();
    Testing::DebugView::RegisterDebugViewComponents();
    UI::RegisterUIComponents();
    // One song supplies the undamaged companion files for the song and choreography targets,
    // whichever song the seed came from. A mutated song.json of another song is therefore loaded
    // beside this song's choreography and audio.
    const fs::path firstSong = assets / "songs" / "neon-step";
    std::vector<Target> targets;

    targets.push_back({"scene", true, "Fuzz.json", Matching(assets / "scenes", ".json"), nullptr, [](const fs::path& path) {
                           // The world is local to the call, so nodes built from one file cannot
                           // carry over to the next, and tearing down a partly built world is part
                           // of each case.
                           Engine::World world;
                           try {
                               Engine::BuildNodesFromFile(world, path.string());
                           } catch (const Engine::SceneFileError&) {
                           }
                       }});
    {
        // Templates go through the same loader as scenes, so they join that target's seeds. This
        // relies on the scene target still being the last one pushed.
        auto templates = Matching(assets / "templates", ".json");
        targets.back().seeds.insert(targets.back().seeds.end(), templates.begin(), templates.end());
    }

    targets.push_back({"song", true, "song.json", Matching(assets / "songs", "", "song.json"),
                       [firstSong](const fs::path& folder) {
                           // Only song.json is mutated. The loader is given the folder, so the
                           // other files it may read there are linked in.
                           Link(firstSong / "choreography.json", folder / "choreography.json");
                           Link(firstSong / "song.ogg", folder / "song.ogg");
                       },
                       [](const fs::path& path) {
                           try {
                               Gameplay::SongData::LoadPack(path.parent_path());
                           } catch (const std::runtime_error&) {
                           }
                       }});

    targets.push_back({"songlist", true, "songs.json", {assets / "songs" / "songs.json"},
                       [assets](const fs::path& folder) {
                           // Links each whole song folder under its own name beside the mutated
                           // songs.json, so names in the list can still lead to real songs.
                           for (const auto& song : Matching(assets / "songs", "", "song.json"))
                               Link(song.parent_path(), folder / song.parent_path().filename());
                       },
                       [](const fs::path& path) { Gameplay::SongDataCollection::Load(path.parent_path()); }});

    // The choreography through the linter: it loads the song folder, the choreography, its move
    // texts and payloads, and measures the music.
    targets.push_back({"choreography", true, "choreography.json", Matching(assets / "songs", "", "choreography.json"),
                       [firstSong](const fs::path& folder) {
                           // The reverse of the song target: here choreography.json is the mutated
                           // file and song.json is the intact companion.
                           Link(firstSong / "song.json", folder / "song.json");
                           Link(firstSong / "song.ogg", folder / "song.ogg");
                       },
                       [](const fs::path& path) { Gameplay::Data::LintSongFolder(path.parent_path()); }});

    // The process id keeps fuzzers running at the same time from overwriting each other's seeds.
    const fs::path moveSeeds = fs::temp_directory_path() / ("kinetra-fuzz-moves-" + std::to_string(::getpid()));
    targets.push_back({"movetext", true, "move.json", MoveTextSeeds(assets, moveSeeds), nullptr, [](const fs::path& path) {
                           std::ifstream stream(path, std::ios::binary);
                           std::stringstream text;
                           text << stream.rdbuf();
                           try {
                               const auto collection = Gameplay::MoveCollection::Parse(text.str());
                               for (const auto& move : collection.moves) {
                                   // Caught per move, so a bad payload in one move does not keep
                                   // the later ones from being tried. If the swipe payload throws,
                                   // the pose payload of that same move is skipped.
                                   try {
                                       Gameplay::Data::ParseSwipePayload(*move);
                                       Gameplay::Data::ParsePosePayload(*move);
                                   } catch (const nlohmann::json::exception&) {
                                   }
                               }
                           } catch (const nlohmann::json::exception&) {
                           }
                       }});

    targets.push_back({"simscript", true, "script.json", Matching(assets / "sim", ".json"), nullptr, [](const fs::path& path) {
                           try {
                               Testing::Simulation::LoadScript(path);
                           } catch (const Testing::Simulation::ScriptError&) {
                           }
                       }});

    const fs::path model = assets / "models" / "movenet-multipose.json";
    targets.push_back({"model", true, "movenet-multipose.json", {model},
                       [model](const fs::path& folder) {
                           // A copy: weights must sit beside their JSON, links are resolved.
                           std::error_code error;
                           // Copied only when missing, so preparing the same folder again costs
                           // nothing. The weights are never mutated, only the JSON that describes
                           // them.
                           if (!fs::exists(folder / "movenet-multipose.bin"))
                               fs::copy_file(model.parent_path() / "movenet-multipose.bin", folder / "movenet-multipose.bin", error);
                       },
                       [](const fs::path& path) {
                           try {
                               Engine::Pose::GraphModel::Load(path);
                           } catch (const std::runtime_error&) {
                           }
                       }});
    // Without the model file the target stays in the list but has no seeds. The line must directly
    // follow the push, since it acts on the last target.
    if (!fs::exists(model)) targets.back().seeds.clear();

    // This seed is written here rather than taken from the assets. "Nested" claims the kind int
    // but holds an array, so even the unmutated file contains a kind that does not match its
    // value.
    const fs::path preferencesSeed = moveSeeds / "preferences.json";
    std::ofstream(preferencesSeed) << R"({"Volume": {"kind": "float", "value": 0.8}, "Language": {"kind": "string", "value": "ja"},)"
                                   << R"( "Runs": {"kind": "int", "value": 12}, "Nested": {"kind": "int", "value": [1, {"a": 2}]}})";
    targets.push_back({"preferences", true, "preferences.json", {preferencesSeed}, nullptr, [](const fs::path& path) {
                           // Preferences are reached through static calls, so this state is shared
                           // by the whole process. The path has to be set before Reload and Save,
                           // so that both work on the case's folder.
                           Engine::Paths::SetPersistentDataPath(path.parent_path());
                           Engine::Preferences::Reload();
                           // Each key is read as all three types, which covers kinds that do not
                           // match the getter as well as a key that is absent from the seed.
                           for (const char* key : {"Volume", "Language", "Runs", "Nested", "missing"}) {
                               Engine::Preferences::GetInt(key, 1);
                               Engine::Preferences::GetFloat(key, 1);
                               Engine::Preferences::GetString(key, "x");
                           }
                           // Changing and saving a value after the reads also runs the writing
                           // side on top of whatever the mutated file left loaded.
                           Engine::Preferences::SetInt("Runs", 13);
                           Engine::Preferences::Save();
                       }});

    targets.push_back({"bandcolors", true, "BandColors.json", {assets / "data" / "BandColors.json"}, nullptr, [](const fs::path& path) {
                           // FromJson runs only if ReadJson returned a document, so text that does
                           // not parse ends there and the colour code sees only readable JSON.
                           if (auto document = Engine::ReadJson(path, Engine::JsonFileKind::DataAsset))
                               Core::Colors::BandColors::FromJson(*document.value);
                       }});

    // The false flag selects the binary edits, since text edits look for JSON punctuation. The
    // seeds come from the test fixtures in the source tree, not from the assets.
    targets.push_back({"image", false, "picture.png", Matching(sourceRoot / "tests" / "engine" / "pose" / "fixtures", ".png"), nullptr,
                       [](const fs::path& path) { Engine::PixelImage::Load(path); }});

    auto sounds = Matching(assets / "sounds" / "gameplay", ".ogg");
    // Keeps the first four in sorted order, so each run uses the same sounds.
    if (sounds.size() > 4) sounds.resize(4);
    targets.push_back({"audio", false, "sound.ogg", sounds, nullptr, [](const fs::path& path) {
                           try {
                               Engine::Audio::AudioDecoder decoder(path);
                               std::vector<float> block(4096);
                               // Reads to the end instead of stopping once the file opens, because
                               // damage past the header shows only when the later blocks are
                               // decoded.
                               while (decoder.Read(block) > 0) {
                               }
                           } catch (const std::runtime_error&) {
                           }
                       }});
    return targets;
}

}  // namespace Kinetra::Fuzz

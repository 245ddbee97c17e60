/*
 * Reads a JSON sound set into plain data and turns single entries into audio sources. LoadSoundSet
 * parses the file and passes each sound and list element to ReadEntry, whose exceptions it catches
 * one entry at a time. A manager then looks up entries and timings in the returned set and calls
 * BuildSource for each sound it wants, which creates a node and fetches the clip.
 */
#include "media/sfx/sound_set.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"

namespace Kinetra::SFX {

namespace {

// Only "clip" is required: at() throws when it is missing, while the other keys fall back to
// defaults.
SoundEntry ReadEntry(const nlohmann::json& json, Engine::Audio::Bus defaultBus) {
    SoundEntry entry;
    entry.bus = defaultBus;
    entry.clip = json.at("clip").get<std::string>();
    entry.volume = json.value("volume", 1.0f);
    if (json.contains("pitch")) {
        const auto& pitch = json.at("pitch");
        // A single number gives a fixed pitch: 1.2 becomes the range 1.2 to 1.2, while [0.97,
        // 1.03] is taken as minimum and maximum.
        if (pitch.is_number()) entry.pitchRange = glm::vec2(pitch.get<float>());
        else entry.pitchRange = {pitch.at(0).get<float>(), pitch.at(1).get<float>()};
        if (entry.pitchRange.x > entry.pitchRange.y) throw std::runtime_error("pitch range runs backwards");
    }
    if (json.contains("bus")) json.at("bus").get_to(entry.bus);
    entry.loop = json.value("loop", false);
    return entry;
}

}  // namespace

double SoundSet::Timing(std::string_view name, double fallback) const {
    const auto found = timings.find(name);
    return found == timings.end() ? fallback : found->second;
}

SoundSet LoadSoundSet(const std::filesystem::path& file, Engine::Audio::Bus defaultBus) {
    SoundSet set;
    set.file = file;
    const std::filesystem::path path = file.is_absolute() ? file : Engine::Paths::Asset(file);
    nlohmann::json document;
    try {
        std::ifstream stream(path);
        if (!stream) throw std::runtime_error("cannot be opened");
        document = nlohmann::json::parse(stream);
        if (!document.is_object()) throw std::runtime_error("not a JSON object");
    } catch (const std::exception& error) {
        Engine::Log::Error("Sound set '", file.string(), "': ", error.what(), "; its sounds are silent");
        // loaded stays false here, which lets the managers skip their warnings about each absent
        // sound.
        return set;
    }
    set.loaded = true;
    // Kept in a named variable because items() refers to the object it walks, and a temporary
    // could be destroyed before the loop runs.
    const nlohmann::json sounds = document.value("sounds", nlohmann::json::object());
    for (const auto& [name, json] : sounds.items()) {
        try {
            set.sounds.emplace(name, ReadEntry(json, defaultBus));
        } catch (const std::exception& error) {
            Engine::Log::Error("Sound set '", file.string(), "', sound '", name, "': ", error.what());
        }
    }
    const nlohmann::json lists = document.value("lists", nlohmann::json::object());
    for (const auto& [name, json] : lists.items()) {
        std::vector<SoundEntry>& list = set.lists[name];
        // Callers address list entries by position: if the second of three is malformed, an empty
        // entry takes its place and the third stays at index 2.
        for (std::size_t index = 0; index < json.size(); ++index) {
            try {
                list.push_back(ReadEntry(json.at(index), defaultBus));
            } catch (const std::exception& error) {
                Engine::Log::Error("Sound set '", file.string(), "', sound '", name, "[", index, "]': ", error.what());
                list.emplace_back();  // keeps the positions of the others
            }
        }
    }
    const nlohmann::json timings = document.value("timings", nlohmann::json::object());
    for (const auto& [name, json] : timings.items()) {
        if (json.is_number()) set.timings.emplace(name, json.get<double>());
        else Engine::Log::Error("Sound set '", file.string(), "', timing '", name, "': not a number");
    }
    return set;
}

Engine::Audio::AudioSource& BuildSource(Engine::Node& parent, const std::string& name, const SoundEntry& entry,
                                        const SoundSet& set) {
    Engine::Node& node = parent.GetWorld().CreateNode(name, &parent);
    auto& source = node.AddComponent<Engine::Audio::AudioSource>();
    source.bus = entry.bus;
    source.volume = entry.volume;
    source.pitch = entry.pitchRange.x;
    source.loop = entry.loop;
    // This is how a missing or malformed sound becomes a silent source: the node and component
    // exist, so the caller still gets a valid reference.
    if (entry.clip.empty()) return source;
    try {
        // Fetched before the source's clip fields are touched, so a failure leaves both unset.
        auto clip = Engine::Audio::AudioClipCache::Get(entry.clip);
        source.clip = entry.clip;
        source.SetClip(std::move(clip));
    } catch (const std::exception& error) {
        Engine::Log::Error("Sound set '", set.file.string(), "', sound '", name, "': ", error.what(), "; it is silent");
    }
    return source;
}

}  // namespace Kinetra::SFX

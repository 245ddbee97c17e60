// Sound sets: the clips, volumes, pitch ranges and timings of a sound manager, as data
// (assets/sounds/ui.json, assets/sounds/gameplay.json), so scenes need no wiring:
//
//   {"sounds": {"ConfirmOk": {"clip": "sounds/ui/confirm-ok.ogg", "volume": 0.8, "bus": "Interface",
//                             "pitch": [0.97, 1.03], "loop": false}, ...},
//    "lists": {"swipeHoverSounds": [{"clip": ...}, ...]},
//    "timings": {"fadeOutTime": 2}}
//
// Loading never throws: a missing or malformed file, or a malformed entry, is an error naming the file
// (and the entry); what could be read is kept, so one bad sound leaves the rest playing.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/node.h"

namespace Kinetra::SFX {

struct SoundEntry {
    std::string clip;
    float volume = 1.0f;
    // Minimum and maximum playback pitch, both included.
    glm::vec2 pitchRange{1.0f, 1.0f};
    Engine::Audio::Bus bus = Engine::Audio::Bus::Effects;
    bool loop = false;
};

struct SoundSet {
    std::filesystem::path file;
    std::map<std::string, SoundEntry, std::less<>> sounds;
    std::map<std::string, std::vector<SoundEntry>, std::less<>> lists;
    std::map<std::string, double, std::less<>> timings;
    bool loaded = false;

    double Timing(std::string_view name, double fallback) const;
};

// `file` relative to assets/ or absolute; `defaultBus` for entries that name none.
SoundSet LoadSoundSet(const std::filesystem::path& file, Engine::Audio::Bus defaultBus);

// A child of `parent` named `name` with an audio source set up from `entry` (clip decoded now; pitch at
// the range's minimum). A clip that does not decode is an error naming the set's file and the entry;
// the source is then silent.
Engine::Audio::AudioSource& BuildSource(Engine::Node& parent, const std::string& name, const SoundEntry& entry,
                                        const SoundSet& set);

}  // namespace Kinetra::SFX

// Sound sets written at test time: each sound a short WAV tone, mixed by hand.
#pragma once

#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../../engine/audio/test_audio_files.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::SFX::Testing {

// Writes a one-second tone WAV named `name`.wav into `folder` and returns its path as text.
inline std::string Tone(const KinetraTesting::TemporaryFolder& folder, const std::string& name, double seconds = 1.0) {
    const auto path = folder / (name + ".wav");
    Engine::Audio::Testing::WriteWav(path, Engine::Audio::SampleRate, static_cast<int>(seconds * Engine::Audio::SampleRate),
                                     [](int frame, int) { return 0.5 * std::sin(frame * 0.05); });
    return path.string();
}

// Writes the set and returns its path.
inline std::string WriteSet(const KinetraTesting::TemporaryFolder& folder, const std::string& name, const nlohmann::json& set) {
    const auto path = folder / name;
    std::ofstream(path) << set.dump();
    return path.string();
}

// A manager of type T on an inactive node, given its sound set before it is created.
template <typename T>
T& MakeManager(Engine::World& world, const std::string& soundSet) {
    Engine::Node& node = world.CreateNode("Sfx");
    node.SetActive(false);
    T& manager = node.AddComponent<T>();
    manager.soundSet = soundSet;
    node.SetActive(true);
    return manager;
}

}  // namespace Kinetra::SFX::Testing

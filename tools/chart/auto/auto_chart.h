// Turns a music analysis into a choreography: every move track the game reads, the beat and
// section tracks and the game instructions, held to the song linter's rules by construction.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/choreography.h"
#include "music_analysis.h"

namespace Kinetra::Charting {

struct GeneratedChart {
    std::shared_ptr<const Engine::Audio::Choreography> choreography;
    std::map<std::string, int> movesPerTrack;  // events per move track
};

// The same analysis and seed give the same chart.
GeneratedChart ChartMusic(const MusicAnalysis& analysis, std::uint64_t seed, const std::filesystem::path& audioFile);

}  // namespace Kinetra::Charting

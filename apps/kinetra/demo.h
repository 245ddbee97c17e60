// The demonstration (`--demo`, and a headless run given nothing else to do): a shipped song played Solo
// by a perfect simulated dancer, through calibration (the dancer holds its outline's targets), then
// the song started the `--play` way, to the results. It keeps screenshots of a few moments (the
// outline held, the countdown, the first touch, swipe and pose scored, the results) in a folder of its own
// under the data folder, and the run's clip beside them when the song records one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "gameplay/moves/base_move_fwd.h"

namespace Kinetra::App {

inline constexpr const char* DemoSong = "neon-step";
inline constexpr const char* DemoCamera = "sim:sim/solo-dancer.json";

class DemoShots {
public:
    // Frames after a move is scored before its picture, so its completion burst shows.
    static constexpr std::uint64_t ScoredShotDelay = 6;
    // Frames into the countdown for its picture.
    static constexpr int CountdownShotFrame = 40;

    // "<data>/Demo/<date>-<time>/"; created on the first screenshot.
    static std::filesystem::path NewFolder(const std::filesystem::path& dataFolder);

    DemoShots(std::filesystem::path folder, Engine::RenderLoop& loop);

    // After every frame: asks for the pictures that are due. Returns how many it asked for.
    std::size_t AfterFrame(const Engine::World& world, bool resultsShown);
    const std::filesystem::path& Folder() const { return folder_; }
    // The names of the pictures asked for, in order.
    const std::vector<std::string>& Names() const { return names_; }

private:
    void Shoot(std::uint64_t frame, const std::string& name);

    std::filesystem::path folder_;
    Engine::RenderLoop& loop_;
    Engine::ScopedSubscription<int, Gameplay::BaseMove<>&> scored_;
    std::vector<std::string> names_;
    std::vector<std::pair<std::uint64_t, std::string>> due_;
    int countdownFrames_ = 0;
    bool calibration_ = false, touch_ = false, swipe_ = false, pose_ = false, countdown_ = false, results_ = false;
};

}  // namespace Kinetra::App

/*
 * Turns a few moments of a demonstration run into screenshot requests. The score event only queues
 * a picture; AfterFrame, called once per frame, drains that queue and polls calibration, the
 * countdown and the results itself. One flag per moment limits it to a single picture, and the
 * returned count lets the caller track how many saves are outstanding.
 */
#include "demo.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "calibration_ui/calibration_ui_controller.h"
#include "gameplay/moves/base_move.h"
#include "gameplay/moves/player_events.h"
#include "gameplay/run/gameplay_manager.h"

namespace Kinetra::App {

std::filesystem::path DemoShots::NewFolder(const std::filesystem::path& dataFolder) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path folder = dataFolder / "Demo" / name;
    // Two demonstrations in one second keep their own folders.
    for (int suffix = 2; std::filesystem::exists(folder); ++suffix) folder = dataFolder / "Demo" / (std::string(name) + "-" + std::to_string(suffix));
    return folder;
}

// The score callback captures this, so the object must stay at one address while subscribed.
DemoShots::DemoShots(std::filesystem::path folder, Engine::RenderLoop& loop) : folder_(std::move(folder)), loop_(loop) {
    scored_ = {Gameplay::MoveResults::playerScored, [this](int, Gameplay::BaseMove<>& move) {
                   if (!move.moveRef) return;
                   bool* taken = nullptr;
                   const char* name = "";
                   // Each case must set taken or return, because the pointer is dereferenced right
                   // after the switch.
                   switch (move.moveRef->type) {
                   case Gameplay::MoveType::TOUCH: taken = &touch_, name = "touch"; break;
                   case Gameplay::MoveType::SWIPE: taken = &swipe_, name = "swipe"; break;
                   case Gameplay::MoveType::POSE: taken = &pose_, name = "pose"; break;
                   case Gameplay::MoveType::CLAP: return;
                   }
                   if (*taken) return;
                   *taken = true;
                   // Only a delay is stored, as the event carries no frame number: if AfterFrame
                   // next reads frame 500, the picture is asked for at 506.
                   due_.emplace_back(ScoredShotDelay, name);
               }};
}

void DemoShots::Shoot(const std::uint64_t frame, const std::string& name) {
    std::filesystem::create_directories(folder_);
    loop_.RequestScreenshot({frame, folder_ / (name + ".png")});
    names_.push_back(name + ".png");
}

std::size_t DemoShots::AfterFrame(const Engine::World& world, const bool resultsShown) {
    const std::uint64_t frame = world.Time().frameCount;
    std::size_t asked = 0;
    using Kinetra::Core::Calibration::CalibrationUIController;
    // The check for empty displays matters because all_of is true for an empty range and would
    // take the picture too early.
    if (const auto* calibration = CalibrationUIController::Current(); !calibration_ && calibration && !calibration->activeDisplays.empty() &&
                                                                      calibration->CurrentPhase() == CalibrationUIController::Phase::Calibrating) {
        const auto& displays = calibration->activeDisplays;
        if (std::all_of(displays.begin(), displays.end(), [](const auto* display) { return display->AllHeld(); })) {
            calibration_ = true;
            Shoot(frame + 1, "calibration");
            ++asked;
        }
    }
    if (!countdown_ && Gameplay::GameplayManager::HasInstance()) {
        const auto* run = Gameplay::GameplayManager::Instance();
        // The counter comes last in the condition, so it advances only on frames where the
        // sequence is playing, and the 40th such frame triggers the picture.
        if (run->countdownSequence && run->countdownSequence->IsPlaying() && ++countdownFrames_ >= CountdownShotFrame) {
            countdown_ = true;
            Shoot(frame + 1, "countdown");
            ++asked;
        }
    }
    for (const auto& [delay, name] : due_) {
        Shoot(frame + delay, name);
        ++asked;
    }
    // Emptied once requested, or the same pictures would be asked for again next frame.
    due_.clear();
    if (resultsShown && !results_) {
        results_ = true;
        Shoot(frame + 1, "results");
        ++asked;
    }
    return asked;
}

}  // namespace Kinetra::App

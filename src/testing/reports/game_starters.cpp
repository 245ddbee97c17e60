/*
 * Puts a scene straight into calibration without a menu, in one of two ways: with a mode chosen by
 * name, or as Solo with the camera started and calibration skipped. Both set the mode before the
 * state.
 */
#include "testing/reports/game_starters.h"

#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "tracking/webcam/camera_manager.h"

namespace Kinetra::Testing {

void SimpleGameStarter::OnStart() {
    using GameMode = Core::GameManager::GameMode;
    GameMode mode = GameMode::Solo;
    // Names are matched exactly, so "versus" is logged and played as Solo.
    if (gameMode == "Versus") mode = GameMode::Versus;
    else if (gameMode == "Team") mode = GameMode::Team;
    else if (gameMode != "Solo") Engine::Log::Warning("SimpleGameStarter: no game mode '", gameMode, "'; playing Solo");
    Core::GameManager::SetGameMode(mode);
    Core::GameManager::SetGameState(Core::GameManager::GameState::Calibration);
}

}  // namespace Kinetra::Testing

namespace Kinetra {

void SlightlyLessSimpleGameStarter::OnStart() {
    Core::Camera::CameraManager::StartWebcam();
    Core::GameManager::SetGameMode(Core::GameManager::GameMode::Solo);
    Core::GameManager::SetGameState(Core::GameManager::GameState::Calibration);
    // Comes last, once mode and state are set.
    Core::Calibration::ColorBandDetectionManager::DebugSkipCalibration();
}

}  // namespace Kinetra

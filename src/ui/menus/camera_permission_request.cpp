/*
 * Turns the answer to the camera permission request into a menu change: a refusal raises the
 * denied screen, a grant picks the next one. The choice follows a fixed priority: a launch of the
 * tutorial from the main menu, then the one-time override, then the current game mode.
 */
#include "ui/menus/camera_permission_request.h"

#include "core/game_manager.h"
#include "core/scene_loader.h"
#include "engine/errors.h"
#include "engine/log.h"
#include "core/tutorial_launch.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::WebcamManagement {
namespace {

using UI::Scenes::MainMenu::MainMenuController;

// Shows a screen of the live menu controller; nothing happens without one.
void ShowMenu(CameraPermissionRequest::MainMenus menu) { MainMenuController::goToMenuRequest.Raise(menu); }

}  // namespace

void CameraPermissionRequest::RequestCameraPermission() {
    // The press plays the UI sound GesturalBuildOn here once the UI sound manager exists.
    if (WebcamTextureManager::GetPermissions()) {
        GoToNextScreen();
        return;
    }
    Engine::Log::Warning("User rejected camera permission");
    userDeniedPermission = true;
    ShowMenu(MainMenus::DeniedCameraAccessModal);
}

void CameraPermissionRequest::GoToNextScreen() {
    using Core::GameManager;
    // This path loads a scene instead of raising a menu request, and leaves a pending
    // nextPageOverride set.
    if (Core::TutorialLaunch::launchedFromMainMenu) {
        Core::SceneLoader::Load(Core::Scene::Calibration, GameManager::CurrentGameMode());
        return;
    }
    if (nextPageOverride) {
        // Copied and cleared before the request is raised, so a listener that leads back here does
        // not meet the same override again.
        const MainMenus next = *nextPageOverride;
        nextPageOverride.reset();
        ShowMenu(next);
        return;
    }
    switch (const auto mode = GameManager::CurrentGameMode()) {
        case GameManager::GameMode::Solo:
        case GameManager::GameMode::Versus: ShowMenu(MainMenus::ProfileSelection); return;
        case GameManager::GameMode::Team: ShowMenu(MainMenus::TeamSelect); return;
        default: throw Engine::NotImplementedError::For(mode);
    }
}

}  // namespace Kinetra::WebcamManagement

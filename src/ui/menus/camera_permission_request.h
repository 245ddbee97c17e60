// The camera permission step of the menus: a button asks for camera access; granted, the menus go on
// to the next screen, refused, they show the denied-access screen. The choice of the next screen is
// also what the menus do when access was granted before.
#pragma once

#include <optional>

#include "engine/component.h"
#include "ui/menus/main_menu_controller.h"

namespace Kinetra::WebcamManagement {

class CameraPermissionRequest : public Engine::Component {
public:
    using MainMenus = UI::Scenes::MainMenu::MainMenus;

    // The screen to show after the permission instead of the profile selection (the profile screens
    // set ProfileEdit when the camera was asked for while editing a profile); used once.
    static inline std::optional<MainMenus> nextPageOverride;
    // The user refused the permission in this run.
    static inline bool userDeniedPermission = false;

    // Wired to the request button.
    void RequestCameraPermission();
    static void GoToNextScreen();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Method("RequestCameraPermission", &CameraPermissionRequest::RequestCameraPermission);
    }
};

}  // namespace Kinetra::WebcamManagement

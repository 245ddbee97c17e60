// The menu screens and the requests other scenes leave for the menu scene. The requests themselves live
// in core (core/main_menus.h) so that lower layers can leave them; the controller reads them when the
// menu scene starts.
#pragma once
#include <optional>
#include "core/main_menus.h"
#include "engine/event.h"

namespace Kinetra::UI::Scenes::MainMenu {

class MainMenuController {
public:
    static void SetAutoLoadMenu(MainMenus menu) { menuToAutoLoad = menu; }
    static void ClearAutoLoadMenu() { menuToAutoLoad.reset(); }

    // A screen to open as soon as the menu scene starts; set by other scenes before they load the menu.
    static inline std::optional<MainMenus>& menuToAutoLoad = Core::MainMenuRequests::menuToAutoLoad;
    // The request channel to a live menu controller.
    static inline Engine::Event<MainMenus>& goToMenuRequest = Core::MainMenuRequests::goToMenuRequest;
};

}  // namespace Kinetra::UI::Scenes::MainMenu

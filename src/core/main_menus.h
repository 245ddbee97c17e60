// The menu screens by name, and the requests other scenes leave for the menu scene. They sit in core, below
// every scene, so that the scene loader and each flow step can ask for a screen without naming the menus;
// the menu controller (src/ui) reads the same requests. These statics outlive every load of the menu scene.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include "engine/event.h"

namespace Kinetra::UI::Scenes::MainMenu {

enum class MainMenus : std::int32_t {
    Main = 0,
    ProfileSelection = 1,
    ProfileEdit = 2,
    TeamSelect = 3,
    Leaderboard = 4,
    Terms = 5,
    SongCredits = 6,
    LearnMore = 7,
    PurchasePrompt = 8,
    CameraAccessModal = 9,
    DeniedCameraAccessModal = 10,
    Screencasting = 11,
    IosScreencastingMoreInfo = 12,
    VideoTutorial = 13,
};

}  // namespace Kinetra::UI::Scenes::MainMenu

namespace Kinetra::Core {

struct MainMenuRequests {
    using MainMenus = UI::Scenes::MainMenu::MainMenus;

    // A screen to open as soon as the menu scene starts; set by other scenes before they load the menu.
    static inline std::optional<MainMenus> menuToAutoLoad;
    // The request channel to a live menu controller.
    static inline Engine::Event<MainMenus> goToMenuRequest;
    // The live menu's Escape: true when it used the key (closed something, stepped back); unset or
    // false on the root's first state, where Escape leaves the game.
    static inline std::function<bool()> backHandler;
};

}  // namespace Kinetra::Core

// The game's scenes by name, and loading them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "core/game_manager.h"
#include "engine/world.h"
#include "core/main_menus.h"

namespace Kinetra::Core {

enum class Scene : std::int32_t { Main, Onboarding, BandAssignment, Calibration, Tutorial, Gameplay };

class SceneLoader {
public:
    // Throws Engine::NotImplementedError for a value outside the table.
    static std::string SceneToString(Scene scene);
    // Loads the scene on a later frame, replacing every loaded scene.
    static std::shared_ptr<const Engine::SceneLoadOperation> Load(Scene scene);
    static std::shared_ptr<const Engine::SceneLoadOperation> Load(Scene scene, GameManager::GameMode newMode);
    static std::shared_ptr<const Engine::SceneLoadOperation> LoadMainMenuWithAutoloader(
        UI::Scenes::MainMenu::MainMenus menuToAutoload);
};

}  // namespace Kinetra::Core

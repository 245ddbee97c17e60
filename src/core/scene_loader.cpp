#include "core/scene_loader.h"

#include "engine/errors.h"

namespace Kinetra::Core {

std::string SceneLoader::SceneToString(Scene scene) {
    switch (scene) {
        case Scene::Main: return "Menu";
        case Scene::Onboarding: return "Onboarding";
        case Scene::BandAssignment: return "BandAssignment";
        case Scene::Calibration: return "Calibration";
        case Scene::Tutorial: return "Tutorial";
        case Scene::Gameplay: return "Gameplay";
    }
    throw Engine::NotImplementedError::For(scene);
}

std::shared_ptr<const Engine::SceneLoadOperation> SceneLoader::Load(Scene scene) {
    // Resolve the name first: an unknown value must not load anything.
    std::string name = SceneToString(scene);
    return Engine::World::Current().LoadSceneAsync(std::move(name));
}

std::shared_ptr<const Engine::SceneLoadOperation> SceneLoader::Load(Scene scene, GameManager::GameMode newMode) {
    GameManager::SetGameMode(newMode);
    return Load(scene);
}

std::shared_ptr<const Engine::SceneLoadOperation> SceneLoader::LoadMainMenuWithAutoloader(
    UI::Scenes::MainMenu::MainMenus menuToAutoload) {
    // The menu controller reads this request when the menu scene starts.
    MainMenuRequests::menuToAutoLoad = menuToAutoload;
    return Load(Scene::Main);
}

}  // namespace Kinetra::Core

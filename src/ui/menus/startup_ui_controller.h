// The start-up screen: its only action is moving on to the menu, after a short showing.
#pragma once
#include "core/scene_loader.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace Kinetra::UI::Scenes::Startup {

class StartupUIController : public Engine::Component {
public:
    // Seconds of real time before the menu loads on its own; negative: wait for a wired call.
    float autoLoadAfterSeconds = 0.5f;

    void LoadMainMenu() { Core::SceneLoader::Load(Core::Scene::Main); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("autoLoadAfterSeconds", &StartupUIController::autoLoadAfterSeconds)
            .Method("LoadMainMenu", &StartupUIController::LoadMainMenu);
    }

protected:
    void OnStart() override {
        if (autoLoadAfterSeconds >= 0) StartRoutine(LoadAfterDelay());
    }

private:
    Engine::Routine LoadAfterDelay() {
        co_await Engine::Wait::RealSeconds(autoLoadAfterSeconds);
        LoadMainMenu();
    }
};

}  // namespace Kinetra::UI::Scenes::Startup

// A target for buttons that open a scene by name (the menu's way into the preview and debug screens).
#pragma once
#include <string>
#include "engine/component.h"

namespace Kinetra::Core {

class SceneLink : public Engine::Component {
public:
    // Loads assets/scenes/<sceneName>.json on a later frame, replacing the loaded scenes.
    void Load(std::string sceneName);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Method("Load", &SceneLink::Load);
    }
};

}  // namespace Kinetra::Core

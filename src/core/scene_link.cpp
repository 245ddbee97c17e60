/*
 * Passes a scene name to the world's asynchronous loader; an empty name only logs a warning and
 * loads nothing.
 */
#include "core/scene_link.h"

#include "engine/log.h"
#include "engine/world.h"

namespace Kinetra::Core {

void SceneLink::Load(std::string sceneName) {
    if (sceneName.empty()) {
        Engine::Log::Warning("A scene link on '", GetNode().Path(), "' names no scene");
        return;
    }
    Engine::World::Current().LoadSceneAsync(std::move(sceneName));
}

}  // namespace Kinetra::Core

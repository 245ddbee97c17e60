/*
 * Adds the update overlay and the update checker to a world, with the checker as the sign that
 * both are in place.
 */
#include "game/update_check.h"

#include "engine/node.h"
#include "engine/world.h"
#include "services/updates/app_update.h"
#include "ui/updates/app_update_modal_controller.h"

namespace Kinetra::Core {

void PlaceUpdateCheck(Engine::World& world) {
    Engine::Scene& persistent = world.PersistentScene();
    // Inactive nodes count too, so a disabled checker is not placed twice.
    if (world.FindFirst<Updates::CheckForAppUpdate>(Engine::IncludeInactive::Yes)) return;
    Updates::AppUpdateOverlay::Place(world);
    world.CreateNode("UpdateCheck", persistent).AddComponent<Updates::CheckForAppUpdate>();
}

}  // namespace Kinetra::Core

/*
 * Adds four component types to the shared registry, each under its class name without the
 * namespace; the names are separate strings, so renaming a class does not change them.
 */
#include "core/core_components.h"

#include "core/platform_components.h"
#include "core/scene_link.h"
#include "core/version_display.h"
#include "engine/reflection.h"

namespace Kinetra::Core {

void RegisterCoreComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<UI::Utilities::VersionDisplay>("VersionDisplay");
    registry.Register<SceneLink>("SceneLink");
    registry.Register<Utility::EnableForPlatform>("EnableForPlatform");
    registry.Register<UI::Utilities::PlatformDependentToggleAction>("PlatformDependentToggleAction");
}

}  // namespace Kinetra::Core

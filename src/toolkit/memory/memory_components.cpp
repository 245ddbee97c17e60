/*
 * Enters LifecycleHandler in the engine's shared component registry under the string that scene
 * files use for it.
 */
#include "toolkit/memory/memory_components.h"

#include "engine/reflection.h"
#include "toolkit/memory/lifecycle_handler.h"

namespace Orvo::CommonToolkit::MemoryManagement {

void RegisterMemoryComponents() { Engine::ComponentRegistry::Instance().Register<LifecycleHandler>("LifecycleHandler"); }

}  // namespace Orvo::CommonToolkit::MemoryManagement

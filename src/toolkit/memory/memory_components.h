// Registers the concrete components of this area with the engine's registry, so scene files can
// name them. Generic bases (providers, binders, spawners) are registered through their concrete types.
#pragma once

namespace Orvo::CommonToolkit::MemoryManagement {

void RegisterMemoryComponents();

}  // namespace Orvo::CommonToolkit::MemoryManagement

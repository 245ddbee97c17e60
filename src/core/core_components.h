// Registers the component types of core: the version read-out, scene links and platform toggles.
#pragma once

namespace Kinetra::Core {

void RegisterCoreComponents();

}  // namespace Kinetra::Core

// Registers the sound components (and the engine's AudioSource) for scene files.
#pragma once

namespace Kinetra::SFX {

void RegisterSfxComponents();

}  // namespace Kinetra::SFX

// Registers the run's components with the scene loader.
#pragma once

namespace Kinetra::Gameplay {

void RegisterRunComponents();

}  // namespace Kinetra::Gameplay

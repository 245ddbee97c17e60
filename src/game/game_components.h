// Registers every component type the game's scene files may name: engine widgets, toolkit and game.
#pragma once

namespace Kinetra::Core {

void RegisterGameComponents();

}  // namespace Kinetra::Core

// The on-screen line that says nothing will be saved (unusable, read-only or shared data folder).
#pragma once

#include <string>

namespace Engine {
class World;
}

namespace Kinetra::App {

// Places the "DataFolderNotice" template in the persistent scene with this text, over every screen.
void ShowDataFolderNotice(Engine::World& world, const std::string& text);

}  // namespace Kinetra::App

// Registers the component types of the hands-free interface and the menus for scene files.
#pragma once

namespace Kinetra::UI {

void RegisterUIComponents();

}  // namespace Kinetra::UI

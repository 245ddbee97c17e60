// Registers the component types of the hands-free interface for scene files.
#pragma once

namespace Kinetra::UI {

void RegisterUIComponents();

}  // namespace Kinetra::UI

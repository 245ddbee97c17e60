// Registers the component types of the menus and their flow steps.
#pragma once

namespace Kinetra::UI {

void RegisterMenuComponents();

}  // namespace Kinetra::UI

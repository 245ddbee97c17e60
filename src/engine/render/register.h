// Registers the rendering layer's components with the engine's reflection, so scene files can
// create them by name (Canvas, Image, Text, Button, ...). Call once at start-up; repeats are harmless.
#pragma once

namespace Engine {

void RegisterRenderComponents();

}  // namespace Engine

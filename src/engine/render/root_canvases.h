// The world's active, enabled root canvases in drawing order: by sorting order, ties in hierarchy
// order (loaded scenes, then the persistent scene). The one list that drawing, layout and pointer
// raycasts walk each frame. It is found again only when the world's structure version says the
// hierarchy changed, and re-sorted in place on each call (sorting orders are plain fields), so a
// steady frame allocates nothing. Main thread only; the reference stays valid until the next call.
#pragma once

#include <vector>

namespace Engine {

class Canvas;
class World;

const std::vector<Canvas*>& RootCanvases(World& world);

}  // namespace Engine

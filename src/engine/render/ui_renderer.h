// Draws every root canvas of the world: layout first (layout groups, fitters, rectangles), then the
// graphics in hierarchy order, with canvas-group alpha and rectangular masks applied on the way down.
#pragma once

namespace Engine {

class Display;
class World;

// Lays out and draws all active root canvases, lowest sortingOrder first.
void RenderCanvases(World& world, Display& display);
// Applies layout groups, content-size fitters and rectangle positions of every root canvas (done by
// RenderCanvases; input and tests call it to see current rectangles).
void LayoutCanvases(World& world);

}  // namespace Engine

#include "engine/render/root_canvases.h"

#include <cstdint>

#include "engine/render/canvas.h"
#include "engine/world.h"

namespace Engine {
namespace {

struct RootCanvasCache {
    std::uint64_t structureVersion = 0;  // versions are unique across worlds; 0 is never handed out
    std::vector<Canvas*> inHierarchyOrder;
    std::vector<Canvas*> inDrawingOrder;
};

}  // namespace

const std::vector<Canvas*>& RootCanvases(World& world) {
    static RootCanvasCache cache;
    if (cache.structureVersion != world.StructureVersion()) {
        cache.structureVersion = world.StructureVersion();
        cache.inHierarchyOrder.clear();
        for (Canvas* canvas : world.FindAll<Canvas>())
            if (canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) cache.inHierarchyOrder.push_back(canvas);
    }
    // Insertion sort: stable, in place, and the list is short and nearly always sorted already.
    std::vector<Canvas*>& sorted = cache.inDrawingOrder;
    sorted.assign(cache.inHierarchyOrder.begin(), cache.inHierarchyOrder.end());
    for (std::size_t index = 1; index < sorted.size(); ++index) {
        Canvas* moving = sorted[index];
        std::size_t place = index;
        for (; place > 0 && sorted[place - 1]->sortingOrder > moving->sortingOrder; --place) sorted[place] = sorted[place - 1];
        sorted[place] = moving;
    }
    return sorted;
}

}  // namespace Engine

/*
 * Copies the target's anchors, pivot, position and size onto this node's own rectangle, doing
 * nothing when either is missing or both are the same.
 */
#include "ui/widgets/mirror_rect_transform.h"

#include "engine/node.h"

namespace Kinetra::Utility {

void MirrorRectTransform::Apply() {
    auto* own = GetNode().GetComponent<Engine::RectTransform>();
    Engine::RectTransform* source = target.Get();
    if (!own || !source || own == source) return;
    own->anchorMin = source->anchorMin;
    own->anchorMax = source->anchorMax;
    own->pivot = source->pivot;
    own->anchoredPosition = source->anchoredPosition;
    own->sizeDelta = source->sizeDelta;
}

}  // namespace Kinetra::Utility

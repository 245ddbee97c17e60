/*
 * Applies the layout groups of its node first and then, if the node has a RectTransform, applies
 * the layout upwards from it.
 */
#include "localization/post_localize_force_update.h"

#include "engine/node.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::Localization {

void PostLocalizeForceUpdate::OnLocalize() {
    Engine::ApplyLayoutGroups(GetNode());
    if (const auto* rect = GetNode().GetComponent<Engine::RectTransform>()) rect->ApplyLayoutUpwards();
}

}  // namespace Kinetra::Localization

/*
 * Restarts the fade on each enable and advances it per frame, using alpha itself as the sign that
 * the fade is done.
 */
#include "ui/menus/screen_fade.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/world.h"

namespace Kinetra::UI::Scenes::MainMenu {

void ScreenFade::OnEnable() {
    elapsed = 0;
    if (auto* group = GetNode().GetComponent<Engine::CanvasGroup>()) group->alpha = duration > 0 ? 0.0f : 1.0f;
}

void ScreenFade::OnUpdate() {
    auto* group = GetNode().GetComponent<Engine::CanvasGroup>();
    if (!group || group->alpha >= 1.0f) return;
    elapsed += GetNode().GetWorld().Time().unscaledDeltaTime;
    // With a duration of 0.2, 0.05 seconds elapsed gives 0.25; the clamp ends on exactly 1, which
    // stops later updates.
    group->alpha = duration > 0 ? std::min(1.0f, elapsed / duration) : 1.0f;
}

}  // namespace Kinetra::UI::Scenes::MainMenu

/*
 * Colours the row of lights from one progress value; an unset image is skipped but keeps its place
 * in the count.
 */
#include "gameplay/run/minigame_score_display_controller.h"

namespace Kinetra::Gameplay {

void MinigameScoreDisplayController::ApplyProgress(float progress) {
    const int count = static_cast<int>(images.size());
    for (int i = 0; i < count; ++i)
        if (auto* image = images[static_cast<std::size_t>(i)].Get()) image->color = IsLightOn(i, count, progress) ? onColor : offColor;
}

}  // namespace Kinetra::Gameplay

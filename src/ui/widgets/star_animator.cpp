/*
 * Drives the star's look from one position between 0 and 1. The routine, the direct setter and
 * creation all end in ApplyAnimationValues, which clamps and stores the position and writes alpha,
 * scale and colour from it. While the routine runs, SetAnimationPosition does nothing, so the two
 * never write competing positions.
 */
#include "ui/widgets/star_animator.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::UI::Scenes::MainMenu::Leaderboard {


float StarAnimator::StarScale(float value) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    // Rises to 1.35 at 60 %, then settles on 1.
    if (v < 0.6f) return v / 0.6f * 1.35f;
    // Both branches meet at 1.35 for v = 0.6; at v = 0.8 this gives 1.35 - 0.5 * 0.35 = 1.175.
    return 1.35f - (v - 0.6f) / 0.4f * 0.35f;
}

float StarAnimator::StarColor(float value) { return std::clamp(value, 0.0f, 1.0f); }

void StarAnimator::OnCreate() { ApplyAnimationValues(0); }

void StarAnimator::PlayAnimation() {
    if (IsAnimating()) return;
    animation_ = StartRoutine(Animate());
}

Engine::Routine StarAnimator::Animate() {
    float timer = 0;
    // A duration of 0 or less skips the loop, so nothing is divided by zero and the star goes
    // straight to its end look.
    while (timer < duration) {
        ApplyAnimationValues(timer / duration);
        co_await Engine::Wait::NextFrame();
        timer += GetWorld().Time().deltaTime;
    }
    ApplyAnimationValues(1);
}

void StarAnimator::SetAnimationPosition(float value) {
    if (IsAnimating()) return;
    ApplyAnimationValues(value);
}

void StarAnimator::SetOpacity(float value) {
    if (canvasGroup) canvasGroup->alpha = std::clamp(value, 0.0f, 1.0f);
}

void StarAnimator::ApplyAnimationValues(float value) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    position_ = v;
    if (starBallDim) starBallDim->color.a = 1 - v;
    if (starBallGlow) starBallGlow->color.a = v;
    if (goldStar) {
        const float s = StarScale(v);
        goldStar->GetNode().SetLocalScale({s, s, 1.0f});
        const float c = StarColor(v);
        goldStar->color = {starBaseColor.r + (starMaxColor.r - starBaseColor.r) * c,
                           starBaseColor.g + (starMaxColor.g - starBaseColor.g) * c,
                           starBaseColor.b + (starMaxColor.b - starBaseColor.b) * c,
                           starBaseColor.a + (starMaxColor.a - starBaseColor.a) * c};
    }
}

}  // namespace Kinetra::UI::Scenes::MainMenu::Leaderboard

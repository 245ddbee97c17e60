/*
 * Mirrors a hold's progress into an image's fill amount through two listeners, added on creation
 * and removed on teardown.
 */
#include "ui/holdbutton/ui_hold_sprite_filler.h"

#include <algorithm>

namespace Kinetra::UI::PointTracking {

void UIHoldSpriteFiller::OnCreate() {
    UITrackedPointHoldInteractable* source = eventSource.Get();
    if (!source) return;
    // Remembered apart from eventSource, so teardown hands the tokens back to the object that
    // issued them even if the field has changed since.
    subscribed = source;
    started = source->OnHoldStarted.AddListener([this] {
        if (Engine::Image* image = spriteImage.Get()) image->fillAmount = 0;
    });
    progress = source->OnHoldProgress.AddListener([this](float value) {
        if (Engine::Image* image = spriteImage.Get()) image->fillAmount = std::clamp(value, 0.0f, 1.0f);
    });
}

void UIHoldSpriteFiller::OnTeardown() {
    if (UITrackedPointHoldInteractable* source = subscribed.Get()) {
        source->OnHoldStarted.RemoveListener(started);
        source->OnHoldProgress.RemoveListener(progress);
    }
}

}  // namespace Kinetra::UI::PointTracking

// Something on screen driven by one number from 0 to 1 (a carousel entry's nearness to the centre, a
// meter): derived components decide what the number changes. Main thread only.
#pragma once

#include "engine/component.h"

namespace Kinetra::UI::Utilities {

class BaseUIProgressAnimation : public Engine::Component {
public:
    // Clamped to 0..1 (NaN to 0) before it reaches ApplyProgress.
    void SetProgress(float progress);
    float Progress() const { return progress_; }

protected:
    virtual void ApplyProgress(float progress) = 0;

private:
    float progress_ = -1.0f;
};

// Scale and alpha between a far look (progress 0) and a near look (progress 1); alpha through a
// CanvasGroup on the same node when there is one.
class ScaleFadeProgressAnimation : public BaseUIProgressAnimation {
public:
    float farScale = 0.62f;
    float nearScale = 1.0f;
    float farAlpha = 0.35f;
    float nearAlpha = 1.0f;
    // Multiplies the alpha (an entry dims itself when its song cannot be played).
    float alphaMultiplier = 1.0f;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("farScale", &ScaleFadeProgressAnimation::farScale)
            .Field("nearScale", &ScaleFadeProgressAnimation::nearScale)
            .Field("farAlpha", &ScaleFadeProgressAnimation::farAlpha)
            .Field("nearAlpha", &ScaleFadeProgressAnimation::nearAlpha);
    }

protected:
    void ApplyProgress(float progress) override;
};

}  // namespace Kinetra::UI::Utilities

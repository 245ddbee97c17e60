// The score ring of the results and the leaderboard: a radial fill with a round end cap that rides
// on the fill's end, and a glow that shifts the ring's colours. Small values are stretched so the cap
// never swallows the start, large ones squeezed so a full score leaves room for the cap; a fill of 0
// (or less, or NaN) shows no ring and no cap.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::UI::Scenes::MainMenu::Leaderboard {

class CircularFillController : public Engine::Component {
public:
    Engine::Live<Engine::Image> fillBar;
    Engine::Live<Engine::RectTransform> endCapRoot;
    Engine::Live<Engine::Image> endCapVisual;
    Engine::Live<Engine::Image> endCapHighlightVisual;
    Engine::Live<Engine::Image> fillBarHighlightVisual;
    Engine::Color fillBarBaseColor{0.35f, 0.55f, 1.0f, 1.0f};
    Engine::Color fillBarMaxColor{1.0f, 0.85f, 0.3f, 1.0f};
    Engine::Color highlightBaseColor{1.0f, 1.0f, 1.0f, 0.25f};
    Engine::Color highlightMaxColor{1.0f, 1.0f, 1.0f, 0.9f};
    float baseSize = 512;
    float scale = 1;
    float barWidth = 45;
    float lowerRemapStart = 0.06f;
    float lowerRemapEnd = 0.025f;
    float upperRemapStart = 0.75f;
    float upperRemapEnd = 0.94f;

    // What the ring shows for a fill above 0 (0..1 in, clamped).
    static float Remap(float value, float lowerStart = 0.06f, float lowerEnd = 0.025f, float upperStart = 0.75f,
                       float upperEnd = 0.94f);
    // Where the cap's centre sits for a shown fill, relative to the ring's centre.
    static glm::vec2 EndCapPosition(float shownFill, float ringHeight, float barWidth);

    void SetFill(float value);
    void SetGlow(float value);
    float ShownFill() const { return shownFill_; }
    float Glow() const { return glow_; }

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("fillBar", &CircularFillController::fillBar)
            .Field("endCapRoot", &CircularFillController::endCapRoot)
            .Field("endCapVisual", &CircularFillController::endCapVisual)
            .Field("endCapHighlightVisual", &CircularFillController::endCapHighlightVisual)
            .Field("fillBarHighlightVisual", &CircularFillController::fillBarHighlightVisual)
            .Field("fillBarBaseColor", &CircularFillController::fillBarBaseColor)
            .Field("fillBarMaxColor", &CircularFillController::fillBarMaxColor)
            .Field("highlightBaseColor", &CircularFillController::highlightBaseColor)
            .Field("highlightMaxColor", &CircularFillController::highlightMaxColor)
            .Field("baseSize", &CircularFillController::baseSize)
            .Field("barWidth", &CircularFillController::barWidth)
            .Field("lowerRemapStart", &CircularFillController::lowerRemapStart)
            .Field("lowerRemapEnd", &CircularFillController::lowerRemapEnd)
            .Field("upperRemapStart", &CircularFillController::upperRemapStart)
            .Field("upperRemapEnd", &CircularFillController::upperRemapEnd)
            .Method("SetFill", &CircularFillController::SetFill)
            .Method("SetGlow", &CircularFillController::SetGlow);
    }

private:
    float RingHeight() const;
    float shownFill_ = 0;
    float glow_ = 0;
};

}  // namespace Kinetra::UI::Scenes::MainMenu::Leaderboard

// A limb marker: the on-screen mark of one tracked hand or foot, tinted with its band colour, placed
// over the camera image through the mapping the camera view draws with (so it sits on the hand
// whatever the mirroring), and the point that the hit test moves against buttons and moves. It grows
// while it touches something and shrinks back when it touches nothing.
//
// Configure binds it to a point (a player's point accessor) and only places it; the hit test runs once
// a frame, from the marker's own update, after it has moved.
//
// Scene fields: "hoverScaleTime" (seconds, default 0.2), "background", "innerRing", "outerRing"
// (graphics tinted with the point's colour, each keeping its alpha), "colorableGraphic" (tinted through
// its own material's "_ReplacementColor1"), "playerNumberIndicator" (a text), "flipXScale", the events
// "OnFirstInteractionStarted", "OnAllInteractionsEnded". Main thread only.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/graphic.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "engine/wired_event.h"
#include "ui/pointtracking/tracked_point_marker.h"

namespace Kinetra::UI::PointRendering {

class MonoUITrackedPoint : public PointTracking::TrackedPointMarker {
public:
    static constexpr float HoverScaleFactor = 1.35f;
    static constexpr const char* ReplacementColorProperty = "_ReplacementColor1";

    float hoverScaleTime = 0.2f;
    Engine::Live<Engine::Graphic> background;
    Engine::Live<Engine::Graphic> innerRing;
    Engine::Live<Engine::Graphic> outerRing;
    Engine::Live<Engine::Graphic> colorableGraphic;
    Engine::Live<Engine::Text> playerNumberIndicator;
    bool flipXScale = false;
    Engine::WiredEvent<> OnFirstInteractionStarted;
    Engine::WiredEvent<> OnAllInteractionsEnded;
    // Frames the point has gone without a sure position (the raw-skeleton view's bookkeeping).
    int DroppedFrames = 0;

    // Binds the marker to `point` (null: none); shown exactly while the point has tracking. Places it;
    // does not run the hit test.
    void Configure(const Core::Player::ITrackedPoint* point);
    const Core::Player::ITrackedPoint* Point() const { return point; }
    // Where the marker is placed: a rectangle showing the camera image, and the raw image drawing it
    // (for its flips and UV region; null: the whole image, unmirrored).
    void SetRenderingRect(Engine::RectTransform* rect, const Engine::RawImage* cameraImage);
    // Places the marker on its point now (nothing without tracking).
    void UpdatePosition();
    // Re-places every live marker now, without hit tests (the gameplay recorder before it captures).
    static void UpdateAllPositions();

    glm::vec2 StartingScale() const { return startingScale; }
    glm::vec2 HoverScale() const { return hoverScale; }
    Engine::Color PointColor() const { return pointColor; }
    std::size_t InteractionCount() const { return currentInteractions.size(); }

    // ITrackedPoint: the configured point's answers (none: centre, no tracking).
    glm::vec2 NormalizedPosition() const override;
    Core::BodyTracking::UIPointType PointType() const override;
    Core::Colors::ColorName ColorName() const override;
    int PlayerIndex() const override;
    bool HasTracking() const override;
    bool HasColorAssignment() const override;

    void OnBeginInteracting(PointTracking::UITrackedPointInteractable& interactable) override;
    void OnEndInteracting(PointTracking::UITrackedPointInteractable& interactable) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("hoverScaleTime", &MonoUITrackedPoint::hoverScaleTime)
            .Field("background", &MonoUITrackedPoint::background)
            .Field("innerRing", &MonoUITrackedPoint::innerRing)
            .Field("outerRing", &MonoUITrackedPoint::outerRing)
            .Field("colorableGraphic", &MonoUITrackedPoint::colorableGraphic)
            .Field("playerNumberIndicator", &MonoUITrackedPoint::playerNumberIndicator)
            .Field("flipXScale", &MonoUITrackedPoint::flipXScale)
            .Field("OnFirstInteractionStarted", &MonoUITrackedPoint::OnFirstInteractionStarted)
            .Field("OnAllInteractionsEnded", &MonoUITrackedPoint::OnAllInteractionsEnded);
    }

private:
    void ApplyScale();
    void ApplyColor();
    void AnimateSize(glm::vec2 target);
    Engine::Routine SizeTween(glm::vec2 from, glm::vec2 to, float seconds);

    const Core::Player::ITrackedPoint* point = nullptr;
    Engine::Live<Engine::RectTransform> renderingRect;
    Engine::Live<Engine::RawImage> cameraImage;
    std::vector<Engine::Live<PointTracking::UITrackedPointInteractable>> currentInteractions;
    glm::vec2 startingScale{0.0f};
    glm::vec2 hoverScale{0.0f};
    float startingAxisScaleX = 1;
    Engine::Color pointColor = Engine::Color::White();
    bool materialCopied = false;
    Engine::RoutineHandle scaleTween;
};

}  // namespace Kinetra::UI::PointRendering

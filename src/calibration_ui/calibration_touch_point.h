// One target of a calibration outline: a hold interactable that only the limbs of its own player
// hold. Its dot shows the band colour it expects, its outline the band colour of the limb on it.
//
// Scene fields: those of UITrackedPointHoldInteractable, "dot", "outline" (images), "canvasGroup"
// (its alpha follows the hold). Main thread only.
#pragma once

#include "engine/object.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "tracking/bodytracking/tracked_point.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra::Core::Calibration {

class CalibrationTouchPoint : public UI::PointTracking::UITrackedPointHoldInteractable {
public:
    Engine::Live<Engine::Image> dot;
    Engine::Live<Engine::Image> outline;
    Engine::Live<Engine::CanvasGroup> canvasGroup;
    BodyTracking::UIPointType pointType = BodyTracking::UIPointType::LeftHand;
    int playerIndex = 0;

    // While it answers true, enter and exit are ignored, so held targets stay held.
    static inline bool (*positionCalibrationComplete)() = nullptr;

    Engine::Color DotColor() const;
    void SetDotColor(const Engine::Color& color);
    Engine::Color OutlineColor() const;
    void SetOutlineColor(const Engine::Color& color);
    // The holding limb's band is the colour this target expects.
    bool IsCorrectColor() const;

    bool IsValidPoint(UI::PointTracking::TrackedPointMarker& point) override;
    void OnValidPointEnter(UI::PointTracking::TrackedPointMarker& point) override;
    void OnValidPointExit(UI::PointTracking::TrackedPointMarker& point) override;
    void OnValidPointStay(UI::PointTracking::TrackedPointMarker& point) override;

    void OnCreate() override;
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        UITrackedPointHoldInteractable::Reflect(type);
        type.Field("dot", &CalibrationTouchPoint::dot)
            .Field("outline", &CalibrationTouchPoint::outline)
            .Field("canvasGroup", &CalibrationTouchPoint::canvasGroup);
    }

private:
    void SetAlpha(float alpha);
    bool Frozen() const { return positionCalibrationComplete && positionCalibrationComplete(); }
};

}  // namespace Kinetra::Core::Calibration

// The progress ring of a hold button: a radially filled disc and outline, a dot at the ring's start and
// two bars from the centre to the rim, one still at the fill's origin and one following the fill's end.
//
// Scene fields: "fillArea", "curvedOutline" (radially filled images), "center" (the dot), "stillBar",
// "movingBar" (rectangles with rounded-rectangle images, pivot at the bar's inner end), "outlineWidth"
// (default 5), "fillAmount" (0..1, default 0.25), "fillOrigin" ("Bottom", "Right", "Top", "Left"; default
// "Top"), "clockwise" (default true), "corners" ("Smooth" or "Sharp"), "hideWhenEmpty" (default true).
// Unknown names fail the load naming the field. Scene-callable: "SetFillAmount" (bind OnHoldProgress).
// Main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::UI::PointTracking {

enum class PieCorners { Smooth = 0, Sharp = 1 };
void to_json(nlohmann::json& json, PieCorners corners);
void from_json(const nlohmann::json& json, PieCorners& corners);

// The ring's origins; the engine's FillOrigin reads unknown names as its first value, so the ring reads
// its own names strictly.
enum class PieOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };
void to_json(nlohmann::json& json, PieOrigin origin);
void from_json(const nlohmann::json& json, PieOrigin& origin);

class OutlinedPieFillCircle : public Engine::Component {
public:
    Engine::Live<Engine::Image> fillArea;
    Engine::Live<Engine::Image> curvedOutline;
    Engine::Live<Engine::RectTransform> center;
    Engine::Live<Engine::RectTransform> stillBar;
    Engine::Live<Engine::RectTransform> movingBar;
    float outlineWidth = 5;
    float fillAmount = 0.25f;
    PieOrigin fillOrigin = PieOrigin::Top;
    bool clockwise = true;
    PieCorners corners = PieCorners::Smooth;
    bool hideWhenEmpty = true;

    float OutlineWidth() const { return outlineWidth; }
    void SetOutlineWidth(float width);
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);
    PieOrigin FillOrigin() const { return fillOrigin; }
    void SetFillOrigin(PieOrigin origin);
    bool Clockwise() const { return clockwise; }
    void SetClockwise(bool value);
    PieCorners Corners() const { return corners; }
    void SetCorners(PieCorners value);
    bool HideWhenEmpty() const { return hideWhenEmpty; }
    void SetHideWhenEmpty(bool value);

    // Roll of the two bars in degrees (about the screen normal, world), as the last fill set them.
    float StillBarAngle() const { return stillAngle; }
    float MovingBarAngle() const { return movingAngle; }

    void OnCreate() override;
    void OnLateUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("fillArea", &OutlinedPieFillCircle::fillArea)
            .Field("curvedOutline", &OutlinedPieFillCircle::curvedOutline)
            .Field("center", &OutlinedPieFillCircle::center)
            .Field("stillBar", &OutlinedPieFillCircle::stillBar)
            .Field("movingBar", &OutlinedPieFillCircle::movingBar)
            .Field("outlineWidth", &OutlinedPieFillCircle::outlineWidth)
            .Field("fillAmount", &OutlinedPieFillCircle::fillAmount)
            .Field("fillOrigin", &OutlinedPieFillCircle::fillOrigin)
            .Field("clockwise", &OutlinedPieFillCircle::clockwise)
            .Field("corners", &OutlinedPieFillCircle::corners)
            .Field("hideWhenEmpty", &OutlinedPieFillCircle::hideWhenEmpty)
            .Method("SetFillAmount", &OutlinedPieFillCircle::SetFillAmount);
    }

private:
    void Layout();
    void UpdateFill();

    glm::vec2 laidOutSize{-1.0f};
    float stillAngle = 0;
    float movingAngle = 0;
};

}  // namespace Kinetra::UI::PointTracking

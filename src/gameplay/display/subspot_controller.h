// One spot of a pose: a hands-free hold spot (not a move) that a limb holds for its activation time.
// Its looks: a lead-in ring that closes in, a dot and a hover ring that pop in near the end of the
// lead-in, the hover growing and taking the holder's band colour (HDR) when the right limb of the
// right player arrives, a radial fill showing the hold, a burst when the pose completes.
//
// The pose judges it (Pose::AllPointsComplete) from CurrentPoint, IsHeld, IsComplete,
// isOverlappingCorrectLimb, limbAssignment and playerIndex. Enters and stays are ignored while the
// game is paused; exits are taken then too, so a spot never keeps a holder that has gone.
//
// Scene fields: those of UITrackedPointHoldInteractable, "animator", "particleSystem",
// "leadInObject" (the ring's rectangle), "dotRenderer", "hoverTransform", "hoverRenderer",
// "clockWipeProgress" (a radially filled image). Main thread only.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "engine/render/animator.h"
#include "engine/render/color.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/routine.h"
#include "gameplay/data/move_data.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra::Gameplay::Display {

class SubspotController : public UI::PointTracking::UITrackedPointHoldInteractable {
public:
    using Marker = UI::PointTracking::TrackedPointMarker;
    static constexpr float PopInAt = 0.8f;
    static constexpr float HoverTweenSeconds = 0.4f;
    static constexpr float FullBodyActivation = 1.0f;
    static constexpr float ArmsOnlyActivation = 0.5f;

    Data::UIPointType limbAssignment = Data::UIPointType::LeftHand;
    int playerIndex = 0;
    bool isOverlappingCorrectLimb = false;
    Engine::Live<Engine::Animator> animator;
    Engine::Live<Engine::ParticleBurst> particleSystem;
    Engine::Live<Engine::RectTransform> leadInObject;
    Engine::Live<Engine::Image> dotRenderer;
    Engine::Live<Engine::Node> hoverTransform;
    Engine::Live<Engine::Image> hoverRenderer;
    Engine::Live<Engine::Image> clockWipeProgress;
    glm::vec3 fullScale{1.0f};
    std::string colorReplacementPropertyIdIndex = "_Color_A";
    bool popInAnimationTriggered = false;

    // The holding point exists and is the spot's player's.
    bool overlapIsFromCorrectPlayer() const;

    void Configure(Engine::Color flatColor, std::string colorReplacementPropertyId, Data::UIPointType assignedLimb,
                   int designatedPlayerIndex);
    void SetLeadInProgress(float progress);
    void SetAliveRenderersActive(bool active);
    void UpdateClockWipeProgress(float progress);
    void OnMoveCompleted();
    void OnMoveFailed(const std::string& animName);
    // The colour under `propertyId` of the first renderer's material (the dot).
    Engine::Color DotColor(const std::string& propertyId) const;

    void OnValidPointEnter(Marker& point) override;
    void OnValidPointStay(Marker& point) override;
    void OnValidPointExit(Marker& point) override;
    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        UITrackedPointHoldInteractable::Reflect(type);
        type.Field("animator", &SubspotController::animator)
            .Field("particleSystem", &SubspotController::particleSystem)
            .Field("leadInObject", &SubspotController::leadInObject)
            .Field("dotRenderer", &SubspotController::dotRenderer)
            .Field("hoverTransform", &SubspotController::hoverTransform)
            .Field("hoverRenderer", &SubspotController::hoverRenderer)
            .Field("clockWipeProgress", &SubspotController::clockWipeProgress);
    }

private:
    Engine::Image* Ring();
    void StopScaleTween();
    Engine::Routine ScaleHover(glm::vec3 from, glm::vec3 to, bool hideWhenDone);
    static bool GamePaused();

    Engine::RoutineHandle scaleTween_;
    Engine::Live<Engine::Image> ring_;
    bool ringLooked_ = false;
    Engine::EventToken progressToken_ = 0;
    bool listening_ = false;
};

}  // namespace Kinetra::Gameplay::Display

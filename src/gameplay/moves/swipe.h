// The swipe: one limb of one player drags a handle (the move itself) along a path of chevrons from
// its start cell to its end cell, straight or along a half circle. A limb of the target player's
// matching kind picks the handle up by touching it (13.5 play-canvas units); the handle then follows
// the limb along the path frame by frame and completes near the end. A limb that strays 35 units
// from the path drops it, and the dropped handle creeps back towards the chevron it last passed.
//
// The path is one SwipePath: the chevrons, the drawn line under them and the judging all come from
// it. Layout and judging are in play-canvas units (see UITrackedPointInteractable).
//
// At configuration the swipe builds "Swipe Container" under its player's grid root (stretched over
// the grid) and moves into it with its chevrons, line and effects; the container is what the move
// manager lists and removes.
//
// Scene fields: those of BaseMove, "chevronTemplate", "curvedSwipeExplosionTemplate",
// "straightSwipeExplosionTemplate" (template names), "handleAnimator", "handleRenderer",
// "chevronRenderer" (the handle's arrow node), "chevronExplosionParticles", "completedDotParticle",
// "trailParticle". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/animator.h"
#include "engine/render/color.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "gameplay/moves/base_move.h"
#include "gameplay/moves/swipe_path.h"

namespace Kinetra::Gameplay::MoveTypes {

class Swipe : public BaseMove<Data::SwipePayload> {
public:
    static constexpr float targetChevronSeparation = SwipePath::targetChevronSeparation;
    static constexpr float swipeBreakDistance = 35;
    static constexpr float brokenSwipeResetSpeed = 0;
    static constexpr float completionCloseEnoughValue = 0.1f;
    static constexpr float HandleDistance = 13.5f;
    static constexpr float twoThirdsScale = 0.67f;
    static constexpr float PopInAt = 0.8f;
    static constexpr float EndChevronAlpha = 0.3f;
    static constexpr float PathAlpha = 0.35f;
    static constexpr float PathWidth = 2.4f;  // play-canvas units
    static constexpr int ArcSegments = 96;     // a half circle as drawn

    std::string chevronTemplate = "Chevron";
    std::string curvedSwipeExplosionTemplate = "SwipeCurvedExplosion";
    std::string straightSwipeExplosionTemplate = "SwipeStraightExplosion";
    Engine::Live<Engine::Animator> handleAnimator;
    Engine::Live<Engine::Image> handleRenderer;
    Engine::Live<Engine::Node> chevronRenderer;
    Engine::Live<Engine::ParticleBurst> chevronExplosionParticles;
    Engine::Live<Engine::ParticleBurst> completedDotParticle;
    Engine::Live<Engine::ParticleBurst> trailParticle;

    Engine::Live<Engine::Node> container;
    std::vector<Engine::Live<Engine::Node>> chevrons;
    std::vector<Engine::Live<Engine::Animator>> chevronAnimators;
    Engine::Live<Marker> currentTrackedPoint;
    Engine::Live<Engine::Node> explosionGo;
    Engine::Live<Engine::Image> explosionRenderer;
    Engine::Live<Engine::LineRenderer> pathRenderer;
    int chevronCount = 0;
    int currentSegmentChevronStartIndex = 0;
    int currentSegmentChevronEndIndex = 1;
    float progress = 0;
    Engine::Color ColorToSet = Engine::Color::White();
    Engine::Color flatColorToSet = Engine::Color::White();
    std::vector<Engine::Live<Engine::Component>> renderersToHideBeforeAlive;
    std::vector<Engine::Live<Engine::Animator>> animatorsToPauseBeforeAlive;
    int lastCompletedSfxProgressSegment = -1;
    bool popInAnimationTriggered = false;

    const SwipePath& Path() const { return path_; }
    float TotalDistance() const { return path_.TotalDistance(); }
    glm::vec2 Center() const { return path_.Center(); }
    glm::vec2 radiusVector() const { return path_.RadiusVector(); }
    // The handle's place on the path, in play-canvas units of the container.
    glm::vec2 HandlePosition() const { return handle_; }
    // A world point (UI space) in the path's units, and back.
    glm::vec2 ToPathUnits(glm::vec3 worldPoint) const;
    glm::vec3 FromPathUnits(glm::vec2 units) const;

    float ValidPointDistance() const override { return HandleDistance; }
    bool IsValidPoint(Marker& point) override;
    void OnValidPointEnter(Marker& point) override;
    void OnValidPointExit(Marker& point) override;
    void Configure(const std::shared_ptr<Data::MoveData>& data) override;
    void SetLeadInProgress(float value) override;
    void SetMoveState(MoveState state) override;
    void OnMoveCompleted() override;
    void OnMoveFailed() override;
    void OnDestroyMove() override;

    // One frame of judging (the per-frame step calls it while alive).
    void TrackPoint();
    void MoveBackToLastClearedChevron(float deltaSeconds);
    void UpdateUI();
    void TriggerSfxProgress(float value);
    void SetLifecycleRendererComponentsActive(bool active);

    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        BaseMove<Data::SwipePayload>::Reflect(type);
        type.Field("chevronTemplate", &Swipe::chevronTemplate)
            .Field("curvedSwipeExplosionTemplate", &Swipe::curvedSwipeExplosionTemplate)
            .Field("straightSwipeExplosionTemplate", &Swipe::straightSwipeExplosionTemplate)
            .Field("handleAnimator", &Swipe::handleAnimator)
            .Field("handleRenderer", &Swipe::handleRenderer)
            .Field("chevronRenderer", &Swipe::chevronRenderer)
            .Field("chevronExplosionParticles", &Swipe::chevronExplosionParticles)
            .Field("completedDotParticle", &Swipe::completedDotParticle)
            .Field("trailParticle", &Swipe::trailParticle);
    }

private:
    Engine::Node& AddChevron(const Engine::Node& original, glm::vec2 at);
    void PlaceInContainer(Engine::RectTransform& rect, glm::vec2 units);
    void MoveHandleTo(glm::vec2 units);
    void PopIn();

    // The container's mapping between UI world space and path units, worked out once a frame.
    void CacheMapping() const;

    SwipePath path_;
    glm::vec2 handle_{0.0f};
    Engine::Live<Engine::RectTransform> containerRect_;
    Engine::Live<Engine::RectTransform> ownRect_;
    mutable std::uint64_t mappedFrame_ = 0;
    mutable bool mapped_ = false;
    mutable glm::mat4 toWorld_{1.0f};
    mutable glm::mat4 toLocal_{1.0f};
    mutable glm::vec2 localPerUnit_{1.0f};
    // Container pixels per path unit and the container's size, both at configuration.
    float unitScale_ = 1;
    glm::vec2 containerSize_{1.0f};
    bool removalScheduled_ = false;
};

// Checks a grid cell of a payload field; throws std::out_of_range naming the field and the cell.
void CheckPayloadCell(const char* field, Data::GridPosition cell);

}  // namespace Kinetra::Gameplay::MoveTypes

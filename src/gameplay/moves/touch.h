// The touch spot: hold the named limb (the player's own, see BaseMove) on the spot for longer than
// the activation time. Its look comes from the template: a lead-in ring closing in, a dot that pops
// in near the end of the lead-in, a hover ring while a limb holds it, and on completion a burst and
// an expanding ring; everything takes the band colour the player wears on that limb.
//
// Scene fields: those of BaseHoldMove, "dotRenderer", "hoverRenderer", "ringRenderer" (images),
// "animationNode" (the dot's Animator), "ringAnimationNode", "completedDotParticle" (ParticleBurst).
#pragma once

#include "engine/render/animator.h"
#include "engine/render/color.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "gameplay/moves/base_hold_move.h"

namespace Kinetra::Gameplay::MoveTypes {

class Touch : public BaseHoldMove {
public:
    static constexpr float PopInAt = 0.8f;
    static constexpr double RingHideSeconds = 0.5;
    static constexpr float FullBodyDistance = 9.0f;   // play-canvas units
    static constexpr float ArmsOnlyDistance = 15.0f;

    Engine::Live<Engine::Image> dotRenderer;
    Engine::Live<Engine::Image> hoverRenderer;
    Engine::Live<Engine::Image> ringRenderer;
    Engine::Live<Engine::Animator> animationNode;
    Engine::Live<Engine::Animator> ringAnimationNode;
    Engine::Live<Engine::ParticleBurst> completedDotParticle;
    bool popInAnimationTriggered = false;

    // The UI colour of the band a player wears on a limb: white for an unknown player (logged once)
    // or a limb without a band.
    static Engine::Color LimbColor(int playerIndex, Data::UIPointType limb);

    float ValidPointDistance() const override;
    bool IsValidPoint(Marker& point) override;
    void Configure(const std::shared_ptr<Data::MoveData>& data) override;
    void SetLeadInProgress(float progress) override;
    void SetMoveState(MoveState state) override;
    void OnValidPointEnter(Marker& point) override;
    void OnValidPointExit(Marker& point) override;
    void OnMoveCompleted() override;
    void OnMoveFailed() override;

    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        BaseHoldMove::Reflect(type);
        type.Field("dotRenderer", &Touch::dotRenderer)
            .Field("hoverRenderer", &Touch::hoverRenderer)
            .Field("ringRenderer", &Touch::ringRenderer)
            .Field("animationNode", &Touch::animationNode)
            .Field("ringAnimationNode", &Touch::ringAnimationNode)
            .Field("completedDotParticle", &Touch::completedDotParticle);
    }

private:
    void PopIn();
    Engine::Routine HideRingLater();
    static void SetShown(const Engine::Live<Engine::Image>& image, bool shown);

    Engine::EventToken holdCompleteToken_ = 0;
    bool listening_ = false;
};

}  // namespace Kinetra::Gameplay::MoveTypes

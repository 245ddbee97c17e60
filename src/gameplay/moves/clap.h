// The clap: both hands of one player onto one spot. It completes at the moment the second hand
// arrives while it is alive; hands already resting on it when it turns alive must leave and come
// back. The first hand is the chart's (mirrored) limb, the second the other hand (the right hand for
// a chart limb that is a foot). Its graphic, lead-in ring and dot ring show both hands' band colours.
//
// Exits count in every state, pauses included: a hand that leaves during a pause is not on the clap
// afterwards, so one hand alone never completes it. Enters are ignored while paused.
//
// Scene fields: those of BaseMove, "dotArrayRing" (ParticleBurst), "dotRing" (Image, shown in the
// tutorial only), "animationNode" (Animator), "clapRenderer" (Image), "completionParticleSystem".
// Main thread only.
#pragma once

#include "engine/render/animator.h"
#include "engine/render/color.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "gameplay/moves/base_move.h"

namespace Kinetra::Gameplay::MoveTypes {

class Clap : public BaseMove<Data::BasePayload> {
public:
    static constexpr float PopInAt = 0.8f;
    static constexpr float FullBodyDistance = 9.0f;  // play-canvas units
    static constexpr float ArmsOnlyDistance = 15.0f;
    static constexpr int NoHand = -1;

    Engine::Live<Engine::ParticleBurst> dotArrayRing;
    Engine::Live<Engine::Image> dotRing;
    Engine::Live<Engine::Animator> animationNode;
    Engine::Live<Engine::Image> clapRenderer;
    Engine::Live<Engine::ParticleBurst> completionParticleSystem;
    Engine::Color flatColorA = Engine::Color::White();
    Engine::Color flatColorB = Engine::Color::White();
    int firstHandIndex = NoHand;   // a UIPointType once configured
    int secondHandIndex = NoHand;
    bool firstHandInPoint = false;
    bool secondHandInPoint = false;
    bool popInAnimationTriggered = false;

    Data::UIPointType FirstHand() const { return static_cast<Data::UIPointType>(firstHandIndex); }
    Data::UIPointType SecondHand() const { return static_cast<Data::UIPointType>(secondHandIndex); }

    float ValidPointDistance() const override;
    bool IsValidPoint(Marker& point) override;
    void Configure(const std::shared_ptr<Data::MoveData>& data) override;
    void SetLeadInProgress(float progress) override;
    void SetMoveState(MoveState state) override;
    void OnValidPointEnter(Marker& point) override;
    void OnValidPointStay(Marker& point) override;
    void OnValidPointExit(Marker& point) override;
    void OnMoveCompleted() override;
    void OnMoveFailed() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        BaseMove<Data::BasePayload>::Reflect(type);
        type.Field("dotArrayRing", &Clap::dotArrayRing)
            .Field("dotRing", &Clap::dotRing)
            .Field("animationNode", &Clap::animationNode)
            .Field("clapRenderer", &Clap::clapRenderer)
            .Field("completionParticleSystem", &Clap::completionParticleSystem);
    }

private:
    void PopIn();
};

}  // namespace Kinetra::Gameplay::MoveTypes

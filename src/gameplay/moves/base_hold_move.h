// A move completed by holding one point on it for longer than `activationTime`. One holder at a
// time: while a point holds it no other point is valid. A point resting on the move when it turns
// alive takes it on its first valid frame (a stay with no holder acts as an enter first), so the hold
// starts, the hover shows and other points stay out.
//
// Scene fields: those of BaseMove, "activationTime" (seconds, default 1).
#pragma once

#include "engine/event.h"
#include "gameplay/moves/base_move.h"

namespace Kinetra::Gameplay {

class BaseHoldMove : public BaseMove<Data::BasePayload> {
public:
    float activationTime = 1;
    float currentTime = 0;  // seconds held
    Engine::Live<Marker> currentPoint;
    bool hasCompleted = false;

    Engine::Event<> OnHoldStarted;
    Engine::Event<float> OnHoldProgress;
    Engine::Event<> OnHoldComplete;

    bool IsValidPoint(Marker& point) override;
    void OnValidPointEnter(Marker& point) override;
    void OnValidPointStay(Marker& point) override;
    void OnValidPointExit(Marker& point) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        BaseMove<Data::BasePayload>::Reflect(type);
        type.Field("activationTime", &BaseHoldMove::activationTime);
    }
};

}  // namespace Kinetra::Gameplay

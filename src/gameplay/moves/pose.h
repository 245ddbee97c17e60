// The pose: one player holds several limbs on several spots of the grid at once. Each sub-spot (a
// SubspotController, a hands-free hold spot, not a move) names a limb and a cell; lines in the
// limbs' band colours join them in order. The pose completes on the first frame every sub-spot is
// held, long enough, by its own limb of the target player. Sub-spots gather hold time during the
// lead-in too, so a pose held early completes on its first alive frame.
//
// At configuration the pose builds "Pose Container" under its player's grid root and moves into it
// with its sub-spots and lines; the container is what the move manager lists and removes.
//
// Scene fields: those of BaseMove, "subSpotTemplate", "connectionLineTemplate" (template names).
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/effects.h"
#include "gameplay/display/subspot_controller.h"
#include "gameplay/moves/base_move.h"

namespace Kinetra::Gameplay::MoveTypes {

class Pose : public BaseMove<PosePayload> {
public:
    static constexpr float PopInAt = 0.8f;

    // Every configured pose that still exists (the recorder redraws their lines).
    static inline std::vector<Engine::Live<Pose>> activePoses;

    std::string subSpotTemplate = "SubSpot";
    std::string connectionLineTemplate = "ConnectionLine";
    std::vector<Data::UIPointType> subSpotLimbs;
    std::vector<Engine::Live<Display::SubspotController>> subSpotControllers;
    std::vector<Engine::Live<Engine::LineRenderer>> connectionLines;
    Engine::Live<Engine::Node> container;
    bool popInAnimationTriggered = false;

    bool AllPointsComplete() const;
    void InitializeSubspotConnectionLine(Display::SubspotController& firstSubSpot, Display::SubspotController& secondSubSpot,
                                         Engine::Color firstSubSpotColor, Engine::Color secondSubSpotColor);
    void SetConnectionLinesActive(bool active);
    void UpdateConnectionLines();
    void FlipSubspotLimbAssignmentOnDevice(Data::PoseSubspotData& subspotData) const;
    static void UpdateAllConnectionLines();

    bool IsValidPoint(Marker& point) override;
    void Configure(const std::shared_ptr<Data::MoveData>& data) override;
    void SetLeadInProgress(float progress) override;
    void SetMoveState(MoveState state) override;
    void OnMoveCompleted() override;
    void OnMoveFailed() override;
    void OnDestroyMove() override;

    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        BaseMove<PosePayload>::Reflect(type);
        type.Field("subSpotTemplate", &Pose::subSpotTemplate).Field("connectionLineTemplate", &Pose::connectionLineTemplate);
    }

private:
    bool removalScheduled_ = false;
};

}  // namespace Kinetra::Gameplay::MoveTypes

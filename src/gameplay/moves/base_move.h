// The lifecycle every move on the grid shares (BaseMove<>), and the kind's parsed payload on top of it
// (BaseMove<PayloadType>). A move is a hands-free interactable on its own on-screen object: the move
// manager (or the tutorial) makes it from a template under its player's grid, sets its player and
// configures it; it then shows a shrinking lead-in ring, turns alive for its lifespan and ends
// completed (the right limb of the right player did it) or failed (time ran out). Completion scores
// at once; a failure is reported as a miss when the object is removed.
//
//   LEADIN --lead-in reaches 1--> ALIVE --done--> COMPLETED    (removed after the frame + deletionWaitTime)
//                                       --time--> FAILED       (removed after deletionWaitTime, then missed)
//   any --pause--> PAUSED --resume--> ALIVE (ended moves stay ended)
//
// Configure mirrors the data's limb in place unless the camera image is shown mirrored (see
// WebcamTextureManager::mirrorCameraImage): a collection is configured once; never configure the same
// parsed data twice.
//
// Scene fields: "leadInObject" (the ring's rectangle), "deletionWaitTime" (seconds, default 1),
// "moveCanBeStolen" (any player may make it). Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/routine.h"
#include "gameplay/data/move_data.h"
#include "gameplay/moves/base_move_fwd.h"
#include "gameplay/data/move_state.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::Gameplay {

// The move has ended and stays so until its object goes.
constexpr bool HasEnded(MoveState state) { return state == MoveState::COMPLETED || state == MoveState::FAILED; }

template <>
class BaseMove<void> : public UI::PointTracking::UITrackedPointInteractable {
public:
    using Marker = UI::PointTracking::TrackedPointMarker;
    static constexpr float LeadInStartSize = 500;
    static constexpr float LeadInEndSize = 100;
    static constexpr float LeadInCompleteAt = 0.99f;

    Engine::Live<Engine::RectTransform> leadInObject;
    Engine::Live<Engine::Node> parentObject;
    MoveState moveState = MoveState::LEADIN;
    float deletionWaitTime = 1;
    std::shared_ptr<Data::MoveData> moveRef;
    bool leadInComplete = false;
    MoveEvent onMoveCompleted;
    float remainingLifetime = 0;  // milliseconds
    int targetPlayerIndex = 0;
    bool moveCanBeStolen = false;

    // The ring image of leadInObject, looked up on first use.
    Engine::Image* LeadInRenderer();

    // Every creator calls this; each payload type and kind overrides it. Throws when the payload
    // does not parse or the cell is off the grid (the object is then the creator's to remove).
    virtual void Configure(const std::shared_ptr<Data::MoveData>& data) = 0;
    virtual void SetLeadInProgress(float progress);
    virtual void SetMoveState(MoveState state);
    MoveState GetMoveState() const { return moveState; }
    // Once per frame while alive: automatic completion, then the lifetime.
    virtual void StepAlive(float deltaSeconds);
    // By default the move's own rectangle on its cell.
    virtual void SetMovePosition(const Data::MoveData& data);
    virtual void OnMoveCompleted();
    virtual void OnMoveFailed();
    virtual void OnDestroyMove();
    void DebugCompleteMove() { OnMoveCompleted(); }

    // Puts `target` on the cell of the move's player, folded into its anchors so it follows the cell
    // when the grid is resized or moved; false (nothing moved) for a cell off the grid or no grid.
    bool PlaceOnGrid(Engine::RectTransform& target, Data::GridPosition position);
    // Swaps left and right of the data's limb, in place, unless the image is shown mirrored.
    void FlipLimbAssignmentOnDevice();
    static Data::UIPointType MirroredLimb(Data::UIPointType limb);

    // Set by the move manager when it clears the moves for a restart: the move acts no more and its
    // removal reports nothing.
    void MarkCleared();
    bool WasCleared() const { return cleared_; }

    bool IsGameplayMove() const final { return true; }
    bool IsValidPoint(Marker& point) override;

    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        UITrackedPointInteractable::Reflect(type);
        type.Field("leadInObject", &BaseMove::leadInObject)
            .Field("deletionWaitTime", &BaseMove::deletionWaitTime)
            .Field("moveCanBeStolen", &BaseMove::moveCanBeStolen)
            .Method("DebugCompleteMove", &BaseMove::DebugCompleteMove);
    }

protected:
    // The shared part of configuration, after the payload was parsed.
    void ConfigureBase(const std::shared_ptr<Data::MoveData>& data);
    // Seconds of the current frame (scaled game time).
    float FrameSeconds() const;
    // Takes parentObject (the move's own object, or the container a kind builds around it) and the
    // move's own object off the active list; a no-op when they are not on it.
    void RemoveFromActiveList();

private:
    Engine::Routine DestroyAfterEndOfFrame();

    Engine::Live<Engine::Image> leadInRenderer_;
    bool leadInLooked_ = false;
    bool removalScheduled_ = false;
    bool cleared_ = false;
};

// The kind's payload, parsed from the data's payload text when the move is configured.
template <typename PayloadType>
std::unique_ptr<PayloadType> ParseMovePayload(const Data::MoveData& data);

template <>
inline std::unique_ptr<Data::BasePayload> ParseMovePayload<Data::BasePayload>(const Data::MoveData& data) {
    if (data.payload.empty()) return nullptr;
    // Touches and claps carry no fields, but a text that is there must be a JSON document.
    [[maybe_unused]] const nlohmann::json document = nlohmann::json::parse(data.payload);
    return std::make_unique<Data::BasePayload>();
}
template <>
inline std::unique_ptr<Data::SwipePayload> ParseMovePayload<Data::SwipePayload>(const Data::MoveData& data) {
    return Data::ParseSwipePayload(data);
}
template <>
inline std::unique_ptr<MoveTypes::PosePayload> ParseMovePayload<MoveTypes::PosePayload>(const Data::MoveData& data) {
    return Data::ParsePosePayload(data);
}

template <typename PayloadType>
class BaseMove : public BaseMove<void> {
public:
    static constexpr std::string_view ColorAReplacementPropertyId = "_Color_A";
    static constexpr std::string_view ColorBReplacementPropertyId = "_Color_B";
    static constexpr std::string_view StartTimePropertyId = "_StartTime";
    static constexpr std::string_view InAnimName = "FX_In";
    static constexpr std::string_view OutAnimName = "FX_Out";
    static constexpr std::string_view SpinAnimName = "FX_Spin";
    static constexpr std::string_view OutAnimTriggerName = "PlayEndAnim";
    static constexpr std::string_view PlayEndAnim = OutAnimTriggerName;

    // Raised with every failing move of this payload type.
    static inline Engine::Event<BaseMove&> onMoveFailed;

    std::unique_ptr<PayloadType> payloadData;
    const PayloadType* Payload() const { return payloadData.get(); }

    void Configure(const std::shared_ptr<Data::MoveData>& data) override {
        payloadData = ParseMovePayload<PayloadType>(*data);
        ConfigureBase(data);
    }

    void OnMoveFailed() override {
        if (WasCleared()) return;
        onMoveFailed.Raise(*this);
        BaseMove<void>::OnMoveFailed();
    }

    template <typename Builder>
    static void Reflect(Builder& type) {
        BaseMove<void>::Reflect(type);
    }
};

}  // namespace Kinetra::Gameplay

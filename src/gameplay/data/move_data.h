// The move records a song's choreography carries, and the payloads of the move kinds. A move keeps a
// reference to its MoveData for its whole life and may change its limb, so moves share them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "engine/event.h"
#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Gameplay {

enum class MoveType : std::int32_t { TOUCH = 0, CLAP = 1, SWIPE = 2, POSE = 3 };

}  // namespace Kinetra::Gameplay

namespace Kinetra::Gameplay::Data {

using Core::BodyTracking::UIPointType;

// A cell of a player's 6 x 6 grid: x is the column (0 on the left), y the row (0 at the top), as the
// song tool and its charts write them.
struct GridPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const GridPosition&) const = default;
    bool IsOnGrid() const { return x >= 0 && x <= 5 && y >= 0 && y <= 5; }
};

struct MoveData {
    UIPointType limb = UIPointType::LeftHand;
    MoveType type = MoveType::TOUCH;
    GridPosition position;
    float lifespan = 1000;  // milliseconds alive after the lead-in
    std::string payload;    // JSON text of the kind's payload; may be empty for touches and claps

    MoveData() = default;
    MoveData(UIPointType limb_, MoveType type_, GridPosition position_, float lifespan_, std::string payload_)
        : limb(limb_), type(type_), position(position_), lifespan(lifespan_), payload(std::move(payload_)) {}
};

struct BasePayload {
    virtual ~BasePayload() = default;
};

struct SwipePayload : BasePayload {
    GridPosition endPosition;
    bool isCurvedSwipe = false;
    bool isCounterClockwise = false;
};

struct PoseSubspotData {
    UIPointType limb = UIPointType::LeftHand;
    GridPosition position;
};

}  // namespace Kinetra::Gameplay::Data

namespace Kinetra::Gameplay::MoveTypes {

struct PosePayload : Data::BasePayload {
    std::vector<Data::PoseSubspotData> subSpots;
};

}  // namespace Kinetra::Gameplay::MoveTypes

namespace Kinetra::Gameplay {

// The moves that appear together: the payload of one event of a player's move track.
struct MoveCollection {
    std::vector<std::shared_ptr<Data::MoveData>> moves;

    // Parses an event's text. Malformed JSON, or a value of the wrong kind, throws the serializer's
    // error and creates nothing. Moves that could never be played (a swipe or pose without a payload,
    // a cell off the grid, an unknown limb or kind) are dropped with an error naming `eventName`.
    static MoveCollection Parse(std::string_view text, std::string_view eventName = "move event");
};

// Each move raises its own when it is completed.
class MoveEvent : public Engine::Event<const std::shared_ptr<Data::MoveData>&> {};
// Raised by the event-track test harness when a collection arrives.
class MoveCollectionEvent : public Engine::Event<const MoveCollection&> {};

}  // namespace Kinetra::Gameplay

namespace Kinetra::Gameplay::Data {

// The second parsing stage, when a move is configured: its payload text into the kind's payload. An empty
// text gives none (null); malformed text throws the serializer's error.
std::unique_ptr<SwipePayload> ParseSwipePayload(const MoveData& move);
std::unique_ptr<MoveTypes::PosePayload> ParsePosePayload(const MoveData& move);

// JSON forms (enumerations as numbers; value names are read too).
void to_json(nlohmann::json& json, const GridPosition& position);
void from_json(const nlohmann::json& json, GridPosition& position);
void to_json(nlohmann::json& json, const MoveData& move);
void from_json(const nlohmann::json& json, MoveData& move);
void to_json(nlohmann::json& json, const SwipePayload& payload);
void from_json(const nlohmann::json& json, SwipePayload& payload);
void to_json(nlohmann::json& json, const PoseSubspotData& spot);
void from_json(const nlohmann::json& json, PoseSubspotData& spot);

}  // namespace Kinetra::Gameplay::Data

namespace Kinetra::Gameplay::MoveTypes {
void to_json(nlohmann::json& json, const PosePayload& payload);
void from_json(const nlohmann::json& json, PosePayload& payload);
}  // namespace Kinetra::Gameplay::MoveTypes

namespace Kinetra::Gameplay {
void to_json(nlohmann::json& json, const MoveCollection& collection);
}  // namespace Kinetra::Gameplay

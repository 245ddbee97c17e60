/*
 * Turns choreography text into move records in two stages and writes them back as JSON.
 * MoveCollection::Parse reads one event's text into MoveData, whose payload stays a string;
 * ParseSwipePayload and ParsePosePayload decode that string later. The serializer finds the
 * to_json and from_json overloads by argument-dependent lookup, so each must stay in its type's
 * namespace. The readers leave absent keys at the struct's defaults and let unknown names through
 * as -1; Parse is where unusable moves are filtered out.
 */
#include "gameplay/data/move_data.h"

#include <array>
#include <nlohmann/json.hpp>

#include "engine/json_reader.h"
#include "engine/log.h"

namespace Kinetra::Gameplay::Data {
namespace {

constexpr std::array<const char*, 4> LimbNames{"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
// The order is the mapping: "SWIPE" sits at index 2 and so reads as MoveType::SWIPE. Matching is
// case-sensitive.
constexpr std::array<const char*, 4> MoveTypeNames{"TOUCH", "CLAP", "SWIPE", "POSE"};
constexpr std::int32_t Unknown = -1;

// Numbers as they are; value names by their position. An unknown name reads as -1 so the caller can
// refuse it; a value that is neither number nor text is the serializer's type error.
template <std::size_t N>
std::int32_t ReadEnumValue(const nlohmann::json& json, const std::array<const char*, N>& names) {
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        for (std::size_t i = 0; i < N; ++i)
            if (text == names[i]) return static_cast<std::int32_t>(i);
        return Unknown;
    }
    return json.get<std::int32_t>();
}

template <typename Field, std::size_t N>
void ReadEnum(const nlohmann::json& json, const char* key, Field& field, const std::array<const char*, N>& names) {
    // The number is cast without a range check, so a "type" of 7 ends up in the field until
    // IsKnown refuses it.
    if (const auto found = json.find(key); found != json.end())
        field = static_cast<Field>(ReadEnumValue(*found, names));
}

template <typename Field>
void Read(const nlohmann::json& json, const char* key, Field& field) {
    // Only an absent key keeps the default. A null under a number or string key is still passed on
    // and throws a type error.
    if (const auto found = json.find(key); found != json.end()) found->get_to(field);
}

bool IsKnown(UIPointType limb) { return Core::BodyTracking::IsValid(limb); }
// The upper bound is POSE; a new kind needs this raised and its name appended to MoveTypeNames.
bool IsKnown(MoveType type) { return static_cast<std::int32_t>(type) >= 0 && static_cast<std::int32_t>(type) <= 3; }

}  // namespace

void to_json(nlohmann::json& json, const GridPosition& position) { json = {{"x", position.x}, {"y", position.y}}; }

void from_json(const nlohmann::json& json, GridPosition& position) {
    Read(json, "x", position.x);
    Read(json, "y", position.y);
}

void to_json(nlohmann::json& json, const MoveData& move) {
    // Enumerations go out as numbers, and the payload as a string, so its own JSON appears as
    // escaped text inside this object.
    json = {{"limb", static_cast<int>(move.limb)},
            {"type", static_cast<int>(move.type)},
            {"position", move.position},
            {"lifespan", move.lifespan},
            {"payload", move.payload}};
}

// With every key optional, an empty object reads as a left-hand touch at cell (0, 0) lasting 1000
// ms.
void from_json(const nlohmann::json& json, MoveData& move) {
    ReadEnum(json, "limb", move.limb, LimbNames);
    ReadEnum(json, "type", move.type, MoveTypeNames);
    Read(json, "position", move.position);
    Read(json, "lifespan", move.lifespan);
    Read(json, "payload", move.payload);
}

void to_json(nlohmann::json& json, const SwipePayload& payload) {
    json = {{"endPosition", payload.endPosition},
            {"isCurvedSwipe", payload.isCurvedSwipe},
            {"isCounterClockwise", payload.isCounterClockwise}};
}

void from_json(const nlohmann::json& json, SwipePayload& payload) {
    Read(json, "endPosition", payload.endPosition);
    Read(json, "isCurvedSwipe", payload.isCurvedSwipe);
    Read(json, "isCounterClockwise", payload.isCounterClockwise);
}

void to_json(nlohmann::json& json, const PoseSubspotData& spot) {
    json = {{"limb", static_cast<int>(spot.limb)}, {"position", spot.position}};
}

void from_json(const nlohmann::json& json, PoseSubspotData& spot) {
    ReadEnum(json, "limb", spot.limb, LimbNames);
    Read(json, "position", spot.position);
}

std::unique_ptr<SwipePayload> ParseSwipePayload(const MoveData& move) {
    if (move.payload.empty()) return nullptr;
    // The defaults are set before reading, so a payload of "{}" is not null but a straight swipe
    // ending at (0, 0).
    auto payload = std::make_unique<SwipePayload>();
    Engine::ParseJsonOrThrow(move.payload, Engine::JsonFileKind::MoveText, "swipe payload").get_to(*payload);
    return payload;
}

std::unique_ptr<MoveTypes::PosePayload> ParsePosePayload(const MoveData& move) {
    if (move.payload.empty()) return nullptr;
    auto payload = std::make_unique<MoveTypes::PosePayload>();
    Engine::ParseJsonOrThrow(move.payload, Engine::JsonFileKind::MoveText, "pose payload").get_to(*payload);
    return payload;
}

}  // namespace Kinetra::Gameplay::Data

namespace Kinetra::Gameplay::MoveTypes {

void to_json(nlohmann::json& json, const PosePayload& payload) { json = {{"subSpots", payload.subSpots}}; }

void from_json(const nlohmann::json& json, PosePayload& payload) {
    // Without the key the pose keeps an empty list of sub-spots.
    if (const auto found = json.find("subSpots"); found != json.end()) found->get_to(payload.subSpots);
}

}  // namespace Kinetra::Gameplay::MoveTypes

namespace Kinetra::Gameplay {

void to_json(nlohmann::json& json, const MoveCollection& collection) {
    // Starting from an explicit array makes an empty collection write "moves" as [] rather than
    // null. Each pointer is dereferenced, so none may be null.
    json = nlohmann::json{{"moves", nlohmann::json::array()}};
    for (const auto& move : collection.moves) json["moves"].push_back(*move);
}

MoveCollection MoveCollection::Parse(std::string_view text, std::string_view eventName) {
    const auto json = Engine::ParseJsonOrThrow(text, Engine::JsonFileKind::MoveText, eventName.empty() ? "move collection" : eventName);
    MoveCollection collection;
    const auto moves = json.find("moves");
    // Null is tested separately because converting it to a vector would throw; like a missing key,
    // it means an event without moves.
    if (moves == json.end() || moves->is_null()) return collection;
    // Parse every move before keeping any: a type error anywhere creates nothing.
    std::vector<Data::MoveData> parsed = moves->get<std::vector<Data::MoveData>>();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        Data::MoveData& move = parsed[i];
        const char* problem = nullptr;
        // The first failed check gives the reason, so each dropped move is logged once. The
        // payload is still text here, so it is tested only for being empty.
        if (!Data::IsKnown(move.limb)) problem = "an unknown limb";
        else if (!Data::IsKnown(move.type)) problem = "an unknown move type";
        else if (!move.position.IsOnGrid()) problem = "a cell outside the 6 x 6 grid";
        else if ((move.type == MoveType::SWIPE || move.type == MoveType::POSE) && move.payload.empty())
            problem = "no payload, which swipes and poses need";
        if (problem) {
            // The index counts the event's own list, not the kept moves: if move 1 of three is
            // dropped, move 2 is still reported as 2 but is stored at index 1.
            Engine::Log::Error("Move ", i, " of ", eventName, " has ", problem, "; it is left out");
            continue;
        }
        collection.moves.push_back(std::make_shared<Data::MoveData>(std::move(move)));
    }
    return collection;
}

}  // namespace Kinetra::Gameplay

// What the tracked-player view draws per player: every limb end, a single hand selector (menus), the
// hands only (arms-only play) or nothing; and which hand a selector follows.
#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace Kinetra::UI::PointRendering {

enum class PlayerRenderingMode : std::int32_t { AllPoints = 0, HandSelection = 1, HandsOnlyGameplay = 2, None = 3 };
enum class HandRenderingMode : std::int32_t { InsideHand = 0, OutsideHand = 1, BothHands = 2 };

const char* ToString(PlayerRenderingMode mode);
const char* ToString(HandRenderingMode mode);
// Strict: an unknown name throws, so scene data with one fails to load naming the field.
void to_json(nlohmann::json& json, PlayerRenderingMode mode);
void from_json(const nlohmann::json& json, PlayerRenderingMode& mode);
void to_json(nlohmann::json& json, HandRenderingMode mode);
void from_json(const nlohmann::json& json, HandRenderingMode& mode);

}  // namespace Kinetra::UI::PointRendering

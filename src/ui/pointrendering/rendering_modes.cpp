/*
 * Converts the two rendering-mode enums to names and back for JSON. Reading compares the text with
 * ToString of each listed candidate, so both directions share one spelling. A new enumerator needs
 * a case in ToString and an entry in the matching from_json list; without the entry it could be
 * written but not read back.
 */
#include "ui/pointrendering/rendering_modes.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace Kinetra::UI::PointRendering {

const char* ToString(PlayerRenderingMode mode) {
    switch (mode) {
    case PlayerRenderingMode::AllPoints: return "AllPoints";
    case PlayerRenderingMode::HandSelection: return "HandSelection";
    case PlayerRenderingMode::HandsOnlyGameplay: return "HandsOnlyGameplay";
    case PlayerRenderingMode::None: return "None";
    }
    // Reached only by a value outside the enum. TrackedPlayerRenderer relies on the empty result
    // to print the number instead.
    return "";
}

const char* ToString(HandRenderingMode mode) {
    switch (mode) {
    case HandRenderingMode::InsideHand: return "InsideHand";
    case HandRenderingMode::OutsideHand: return "OutsideHand";
    case HandRenderingMode::BothHands: return "BothHands";
    }
    return "";
}

void to_json(nlohmann::json& json, PlayerRenderingMode mode) { json = ToString(mode); }
void to_json(nlohmann::json& json, HandRenderingMode mode) { json = ToString(mode); }

void from_json(const nlohmann::json& json, PlayerRenderingMode& mode) {
    // Throws when the JSON value is not a string, so the number 1 is not read as HandSelection.
    const std::string name = json.get<std::string>();
    for (auto candidate : {PlayerRenderingMode::AllPoints, PlayerRenderingMode::HandSelection,
                           PlayerRenderingMode::HandsOnlyGameplay, PlayerRenderingMode::None})
        if (name == ToString(candidate)) {
            mode = candidate;
            return;
        }
    // The match is exact, so "allpoints" ends here too, and mode keeps its earlier value.
    throw std::runtime_error("unknown rendering mode '" + name + "'");
}

void from_json(const nlohmann::json& json, HandRenderingMode& mode) {
    const std::string name = json.get<std::string>();
    for (auto candidate : {HandRenderingMode::InsideHand, HandRenderingMode::OutsideHand, HandRenderingMode::BothHands})
        if (name == ToString(candidate)) {
            mode = candidate;
            return;
        }
    throw std::runtime_error("unknown hand rendering mode '" + name + "'");
}

}  // namespace Kinetra::UI::PointRendering

/*
 * Reads a JSON list of band sets into arrays of colour indexes and keeps the shipped table for the
 * life of the process. FromJson stops at the first bad field, logs it and returns nothing, so a
 * partly filled list never gets out. Get loads the asset on its first call, passes it to FromJson
 * and turns either failure, an unreadable asset or a malformed one, into an empty list.
 */
#include "bands/calibration/fixed_band_sets.h"

#include <array>
#include <set>
#include <string>

#include "engine/data_assets.h"
#include "engine/log.h"
#include "tracking/bodytracking/color_name.h"

namespace Kinetra::Core::Calibration {

namespace {

// The position here is the limb's position in a Set. The wrists must stay first, because FromJson
// tells them from ankles by limb < 2.
constexpr std::array<const char*, 4> LimbKeys{"leftWrist", "rightWrist", "leftAnkle", "rightAnkle"};

std::optional<int> ColorIndexOf(const std::string& name) {
    for (int index = 0; index < 8; ++index)
        if (Colors::ToString(Colors::ColorNameFromIndex(index)) == name) return index;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<FixedBandSets::Set>> FixedBandSets::FromJson(const nlohmann::json& document, std::string_view source) {
    const auto fail = [&](const std::string& field, const std::string& why) -> std::optional<std::vector<Set>> {
        Engine::Log::Error(source, ": field ", field, ": ", why);
        return std::nullopt;
    };
    if (!document.is_object() || !document.contains("players") || !document["players"].is_array())
        return fail("players", "must be a list of band sets");
    const auto& players = document["players"];
    if (players.size() < 2) return fail("players", "needs player 1's and player 2's sets");
    std::vector<Set> sets;
    // Shared by all players, so a colour on player 1 is refused on player 2. Two players use up
    // all eight colours, so a list with a third entry is always rejected.
    std::set<int> worn;
    for (std::size_t player = 0; player < players.size(); ++player) {
        const auto& entry = players[player];
        Set set{};
        for (std::size_t limb = 0; limb < LimbKeys.size(); ++limb) {
            const std::string field = "players[" + std::to_string(player) + "]." + LimbKeys[limb];
            if (!entry.is_object() || !entry.contains(LimbKeys[limb]) || !entry[LimbKeys[limb]].is_string())
                return fail(field, "must name a band colour");
            const auto index = ColorIndexOf(entry[LimbKeys[limb]].get<std::string>());
            if (!index) return fail(field, "unknown band colour '" + entry[LimbKeys[limb]].get<std::string>() + "'");
            // Wrist colours are 0 to 3, ankle colours 4 to 7.
            const bool wrist = limb < 2;
            // For example index 5 on the right wrist gives false on the left and true on the
            // right, so it fails.
            if ((*index < 4) != wrist) return fail(field, wrist ? "a wrist needs a wrist colour" : "an ankle needs an ankle colour");
            if (!worn.insert(*index).second) return fail(field, "colour already worn by another limb");
            set[limb] = *index;
        }
        sets.push_back(set);
    }
    return sets;
}

const std::vector<FixedBandSets::Set>& FixedBandSets::Get() {
    // The static is initialised once, so an empty result from a failed load also stays until the
    // process ends.
    static const std::vector<Set> sets = [] {
        const auto document = Engine::DataAssets::Load(AssetName);
        const std::string source = Engine::DataAssets::PathOf(AssetName).string();
        if (!document) {
            Engine::Log::Error(source, ": the fixed band sets are missing or unreadable");
            return std::vector<Set>{};
        }
        return FromJson(*document, source).value_or(std::vector<Set>{});
    }();
    return sets;
}

}  // namespace Kinetra::Core::Calibration

/*
 * Builds a piecewise linear curve from keys and evaluates it. JSON input is checked for layout
 * first and then passes through FromKeys, which enforces the key order that Evaluate relies on.
 */
#include "bands/colors/response_curve.h"

#include <nlohmann/json.hpp>

namespace Kinetra::Core::Colors {

ResponseCurve::ResponseCurve() : keys_{glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 1.0f)} {}

std::optional<ResponseCurve> ResponseCurve::FromKeys(std::vector<glm::vec2> keys) {
    if (keys.empty()) return std::nullopt;
    // Equal times are refused because Evaluate divides by the gap between neighbours. Writing the
    // test as a negated "greater than" also refuses a NaN time here. A single key passes and gives
    // a constant curve.
    for (std::size_t index = 1; index < keys.size(); ++index)
        if (!(keys[index].x > keys[index - 1].x)) return std::nullopt;
    return ResponseCurve(std::move(keys));
}

std::optional<ResponseCurve> ResponseCurve::FromJson(const nlohmann::json& document, std::string& error) {
    if (!document.is_array()) {
        error = "the curve is not an array of [time, value] keys";
        return std::nullopt;
    }
    std::vector<glm::vec2> keys;
    for (const auto& key : document) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number()) {
            error = "a curve key is not [time, value]";
            return std::nullopt;
        }
        keys.emplace_back(key[0].get<float>(), key[1].get<float>());
    }
    auto curve = FromKeys(std::move(keys));
    if (!curve) error = "curve keys must be non-empty with increasing times";
    return curve;
}

float ResponseCurve::Evaluate(float time) const {
    if (time <= keys_.front().x) return keys_.front().y;
    if (time >= keys_.back().x) return keys_.back().y;
    for (std::size_t index = 1; index < keys_.size(); ++index) {
        const auto& next = keys_[index];
        // The first key at or after the time ends the segment. With keys (0, 0), (0.5, 0.8), (1,
        // 1), time 0.75 lies halfway through the second segment and gives 0.9.
        if (time <= next.x) {
            const auto& previous = keys_[index - 1];
            const float fraction = (time - previous.x) / (next.x - previous.x);
            return previous.y + (next.y - previous.y) * fraction;
        }
    }
    // Ordinary times have returned by now; a NaN time fails every comparison and ends here.
    return keys_.back().y;
}

}  // namespace Kinetra::Core::Colors

// A curve from 0..1 to 0..1 given by keys (time, value), linear between keys and flat beyond the
// first and last key. Holds how far a band's reference colour moves from dim to bright.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

namespace Kinetra::Core::Colors {

class ResponseCurve {
public:
    // The identity line from (0, 0) to (1, 1).
    ResponseCurve();
    // Keys must be non-empty with strictly increasing times; otherwise nothing.
    static std::optional<ResponseCurve> FromKeys(std::vector<glm::vec2> keys);
    // [[time, value], ...]; nothing and `error` set when the layout is wrong.
    static std::optional<ResponseCurve> FromJson(const nlohmann::json& keys, std::string& error);

    float Evaluate(float time) const;
    const std::vector<glm::vec2>& Keys() const { return keys_; }

private:
    explicit ResponseCurve(std::vector<glm::vec2> keys) : keys_(std::move(keys)) {}
    std::vector<glm::vec2> keys_;
};

}  // namespace Kinetra::Core::Colors

// A value over time given by keyframes, as tweens and animated widgets use it: between two keys the
// value follows a cubic Hermite segment shaped by the left key's out-tangent and the right key's
// in-tangent (slopes in value per unit of time); before the first key and after the last the value
// holds. An infinite tangent on either side of a segment makes it a step that holds the left value.
//
// JSON form (either an object with "keys" or the bare array):
//   {"keys": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1}, ...]}
// Tangents are optional (0) and may be the strings "Infinity" / "-Infinity".
#pragma once

#include <span>
#include <vector>

#include <nlohmann/json.hpp>

namespace Orvo::CommonToolkit::Sequencing {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are put in time order; of keys with equal times the first given wins, the others are dropped,
    // as are keys whose time is not finite.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // 0 for a curve without keys. Does not allocate.
    float Evaluate(float time) const;

    // Inserts in time order; returns the new key's index, or -1 when a key with that time exists or the
    // time is not finite.
    int AddKey(const Keyframe& key);
    void RemoveKey(int index);
    std::span<const Keyframe> Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;
};

// Throws nlohmann::json::exception for a malformed document (a key without "time" or "value", a tangent
// that is neither a number nor an infinity text).
void from_json(const nlohmann::json& json, Keyframe& key);
void to_json(nlohmann::json& json, const Keyframe& key);
void from_json(const nlohmann::json& json, AnimationCurve& curve);
void to_json(nlohmann::json& json, const AnimationCurve& curve);

namespace AnimationCurves {

// From (0, 0) to (1, 1) in a straight line: the default curve of tweens.
AnimationCurve DefaultLinear();
AnimationCurve Linear(float startTime, float startValue, float endTime, float endValue);
AnimationCurve Constant(float startTime, float endTime, float value);
// Flat at both ends (zero tangents): the usual ease-in-out shape.
AnimationCurve EaseInOut(float startTime, float startValue, float endTime, float endValue);

}  // namespace AnimationCurves
}  // namespace Orvo::CommonToolkit::Sequencing

// Keys stay sorted so Evaluate is one binary search and one Hermite segment.
#include "toolkit/sequencing/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Orvo::CommonToolkit::Sequencing {
namespace {

// Shared by the constructor's sort and AddKey's search, which must agree on the order.
bool EarlierTime(const Keyframe& left, const Keyframe& right) { return left.time < right.time; }

// JSON numbers cannot express infinity, hence the two texts. An absent or null tangent is flat
// (0), and anything else throws.
float ReadTangent(const nlohmann::json& json, const char* name) {
    const auto found = json.find(name);
    if (found == json.end() || found->is_null()) return 0.0f;
    if (found->is_number()) return found->get<float>();
    if (found->is_string()) {
        const std::string text = found->get<std::string>();
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    throw nlohmann::json::type_error::create(302, std::string("tangent \"") + name + "\" must be a number or an infinity",
                                             &json);
}

nlohmann::json WriteTangent(float tangent) {
    if (std::isinf(tangent)) return tangent > 0 ? "Infinity" : "-Infinity";
    return tangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A key without a finite time has no place in the order; sorting with it would be undefined.
    std::erase_if(keys_, [](const Keyframe& key) { return !std::isfinite(key.time); });
    // A stable sort keeps keys of equal time in the order given, so the unique step below keeps
    // the first of them.
    std::stable_sort(keys_.begin(), keys_.end(), EarlierTime);
    const auto sameTime = [](const Keyframe& left, const Keyframe& right) { return left.time == right.time; };
    keys_.erase(std::unique(keys_.begin(), keys_.end(), sameTime), keys_.end());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // Written as a negation because every comparison with NaN is false. With a single key, this
    // line and the next cover all times, so the search below has at least two keys.
    if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
    if (time >= keys_.back().time) return keys_.back().value;

    // The first key after `time`; it exists and is not the first key by the checks above.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float value, const Keyframe& key) { return value < key.time; });
    // A time exactly on a key starts that key's segment: with keys at 0, 1 and 2, time 1 picks 1
    // to 2 and gives the value at 1.
    const Keyframe& left = *(next - 1);
    const Keyframe& right = *next;

    // Must come before the arithmetic, where an infinite tangent times a zero weight would give
    // NaN.
    if (!std::isfinite(left.outTangent) || !std::isfinite(right.inTangent)) return left.value;

    // Greater than zero, since the keys are sorted and no two share a time.
    const float span = right.time - left.time;
    const float s = (time - left.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, so span rescales them. On the
    // default line at 0.5 the terms are 0 + 0.125 + 0.5 - 0.125 = 0.5.
    return h00 * left.value + h10 * span * left.outTangent + h01 * right.value + h11 * span * right.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    // Finds the first key not earlier than the new one, so a key with the same time can only be at
    // this position.
    const auto position = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierTime);
    if (position != keys_.end() && position->time == key.time) return -1;
    // The index is taken before inserting: the insert may move the storage.
    const auto index = position - keys_.begin();
    keys_.insert(position, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= Length()) throw std::out_of_range("Key index is out of range");
    keys_.erase(keys_.begin() + index);
}

void from_json(const nlohmann::json& json, Keyframe& key) {
    key.time = json.at("time").get<float>();
    key.value = json.at("value").get<float>();
    key.inTangent = ReadTangent(json, "inTangent");
    key.outTangent = ReadTangent(json, "outTangent");
}

void to_json(nlohmann::json& json, const Keyframe& key) {
    json = nlohmann::json{{"time", key.time},
                          {"value", key.value},
                          {"inTangent", WriteTangent(key.inTangent)},
                          {"outTangent", WriteTangent(key.outTangent)}};
}

void from_json(const nlohmann::json& json, AnimationCurve& curve) {
    // Parsing finishes before the assignment, so a malformed document throws and leaves the curve
    // as it was. The constructor then sorts the keys and drops duplicates.
    const nlohmann::json& keys = json.is_object() ? json.at("keys") : json;
    curve = AnimationCurve(keys.get<std::vector<Keyframe>>());
}

void to_json(nlohmann::json& json, const AnimationCurve& curve) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& key : curve.Keys()) keys.push_back(key);
    json = nlohmann::json{{"keys", keys}};
}

namespace AnimationCurves {

AnimationCurve DefaultLinear() { return Linear(0.0f, 0.0f, 1.0f, 1.0f); }

AnimationCurve Linear(float startTime, float startValue, float endTime, float endValue) {
    // Matching tangents at both ends make the cubic a straight line: (0, 0) to (2, 10) has slope
    // 5. With equal times the slope is 0 and the constructor drops the second key, leaving
    // startValue everywhere.
    const float slope = endTime == startTime ? 0.0f : (endValue - startValue) / (endTime - startTime);
    return AnimationCurve({{startTime, startValue, slope, slope}, {endTime, endValue, slope, slope}});
}

AnimationCurve Constant(float startTime, float endTime, float value) {
    return AnimationCurve({{startTime, value, 0.0f, 0.0f}, {endTime, value, 0.0f, 0.0f}});
}

// From (0, 0) to (1, 1), time 0.25 gives 0.15625 and 0.75 gives 0.84375.
AnimationCurve EaseInOut(float startTime, float startValue, float endTime, float endValue) {
    return AnimationCurve({{startTime, startValue, 0.0f, 0.0f}, {endTime, endValue, 0.0f, 0.0f}});
}

}  // namespace AnimationCurves
}  // namespace Orvo::CommonToolkit::Sequencing

/*
 * Plays keyframed states on a node. A JSON controller is parsed into states, tracks and
 * transitions; each update then moves the current state's clock, takes at most one transition and
 * writes the sampled values to the node and its components. Loading happens on creation or first
 * use, and both Play and Advance go through it. Enter only switches state and resets the clock, so
 * its callers follow it with Apply to show the new pose.
 */
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/data_assets.h"
#include "engine/errors.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"

namespace Engine {
namespace {

AnimatedProperty ParseProperty(const std::string& name) {
    if (name == "position") return AnimatedProperty::Position;
    if (name == "scale") return AnimatedProperty::Scale;
    if (name == "rotation") return AnimatedProperty::Rotation;
    if (name == "alpha") return AnimatedProperty::Alpha;
    if (name == "color") return AnimatedProperty::Color;
    throw std::invalid_argument("unknown animated property '" + name + "'");
}

// A plain number for scale means x and y together: 2 gives (2, 2, 1, 0). An array fills from the
// left and keeps the defaults for the rest, so scale [2] gives (2, 1, 1, 1) and stretches x alone,
// while a colour of three numbers gets alpha 1.
glm::vec4 ParseValue(AnimatedProperty property, const nlohmann::json& value) {
    if (value.is_number()) {
        const float number = value.get<float>();
        if (property == AnimatedProperty::Scale) return {number, number, 1.0f, 0.0f};
        return {number, 0.0f, 0.0f, 0.0f};
    }
    if (!value.is_array() || value.empty() || value.size() > 4) throw std::invalid_argument("a key value is a number or 1 to 4 numbers");
    glm::vec4 result(0.0f);
    if (property == AnimatedProperty::Scale) result = glm::vec4(1.0f);
    if (property == AnimatedProperty::Color) result.a = 1.0f;
    for (std::size_t index = 0; index < value.size(); ++index) result[static_cast<int>(index)] = value[index].get<float>();
    return result;
}

}  // namespace

// Needs keys sorted by time. Times outside the track hold the first or last value, which also
// guarantees that a key exists on both sides of `next` below. With keys 0 at 1 s and 10 at 3 s,
// time 1.5 gives t = 0.25 and the value 2.5.
glm::vec4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return glm::vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& key) { return t < key.time; });
    const auto previous = next - 1;
    const float span = next->time - previous->time;
    const float t = span > 0 ? (time - previous->time) / span : 1.0f;
    return previous->value + (next->value - previous->value) * t;
}

// States are parsed before transitions because the transitions are checked against their names.
// Any missing required entry or unknown name throws, so a caller never gets a half-built
// controller.
AnimatorController AnimatorController::FromJson(const nlohmann::json& document) {
    AnimatorController controller;
    controller.defaultState = document.value("defaultState", std::string());
    for (const auto& state : document.value("states", nlohmann::json::array())) {
        AnimatorState parsed;
        parsed.name = state.at("name").get<std::string>();
        parsed.loop = state.value("loop", false);
        parsed.speed = state.value("speed", 1.0f);
        if (state.contains("clip")) {
            const auto& clip = state["clip"];
            for (const auto& track : clip.value("tracks", nlohmann::json::array())) {
                AnimationTrack parsedTrack;
                parsedTrack.property = ParseProperty(track.at("property").get<std::string>());
                for (const auto& key : track.at("keys"))
                    parsedTrack.keys.push_back({key.at("time").get<float>(), ParseValue(parsedTrack.property, key.at("value"))});
                // Keys may be listed in any order. The stable sort keeps keys of equal time as
                // written, so two at the same moment inside a track make a jump from the first
                // value to the second.
                std::stable_sort(parsedTrack.keys.begin(), parsedTrack.keys.end(),
                                 [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
                if (!parsedTrack.keys.empty()) parsed.clip.length = std::max(parsed.clip.length, parsedTrack.keys.back().time);
                parsed.clip.tracks.push_back(std::move(parsedTrack));
            }
            // An explicit length wins over the last key time, even when shorter: keys ending at 2
            // s with length 1.5 are cut at 1.5 s.
            parsed.clip.length = clip.value("length", parsed.clip.length);
        }
        controller.states.push_back(std::move(parsed));
    }
    const auto known = [&](const std::string& name) {
        return std::any_of(controller.states.begin(), controller.states.end(), [&](const AnimatorState& s) { return s.name == name; });
    };
    for (const auto& transition : document.value("transitions", nlohmann::json::array())) {
        AnimatorTransition parsed;
        parsed.from = transition.value("from", std::string("Any"));
        parsed.to = transition.at("to").get<std::string>();
        parsed.trigger = transition.value("trigger", std::string());
        // Negative means no exit time; without a trigger as well, the transition never fires.
        parsed.exitTime = transition.value("exitTime", -1.0f);
        if (!known(parsed.to)) throw std::invalid_argument("transition to unknown state '" + parsed.to + "'");
        if (parsed.from != "Any" && !known(parsed.from)) throw std::invalid_argument("transition from unknown state '" + parsed.from + "'");
        controller.transitions.push_back(std::move(parsed));
    }
    if (controller.defaultState.empty() && !controller.states.empty()) controller.defaultState = controller.states.front().name;
    if (!controller.defaultState.empty() && !known(controller.defaultState))
        throw std::invalid_argument("unknown default state '" + controller.defaultState + "'");
    return controller;
}

void Animator::Reload() {
    isLoaded_ = false;
    loadFailed_ = false;
    Load();
}

void Animator::LoadIfNeeded() {
    // A controller given after creation (from code) is read on first use.
    const bool given = !controller.is_null() || !controllerAsset.empty();
    // loadFailed_ stops a broken controller from being read and logged again on every update;
    // Reload clears it. Once states are loaded, a changed controller also needs Reload to take
    // effect.
    if (!isLoaded_ || (loaded_.states.empty() && given && !loadFailed_)) Load();
}

void Animator::Load() {
    isLoaded_ = true;
    loaded_ = {};
    nlohmann::json document = controller;
    // A named asset takes precedence over the inline controller.
    if (!controllerAsset.empty()) {
        if (!Paths::IsPlainName(controllerAsset)) {
            Log::Error("Animator controller \"", controllerAsset.substr(0, 128), "\" is not a plain name; not loaded");
            loadFailed_ = true;
            return;
        }
        auto loaded = ReadJsonFile(Paths::Asset("animations") / (controllerAsset + ".json"));
        if (!loaded) {
            loadFailed_ = true;
            return;
        }
        document = std::move(*loaded);
    }
    if (document.is_null()) return;
    try {
        loaded_ = AnimatorController::FromJson(document);
    } catch (const std::exception& error) {
        Log::Error("Animator on ", GetNode().Path(), ": ", error.what());
        loaded_ = {};
        loadFailed_ = true;
        return;
    }
    for (std::size_t index = 0; index < loaded_.states.size(); ++index)
        if (loaded_.states[index].name == loaded_.defaultState) {
            Enter(index);
            Apply();
        }
}

void Animator::OnCreate() { LoadIfNeeded(); }

// Null whenever current_ is out of range, as after a failed load, which leaves no states.
const AnimatorState* Animator::Current() const { return current_ < loaded_.states.size() ? &loaded_.states[current_] : nullptr; }

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    const AnimatorState* state = Current();
    return state ? state->name : none;
}

// Goes past 1 in a state that does not loop, since the clock is not clamped: 3 s into a 2 s clip
// gives 1.5, so an exit time of 1.5 waits one second after the end. A state without length reports
// 1 and passes any exit time up to 1 at once.
float Animator::NormalizedTime() const {
    const AnimatorState* state = Current();
    if (!state || state->clip.length <= 0) return 1.0f;
    return stateTime_ / state->clip.length;
}

// A trigger is held once however often it is set, and stays until a transition uses it or
// ResetTrigger removes it.
void Animator::SetTrigger(const std::string& trigger) {
    if (!IsTriggerSet(trigger)) triggers_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) { std::erase(triggers_, trigger); }

bool Animator::IsTriggerSet(std::string_view trigger) const {
    return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

// Ignores transitions, and restarts the state if it is already current. An unknown name leaves the
// current state playing.
void Animator::Play(const std::string& state) {
    LoadIfNeeded();
    for (std::size_t index = 0; index < loaded_.states.size(); ++index)
        if (loaded_.states[index].name == state) {
            Enter(index);
            Apply();
            return;
        }
    Log::Warning("Animator on ", GetNode().Path(), " has no state '", state, "'");
}

// `state` must be a valid index into loaded_.states. The clock is reset before the event is
// raised, so the animator already reports the new state by then.
void Animator::Enter(std::size_t state) {
    current_ = state;
    stateTime_ = 0;
    StateEntered.Raise(loaded_.states[state].name);
}

void Animator::OnUpdate() { Advance(GetWorld().Time().deltaTime); }

void Animator::Advance(float deltaSeconds) {
    LoadIfNeeded();
    const AnimatorState* state = Current();
    if (!state) return;
    stateTime_ += deltaSeconds * speed * state->speed;
    // The remainder is kept so that looping does not drift: with length 2, a clock of 2.1 becomes
    // 0.1.
    if (state->loop && state->clip.length > 0 && stateTime_ >= state->clip.length) stateTime_ = std::fmod(stateTime_, state->clip.length);
    // Transitions are tried in document order and the first that fires wins. The loop must stop
    // there, because `state` still points to the state just left.
    for (const AnimatorTransition& transition : loaded_.transitions) {
        if (transition.from != "Any" && transition.from != state->name) continue;
        // Without this, an untriggered "Any" transition could keep re-entering its own target
        // state.
        if (transition.from == "Any" && transition.to == state->name && transition.trigger.empty()) continue;
        bool fires = false;
        if (!transition.trigger.empty()) fires = IsTriggerSet(transition.trigger);
        else if (transition.exitTime >= 0) fires = !state->loop && NormalizedTime() >= transition.exitTime;
        if (!fires) continue;
        if (!transition.trigger.empty()) ResetTrigger(transition.trigger);
        for (std::size_t index = 0; index < loaded_.states.size(); ++index)
            if (loaded_.states[index].name == transition.to) Enter(index);
        break;
    }
    // After a transition this samples the new state at time 0; time past the old state's exit is
    // not carried over.
    Apply();
}

void Animator::Apply() {
    const AnimatorState* state = Current();
    if (!state) return;
    // Clamping holds the last pose of a finished state, while stateTime_ itself runs on for exit
    // times.
    const float time = state->clip.length > 0 ? std::min(stateTime_, state->clip.length) : 0.0f;
    Node& node = GetNode();
    for (const AnimationTrack& track : state->clip.tracks) {
        const glm::vec4 value = track.Sample(time);
        switch (track.property) {
        case AnimatedProperty::Position:
            // On a node with a RectTransform only x and y are used, as the anchored position, and
            // the layout is applied again to take it up.
            if (auto* rect = node.GetComponent<RectTransform>()) {
                rect->anchoredPosition = glm::vec2(value);
                rect->ApplyLayout();
            } else {
                node.SetLocalPosition(glm::vec3(value));
            }
            break;
        case AnimatedProperty::Scale: node.SetLocalScale(glm::vec3(value)); break;
        // The first component is an angle in degrees around the z axis.
        case AnimatedProperty::Rotation: node.SetLocalRotation(glm::angleAxis(glm::radians(value.x), glm::vec3(0, 0, 1))); break;
        case AnimatedProperty::Alpha:
            // A CanvasGroup takes the alpha in preference to a Graphic; with neither, the track
            // has no effect.
            if (auto* group = node.GetComponent<CanvasGroup>()) group->alpha = value.x;
            else if (auto* graphic = node.GetComponent<Graphic>()) graphic->color.a = value.x;
            break;
        case AnimatedProperty::Color:
            // This sets alpha too, so when a Color and an Alpha track drive the same Graphic, the
            // later one in the clip decides its alpha.
            if (auto* graphic = node.GetComponent<Graphic>()) graphic->color = {value.r, value.g, value.b, value.a};
            break;
        }
    }
}

}  // namespace Engine

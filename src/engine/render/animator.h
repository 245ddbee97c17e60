// Animation by named states and triggers. A controller (data, inline in the "controller" field or in
// assets/animations/<controllerAsset>.json) lists states with keyframed clips and transitions:
//   { "defaultState": "Idle",
//     "states": [ { "name": "Idle", "loop": true, "clip": { "length": 1, "tracks": [
//                     { "property": "scale", "keys": [ { "time": 0, "value": [1, 1, 1] }, ... ] } ] } },
//                 { "name": "Pop", "speed": 1, "clip": { ... } } ],
//     "transitions": [ { "from": "Any", "to": "Pop", "trigger": "Pop" },
//                      { "from": "Pop", "to": "Idle", "exitTime": 1 } ] }
// Properties: "position" (anchoredPosition on UI nodes, else local position), "scale" (a number or
// [x, y, z]), "rotation" (degrees about z), "alpha" (the node's canvas group, else its graphic),
// "color" (the graphic). Keys interpolate linearly and hold outside the clip.
// Each frame the current state advances, then the first matching transition (a set trigger, which it
// consumes, or the exit time reached) switches state at time 0, then the state's pose is applied.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/event.h"

namespace Engine {

enum class AnimatedProperty { Position, Scale, Rotation, Alpha, Color };

struct AnimationKey {
    float time = 0;
    glm::vec4 value{0.0f};
};

struct AnimationTrack {
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<AnimationKey> keys;  // by time
    glm::vec4 Sample(float time) const;
};

struct AnimationClip {
    float length = 0;  // seconds; the last key's time when not given
    std::vector<AnimationTrack> tracks;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    bool loop = false;
    float speed = 1;
};

struct AnimatorTransition {
    std::string from;  // "Any" for every state
    std::string to;
    std::string trigger;  // empty: by exit time
    float exitTime = -1;  // normalised time of the state; negative: none
};

struct AnimatorController {
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    // Throws std::invalid_argument naming what is wrong (unknown property, unknown state).
    static AnimatorController FromJson(const nlohmann::json& document);
};

class Animator : public Component {
public:
    nlohmann::json controller;
    std::string controllerAsset;
    float speed = 1;

    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(std::string_view trigger) const;
    // Jumps to a state at time 0; unknown names are logged and ignored.
    void Play(const std::string& state);
    const std::string& CurrentStateName() const;
    // Time in the current state over the clip's length (grows past 1 for non-looping states).
    float NormalizedTime() const;
    // Reads the controller again (after changing it from code).
    void Reload();
    // Runs one step (the engine calls it every frame).
    void Advance(float deltaSeconds);
    Event<const std::string&> StateEntered;

    void OnCreate() override;
    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("controller", &Animator::controller)
            .Field("controllerAsset", &Animator::controllerAsset)
            .Field("speed", &Animator::speed)
            .Method("SetTrigger", &Animator::SetTrigger)
            .Method("ResetTrigger", &Animator::ResetTrigger)
            .Method("Play", &Animator::Play);
    }

private:
    void Load();
    void LoadIfNeeded();
    void Enter(std::size_t state);
    void Apply();
    const AnimatorState* Current() const;

    AnimatorController loaded_;
    bool isLoaded_ = false;
    bool loadFailed_ = false;
    std::size_t current_ = 0;
    float stateTime_ = 0;
    std::vector<std::string> triggers_;
};

}  // namespace Engine

// Small scene components the screens assemble: objects shown per game and body mode, a button that
// loads a scene with its sound, a button that presses another, bulk switches for graphics and
// layouts, a rectangle that follows another's size, and a key that speeds time up for testing.
// Scene fields: see each Reflect. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/json_types.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"

namespace Engine {
class Graphic;
class LayoutGroup;
class ContentSizeFitter;
}  // namespace Engine

namespace Kinetra::Utility {

// Shows the objects of the current game mode and body mode (all six lists off first).
class EnableForGameMode : public Engine::Component {
public:
    std::vector<Engine::Live<Engine::Node>> soloFullBody;
    std::vector<Engine::Live<Engine::Node>> soloArmsOnly;
    std::vector<Engine::Live<Engine::Node>> versusFullBody;
    std::vector<Engine::Live<Engine::Node>> versusArmsOnly;
    std::vector<Engine::Live<Engine::Node>> teamFullBody;
    std::vector<Engine::Live<Engine::Node>> teamArmsOnly;

    void Apply();
    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("soloFullBody", &EnableForGameMode::soloFullBody)
            .Field("soloArmsOnly", &EnableForGameMode::soloArmsOnly)
            .Field("versusFullBody", &EnableForGameMode::versusFullBody)
            .Field("versusArmsOnly", &EnableForGameMode::versusArmsOnly)
            .Field("teamFullBody", &EnableForGameMode::teamFullBody)
            .Field("teamArmsOnly", &EnableForGameMode::teamArmsOnly);
    }

private:
    Engine::EventToken modeToken_ = 0;
    Engine::EventToken bodyToken_ = 0;
    bool subscribed_ = false;
};

// Enables or disables every graphic below this node (the move grid's display).
class GraphicBulkController : public Engine::Component {
public:
    void ToggleAllOn() { SetAll(true); }
    void ToggleAllOff() { SetAll(false); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Method("ToggleAllOn", &GraphicBulkController::ToggleAllOn).Method("ToggleAllOff", &GraphicBulkController::ToggleAllOff);
    }

private:
    void SetAll(bool enabled);
};

// Lays out once: collects the layout groups and size fitters below it on creation and, one
// frame after start, switches them off (with disableAfterStart), so static screens stop re-laying out.
class AutoLayoutBulkController : public Engine::Component {
public:
    bool disableAfterStart = true;

    void ToggleAllOn() { SetAll(true); }
    void ToggleAllOff() { SetAll(false); }
    void ClearTargets() { targets_.clear(); }
    std::size_t TargetCount() const { return targets_.size(); }

    void OnCreate() override;
    void OnStart() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("disableAfterStart", &AutoLayoutBulkController::disableAfterStart)
            .Method("ToggleAllOn", &AutoLayoutBulkController::ToggleAllOn)
            .Method("ToggleAllOff", &AutoLayoutBulkController::ToggleAllOff)
            .Method("ClearTargets", &AutoLayoutBulkController::ClearTargets);
    }

private:
    void SetAll(bool enabled);
    Engine::Routine OffAfterAFrame();
    std::vector<Engine::Live<Engine::Component>> targets_;
};

// Every frame takes over the source rectangle's size when it has changed.
class RectTransformMirror : public Engine::Component {
public:
    Engine::Live<Engine::RectTransform> source;

    void OnUpdate() override;
    void OnLateUpdate() override { OnUpdate(); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("source", &RectTransformMirror::source);
    }

private:
    glm::vec2 lastSize_{-1.0f};
};

// Development aid: holding Z runs time at speedUpMultiplier, otherwise at defaultSpeed.
class SpeedUpKey : public Engine::Component {
public:
    float speedUpMultiplier = 10;
    float defaultSpeed = 1;

    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("speedUpMultiplier", &SpeedUpKey::speedUpMultiplier).Field("defaultSpeed", &SpeedUpKey::defaultSpeed);
    }

private:
    bool held_ = false;
};

// In Solo play, every frame puts its object at a point of the screen: x and y as fractions of the
// display's width and height (from the bottom left), z as the depth. UI world space is screen
// pixels, so the point is exact at any resolution. In the other modes the object stays put.
class SoloModePositionMatcher : public Engine::Component {
public:
    glm::vec3 screenPoint{0.5f, 0.5f, 0.0f};

    // The world point for a screen point at the display's current size.
    static glm::vec3 WorldPointFor(glm::vec3 screenPoint);

    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("screenPoint", &SoloModePositionMatcher::screenPoint);
    }
};

namespace MathConversions {
// (outMax - outMin) * (x - inMin) / (inMax - inMin) + outMin, x first clamped to inMin..inMax when
// asked; an empty input range gives outMin.
float Map(float x, float inMin, float inMax, float outMin, float outMax, bool clamp);
}  // namespace MathConversions

namespace VectorExtensions {
inline glm::vec2 XY(glm::vec3 value) { return {value.x, value.y}; }
inline glm::vec2 XZ(glm::vec3 value) { return {value.x, value.z}; }
inline glm::vec2 YZ(glm::vec3 value) { return {value.y, value.z}; }
}  // namespace VectorExtensions

}  // namespace Kinetra::Utility

namespace Kinetra::UI::Utilities {

// Plays its sound and loads its scene ("Gameplay", "Calibration", ...; the menu is "Main").
class LoadSceneButtonController : public Engine::Component {
public:
    std::string scene = "Main";
    // A UiSoundType name; "None" for silence.
    std::string sound = "ConfirmOk";

    void LoadScene();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("scene", &LoadSceneButtonController::scene)
            .Field("sound", &LoadSceneButtonController::sound)
            .Method("LoadScene", &LoadSceneButtonController::LoadScene);
    }
};

// Presses another button (its click handlers run, whether or not it is pressable).
class ButtonProxy : public Engine::Component {
public:
    Engine::Live<Engine::Button> target;

    void Invoke();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("target", &ButtonProxy::target).Method("Invoke", &ButtonProxy::Invoke);
    }
};

}  // namespace Kinetra::UI::Utilities

/*
 * Implements small scene components that work independently of each other: some react to game mode
 * events, some run every frame, and others act when a button or routine calls them. Of the
 * per-frame ones, the size mirror and the speed key remember the last state and act only on a
 * change, while the Solo matcher writes its position each time. The mode switcher subscribes in
 * OnEnable and must be released by OnDisable.
 */
#include "ui/widgets/small_components.h"

#include <algorithm>
#include <optional>

#include <SDL_keycode.h>

#include "core/game_manager.h"
#include "core/scene_loader.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/graphic.h"
#include "engine/render/input.h"
#include "engine/render/layout.h"
#include "engine/render/screen.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"
#include "media/sfx/ui_sound_type.h"

#include <SDL_keycode.h>

namespace Kinetra::Utility {

using Core::GameManager;

void EnableForGameMode::OnEnable() {
    // Guards against a second subscription, whose tokens would overwrite the first pair and leave
    // those handlers impossible to remove.
    if (!subscribed_) {
        modeToken_ = GameManager::OnGameModeChanged.Subscribe([this](GameManager::GameMode) { Apply(); });
        bodyToken_ = GameManager::OnBodyModeChanged.Subscribe([this](GameManager::BodyMode) { Apply(); });
        subscribed_ = true;
    }
    // The mode may have changed while no handler was subscribed, so each enable applies it afresh.
    Apply();
}

void EnableForGameMode::OnDisable() {
    if (!subscribed_) return;
    // Both handlers capture this, so they must not outlive the component.
    GameManager::OnGameModeChanged.Unsubscribe(modeToken_);
    GameManager::OnBodyModeChanged.Unsubscribe(bodyToken_);
    subscribed_ = false;
}

void EnableForGameMode::Apply() {
    const auto show = [](const std::vector<Engine::Live<Engine::Node>>& objects, bool shown) {
        for (const auto& object : objects)
            if (object) object->SetActive(shown);
    };
    // Hiding comes before showing, so an object in both a Solo and a Versus list stays visible in
    // either mode. A mode without a case below leaves all the lists hidden.
    for (const auto* list : {&soloFullBody, &soloArmsOnly, &versusFullBody, &versusArmsOnly, &teamFullBody, &teamArmsOnly}) show(*list, false);
    const bool arms = GameManager::IsArmsOnly();
    switch (GameManager::CurrentGameMode()) {
    case GameManager::GameMode::Solo: show(arms ? soloArmsOnly : soloFullBody, true); break;
    case GameManager::GameMode::Versus: show(arms ? versusArmsOnly : versusFullBody, true); break;
    case GameManager::GameMode::Team: show(arms ? teamArmsOnly : teamFullBody, true); break;
    default: break;
    }
}

void GraphicBulkController::SetAll(bool enabled) {
    // Gathered anew on each call, so graphics added since the last one are included.
    for (Engine::Graphic* graphic : GetNode().GetComponentsInChildren<Engine::Graphic>(Engine::IncludeInactive::Yes))
        graphic->SetEnabled(enabled);
}

// Runs once, so groups and fitters added below the node later are not switched by SetAll.
void AutoLayoutBulkController::OnCreate() {
    for (Engine::LayoutGroup* group : GetNode().GetComponentsInChildren<Engine::LayoutGroup>(Engine::IncludeInactive::Yes))
        targets_.emplace_back(group);
    for (Engine::ContentSizeFitter* fitter : GetNode().GetComponentsInChildren<Engine::ContentSizeFitter>(Engine::IncludeInactive::Yes))
        targets_.emplace_back(fitter);
}

void AutoLayoutBulkController::OnStart() {
    if (disableAfterStart) StartRoutine(OffAfterAFrame());
}

Engine::Routine AutoLayoutBulkController::OffAfterAFrame() {
    // One frame lays everything out first.
    co_await Engine::Wait::NextFrame();
    ToggleAllOff();
}

void AutoLayoutBulkController::SetAll(bool enabled) {
    for (const auto& target : targets_)
        if (target) target->SetEnabled(enabled);
}

void RectTransformMirror::OnUpdate() {
    auto* own = GetNode().GetComponent<Engine::RectTransform>();
    if (!own || !source || own == source.Get()) return;
    const glm::vec2 size = source->Size();
    // lastSize_ starts at -1 by -1, so the first ordinary size counts as a change.
    if (size == lastSize_) return;
    lastSize_ = size;
    own->SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, size.x);
    own->SetSizeWithCurrentAnchors(Engine::Axis::Vertical, size.y);
}

void SpeedUpKey::OnUpdate() {
    const bool held = Engine::Input::GetKey(SDLK_z);
    // The time scale is written only on press and release, so a scale set elsewhere in between
    // stays. defaultSpeed first takes effect at the first release.
    if (held == held_) return;
    held_ = held;
    GetWorld().SetTimeScale(held ? speedUpMultiplier : defaultSpeed);
}

glm::vec3 SoloModePositionMatcher::WorldPointFor(const glm::vec3 point) {
    // On a 1920 by 1080 display, (0.5, 0.5) becomes (960, 540); z passes through unscaled.
    return {point.x * static_cast<float>(Engine::Screen::Width()), point.y * static_cast<float>(Engine::Screen::Height()), point.z};
}

void SoloModePositionMatcher::OnUpdate() {
    if (Core::GameManager::CurrentGameMode() != Core::GameManager::GameMode::Solo) return;
    GetNode().SetPosition(WorldPointFor(screenPoint));
}

float MathConversions::Map(float x, float inMin, float inMax, float outMin, float outMax, bool clamp) {
    if (inMax == inMin) return outMin;
    // std::clamp needs its lower bound first, so a falling input range swaps them. Mapping 10..0
    // onto 0..100, 4 gives 100 * -6 / -10 = 60, and 15 is clamped to 10 and gives 0.
    if (clamp) x = inMin < inMax ? std::clamp(x, inMin, inMax) : std::clamp(x, inMax, inMin);
    return (outMax - outMin) * (x - inMin) / (inMax - inMin) + outMin;
}

}  // namespace Kinetra::Utility

namespace Kinetra::UI::Utilities {

void LoadSceneButtonController::LoadScene() {
    const std::optional<SFX::UiSoundType> cue = SFX::ParseUiSoundType(sound);
    // An unknown sound name only warns; the scene still loads.
    if (!cue) Engine::Log::Warning("LoadSceneButtonController on ", GetNode().Path(), ": no sound named \"", sound, "\"");
    else if (*cue != SFX::UiSoundType::None && SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(*cue);
    // Walks the enum values from Main to Gameplay, so a scene numbered outside that range cannot
    // be loaded by name here.
    for (int value = static_cast<int>(Core::Scene::Main); value <= static_cast<int>(Core::Scene::Gameplay); ++value) {
        const auto candidate = static_cast<Core::Scene>(value);
        // "Main" is accepted for the menu even if SceneToString gives it another name.
        if (Core::SceneLoader::SceneToString(candidate) == scene || (scene == "Main" && candidate == Core::Scene::Main)) {
            Core::SceneLoader::Load(candidate);
            return;
        }
    }
    Engine::Log::Error("LoadSceneButtonController on ", GetNode().Path(), ": no scene \"", scene, "\"");
}

void ButtonProxy::Invoke() {
    if (target) target->onClick.Invoke();
    else Engine::Log::Warning("ButtonProxy on ", GetNode().Path(), ": no target button");
}

}  // namespace Kinetra::UI::Utilities

#include "game/core_systems.h"

#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_configuration.h"
#include "engine/display_sleep.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/player_manager.h"
#include "players/proximity_warning_manager.h"
#include "services/analytics/analytics.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "toolkit/sequencing/routine_runner.h"
#include "tracking/bodytracking/skeletal_point_manager.h"

namespace Kinetra::Core {
namespace {
bool initialized = false;
}

void CoreSystems::OnCreate() {
    Engine::DisplaySleep::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
    InitializeCoreSystems();
}

void CoreSystems::PlaceInPersistentScene(Engine::World& world, const TrackingRig rig) {
    Engine::Scene& persistent = world.PersistentScene();
    for (Engine::Node* root : persistent.RootNodes())
        if (root->GetComponent<CoreSystems>()) return;
    world.CreateNode("CoreSystems", persistent).AddComponent<CoreSystems>();
    // The overlays and the page panel are drawn above every scene, --scene NAME included.
    if (const Engine::Node* overlays = world.Template("GlobalOverlays")) world.DontDestroyOnLoad(world.Instantiate(*overlays));
    if (rig == TrackingRig::LeftOut) return;
    const Engine::Node* placed = world.Template("TrackingRig");
    // Without the rig the game still runs; the template's loader has said why.
    if (!placed) return;
    world.DontDestroyOnLoad(world.Instantiate(*placed));
}

void CoreSystems::ApplySettings() { Engine::DisplaySleep::SetSleepTimeout(Engine::SleepTimeout::NeverSleep); }

bool CoreSystems::HasInitialized() { return initialized; }

void CoreSystems::InitializeCoreSystems() {
    if (initialized) return;
    initialized = true;
    Engine::DisplaySleep::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
    // Managers subscribe to the game-state events here, so this order is the order in which they hear
    // a change: the gameplay configuration (it resets the modifier on entering calibration, before
    // anyone reads it), profiles, high scores, then the player manager, band detection and the
    // skeletal points. The profiles load before the tables, since loading a table drops the entries of
    // unknown players.
    Gameplay::GameplayConfiguration::Initialize();
    Profiles::ProfileManager::Initialize();
    HighScores::HighScoreManager::Initialize();
    Player::PlayerManager::Initialize();
    Calibration::ColorBandDetectionManager::Initialize();
    BodyTracking::SkeletalPointManager::Initialize();
    // The distance watcher sits below the sounds; its warning sound is played from here.
    Player::ProximityWarningManager::onWarningSounded.Subscribe([] {
        if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->PlayUiSound(SFX::UiSoundType::TooCloseWarning);
    });

    // The shared runner lives in the persistent scene, so the routine outlives every scene load.
    Orvo::CommonToolkit::Sequencing::RoutineRunner::StartRoutine(ScreenTimeoutRoutine());
    // Lives in the persistent scene; before its first frame it starts the analytics session.
    Kinetra::Analytics::Analytics::Instance();
    Engine::Log::Info("Core systems initialised");
}

Engine::Routine CoreSystems::ScreenTimeoutRoutine() {
    while (true) {
        Engine::DisplaySleep::SetSleepTimeout(Engine::SleepTimeout::SystemSetting);
        Engine::DisplaySleep::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
        co_await Engine::Wait::Seconds(ScreenTimeoutRefreshSeconds);
    }
}

}  // namespace Kinetra::Core

/*
 * Fills the engine's component registry before scenes are read, by calling each module's own
 * registration function in one fixed sequence. The sequence runs from the engine's render
 * components through the toolkit modules to the game's own ones. Two types, CoreSystems and
 * ProximityWarningManager, are registered directly with the ComponentRegistry singleton. The
 * function keeps no state of its own and has no guard against a second call.
 */
#include "game/game_components.h"

#include "calibration_ui/calibration_components.h"
#include "core/core_components.h"
#include "engine/reflection.h"
#include "engine/render/register.h"
#include "game/core_systems.h"
#include "media/sfx/sfx_components.h"
#include "players/proximity_warning_manager.h"
#include "services/analytics/analytics.h"
#include "services/updates/app_update.h"
#include "ui/updates/app_update_modal_controller.h"
#include "toolkit/memory/memory_components.h"
#include "toolkit/rendering/texture_binding.h"
#include "toolkit/sequencing/sequencing_components.h"
#include "toolkit/transformation/relative_placement.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/webcam/webcam_texture_data_provider.h"
#include "gameplay/run/run_components.h"
#include "gameplay/tutorial/tutorial_controller.h"
#include "localization/localized_text.h"
#include "ui/ui_components.h"

namespace Kinetra::Core {

void RegisterGameComponents() {
    Engine::RegisterRenderComponents();
    Orvo::CommonToolkit::Transformation::RegisterTransformationComponents();
    Orvo::CommonToolkit::Rendering::RegisterRenderingComponents();
    Orvo::CommonToolkit::MemoryManagement::RegisterMemoryComponents();
    Orvo::CommonToolkit::Sequencing::RegisterSequencingComponents();
    RegisterCoreComponents();
    Kinetra::Localization::RegisterLocalizationComponents();
    // The string is the name under which the registry knows the type, so renaming it breaks scene
    // files that use it, even when the class keeps its name.
    Engine::ComponentRegistry::Instance().Register<CoreSystems>("CoreSystems");
    Kinetra::Analytics::RegisterAnalyticsComponents();
    Updates::RegisterUpdateComponents();
    Updates::RegisterUpdateOverlayComponents();
    WebcamManagement::RegisterWebcamComponents();
    BodyTracking::RegisterPoseComponents();
    SFX::RegisterSfxComponents();
    UI::RegisterUIComponents();
    Gameplay::RegisterRunComponents();
    Gameplay::RegisterTutorialComponents();
    Calibration::RegisterCalibrationComponents();
    Engine::ComponentRegistry::Instance().Register<Player::ProximityWarningManager>("ProximityWarningManager");
}

}  // namespace Kinetra::Core

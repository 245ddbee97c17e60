#include "game/game_components.h"

#include "game/core_systems.h"
#include "engine/reflection.h"
#include "engine/render/register.h"
#include "toolkit/memory/memory_components.h"
#include "toolkit/rendering/texture_binding.h"
#include "toolkit/sequencing/sequencing_components.h"
#include "toolkit/transformation/relative_placement.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/webcam/webcam_texture_data_provider.h"
#include "ui/menus/startup_ui_controller.h"

namespace Kinetra::Core {

void RegisterGameComponents() {
    Engine::RegisterRenderComponents();
    Orvo::CommonToolkit::Transformation::RegisterTransformationComponents();
    Orvo::CommonToolkit::Rendering::RegisterRenderingComponents();
    Orvo::CommonToolkit::MemoryManagement::RegisterMemoryComponents();
    Orvo::CommonToolkit::Sequencing::RegisterSequencingComponents();
    RegisterCoreComponents();
    WebcamManagement::RegisterWebcamComponents();
    BodyTracking::RegisterPoseComponents();
    Engine::ComponentRegistry::Instance().Register<UI::Scenes::Startup::StartupUIController>("StartupUIController");
}

}  // namespace Kinetra::Core

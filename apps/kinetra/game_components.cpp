// Every component type the game's scene files may name.
#include "core/core_systems.h"
#include "engine/reflection.h"
#include "toolkit/memory/memory_components.h"
#include "toolkit/sequencing/sequencing_components.h"
#include "tracking/webcam/webcam_texture_data_provider.h"
#include "ui/menus/startup_ui_controller.h"

namespace Kinetra::App {

// Four modules register their own component groups, while the start-up controller is registered
// here directly. Its registered name is a separate string, so renaming the C++ class does not
// change the name it is registered under.
void RegisterGameComponents() {
    Orvo::CommonToolkit::MemoryManagement::RegisterMemoryComponents();
    Orvo::CommonToolkit::Sequencing::RegisterSequencingComponents();
    Core::RegisterCoreComponents();
    WebcamManagement::RegisterWebcamComponents();
    Engine::ComponentRegistry::Instance().Register<UI::Scenes::Startup::StartupUIController>("StartupUIController");
}

}  // namespace Kinetra::App

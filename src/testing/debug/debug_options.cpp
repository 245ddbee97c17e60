/*
 * Offers debug toggles, buttons and numbers through the option registry and passes each change to
 * the system it affects. CreateAtAppLoad makes the single instance, and Register then builds the
 * option list with callbacks that point back to it. The display and auto-complete switches keep a
 * flag in the instance and forward the same value, while the update switches and colour factors
 * are read from and written to their owners directly. The complete-moves buttons choose their
 * target from the current game state.
 */
#include "testing/debug/debug_options.h"

#include <array>

#include "bands/calibration/color_band_detection_manager.h"
#include "bands/colors/color_band_finder.h"
#include "calibration_ui/calibration_readout.h"
#include "calibration_ui/calibration_ui_controller.h"
#include "core/game_manager.h"
#include "engine/preferences.h"
#include "engine/render/debug_option_registry.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/tutorial/tutorial_controller.h"
#include "services/updates/app_update.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/pointrendering/tracked_skeleton_overlay.h"

namespace Kinetra::Testing::Debug {

namespace {

using Core::Colors::ColorName;
using Engine::DebugOption;

// Holds the one instance, null until CreateAtAppLoad fills it. Being a function-local static, it
// is constructed on first use and does not depend on the order in which other globals start.
std::unique_ptr<DebugOptions>& Instance() {
    static std::unique_ptr<DebugOptions> instance;
    return instance;
}

// The order here is the order in which the colour options are added to the list.
constexpr std::array<ColorName, 8> bandColors{ColorName::Red,  ColorName::Yellow, ColorName::LightGreen, ColorName::DarkBlue,
                                              ColorName::Pink, ColorName::Purple, ColorName::DarkGreen,  ColorName::LightBlue};

// Fills only the two toggle callbacks and leaves those of the other kinds at their defaults, so
// kind has to agree with what is set. The note is optional and is an empty function when omitted.
DebugOption Toggle(const char* name, const char* category, std::function<bool()> read, std::function<void(bool)> write,
                   std::function<std::string()> note = {}) {
    DebugOption option;
    option.name = name;
    option.category = category;
    option.kind = DebugOption::Kind::Toggle;
    option.readToggle = std::move(read);
    option.writeToggle = std::move(write);
    option.note = std::move(note);
    return option;
}

DebugOption Button(const char* name, const char* category, std::function<void()> press, std::function<std::string()> note = {}) {
    DebugOption option;
    option.name = name;
    option.category = category;
    option.kind = DebugOption::Kind::Button;
    option.press = std::move(press);
    option.note = std::move(note);
    return option;
}

// Takes the name as a string because colour names are put together at run time. All numbers share
// one category, a step of 0.05 and a range of 0 to 10, which makes 200 steps from end to end.
DebugOption Number(std::string name, std::function<float()> read, std::function<void(float)> write) {
    DebugOption option;
    option.name = std::move(name);
    option.category = DebugOptions::ColorAdjustments;
    option.kind = DebugOption::Kind::Number;
    option.readNumber = std::move(read);
    option.writeNumber = std::move(write);
    option.step = 0.05f;
    option.minimum = 0.0f;
    option.maximum = 10.0f;
    return option;
}

void Register(DebugOptions& options) {
    // The callbacks below keep this raw pointer and do not own the instance, so they may run only
    // while it is alive.
    DebugOptions* self = &options;
    // Without a catalogue address (or a platform key) no check runs, so forcing shows nothing.
    const auto updateNote = [] {
        const std::string off = Core::Updates::CheckForAppUpdate::WhyChecksAreOff();
        // An empty reason means checks can run, and the note stays empty too; otherwise the reason
        // is shown with the consequence added.
        return off.empty() ? off : off + ": no notice can show";
    };
    // Toggles that read a field directly still write through the setter, because the setter also
    // informs the system that does the drawing or completing. Assigning the field alone would
    // change the displayed state and nothing else. For the move buttons, -1 stands for both
    // players, 0 for P1 and 1 for P2.
    std::vector<DebugOption> list{
        Toggle("AppUpdatesEnabled", DebugOptions::AppUpdates, [self] { return self->AppUpdatesEnabled(); },
               [self](bool value) { self->SetAppUpdatesEnabled(value); }),
        Toggle("ForceUpdateModal", DebugOptions::AppUpdates, [self] { return self->ForceUpdateModal(); },
               [self](bool value) { self->SetForceUpdateModal(value); }, updateNote),
        Button("DismissAppUpdate", DebugOptions::AppUpdates, [self] { self->DismissAppUpdate(); }),
        Button("SkipCalibration", DebugOptions::Calibration, [self] { self->SkipCalibration(); }),
        Toggle("ShowCalibrationDiagnostic", DebugOptions::Debug, [self] { return self->showCalibrationDiagostic; },
               [self](bool value) { self->SetShowCalibrationDiagnostic(value); }),
        Toggle("ShowTrackedSkeletons", DebugOptions::Debug, [self] { return self->showTrackedSkeletons; },
               [self](bool value) { self->SetShowTrackedSkeletons(value); }),
        Toggle("ShowMoveGrid", DebugOptions::Debug, [self] { return self->showMoveGrid; }, [self](bool value) { self->SetShowMoveGrid(value); }),
        Toggle("ShowMoveGridLabels", DebugOptions::Debug, [self] { return self->showMoveGridLabels; },
               [self](bool value) { self->SetShowMoveGridLabels(value); }),
        Toggle("ShowRunningMoveInfo", DebugOptions::Debug, [self] { return self->showRunningMoveInfo; },
               [self](bool value) { self->SetShowRunningMoveInfo(value); }),
        Button("CompleteActiveMoves_Both", DebugOptions::Moves, [self] { self->CompleteMovesForPlayer(-1); }),
        Button("CompleteActiveMoves_P1", DebugOptions::Moves, [self] { self->CompleteMovesForPlayer(0); }),
        Button("CompleteActiveMoves_P2", DebugOptions::Moves, [self] { self->CompleteMovesForPlayer(1); }),
        Toggle("AutoCompleteMoves_P1", DebugOptions::Moves, [self] { return self->autoCompleteMoves_P1; },
               [self](bool value) { self->SetAutoCompleteMoves(0, value); }),
        Toggle("AutoCompleteMoves_P2", DebugOptions::Moves, [self] { return self->autoCompleteMoves_P2; },
               [self](bool value) { self->SetAutoCompleteMoves(1, value); }),
    };
    // Each pair of callbacks captures its own copy of the colour, since the loop variable is gone
    // by the time they run.
    for (const ColorName color : bandColors)
        list.push_back(Number(std::string(Core::Colors::ToString(color)), [color] { return DebugOptions::ColorAdjustment(color); },
                              [color](float value) { DebugOptions::SetColorAdjustment(color, value); }));
    // This factor is a static of ColorBandFinder, so its callbacks need neither a colour nor the
    // instance.
    list.push_back(Number("AdjustmentFactorFeet", [] { return Core::Calibration::ColorBandFinder::AdjustmentFactorFeet; },
                          [](float value) { Core::Calibration::ColorBandFinder::AdjustmentFactorFeet = value; }));
    Engine::DebugOptionRegistry::Register(DebugOptions::ContainerName, std::move(list));
}

}  // namespace

// Lends the instance without giving up ownership. The result is null before CreateAtAppLoad, and a
// later call to CreateAtAppLoad makes an earlier pointer invalid.
DebugOptions* DebugOptions::Current() { return Instance().get(); }

void DebugOptions::CreateAtAppLoad() {
    Instance() = std::make_unique<DebugOptions>();
    // Has to follow the assignment, because the callbacks capture the address of the stored
    // instance.
    Register(*Instance());
}

bool DebugOptions::AppUpdatesEnabled() const { return Core::Updates::AppUpdate::Enabled(); }

void DebugOptions::SetAppUpdatesEnabled(const bool value) {
    Core::Updates::AppUpdate::SetEnabled(value);
    // Switching updates off also closes a notice that is already open; switching them on opens
    // nothing by itself.
    if (!value) DismissAppUpdate();
}

bool DebugOptions::ForceUpdateModal() const { return Core::Updates::AppUpdate::ForceModal(); }

void DebugOptions::SetForceUpdateModal(const bool value) {
    Core::Updates::AppUpdate::SetForceModal(value);
    // Switching the force off only clears the flag. The record of the last notice is dropped only
    // when the force is switched on.
    if (!value) return;
    // Forgetting when the notice was last shown lets the next check show it again today.
    Engine::Preferences::DeleteKey(UpdateSeenKey);
    Engine::Preferences::Save();
}

void DebugOptions::DismissAppUpdate() {
    using UI::Scenes::Overlay::GlobalOverlayCanvas;
    // Tests which overlay is active first, so that dismissing the update notice cannot close a
    // different overlay.
    if (GlobalOverlayCanvas::ActiveOverlay() == GlobalOverlayCanvas::Overlays::AppUpdateAvailable)
        GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::None);
}

void DebugOptions::SkipCalibration() {
    Core::Calibration::ColorBandDetectionManager::DebugSkipCalibration();
    // The skip is applied before the scene changes. Without a current calibration controller there
    // is no scene change, and only the skip takes effect.
    if (auto* controller = Core::Calibration::CalibrationUIController::Current()) controller->GoToNextScene();
}

// Like the other display setters below, stores the value for the toggle to read back and then
// forwards it, so the two stay equal as long as changes come through here.
void DebugOptions::SetShowCalibrationDiagnostic(const bool value) {
    showCalibrationDiagostic = value;
    Core::Calibration::CalibrationReadout::SetCalibReadoutVisibility(value);
}

void DebugOptions::SetShowTrackedSkeletons(const bool value) {
    showTrackedSkeletons = value;
    UI::PointRendering::TrackedSkeletonManager::SetSkeletonVisibility(value);
}

void DebugOptions::SetShowMoveGrid(const bool value) {
    showMoveGrid = value;
    Gameplay::GridManager::SetMoveGridVisibility(value);
}

// Labels have their own flag and call, separate from the grid's, so changing one leaves the other
// flag alone.
void DebugOptions::SetShowMoveGridLabels(const bool value) {
    showMoveGridLabels = value;
    Gameplay::GridManager::SetDebugLabelVisibility(value);
}

void DebugOptions::SetShowRunningMoveInfo(const bool value) {
    showRunningMoveInfo = value;
    Gameplay::MoveManager::SetMoveInfoVisibility(value);
}

// Index 0 selects the P1 flag and every other value the P2 flag, while the index itself is
// forwarded unchanged. The toggles above pass only 0 and 1; unlike CompleteMovesForPlayer, -1 does
// not mean both here.
void DebugOptions::SetAutoCompleteMoves(const int playerIndex, const bool value) {
    (playerIndex == 0 ? autoCompleteMoves_P1 : autoCompleteMoves_P2) = value;
    Gameplay::MoveManager::SetAutoCompleteMoves(playerIndex, value);
}

// Routes the request by game state, since the tutorial and normal play complete their moves
// through different objects. In any other state the press does nothing.
void DebugOptions::CompleteMovesForPlayer(const int playerIndex) {
    using State = Core::GameManager::GameState;
    switch (Core::GameManager::CurrentGameState()) {
    case State::Tutorial:
        // A function set in links takes precedence over the real controller. Without one,
        // HasInstance is asked first, so a tutorial state with no controller is ignored.
        if (links.tutorialCompleteActiveMoves) links.tutorialCompleteActiveMoves(playerIndex);
        else if (Gameplay::TutorialController::HasInstance()) Gameplay::TutorialController::Instance()->CompleteActiveMoves(playerIndex);
        break;
    case State::Play:
        // The same precedence as in the tutorial, but MoveManager is called statically and needs
        // no check for an instance.
        if (links.moveManagerCompleteActiveMoves) links.moveManagerCompleteActiveMoves(playerIndex);
        else Gameplay::MoveManager::CompleteActiveMoves(playerIndex);
        break;
    default:
        break;
    }
}

float DebugOptions::ColorAdjustment(const ColorName color) { return Core::Calibration::ColorBandFinder::ColorAdjustments[color]; }

// Writes straight into the table that ColorAdjustment reads. No copy is kept here, so the number
// shown is the value ColorBandFinder holds.
void DebugOptions::SetColorAdjustment(const ColorName color, const float value) {
    Core::Calibration::ColorBandFinder::ColorAdjustments[color] = value;
}

}  // namespace Kinetra::Testing::Debug

/*
 * Builds and refreshes one text column per entry of ColorBandDetectionManager::calibrations. Game
 * state changes reach ApplyGameState, which tears the columns down or rebuilds them; after that
 * each column reads its own player's calibration on every update. Visibility runs separately,
 * through a static flag for overlays still to be created and an event for those that already
 * exist.
 */
#include "calibration_ui/calibration_readout.h"

#include <string>

#include "bands/calibration/color_band_detection_manager.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"
#include "localization/string_tables.h"

namespace Kinetra::Core::Calibration {

namespace {

constexpr float ColumnWidth = 300;
constexpr float RowHeight = 26;

// Rows hang from the parent's top edge at its full width, each RowHeight lower than the one
// before: row 0 sits at y 0, row 2 at -52. They take no raycasts, so the text does not block what
// lies under it.
Engine::Text& AddTextRow(Engine::World& world, Engine::Node& parent, const std::string& name, int row) {
    Engine::Node& node = world.CreateNode(name, &parent);
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {0, RowHeight};
    rect.anchoredPosition = {0, -RowHeight * static_cast<float>(row)};
    auto& text = node.AddComponent<Engine::Text>();
    text.fontSize = 18;
    text.raycastTarget = false;
    return text;
}

std::string Index(int value) { return value < 0 ? "-" : std::to_string(value); }

}  // namespace

// The index counts from 0 and the title from 1, so index 0 is shown as player 1. Refresh leaves
// the title alone, so it must be assigned before this call.
void CalibrationReadoutElement::SetPlayerIndex(const int index) {
    playerIndex = index;
    if (title) title->text = Localization::StringTables::Format("calibration.readout.player", {std::to_string(index + 1)});
}

void CalibrationReadoutElement::Refresh() {
    const auto& calibrations = ColorBandDetectionManager::calibrations;
    // The list can be shorter than it was when this column was built, and the index starts at -1.
    // Testing the sign first keeps the cast to an unsigned type from turning -1 into a huge
    // number.
    const bool valid = playerIndex >= 0 && static_cast<std::size_t>(playerIndex) < calibrations.size();
    if (!valid) {
        if (calibValues) calibValues->text = "-";
        for (auto* row : elements) row->text = "-";
        return;
    }
    const auto& calibration = calibrations[static_cast<std::size_t>(playerIndex)];
    const auto& indexes = calibration.calibratedColorIndexes;
    if (calibValues)
        calibValues->text = std::to_string(indexes[0]) + " :: " + std::to_string(indexes[1]) + " :: " + std::to_string(indexes[2]) +
                            " :: " + Index(indexes[3]);
    // Bounded by the rows made as well as by the history kept, so a rowCount above HistoryDepth
    // leaves the extra rows untouched.
    for (std::size_t k = 0; k < elements.size() && k < static_cast<std::size_t>(ColorBandsCalibration::HistoryDepth); ++k) {
        // History slots keep their place and the mark moves instead: with circularBufferColorIndex
        // at 2, the third row reads " - a :: b :: c :: d - ".
        const bool current = static_cast<int>(k) == calibration.circularBufferColorIndex;
        const char* mark = current ? " - " : "";
        const auto entry = [&](std::size_t limb) { return std::to_string(calibration.colorIndexHistory[limb][k]); };
        elements[k]->text = std::string(mark) + entry(0) + " :: " + entry(1) + " :: " + entry(2) + " :: " + entry(3) + mark;
    }
}

void CalibrationReadout::SetCalibReadoutVisibility(const bool visible) {
    // Stored before the event goes out: an overlay created later reads the flag in OnCreate, while
    // those already listening follow the event.
    calibReadoutVisible = visible;
    calibReadoutStateChangeRequested.Raise(visible);
}

void CalibrationReadout::OnCreate() {
    if (continuousModeToggle) {
        // Set without notifying, and before the listener is added, so showing the current value
        // does not write it back.
        continuousModeToggle->SetIsOnWithoutNotify(ColorBandDetectionManager::continuousCalibration);
        toggleToken = continuousModeToggle->onValueChanged.AddListener([](bool on) { ColorBandDetectionManager::continuousCalibration = on; });
    }
    stateToken = GameManager::OnGameStateChanged.Subscribe([this](GameManager::GameState state) { ApplyGameState(state); });
    // The subscription reports later changes only, so the state already in force is applied by
    // hand.
    ApplyGameState(GameManager::CurrentGameState());
    // Removed at teardown: the event outlives every scene.
    visibilityToken = calibReadoutStateChangeRequested.Subscribe([this](bool visible) { GetNode().SetActive(visible); });
    if (contentRoot) contentRoot->SetActive(true);
    // The content root stays on, which leaves this node alone to decide whether the overlay shows.
    GetNode().SetActive(calibReadoutVisible);
}

void CalibrationReadout::OnTeardown() {
    // The state and visibility callbacks capture this, so they must be gone before the component
    // is.
    GameManager::OnGameStateChanged.Unsubscribe(stateToken);
    calibReadoutStateChangeRequested.Unsubscribe(visibilityToken);
    if (continuousModeToggle) continuousModeToggle->onValueChanged.RemoveListener(toggleToken);
}

void CalibrationReadout::ApplyGameState(const GameManager::GameState state) {
    using State = GameManager::GameState;
    if (state == State::Idle) {
        DestroyTrackers();
        return;
    }
    // Each of these states rebuilds from scratch, so the columns match the current number of
    // calibrations. States not named here or above leave the columns as they are.
    if (state == State::Calibration || state == State::Tutorial || state == State::Play || state == State::Paused ||
        state == State::SongSelection)
        BuildTrackers();
}

void CalibrationReadout::DestroyTrackers() {
    for (auto& tracker : calibrationTrackers)
        if (tracker) GetWorld().Destroy(*tracker);
    calibrationTrackers.clear();
}

void CalibrationReadout::BuildTrackers() {
    // Clearing first keeps a second call from doubling the columns.
    DestroyTrackers();
    if (!contentRoot) return;
    Engine::World& world = GetWorld();
    const auto count = ColorBandDetectionManager::calibrations.size();
    for (std::size_t player = 0; player < count; ++player) {
        Engine::Node& tracker = world.CreateNode("Tracker" + std::to_string(player + 1), contentRoot.Get());
        auto& rect = tracker.AddComponent<Engine::RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {0, 1};
        rect.pivot = {0, 0.5f};
        rect.sizeDelta = {ColumnWidth, 0};
        // Columns stand side by side from the left edge: the third player's begins at 2 * 300 =
        // 600.
        rect.anchoredPosition = {ColumnWidth * static_cast<float>(player), 0};
        auto& element = tracker.AddComponent<CalibrationReadoutElement>();
        element.title = &AddTextRow(world, tracker, "Title", 0);
        element.calibValues = &AddTextRow(world, tracker, "Values", 1);
        // Rows 0 and 1 are taken by the title and the values, so history row k goes to row k + 2.
        for (int k = 0; k < element.rowCount; ++k) element.elements.push_back(&AddTextRow(world, tracker, "Row" + std::to_string(k), k + 2));
        element.SetPlayerIndex(static_cast<int>(player));
        calibrationTrackers.emplace_back(&tracker);
    }
}

}  // namespace Kinetra::Core::Calibration

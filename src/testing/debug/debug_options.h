// The game's container of debug options, one per process: the panel lists them by category (App
// Updates, Calibration, Debug, Moves, Color Adjustments) and each forwards to the operation it names
// in the subsystem that owns it. The stored toggle values start false at every launch and are never
// saved; the colour adjustments change the band finder's shared values directly.
//
// The move completion links are test seams (empty: the tutorial controller and the move manager).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/event.h"
#include "tracking/bodytracking/color_name.h"

namespace Kinetra::Testing::Debug {

class DebugOptions {
public:
    static constexpr const char* AppUpdates = "App Updates";
    static constexpr const char* Calibration = "Calibration";
    static constexpr const char* Debug = "Debug";
    static constexpr const char* Moves = "Moves";
    static constexpr const char* ColorAdjustments = "Color Adjustments";
    static constexpr const char* ContainerName = "DebugOptions";
    static constexpr const char* UpdateSeenKey = "App_Update_Seen_At";

    // Where options reach what this layer cannot name. Each may be empty.
    struct Links {
        std::function<void(int)> tutorialCompleteActiveMoves;
        std::function<void(int)> moveManagerCompleteActiveMoves;
    };
    static inline Links links;

    // The instance made at app load; null before.
    static DebugOptions* Current();
    // Makes a new instance Current and registers its options with the panel's registry.
    static void CreateAtAppLoad();

    bool showCalibrationDiagostic = false;
    bool showTrackedSkeletons = false;
    bool showMoveGrid = false;
    bool showMoveGridLabels = false;
    bool showRunningMoveInfo = false;
    bool autoCompleteMoves_P1 = false;
    bool autoCompleteMoves_P2 = false;

    // The standard property-change notification; the options below do not raise it.
    Engine::Event<DebugOptions&, const std::string&> PropertyChanged;

    bool AppUpdatesEnabled() const;
    void SetAppUpdatesEnabled(bool value);
    bool ForceUpdateModal() const;
    void SetForceUpdateModal(bool value);
    void DismissAppUpdate();
    void SkipCalibration();
    void SetShowCalibrationDiagnostic(bool value);
    void SetShowTrackedSkeletons(bool value);
    void SetShowMoveGrid(bool value);
    void SetShowMoveGridLabels(bool value);
    void SetShowRunningMoveInfo(bool value);
    void SetAutoCompleteMoves(int playerIndex, bool value);
    // -1 for both players: the tutorial's moves in Tutorial, the move manager's in Play, else nothing.
    void CompleteMovesForPlayer(int playerIndex);
    static float ColorAdjustment(Core::Colors::ColorName color);
    static void SetColorAdjustment(Core::Colors::ColorName color, float value);
};

}  // namespace Kinetra::Testing::Debug

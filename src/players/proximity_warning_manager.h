// Watches each player's distance to the camera and says when one stands too close (full-body play:
// hands seen, feet not) or too far (arms-only play: head and hips close together in the image).
// Each change of a player's warning is announced through two static events, at most once per 2 s of
// game time per player and kind; the scene's own call-outs, if it has any, are shown and hidden here.
// A player who left the camera's view is judged at once as "no warning", so no call-out outlives
// the person. The warning sound is raised as an event: the layer that owns the sounds plays it.
//
// Scene fields: "bypassUI" (announce only, re-announcing every 2 s; leave the elements alone),
// "moveBackWarnings", "moveForwardWarnings" (one element per player; the solo layout uses the first).
// Main thread only.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "engine/event.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "players/player_manager.h"

namespace Kinetra::Core::Player {

class ProximityWarningManager : public Engine::Component {
public:
    static constexpr float MinimumTimeBetweenToggles = 2.0f;
    static constexpr int ConfidenceWindow = 10;
    static constexpr float ConfidenceThreshold = 0.25f;
    static constexpr float MinimumHeadToHipDistance = 0.4f;
    static constexpr int MaxPlayers = 2;

    enum class Kind { MoveBack, MoveForward };

    // (player index, shown).
    static inline Engine::Event<int, bool> onMoveBackWarningChanged;
    static inline Engine::Event<int, bool> onMoveForwardWarningChanged;
    // A warning turned on (also in the Idle and Paused states).
    static inline Engine::Event<> onWarningSounded;

    bool bypassUI = false;
    std::vector<Engine::Live<Engine::RectTransform>> moveBackWarnings;
    std::vector<Engine::Live<Engine::RectTransform>> moveForwardWarnings;

    // Lays the elements out: one centred element in Solo play, otherwise each player's element over
    // that player's half (player 1 on the left as the players see it; on the right once switched).
    void SetUpWarnings(bool switchSides);
    // Judges every player from their points at game time `now`.
    void PlayerPointsChanged(const PlayerManager::Players& players, double now);
    // Players who have left the view are judged at once with no warning.
    void JudgeHiddenPlayers(const PlayerManager::Players& players, double now);
    void WarningsAllowedChanged(bool allowed, int playerIndex);

    bool IsShown(Kind kind, int playerIndex) const;
    // Too close: both hands seen, both feet not, over the last ConfidenceWindow frames.
    static bool IsTooClose(const Player& player);
    // Too far: both hands seen and the head within TooFarDistance of the hips' middle.
    static bool IsTooFar(const Player& player);
    // The head-to-hips length under which player i counts as too far: MinimumHeadToHipDistance unless
    // the calibration layout draws that player's outline smaller (two side by side), where a player
    // filling it measures less. Kept across scenes, as the players stay where they calibrated; a value
    // outside (0, MinimumHeadToHipDistance] (or not finite) is clamped to it.
    static float TooFarDistance(int playerIndex);
    static void SetTooFarDistance(int playerIndex, float distance);

    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("bypassUI", &ProximityWarningManager::bypassUI)
            .Field("moveBackWarnings", &ProximityWarningManager::moveBackWarnings)
            .Field("moveForwardWarnings", &ProximityWarningManager::moveForwardWarnings)
            .Method("SetUpWarnings", &ProximityWarningManager::SetUpWarnings);
    }

private:
    struct Watch {
        std::array<bool, MaxPlayers> shown{};
        // A shown-true was announced and not yet withdrawn.
        std::array<bool, MaxPlayers> announced{};
        std::array<double, MaxPlayers> timeAtLastToggle{-std::numeric_limits<double>::infinity(),
                                                        -std::numeric_limits<double>::infinity()};
    };
    void Judge(Kind kind, int playerIndex, bool state, double now);
    void Withdraw(Kind kind, int playerIndex);
    Watch& WatchOf(Kind kind) { return kind == Kind::MoveBack ? moveBack : moveForward; }
    const Watch& WatchOf(Kind kind) const { return kind == Kind::MoveBack ? moveBack : moveForward; }
    std::vector<Engine::Live<Engine::RectTransform>>& ElementsOf(Kind kind) {
        return kind == Kind::MoveBack ? moveBackWarnings : moveForwardWarnings;
    }
    void ShowElement(Kind kind, int playerIndex, bool shown);
    void HideAllElements();
    double Now() const;

    static inline std::array<float, MaxPlayers> tooFarDistances{MinimumHeadToHipDistance, MinimumHeadToHipDistance};

    Watch moveBack;
    Watch moveForward;
    bool layoutPending = true;
    Engine::EventToken p1AllowedToken = 0;
    Engine::EventToken p2AllowedToken = 0;
    Engine::EventToken countToken = 0;
    Engine::EventToken pointsToken = 0;
};

}  // namespace Kinetra::Core::Player

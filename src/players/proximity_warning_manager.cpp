#include "players/proximity_warning_manager.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/game_manager.h"
#include "core/player_warnings_manager.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Core::Player {

namespace {

using BodyTracking::UIPointType;

float AverageConfidence(const Player& player, UIPointType point) {
    float sum = 0;
    for (int age = 0; age < ProximityWarningManager::ConfidenceWindow; ++age) sum += player.GetPositionConfidenceInHistory(point, age);
    return sum / static_cast<float>(ProximityWarningManager::ConfidenceWindow);
}

bool HandsSeen(const Player& player) {
    return AverageConfidence(player, UIPointType::LeftHand) > ProximityWarningManager::ConfidenceThreshold &&
           AverageConfidence(player, UIPointType::RightHand) > ProximityWarningManager::ConfidenceThreshold;
}

// Outside Idle and Paused, warnings count and are announced.
bool AnnouncingState() {
    const auto state = GameManager::CurrentGameState();
    return state != GameManager::GameState::Idle && state != GameManager::GameState::Paused;
}

}  // namespace

bool ProximityWarningManager::IsTooClose(const Player& player) {
    return HandsSeen(player) && AverageConfidence(player, UIPointType::LeftFoot) < ConfidenceThreshold &&
           AverageConfidence(player, UIPointType::RightFoot) < ConfidenceThreshold;
}

bool ProximityWarningManager::IsTooFar(const Player& player) {
    if (!HandsSeen(player)) return false;
    const glm::vec3 hips = (player.GetCurrentHipData(true) + player.GetCurrentHipData(false)) * 0.5f;
    return glm::length(player.GetCurrentHeadData() - hips) < TooFarDistance(player.PlayerIndex());
}

float ProximityWarningManager::TooFarDistance(const int playerIndex) {
    if (playerIndex < 0 || playerIndex >= MaxPlayers) return MinimumHeadToHipDistance;
    return tooFarDistances[static_cast<std::size_t>(playerIndex)];
}

void ProximityWarningManager::SetTooFarDistance(const int playerIndex, const float distance) {
    if (playerIndex < 0 || playerIndex >= MaxPlayers) return;
    const bool usable = std::isfinite(distance) && distance > 0.0f;
    tooFarDistances[static_cast<std::size_t>(playerIndex)] = usable ? std::min(distance, MinimumHeadToHipDistance) : MinimumHeadToHipDistance;
}

double ProximityWarningManager::Now() const { return GetWorld().Time().time; }

void ProximityWarningManager::OnEnable() {
    p1AllowedToken = PlayerWarningsManager::onP1WarningsAllowedChanged.Subscribe([this](bool allowed) { WarningsAllowedChanged(allowed, 0); });
    p2AllowedToken = PlayerWarningsManager::onP2WarningsAllowedChanged.Subscribe([this](bool allowed) { WarningsAllowedChanged(allowed, 1); });
    countToken = PlayerManager::OnPlayerCountChanged.Subscribe(
        [this](int) { SetUpWarnings(GameManager::CurrentGameMode() != GameManager::GameMode::Solo); });
    pointsToken = PlayerManager::OnPlayerPointsChanged.Subscribe([this](const PlayerManager::Players& players) { PlayerPointsChanged(players, Now()); });
}

void ProximityWarningManager::OnDisable() {
    PlayerWarningsManager::onP1WarningsAllowedChanged.Unsubscribe(p1AllowedToken);
    PlayerWarningsManager::onP2WarningsAllowedChanged.Unsubscribe(p2AllowedToken);
    PlayerManager::OnPlayerCountChanged.Unsubscribe(countToken);
    PlayerManager::OnPlayerPointsChanged.Unsubscribe(pointsToken);
}

void ProximityWarningManager::OnStart() { HideAllElements(); }

void ProximityWarningManager::OnUpdate() {
    // The first layout waits for the end of the first frame, when every rectangle has its size.
    if (layoutPending) {
        layoutPending = false;
        StartRoutine([](ProximityWarningManager* self) -> Engine::Routine {
            co_await Engine::Wait::EndOfFrame();
            self->SetUpWarnings(false);
        }(this));
    }
    JudgeHiddenPlayers(PlayerManager::players, Now());
}

void ProximityWarningManager::PlayerPointsChanged(const PlayerManager::Players& players, const double now) {
    const bool armsOnly = GameManager::IsArmsOnly();
    for (std::size_t i = 0; i < players.size() && i < MaxPlayers; ++i) {
        const Player& player = *players[i];
        const int index = static_cast<int>(i);
        const bool allowed = PlayerWarningsManager::WarningsAllowed(index);
        const bool present = !player.ShouldHide();
        if (armsOnly)
            Judge(Kind::MoveForward, index, present && allowed && IsTooFar(player), now);
        else
            Judge(Kind::MoveBack, index, present && allowed && IsTooClose(player), now);
    }
}

void ProximityWarningManager::JudgeHiddenPlayers(const PlayerManager::Players& players, const double now) {
    for (std::size_t i = 0; i < players.size() && i < MaxPlayers; ++i) {
        if (!players[i]->ShouldHide()) continue;
        const int index = static_cast<int>(i);
        for (const Kind kind : {Kind::MoveBack, Kind::MoveForward})
            if (WatchOf(kind).shown[i] || bypassUI) Judge(kind, index, false, now);
    }
}

void ProximityWarningManager::Judge(const Kind kind, const int playerIndex, const bool state, const double now) {
    Watch& watch = WatchOf(kind);
    const auto i = static_cast<std::size_t>(playerIndex);
    if (!bypassUI && watch.shown[i] == state) return;
    if (now - watch.timeAtLastToggle[i] < MinimumTimeBetweenToggles) return;
    watch.timeAtLastToggle[i] = now;
    watch.shown[i] = state;
    if (!bypassUI) ShowElement(kind, playerIndex, state);
    auto& changed = kind == Kind::MoveBack ? onMoveBackWarningChanged : onMoveForwardWarningChanged;
    if (state) {
        onWarningSounded.Raise();
        if (!AnnouncingState()) return;
        watch.announced[i] = true;
        PlayerWarningsManager::OnWarningIssued(playerIndex);
        changed.Raise(playerIndex, true);
    } else {
        if (!AnnouncingState()) return;
        watch.announced[i] = false;
        PlayerWarningsManager::OnWarningRemoved(playerIndex);
        changed.Raise(playerIndex, false);
    }
}

void ProximityWarningManager::Withdraw(const Kind kind, const int playerIndex) {
    Watch& watch = WatchOf(kind);
    const auto i = static_cast<std::size_t>(playerIndex);
    watch.shown[i] = false;
    ShowElement(kind, playerIndex, false);
    // Whoever counts the time a warning is up needs its end, or the count runs on.
    if (!watch.announced[i]) return;
    watch.announced[i] = false;
    PlayerWarningsManager::OnWarningRemoved(playerIndex);
    (kind == Kind::MoveBack ? onMoveBackWarningChanged : onMoveForwardWarningChanged).Raise(playerIndex, false);
}

void ProximityWarningManager::WarningsAllowedChanged(const bool allowed, const int playerIndex) {
    if (allowed) return;
    Withdraw(Kind::MoveBack, playerIndex);
    Withdraw(Kind::MoveForward, playerIndex);
}

bool ProximityWarningManager::IsShown(const Kind kind, const int playerIndex) const {
    if (playerIndex < 0 || playerIndex >= MaxPlayers) return false;
    return WatchOf(kind).shown[static_cast<std::size_t>(playerIndex)];
}

void ProximityWarningManager::ShowElement(const Kind kind, const int playerIndex, const bool shown) {
    auto& elements = ElementsOf(kind);
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= elements.size()) return;
    if (auto& element = elements[static_cast<std::size_t>(playerIndex)]) element->GetNode().SetActive(shown);
}

void ProximityWarningManager::HideAllElements() {
    for (auto* elements : {&moveBackWarnings, &moveForwardWarnings})
        for (auto& element : *elements)
            if (element) element->GetNode().SetActive(false);
}

void ProximityWarningManager::SetUpWarnings(const bool switchSides) {
    HideAllElements();
    const bool solo = GameManager::CurrentGameMode() == GameManager::GameMode::Solo;
    for (auto* elements : {&moveBackWarnings, &moveForwardWarnings}) {
        for (std::size_t i = 0; i < elements->size(); ++i) {
            auto& element = (*elements)[i];
            if (!element) continue;
            // Player 1 is shown on the left until the players switch sides.
            const bool left = (i == 0) != switchSides;
            const float x = solo ? 0.5f : (left ? 0.25f : 0.75f);
            element->anchorMin.x = x;
            element->anchorMax.x = x;
            element->anchoredPosition.x = 0;
        }
    }
    // A call-out that was up stays up, now in its new place.
    for (const Kind kind : {Kind::MoveBack, Kind::MoveForward})
        for (int i = 0; i < MaxPlayers; ++i)
            if (WatchOf(kind).shown[static_cast<std::size_t>(i)] && !bypassUI) ShowElement(kind, i, true);
}

}  // namespace Kinetra::Core::Player

/*
 * Applies a scene's mode, body mode and state to the shared game manager, turning each string into
 * an enum value by comparing it with the enum's own names. State comes last, and the three
 * settings are independent: a name that fails does not stop the next.
 */
#include "testing/debugview/game_state_on_start.h"

#include <optional>
#include <string_view>

#include "core/game_manager.h"
#include "engine/log.h"

namespace Kinetra::Testing::DebugView {

namespace {

using Core::GameManager;

// The value whose name is `name`, among values 0..last of the enum.
template <typename Enum>
std::optional<Enum> ParseName(std::string_view name, int last) {
    // `last` is inclusive and the values must run from 0 without gaps; an enumerator added after
    // the one the caller passes is not found.
    for (int value = 0; value <= last; ++value)
        if (Core::ToString(static_cast<Enum>(value)) == name) return static_cast<Enum>(value);
    // Matching is exact, so "calibration" does not find "Calibration".
    return std::nullopt;
}

}  // namespace

void GameStateOnStart::OnStart() {
    if (!mode.empty()) {
        if (auto parsed = ParseName<GameManager::GameMode>(mode, static_cast<int>(GameManager::GameMode::Team)))
            GameManager::SetGameMode(*parsed);
        else
            Engine::Log::Error("GameStateOnStart: no game mode '", mode, "'");
    }
    if (!bodyMode.empty()) {
        if (auto parsed = ParseName<GameManager::BodyMode>(bodyMode, static_cast<int>(GameManager::BodyMode::ArmsOnly)))
            GameManager::SetBodyMode(*parsed);
        else
            Engine::Log::Error("GameStateOnStart: no body mode '", bodyMode, "'");
    }
    if (state.empty()) return;
    if (auto parsed = ParseName<GameManager::GameState>(state, static_cast<int>(GameManager::GameState::SongSelection)))
        GameManager::SetGameState(*parsed);
    else
        Engine::Log::Error("GameStateOnStart: no game state '", state, "'");
}

}  // namespace Kinetra::Testing::DebugView

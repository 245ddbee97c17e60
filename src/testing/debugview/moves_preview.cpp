/*
 * Runs one song from the scene's settings and tallies its hits and misses per player. OnStart sets
 * the shared game state, picks and loads the song, subscribes to the result events and only then
 * starts the moves and the music. Each event goes through Report, which counts, logs and refreshes
 * the status text. OnTeardown reverses what outlives the component, with listening_ and playing_
 * telling it how far OnStart got.
 */
#include "testing/debugview/moves_preview.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_configuration.h"
#include "core/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/world.h"
#include "gameplay/data/move_state.h"
#include "gameplay/data/song_data.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/song_preview.h"

namespace Kinetra::Testing::DebugView {
namespace {

using Core::GameManager;
using Gameplay::GameDifficulty;

// Looks a name up by trying the values 0..last in turn; gives nullopt when none matches exactly.
template <typename Enum>
std::optional<Enum> ParseName(std::string_view name, int last) {
    for (int value = 0; value <= last; ++value)
        if (Core::ToString(static_cast<Enum>(value)) == name) return static_cast<Enum>(value);
    return std::nullopt;
}

// The table is indexed by the enum's value, so its order must follow UIPointType; a value outside
// 0..3 gives "?".
const char* LimbName(Core::BodyTracking::UIPointType limb) {
    static constexpr const char* names[] = {"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
    const int index = static_cast<int>(limb);
    return index >= 0 && index < 4 ? names[index] : "?";
}

// `field` only tells the log which setting was wrong. The comparison is exact, so "hard" logs an
// error and plays Easy.
GameDifficulty ParseDifficulty(const std::string& name, const char* field) {
    if (name == "Easy") return GameDifficulty::Easy;
    if (name == "Hard") return GameDifficulty::Hard;
    Engine::Log::Error("Moves preview: ", field, " '", name, "' is neither Easy nor Hard; Easy is used");
    return GameDifficulty::Easy;
}

// Null while there is no audio system, so callers test the result before using it.
Engine::Audio::MusicEventPlayer* MusicPlayer() {
    return Engine::Audio::AudioSystem::HasCurrent() ? &Engine::Audio::AudioSystem::Current().MusicPlayer() : nullptr;
}

}  // namespace

void MovesPreview::OnStart() {
    if (const auto parsed = ParseName<GameManager::GameMode>(mode, static_cast<int>(GameManager::GameMode::Team)))
        GameManager::SetGameMode(*parsed);
    else
        Engine::Log::Error("Moves preview: unknown mode '", mode, "'");
    if (const auto parsed = ParseName<GameManager::BodyMode>(bodyMode, static_cast<int>(GameManager::BodyMode::ArmsOnly)))
        GameManager::SetBodyMode(*parsed);
    else
        Engine::Log::Error("Moves preview: unknown body mode '", bodyMode, "'");
    // Tracking runs from song selection on; the fixed band sets stand in for calibration.
    GameManager::SetGameState(GameManager::GameState::SongSelection);
    Core::Calibration::ColorBandDetectionManager::ForceColorAssignment();
    if (showGrid) Gameplay::GridManager::SetMoveGridVisibility(true);
    // Set before StartGameplay so the run's first moves are covered too.
    if (autoComplete) {
        Gameplay::MoveManager::SetAutoCompleteMoves(0, true);
        Gameplay::MoveManager::SetAutoCompleteMoves(1, true);
    }

    const std::string& songID = Gameplay::GameplayConfiguration::currentSongID;
    const Gameplay::SongData* song = Gameplay::SongPreview::ChooseSong(Gameplay::SongDataCollection::Shipped(), songID);
    Engine::Audio::MusicEventPlayer* player = MusicPlayer();
    // moveManager is only tested here, as the calls below are static. Returning leaves the mode,
    // state and band sets as set above, but nothing is subscribed or playing yet.
    if (!song || !player || !moveManager) {
        Engine::Log::Error("Moves preview: ", !song ? "no song '" + songID + "'" : !player ? std::string("no sound") : std::string("no move manager"));
        return;
    }
    // A choreography that fails to load ends the preview with a log line instead of letting the
    // exception leave OnStart.
    try {
        player->Load(song->songChoreography);
    } catch (const std::exception& error) {
        Engine::Log::Error("Moves preview: ", error.what());
        return;
    }
    // Writes the chosen song back as the current one, by the last part of its folder path: a
    // folder "songs/abc" gives "abc".
    Gameplay::GameplayConfiguration::currentSongID = song->folder.filename().string();
    // Subscribed before the run starts so no early result is lost. The handlers capture `this`, so
    // OnTeardown must remove them before the component goes.
    scoredToken_ = Gameplay::MoveResults::playerScored.Subscribe([this](int p, Gameplay::BaseMove<>& move) { Report("scored", p, move); });
    missedToken_ = Gameplay::MoveResults::playerMissed.Subscribe([this](int p, Gameplay::BaseMove<>& move) { Report("missed", p, move); });
    listening_ = true;
    Gameplay::MoveManager::SetPlayer1Difficulty(ParseDifficulty(p1Difficulty, "p1Difficulty"));
    Gameplay::MoveManager::SetPlayer2Difficulty(ParseDifficulty(p2Difficulty, "p2Difficulty"));
    Gameplay::MoveManager::StartGameplay();
    player->Seek(0);
    player->Play();
    playing_ = true;
    Engine::Log::Info("Moves preview: \"", song->displayName, "\" in ", mode, ", ", bodyMode);
    ShowStatus();
}

void MovesPreview::Report(const char* what, int player, Gameplay::BaseMove<>& move) {
    // The first letter of `what` picks the tally: "scored" counts in scored_, anything else in
    // missed_. A player index other than 0 or 1 is logged but not counted.
    if (player == 0 || player == 1) ++(what[0] == 's' ? scored_ : missed_)[player];
    const auto* data = move.moveRef.get();
    const double seconds = GetWorld().Time().time;
    char text[160];
    // Players are logged from 1, so index 0 reads "player 1". A move without data is written as
    // "move", limb "?" and cell -1,-1; text beyond the buffer is cut off.
    std::snprintf(text, sizeof text, "Moves preview: player %d %s a %s (%s, cell %d,%d) at %.2f s", player + 1, what,
                  data ? std::string(Gameplay::ToString(data->type)).c_str() : "move",
                  data ? LimbName(data->limb) : "?", data ? data->position.x : -1,
                  data ? data->position.y : -1, seconds);
    Engine::Log::Info(text);
    ShowStatus();
}

void MovesPreview::ShowStatus() {
    if (!statusText) return;
    std::string text = "P1  " + std::to_string(scored_[0]) + " hit  " + std::to_string(missed_[0]) + " missed";
    // Player 2's tally is left out in Solo.
    if (GameManager::CurrentGameMode() != GameManager::GameMode::Solo)
        text += "      P2  " + std::to_string(scored_[1]) + " hit  " + std::to_string(missed_[1]) + " missed";
    statusText->text = text;
}

void MovesPreview::OnTeardown() {
    if (listening_) {
        Gameplay::MoveResults::playerScored.Unsubscribe(scoredToken_);
        Gameplay::MoveResults::playerMissed.Unsubscribe(missedToken_);
        listening_ = false;
    }
    // The player is fetched again rather than kept, since the audio system may be gone by
    // teardown.
    if (playing_)
        if (auto* player = MusicPlayer()) player->Pause();
    playing_ = false;
    // Switched off whatever autoComplete says, because the setting is held outside this component
    // and would carry over into the next scene.
    Gameplay::MoveManager::SetAutoCompleteMoves(0, false);
    Gameplay::MoveManager::SetAutoCompleteMoves(1, false);
}

}  // namespace Kinetra::Testing::DebugView

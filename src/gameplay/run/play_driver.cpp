/*
 * Parses the command-line choices and turns a pending request into a running song without the
 * selection screens. The two drivers take different paths: one applies mode and body once and
 * clears its request, the other keeps its request and goes through mode, rounds, bands, song,
 * music and difficulties, ending with the start of the run. A check that fails stores a message
 * and leaves before the run starts. Afterwards the play driver only forwards Enter to the results,
 * and at teardown it clears the auto-complete flags.
 */
#include "gameplay/run/play_driver.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "bands/calibration/color_band_detection_manager.h"
#include "core/team_mode_configuration.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/render/input.h"
#include "engine/world.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/song_lookup.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/gameplay_manager.h"
#include "gameplay/run/score_view_controller.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;

// tolower needs a value in the range of unsigned char; a negative char passed directly would be
// undefined behaviour.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr Engine::KeyCode EnterKey = '\r';

}  // namespace

GameManager::GameMode ParsePlayMode(const std::string& text) {
    const std::string name = Lower(text);
    if (name == "solo") return GameManager::GameMode::Solo;
    if (name == "versus") return GameManager::GameMode::Versus;
    if (name == "team") return GameManager::GameMode::Team;
    throw std::invalid_argument("--mode: '" + text + "' is not one of solo, versus, team");
}

GameDifficulty ParsePlayDifficulty(const std::string& text) {
    const std::string name = Lower(text);
    if (name == "easy") return GameDifficulty::Easy;
    if (name == "hard") return GameDifficulty::Hard;
    throw std::invalid_argument("--difficulty: '" + text + "' is not one of easy, hard");
}

GameManager::BodyMode ParsePlayBody(const std::string& text) {
    const std::string name = Lower(text);
    if (name == "full") return GameManager::BodyMode::FullBody;
    if (name == "arms") return GameManager::BodyMode::ArmsOnly;
    throw std::invalid_argument("--body: '" + text + "' is not one of full, arms");
}

// The match is exact, so "1, 2" with a space throws. Both flags are cleared first, so after a
// throw neither player is set.
void ParseAutoComplete(const std::string& text, bool (&players)[2]) {
    players[0] = players[1] = false;
    if (text == "1") players[0] = true;
    else if (text == "2") players[1] = true;
    else if (text == "1,2" || text == "2,1") players[0] = players[1] = true;
    else throw std::invalid_argument("--auto-complete: '" + text + "' is not one of 1, 2, 1,2");
}

void SceneModeDriver::OnStart() {
    if (!sceneModeRequest) return;
    // Copied first because the reset destroys the request; a later scene then finds none and
    // changes nothing.
    const SceneModeRequest asked = *sceneModeRequest;
    sceneModeRequest.reset();
    if (asked.mode) GameManager::SetGameMode(*asked.mode);
    if (asked.body) GameManager::SetBodyMode(*asked.body);
    Core::Calibration::ColorBandDetectionManager::ForceColorAssignment();
    Engine::Log::Info("Scene started in ", Core::ToString(GameManager::CurrentGameMode()), ", ",
                      Core::ToString(GameManager::CurrentBodyMode()), " with the fixed band sets");
}

void PlayDriver::Fail(const std::string& message) {
    failure = message;
    Engine::Log::Error("Play: ", message);
}

void PlayDriver::OnStart() {
    if (!request || started_) return;
    // Set before any step can fail, so a failed start is not tried again by this component.
    started_ = true;
    const PlayRequest& asked = *request;
    // A new mode means new players: after calibration they are the calibrated ones and stay.
    if (!asked.calibrated) {
        GameManager::SetGameMode(asked.mode);
        GameManager::SetBodyMode(asked.body);
    }
    GameManager::SetGameState(GameManager::GameState::SongSelection);
    // Zero rounds counts as no match set up; a match already set keeps its rounds.
    if (asked.mode == GameManager::GameMode::Team && TeamModeConfiguration::totalRounds == 0) {
        TeamModeConfiguration::totalRounds = TeamModeConfiguration::GetRoundsByPlayerCount(TeamModeConfiguration::MinPlayers);
        Engine::Log::Warning("Play: no team match set up; playing a match of ", TeamModeConfiguration::totalRounds, " rounds");
    }
    if (!asked.calibrated) Core::Calibration::ColorBandDetectionManager::ForceColorAssignment();

    // Failures up to the length check return before the song id and difficulties are stored, but
    // the game state set above stays changed.
    const SongData* song = FindSong(asked.song);
    if (!song) return Fail("no song '" + asked.song + "'");
    if (!Engine::Audio::AudioSystem::HasCurrent()) return Fail("no sound: the song cannot play");
    auto& player = Engine::Audio::AudioSystem::Current().MusicPlayer();
    try {
        // The length checked below is that of the loaded song, so loading comes first; a standard
        // exception becomes the failure message.
        player.Load(song->songChoreography);
    } catch (const std::exception& error) {
        return Fail("the song '" + asked.song + "' does not load: " + error.what());
    }
    if (player.LengthSeconds() <= 0) return Fail("the song '" + asked.song + "' has no audio");
    song->WarnIfAudioIsShort(player.LengthSeconds());
    GameplayConfiguration::currentSongID = song->guid;
    GameplayConfiguration::player1Difficulty = asked.difficulty;
    GameplayConfiguration::player2Difficulty = asked.difficulty;
    MoveManager::SetAutoCompleteMoves(0, asked.autoComplete[0]);
    MoveManager::SetAutoCompleteMoves(1, asked.autoComplete[1]);
    if (!MoveManager::HasInstance()) return Fail("the scene has no move manager");
    MoveManager::SetPlayer1Difficulty(asked.difficulty);
    MoveManager::SetPlayer2Difficulty(asked.difficulty);
    Engine::Log::Info("Play: \"", song->displayName, "\" in ", Core::ToString(asked.mode), ", ",
                      Core::ToString(asked.body), ", ", asked.difficulty == GameDifficulty::Hard ? "Hard" : "Easy");
    // Comes last so that song, difficulties and auto-complete are in place when the run begins.
    MoveManager::StartGameplay();
}

void PlayDriver::OnUpdate() {
    if (!Engine::Input::GetKeyDown(EnterKey)) return;
    // Looked up on each press instead of being kept, so Enter does nothing while the scene has no
    // results.
    if (auto* results = GetWorld().FindFirst<ScoreViewController>()) results->PressFocusedButton();
}

// Clears both players whatever the request asked for, so auto-complete does not carry over into a
// later run.
void PlayDriver::OnTeardown() {
    MoveManager::SetAutoCompleteMoves(0, false);
    MoveManager::SetAutoCompleteMoves(1, false);
}

}  // namespace Kinetra::Gameplay

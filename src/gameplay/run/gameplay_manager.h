// The run of one song, from the countdown to the results: shows the countdown and "Go", starts the
// music, carries out the song's game instructions (switch sides, cash grab, twisted phase, recording,
// end of play), pauses, resumes and restarts, guards the end with a backup timer, routes every scored
// and missed move to its player's counters, and at the end reports the game, submits high scores,
// counts team wins and starts the results.
//
// It starts disabled in the gameplay scene; the move manager enables it when the run starts.
//
// Rules it keeps beyond the obvious:
// - From EndGameplay on, move reports change nothing: what was stored and reported is what shows.
// - Pause, resume and restart do not nest: a handler that calls one of them while another runs does
//   nothing (and never blocks).
// - Resume acts only when paused; there is one backup timer, stopped before a new one starts.
// - The music player outlives the scene: the instruction handler goes at disable, the song is paused
//   at teardown.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "core/game_configuration.h"
#include "core/team_mode_configuration.h"
#include "engine/audio/event_dispatcher.h"
#include "engine/audio/track_event.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/effects.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "gameplay/data/move_data.h"
#include "gameplay/data/player_scoring_data.h"
#include "gameplay/moves/player_events.h"
#include "players/proximity_warning_manager.h"
#include "services/analytics/game_events.h"
#include "toolkit/memory/scene_singleton.h"

namespace Engine::Audio {
class MusicEventPlayer;
}

namespace Kinetra::Gameplay {

class ScoreViewController;
class PlayerScoreViewController;
class PlayerFrameController;

class GameplayManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<GameplayManager>, public GameplayRun {
public:
    using PlayerScoringData = Data::PlayerScoringData;

    static inline PlayerScoredEvent& playerScored = MoveResults::playerScored;
    static inline PlayerMissedEvent& playerMissed = MoveResults::playerMissed;
    // Raised at the end of play (after the results started).
    static inline Engine::Event<> OnSongFinished;

    float timeToStartGameplay = 4.0f;
    int defaultTwistedModeGridOffset = 5;
    int handsOnlyTwistedModeGridOffset = 4;
    Engine::Live<Engine::Node> backgroundUi;
    Engine::Live<ScoreViewController> scoreViewController;
    Engine::Live<PlayerScoreViewController> p1PlayerScoreViewController;
    Engine::Live<PlayerScoreViewController> p2PlayerScoreViewController;
    Engine::Live<Engine::FrameSequencePlayer> countdownSequence;
    Engine::Live<Engine::Node> localizedGoText;
    Engine::Live<Engine::FrameSequencePlayer> switchSidesPrompt;
    Engine::Live<Engine::FrameSequencePlayer> kinetraTimePrompt;
    Engine::Live<Engine::FrameSequencePlayer> bonusPrompt;
    Engine::Live<Engine::Node> switchSidesLocalizedPrompt;
    Engine::Live<Engine::Node> kinetraTimeLocalizedPrompt;
    Engine::Live<Engine::Node> bonusLocalizedPrompt;
    Engine::Live<Engine::Node> confettiVignette;
    Engine::Live<Engine::Node> confettiParticles;
    Engine::Live<Engine::Node> confettiLightning;
    Engine::Live<PlayerFrameController> playerFrameController;
    Engine::Live<Engine::Node> backButton;
    Engine::Live<Engine::Node> pauseButton;
    Engine::Live<Engine::Node> pauseMenu;
    Engine::Live<Engine::Node> resumeButton;
    Engine::Live<Engine::Node> restartSongButton;
    Engine::Live<Engine::Node> mainMenuButton;
    Engine::Live<Engine::Node> mainMenuModal;
    // The distance call-outs; laid out again on every change of sides.
    Engine::Live<Core::Player::ProximityWarningManager> proximityWarningManager;

    PlayerScoringData p1ScoringData;
    PlayerScoringData p2ScoringData;
    bool p1IsHighScore = false;
    bool p2IsHighScore = false;
    bool gameplayEnding = false;
    bool wasMusicPlaying = false;
    bool isPaused = false;
    Engine::RoutineHandle backupGameplayEnder;
    std::string gameGuid;

    // Before enabling: take the instructions and music from this player instead of the audio
    // system's (tests). The caller keeps it alive past this manager.
    void UsePlayer(Engine::Audio::MusicEventPlayer& player) { player_ = &player; }

    static PlayerFrameController* PlayerFrames();
    int TwistedModeGridColumnOffset() const;
    // The music as the run sees it (tests stand in for the player through these).
    virtual double SongLength();
    virtual double SongProgessInSeconds();
    virtual bool MusicIsPlaying();
    double BackupGameplayEndTimerLength() { return SongLength() - SongProgessInSeconds(); }
    const std::string& GameGuid() const { return gameGuid; }
    // Not paused, in Play, music playing.
    bool CanPause();
    // Whether a backup timer is running (tests).
    bool BackupTimerRunning() const { return backupGameplayEnder.IsRunning(); }

    void OnPauseButtonHit();
    void OnResumeButtonHit();
    void OnRestartButtonHit();
    // Escape: pauses when it can, resumes when paused.
    void TogglePause();
    void OnShowPauseScreenMainMenuModal(bool visible);
    void PauseScreenMainMenuConfirmed();
    void HideEndGameScreen();
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationPause(bool paused);
    void OnAudioInterrupt();

    void OnGameInstructionReceived(const Engine::Audio::TrackEvent& event);
    void OnPlayerScored(int playerIndex, BaseMove<>& move);
    void OnPlayerMissed(int playerIndex, BaseMove<>& move);
    void EndGameplay();

    void OnEnable() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("timeToStartGameplay", &GameplayManager::timeToStartGameplay)
            .Field("defaultTwistedModeGridOffset", &GameplayManager::defaultTwistedModeGridOffset)
            .Field("handsOnlyTwistedModeGridOffset", &GameplayManager::handsOnlyTwistedModeGridOffset)
            .Field("backgroundUi", &GameplayManager::backgroundUi)
            .Field("scoreViewController", &GameplayManager::scoreViewController)
            .Field("p1PlayerScoreViewController", &GameplayManager::p1PlayerScoreViewController)
            .Field("p2PlayerScoreViewController", &GameplayManager::p2PlayerScoreViewController)
            .Field("countdownSequence", &GameplayManager::countdownSequence)
            .Field("localizedGoText", &GameplayManager::localizedGoText)
            .Field("switchSidesPrompt", &GameplayManager::switchSidesPrompt)
            .Field("kinetraTimePrompt", &GameplayManager::kinetraTimePrompt)
            .Field("bonusPrompt", &GameplayManager::bonusPrompt)
            .Field("switchSidesLocalizedPrompt", &GameplayManager::switchSidesLocalizedPrompt)
            .Field("kinetraTimeLocalizedPrompt", &GameplayManager::kinetraTimeLocalizedPrompt)
            .Field("bonusLocalizedPrompt", &GameplayManager::bonusLocalizedPrompt)
            .Field("confettiVignette", &GameplayManager::confettiVignette)
            .Field("confettiParticles", &GameplayManager::confettiParticles)
            .Field("confettiLightning", &GameplayManager::confettiLightning)
            .Field("playerFrameController", &GameplayManager::playerFrameController)
            .Field("backButton", &GameplayManager::backButton)
            .Field("pauseButton", &GameplayManager::pauseButton)
            .Field("pauseMenu", &GameplayManager::pauseMenu)
            .Field("resumeButton", &GameplayManager::resumeButton)
            .Field("restartSongButton", &GameplayManager::restartSongButton)
            .Field("mainMenuButton", &GameplayManager::mainMenuButton)
            .Field("mainMenuModal", &GameplayManager::mainMenuModal)
            .Field("proximityWarningManager", &GameplayManager::proximityWarningManager)
            .Method("OnPauseButtonHit", &GameplayManager::OnPauseButtonHit)
            .Method("OnResumeButtonHit", &GameplayManager::OnResumeButtonHit)
            .Method("OnRestartButtonHit", &GameplayManager::OnRestartButtonHit)
            .Method("OnShowPauseScreenMainMenuModal", &GameplayManager::OnShowPauseScreenMainMenuModal)
            .Method("PauseScreenMainMenuConfirmed", &GameplayManager::PauseScreenMainMenuConfirmed)
            .Method("HideEndGameScreen", &GameplayManager::HideEndGameScreen);
    }

protected:
    virtual void PlayMusicFromStart();
    virtual void PauseMusic();
    virtual void ResumeMusic();
    // Player 1's total (and in Versus player 2's) into the song's table; never in Team.
    virtual void SubmitHighScores();

private:
    // Runs `change` unless another pause, resume or restart is running (then nothing happens).
    template <typename Change> void WithPausedLock(Change&& change);
    Engine::Audio::MusicEventPlayer* Player();
    Engine::Routine StartGameplay();
    Engine::Routine ShowLocalizedGoText();
    Engine::Routine EndAfter(double seconds);
    Engine::Routine PlaySwitchSidesAnimationLater(bool swap);
    void StartBackupTimer(double seconds);
    void StopBackupTimer();
    void Initialize();
    void Shutdown();
    void ChangeSides(bool swap);
    void ShowCallout(Engine::FrameSequencePlayer* prompt, Engine::Node* localized);
    Analytics::GameFacts GameFacts() const;
    void ReportGameStart();
    void ReportGameEnd();
    PlayerScoringData& ScoringOf(int playerIndex) { return playerIndex == 0 ? p1ScoringData : p2ScoringData; }

    Engine::Audio::MusicEventPlayer* player_ = nullptr;
    Engine::Audio::EventHandlerToken instructionToken_{};
    bool instructionRegistered_ = false;
    Engine::EventToken scoredToken_ = 0, missedToken_ = 0, interruptToken_ = 0, focusToken_ = 0, minimizeToken_ = 0;
    bool subscribed_ = false;
    bool musicStarted_ = false;
    std::atomic<bool> pauseChangeRunning_{false};
    Engine::RoutineHandle startRoutine_;
    bool unknownInstructionLogged_ = false;
};

// The counter a move result goes to: by the move's kind (swipes by form), or the minigame in the
// cash grab.
void RecordMoveResult(Data::PlayerScoringData& scoring, const Data::MoveData& move, GameplayModifier modifier, bool hit);

}  // namespace Kinetra::Gameplay

/*
 * Runs a song from countdown to score screen. Enabling resets the state, subscribes to events and
 * starts a routine that counts down, starts the music and arms a backup timer. From then on,
 * instructions on the song's track switch the gameplay modifier, callouts and grids, while hits
 * and misses are booked under the modifier of the moment. Pause, resume and restart share one
 * non-blocking lock and must keep music, moves, timer and game state in step. Either the end
 * instruction or the backup timer reaches EndGameplay, and gameplayEnding lets the first one
 * through.
 */
#include "gameplay/run/gameplay_manager.h"

#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "core/player_warnings_manager.h"
#include "media/recording/video_recording.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/input.h"
#include "engine/world.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/song_lookup.h"
#include "gameplay/data/track_names.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/base_move.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/player_frame_controller.h"
#include "gameplay/run/player_score_view_controller.h"
#include "gameplay/run/score_view_controller.h"
#include "media/sfx/audio_interrupt_handler.h"
#include "media/sfx/gameplay_sfx_manager.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/player_manager.h"
#include "services/analytics/game_events.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "core/scene_loader.h"
#include "toolkit/memory/guid.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;
using Data::GlobalGameInstructionEventNames;
using UI::PointRendering::PlayerRenderingMode;
using UI::PointRendering::RenderTrackedPlayers;

bool IsTwoPlayerMode() {
    const auto mode = GameManager::CurrentGameMode();
    return mode == GameManager::GameMode::Versus || mode == GameManager::GameMode::Team;
}

void PlayUiSound(SFX::UiSoundType sound) {
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(sound);
}

SFX::GameplaySfxManager* GameplaySounds() {
    return SFX::GameplaySfxManager::HasInstance() ? SFX::GameplaySfxManager::Instance() : nullptr;
}

void SetRenderingMode(PlayerRenderingMode mode) { RenderTrackedPlayers::SetRenderingMode(mode, -1); }

void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

GridManager* Grids() { return GridManager::HasInstance() ? GridManager::Instance() : nullptr; }

bool IsCurvedSwipe(const Data::MoveData& move) {
    if (move.payload.empty()) return false;
    // Exceptions are switched off, so malformed JSON yields a discarded value that fails the
    // object test below. Such a swipe counts as straight, as does one whose flag is missing or is
    // not a boolean, for example the number 1.
    const auto json = nlohmann::json::parse(move.payload, nullptr, false);
    if (!json.is_object()) return false;
    const auto found = json.find("isCurvedSwipe");
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

// Books one result in one scoring category. The modifier takes precedence over the move type: a
// clap hit during CashGrab counts as a minigame hit and leaves the clap figures untouched. A type
// without a case is logged and changes no score.
void RecordMoveResult(Data::PlayerScoringData& scoring, const Data::MoveData& move, GameplayModifier modifier, bool hit) {
    if (modifier == GameplayModifier::CashGrab) return hit ? scoring.OnMinigameHit() : scoring.OnMinigameMissed();
    switch (move.type) {
    case MoveType::TOUCH: return hit ? scoring.OnSpotHit() : scoring.OnSpotMissed();
    case MoveType::SWIPE:
        if (IsCurvedSwipe(move)) return hit ? scoring.OnCurvedSwipeHit() : scoring.OnCurvedSwipeMissed();
        return hit ? scoring.OnStraightSwipeHit() : scoring.OnStraightSwipeMissed();
    case MoveType::CLAP: return hit ? scoring.OnClapHit() : scoring.OnClapMissed();
    case MoveType::POSE: return hit ? scoring.OnPoseHit() : scoring.OnPoseMissed();
    }
    Engine::Log::Error("No implementation for ", static_cast<int>(move.type));
}

PlayerFrameController* GameplayManager::PlayerFrames() {
    return HasInstance() ? Instance()->playerFrameController.Get() : nullptr;
}

int GameplayManager::TwistedModeGridColumnOffset() const {
    return GameManager::IsArmsOnly() ? handsOnlyTwistedModeGridOffset : defaultTwistedModeGridOffset;
}

// An explicitly set player_ wins over the audio system's music player. The result is null when
// neither exists, so callers have to test it.
Engine::Audio::MusicEventPlayer* GameplayManager::Player() {
    if (player_) return player_;
    return Engine::Audio::AudioSystem::HasCurrent() ? &Engine::Audio::AudioSystem::Current().MusicPlayer() : nullptr;
}

double GameplayManager::SongLength() {
    auto* player = Player();
    return player ? player->LengthSeconds() : 0.0;
}

double GameplayManager::SongProgessInSeconds() {
    auto* player = Player();
    // The rate is a divisor, so a player without a valid one reports position 0. Otherwise 72000
    // samples at 48000 per second give 1.5 s; the cast to double keeps the fraction.
    if (!player || player->SampleRate() <= 0) return 0.0;
    return static_cast<double>(player->SampleTime()) / player->SampleRate();
}

bool GameplayManager::MusicIsPlaying() {
    auto* player = Player();
    return player && player->IsPlaying();
}

void GameplayManager::PlayMusicFromStart() {
    auto* player = Player();
    if (!player) return Engine::Log::Error("Gameplay: no music player; the song cannot play");
    // Rewinds before playing, so a restarted run does not continue from where the previous one was
    // paused.
    player->Seek(0);
    player->Play();
}

void GameplayManager::PauseMusic() {
    if (auto* player = Player()) player->Pause();
}

void GameplayManager::ResumeMusic() {
    if (auto* player = Player()) player->Play();
}

// Gate for the pause button, focus loss, minimizing and audio interrupts alike. Since the music
// has to be playing, a pause request during the countdown is ignored, and so is a second request
// while already paused.
bool GameplayManager::CanPause() {
    return !isPaused && GameManager::CurrentGameState() == GameManager::GameState::Play && MusicIsPlaying();
}

void GameplayManager::OnEnable() {
    Initialize();
    startRoutine_ = StartRoutine(StartGameplay());
}

// Runs on each enable but not on a restart, which resets what it needs itself. The two flags keep
// a repeated enable from registering the same handlers again.
void GameplayManager::Initialize() {
    SetActive(backButton, true);
    p1ScoringData = {};
    p2ScoringData = {};
    p1IsHighScore = p2IsHighScore = false;
    if (!subscribed_) {
        scoredToken_ = playerScored.Subscribe([this](int player, BaseMove<>& move) { OnPlayerScored(player, move); });
        missedToken_ = playerMissed.Subscribe([this](int player, BaseMove<>& move) { OnPlayerMissed(player, move); });
        interruptToken_ = Utility::AudioInterruptHandler::onInterrupt.Subscribe([this] { OnAudioInterrupt(); });
        focusToken_ = Engine::Input::OnApplicationFocus().Subscribe([this](bool focus) { OnApplicationFocus(focus); });
        minimizeToken_ = Engine::Input::OnApplicationPause().Subscribe([this](bool paused) { OnApplicationPause(paused); });
        subscribed_ = true;
    }
    // Registration is skipped while there is no music player, and the flag then stays false so
    // that a later enable can try again. The track depends on the body mode at this moment.
    if (auto* player = Player(); player && !instructionRegistered_) {
        const std::string track(GameManager::IsArmsOnly() ? Data::GlobalEventTrackNames::GameInstructionsHandsOnly
                                                          : Data::GlobalEventTrackNames::GameInstructions);
        if (!player->FindTrack(track))
            Engine::Log::Warning("Gameplay: the song has no instruction track \"", track, "\"; the backup timer ends the run");
        instructionToken_ = player->RegisterHandler(track, [this](const Engine::Audio::TrackEvent& event) { OnGameInstructionReceived(event); });
        instructionRegistered_ = true;
    }
    SetActive(backgroundUi, false);
    // Counting here rather than in StartGameplay means that restarting a song does not advance the
    // team round.
    if (GameManager::CurrentGameMode() == GameManager::GameMode::Team) ++TeamModeConfiguration::currentRound;
    gameplayEnding = false;
    isPaused = false;
    musicStarted_ = false;
}

// Countdown first, then music. The pause button stays hidden until the wait is over, and a restart
// runs this same routine again from the top.
Engine::Routine GameplayManager::StartGameplay() {
    if (playerFrameController) playerFrameController->EnablePlayerFrames(GameManager::CurrentGameMode() != GameManager::GameMode::Solo);
    SetActive(backButton, false);
    SetActive(pauseButton, false);
    if (countdownSequence) {
        countdownSequence->GetNode().SetActive(true);
        countdownSequence->ShowFrame(0);
        countdownSequence->Play();
    }
    // Runs alongside this routine, so its delays count from the start of the countdown and do not
    // hold up the music.
    StartRoutine(ShowLocalizedGoText());
    PlayUiSound(SFX::UiSoundType::Countdown);
    SetRenderingMode(RenderTrackedPlayers::GetRenderingModeToMatchBodyMode());
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(true);
    // Has to precede the start report, which includes the warning counts.
    Core::PlayerWarningsManager::ResetCounters();
    ReportGameStart();
    co_await Engine::Wait::Seconds(timeToStartGameplay);
    if (countdownSequence) countdownSequence->GetNode().SetActive(false);
    SetActive(pauseButton, true);
    PlayMusicFromStart();
    // Tells OnTeardown that this run has started the music and must pause it when the scene goes.
    musicStarted_ = true;
    Engine::Log::Info("Gameplay: music started (", SongLength(), " s)");
    // The timer starts together with the music, so a 180 s song ends about 180 s from here even if
    // no end instruction arrives. Without a music player the length is 0 and so is the wait.
    StartBackupTimer(SongLength());
}

Engine::Routine GameplayManager::ShowLocalizedGoText() {
    // The text is visible from 3.0 s to 3.75 s after the routine starts.
    co_await Engine::Wait::Seconds(3.0);
    SetActive(localizedGoText, true);
    co_await Engine::Wait::Seconds(0.75);
    SetActive(localizedGoText, false);
}

Engine::Routine GameplayManager::EndAfter(double seconds) {
    co_await Engine::Wait::Seconds(seconds);
    EndGameplay();
}

void GameplayManager::StartBackupTimer(double seconds) {
    // Stopping the previous timer first keeps at most one running; a leftover one would end the
    // game too early.
    StopBackupTimer();
    backupGameplayEnder = StartRoutine(EndAfter(seconds));
}

void GameplayManager::StopBackupTimer() {
    if (backupGameplayEnder.IsRunning()) StopRoutine(backupGameplayEnder);
    backupGameplayEnder = {};
}

// Runs the change unless another one is in progress. exchange returns the old value, so the caller
// that finds true gives up instead of waiting; this also means that a change must not call another
// locked operation and expect it to run.
template <typename Change>
void GameplayManager::WithPausedLock(Change&& change) {
    if (pauseChangeRunning_.exchange(true)) {
        Engine::Log::Warning("Gameplay: pause, resume or restart asked while another runs; ignored");
        return;
    }
    // The destructor clears the flag on leaving the scope, including when the change returns early
    // or throws, so later requests are not locked out.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag.store(false); }
    } release{pauseChangeRunning_};
    change();
}

void GameplayManager::OnPauseButtonHit() {
    if (!CanPause()) return;
    WithPausedLock([this] {
        // CanPause was evaluated before the lock was taken, so the flag is tested again now that
        // no other change can be running.
        if (isPaused) return;
        isPaused = true;
        // Read before the music is paused, because afterwards it would be false and resume would
        // leave the song silent.
        wasMusicPlaying = MusicIsPlaying();
        if (wasMusicPlaying) PauseMusic();
        PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
        SetRenderingMode(PlayerRenderingMode::None);
        SetActive(pauseButton, false);
        SetActive(pauseMenu, true);
        MoveManager::SetActiveMovesPaused(true);
        Core::PlayerWarningsManager::SetPlayerWarningsAvailable(false);
        // Time spent in the pause menu must not count towards the end of the song; resume arms a
        // new timer.
        StopBackupTimer();
        GameManager::SetGameState(GameManager::GameState::Paused);
    });
}

void GameplayManager::OnResumeButtonHit() {
    WithPausedLock([this] {
        // A resume while playing would start a second timer and end a restarted run early.
        if (!isPaused) return;
        PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
        if (wasMusicPlaying) ResumeMusic();
        SetActive(pauseButton, true);
        SetActive(pauseMenu, false);
        MoveManager::SetActiveMovesPaused(false);
        Core::PlayerWarningsManager::SetPlayerWarningsAvailable(true);
        SetRenderingMode(RenderTrackedPlayers::GetRenderingModeToMatchBodyMode());
        // Pausing stopped the old timer, so the run needs a new one to end without an end
        // instruction.
        StartBackupTimer(BackupGameplayEndTimerLength());
        GameManager::SetGameState(GameManager::GameState::Play);
        isPaused = false;
    });
}

// Takes the run back to its countdown, from the pause menu or from play. Whatever a section may
// have changed has to be undone here, since StartGameplay does not reset scores, modifier or
// grids. Once the game is ending, the request is ignored.
void GameplayManager::OnRestartButtonHit() {
    WithPausedLock([this] {
        if (gameplayEnding) return;
        GameManager::SetGameState(GameManager::GameState::Play);
        MoveManager::ClearAllMoves();
        p1ScoringData = {};
        p2ScoringData = {};
        // A restart in the middle of CashGrab would otherwise book the new run's first hits as
        // minigame hits.
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        if (auto* grids = Grids()) grids->SetGridsToHomePosition(false);
        if (playerFrameController) playerFrameController->ResetPlayerFrames();
        if (proximityWarningManager) proximityWarningManager->SetUpWarnings(false);
        Core::PlayerWarningsManager::ResetCounters();
        // Callouts may be caught mid-animation, so they are stopped and rewound before being
        // hidden.
        for (auto* prompt : {switchSidesPrompt.Get(), kinetraTimePrompt.Get(), bonusPrompt.Get()})
            if (prompt) {
                prompt->Stop();
                prompt->ShowFrame(0);
                prompt->GetNode().SetActive(false);
            }
        for (const auto* node : {&switchSidesLocalizedPrompt, &kinetraTimeLocalizedPrompt, &bonusLocalizedPrompt,
                                 &confettiVignette, &confettiParticles, &confettiLightning})
            SetActive(*node, false);
        SetActive(pauseMenu, false);
        // The old timer must go before the new countdown begins, or it could end the new run
        // early.
        StopBackupTimer();
        PauseMusic();
        isPaused = false;
        musicStarted_ = false;
        PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
        // Stops a start routine that may still be waiting, so that two of them cannot each start
        // the music and a timer.
        StopRoutine(startRoutine_);
        startRoutine_ = StartRoutine(StartGameplay());
    });
}

void GameplayManager::TogglePause() {
    if (isPaused) OnResumeButtonHit();
    else OnPauseButtonHit();
}

// The modal replaces the three pause menu buttons: they are hidden while it is visible and return
// when it is dismissed.
void GameplayManager::OnShowPauseScreenMainMenuModal(bool visible) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    SetRenderingMode(visible ? PlayerRenderingMode::None : PlayerRenderingMode::HandSelection);
    SetActive(resumeButton, !visible);
    SetActive(restartSongButton, !visible);
    SetActive(mainMenuButton, !visible);
    SetActive(mainMenuModal, visible);
}

void GameplayManager::PauseScreenMainMenuConfirmed() {
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
    // Undoes any side swap or grid overlap before the main menu is loaded.
    if (auto* grids = Grids()) grids->SetGridsToHomePosition(false);
    if (proximityWarningManager) proximityWarningManager->SetUpWarnings(false);
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(false);
    Core::SceneLoader::LoadMainMenuWithAutoloader(UI::Scenes::MainMenu::MainMenus::Main);
}

void GameplayManager::HideEndGameScreen() {
    SetActive(backgroundUi, false);
    if (p1PlayerScoreViewController) p1PlayerScoreViewController->GetNode().SetActive(false);
    if (IsTwoPlayerMode() && p2PlayerScoreViewController) p2PlayerScoreViewController->GetNode().SetActive(false);
}

void GameplayManager::OnApplicationFocus(bool hasFocus) {
    // Losing focus and being minimized can both be reported for one event. The first pauses the
    // game, and the second then fails CanPause. Regaining focus does not resume; the player has to
    // do that.
    if (!hasFocus && CanPause()) OnPauseButtonHit();
}

void GameplayManager::OnApplicationPause(bool paused) {
    if (paused && CanPause()) OnPauseButtonHit();
}

void GameplayManager::OnAudioInterrupt() {
    if (CanPause()) OnPauseButtonHit();
}

// English uses the animated sequence, other languages the localized node. English also falls back
// to the localized node when no sequence is assigned, and with neither nothing is shown.
void GameplayManager::ShowCallout(Engine::FrameSequencePlayer* prompt, Engine::Node* localized) {
    if (GameManager::IsInEnglish() && prompt) {
        prompt->GetNode().SetActive(true);
        prompt->ShowFrame(0);
        prompt->Play();
    } else if (localized) {
        localized->SetActive(true);
    }
}

Engine::Routine GameplayManager::PlaySwitchSidesAnimationLater(bool swap) {
    // Delays the frame animation by 1.5 s, while the callout sound and the grid change happen at
    // once.
    co_await Engine::Wait::Seconds(1.5);
    if (playerFrameController) playerFrameController->PlaySwitchSidesAnimation(swap);
}

// Serves both directions: true swaps the grids, warnings and frames at the start of the section,
// false brings them back at its end.
void GameplayManager::ChangeSides(bool swap) {
    if (auto* sounds = GameplaySounds()) sounds->PlaySwitchSidesCallout();
    if (auto* grids = Grids()) grids->SetGridsToHomePosition(swap);
    if (proximityWarningManager) proximityWarningManager->SetUpWarnings(swap);
    StartRoutine(PlaySwitchSidesAnimationLater(swap));
}

// Maps the text of a track event to an action. Side switching and twist need two players and leave
// the modifier alone in other modes, CashGrab works in each mode, and the recording instructions
// are skipped in Team mode. Empty text is ignored, and unknown text is logged the first time.
void GameplayManager::OnGameInstructionReceived(const Engine::Audio::TrackEvent& event) {
    const std::string& text = event.Text();
    if (text.empty()) return;
    const bool twoPlayers = IsTwoPlayerMode();
    const bool team = GameManager::CurrentGameMode() == GameManager::GameMode::Team;
    using Names = GlobalGameInstructionEventNames;
    if (text == Names::StartSwitchSides) {
        if (!twoPlayers) return;
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::SwitchSides);
        ShowCallout(switchSidesPrompt.Get(), switchSidesLocalizedPrompt.Get());
        ChangeSides(true);
    } else if (text == Names::EndSwitchSides) {
        if (!twoPlayers) return;
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        ShowCallout(switchSidesPrompt.Get(), switchSidesLocalizedPrompt.Get());
        ChangeSides(false);
    } else if (text == Names::StartCashGrab) {
        // From here on, results of any move type go to the minigame figures until the modifier
        // changes.
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::CashGrab);
        if (auto* sounds = GameplaySounds()) sounds->PlayBonusModeCallout();
        ShowCallout(bonusPrompt.Get(), bonusLocalizedPrompt.Get());
        if (GameManager::IsInEnglish()) SetActive(confettiLightning, true);
        SetActive(confettiVignette, true);
        SetActive(confettiParticles, true);
    } else if (text == Names::EndCashGrab) {
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        SetActive(confettiVignette, false);
        SetActive(confettiParticles, false);
        SetActive(confettiLightning, true);
    } else if (text == Names::StartTwisted) {
        if (!twoPlayers) return;
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Twist);
        ShowCallout(kinetraTimePrompt.Get(), kinetraTimeLocalizedPrompt.Get());
        if (auto* sounds = GameplaySounds()) sounds->PlayKinetraTimeCalloutStart();
        // The column offset differs between arms-only and full-body play. EndTwisted undoes the
        // overlap by sending the grids home.
        if (auto* grids = Grids()) grids->SetGridOverlapByColumn(TwistedModeGridColumnOffset());
        if (playerFrameController) playerFrameController->PlayKinetraTimeAnimation(true);
    } else if (text == Names::EndTwisted) {
        if (!twoPlayers) return;
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        if (auto* grids = Grids()) grids->SetGridsToHomePosition(false);
        if (playerFrameController) playerFrameController->PlayKinetraTimeAnimation(false);
        if (auto* sounds = GameplaySounds()) sounds->PlayKinetraTimeCalloutEnd();
    } else if (text == Names::StartRecording) {
        if (!team) VideoRecording::VideoRecording::Instance()->StartRecording();
    } else if (text == Names::PauseRecording) {
        if (!team) VideoRecording::VideoRecording::Instance()->PauseRecording();
    } else if (text == Names::StopRecording) {
        if (!team) VideoRecording::VideoRecording::Instance()->EndRecordingAndUpdatePath();
    } else if (text == Names::EndGameplay) {
        EndGameplay();
    } else if (!unknownInstructionLogged_) {
        unknownInstructionLogged_ = true;
        Engine::Log::Warning("Gameplay: unknown instruction \"", text, "\" ignored (further ones are not logged)");
    }
}

void GameplayManager::OnPlayerScored(int playerIndex, BaseMove<>& move) {
    // From the end on, the scores are what was stored and reported.
    if (gameplayEnding || !move.moveRef) return;
    // The modifier is read when the result arrives, so a move that appeared before CashGrab but is
    // hit during it counts for the minigame.
    RecordMoveResult(ScoringOf(playerIndex), *move.moveRef, GameplayConfiguration::CurrentGameplayModifier(), true);
}

void GameplayManager::OnPlayerMissed(int playerIndex, BaseMove<>& move) {
    if (gameplayEnding || !move.moveRef) return;
    RecordMoveResult(ScoringOf(playerIndex), *move.moveRef, GameplayConfiguration::CurrentGameplayModifier(), false);
}

void GameplayManager::EndGameplay() {
    // The end instruction and the backup timer can both get here. The flag is set at once, so
    // scores are submitted and reported a single time, and late hits or misses no longer change
    // them.
    if (gameplayEnding) return;
    gameplayEnding = true;
    StopBackupTimer();
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(false);
    GameManager::SetGameState(GameManager::GameState::Finished);
    SetActive(backgroundUi, true);
    SetActive(pauseButton, false);
    SetActive(pauseMenu, false);
    SetRenderingMode(PlayerRenderingMode::None);
    const auto mode = GameManager::CurrentGameMode();
    // Must run before the score views are configured and before the team winner is read, as both
    // use the data it works on.
    if (IsTwoPlayerMode()) PlayerScoringData::DetermineSectionWinners(p1ScoringData, p2ScoringData);
    // The service hears of the game before the scores are stored.
    ReportGameEnd();
    // Sets the high score flags, so it has to come before the score view takes p1IsHighScore
    // below. Team rounds are not entered.
    if (mode != GameManager::GameMode::Team) SubmitHighScores();
    if (p1PlayerScoreViewController) {
        p1PlayerScoreViewController->Configure(p1ScoringData);
        p1PlayerScoreViewController->GetNode().SetActive(true);
    }
    if (IsTwoPlayerMode() && p2PlayerScoreViewController) {
        p2PlayerScoreViewController->Configure(p2ScoringData);
        p2PlayerScoreViewController->GetNode().SetActive(true);
    }
    if (mode == GameManager::GameMode::Team) {
        // Both flags set means a tie. With player 1's flag alone the round goes to Team::One, and
        // otherwise to Team::Two.
        const Team winner = p1ScoringData.didWinOverall && p2ScoringData.didWinOverall ? Team::Tie
                            : p1ScoringData.didWinOverall                              ? Team::One
                                                                                       : Team::Two;
        TeamModeConfiguration::RecordRoundWinner(winner);
    }
    Engine::Log::Info("Gameplay: ended at ", SongProgessInSeconds(), " s of the song; player 1 ", p1ScoringData.TotalPercent(), "%",
                      IsTwoPlayerMode() ? ", player 2 " + std::to_string(p2ScoringData.TotalPercent()) + "%" : std::string());
    if (scoreViewController) {
        // Handed over before the node is activated and the first phase starts, so the view has the
        // flag from the outset.
        scoreViewController->p1IsHighScore = p1IsHighScore;
        scoreViewController->GetNode().SetActive(true);
        scoreViewController->StartPhase(ScoringPhase::Spots);
    }
    SetRenderingMode(PlayerRenderingMode::None);
    // Raised last, so listeners find the scores stored and the result views set up.
    OnSongFinished.Raise();
}

void GameplayManager::SubmitHighScores() {
    const std::string& song = GameplayConfiguration::currentSongID;
    const auto* moves = MoveManager::HasInstance() ? MoveManager::Instance() : nullptr;
    // The move manager's difficulties take precedence; the configured ones stand in when there is
    // no manager.
    const GameDifficulty p1 = moves ? moves->p1Difficulty : GameplayConfiguration::player1Difficulty;
    const GameDifficulty p2 = moves ? moves->p2Difficulty : GameplayConfiguration::player2Difficulty;
    p1IsHighScore = Core::HighScores::HighScoreManager::AddScore(song, p1, Core::Profiles::ProfileManager::player1ID,
                                                                 p1ScoringData.TotalPercent(), GameManager::IsArmsOnly());
    // Player 2's score is entered in Versus alone, so in Solo p2IsHighScore keeps the false it got
    // from Initialize.
    if (GameManager::CurrentGameMode() == GameManager::GameMode::Versus)
        p2IsHighScore = Core::HighScores::HighScoreManager::AddScore(song, p2, Core::Profiles::ProfileManager::player2ID,
                                                                     p2ScoringData.TotalPercent(), GameManager::IsArmsOnly());
}

namespace {

Analytics::PlayerScoreFacts ScoreFacts(const Data::PlayerScoringData& scoring) {
    // TotalPercent is passed on as it is, while the section values are scaled by 100, so 0.85
    // becomes 85.
    return {.overall = scoring.TotalPercent(),
            .spot = scoring.SpotsPercent() * 100.0f,
            .clap = scoring.ClapsPercent() * 100.0f,
            .straightSwipe = scoring.StraightSwipesPercent() * 100.0f,
            .curvedSwipe = scoring.CurvedSwipesPercent() * 100.0f,
            .pose = scoring.PosesPercent() * 100.0f,
            .miniGame = scoring.MinigamePercent() * 100.0f};
}

}  // namespace

// Takes a snapshot for both the start and the end report. At the start the scores are freshly
// reset, at the end they are final.
Analytics::GameFacts GameplayManager::GameFacts() const {
    Analytics::GameFacts facts;
    facts.gameId = gameGuid;
    facts.mode = GameManager::CurrentGameMode();
    facts.bodyMode = GameManager::CurrentBodyMode();
    const auto* song = FindSong(GameplayConfiguration::currentSongID);
    // A song that is not found is reported under its ID instead of a display name.
    facts.songName = song ? song->displayName : GameplayConfiguration::currentSongID;
    const auto* moves = MoveManager::HasInstance() ? MoveManager::Instance() : nullptr;
    facts.player1.profileId = Core::Profiles::ProfileManager::player1ID;
    facts.player2.profileId = Core::Profiles::ProfileManager::player2ID;
    // Without a move manager the difficulty is reported as Null, unlike the high scores, which
    // fall back to the configured value.
    facts.player1.difficulty = moves ? moves->p1Difficulty : GameDifficulty::Null;
    facts.player2.difficulty = moves ? moves->p2Difficulty : GameDifficulty::Null;
    facts.player1.bandNames = Core::Player::PlayerManager::GetBandConfig(0).value_or("");
    facts.player2.bandNames = Core::Player::PlayerManager::GetBandConfig(1).value_or("");
    facts.player1.scores = ScoreFacts(p1ScoringData);
    facts.player2.scores = ScoreFacts(p2ScoringData);
    facts.player1.movebackWarnings = Core::PlayerWarningsManager::GetWarningsCount(0);
    facts.player2.movebackWarnings = Core::PlayerWarningsManager::GetWarningsCount(1);
    return facts;
}

void GameplayManager::ReportGameStart() {
    // The id has to exist before GameFacts copies it. Each start, including a restart, gets a new
    // one, and the end report reuses it, which ties the two together. The video recording receives
    // the same id and song name.
    gameGuid = Orvo::CommonToolkit::MemoryManagement::Guid::NewGuid();
    const auto facts = GameFacts();
    VideoRecording::VideoRecording::songName = facts.songName;
    VideoRecording::VideoRecording::gameId = facts.gameId;
    Analytics::ReportGameStart(facts);
}

void GameplayManager::ReportGameEnd() { Analytics::ReportGameEnd(GameFacts()); }

// Runs from both OnDisable and OnTeardown. The flags make the second call harmless and let a later
// enable subscribe again.
void GameplayManager::Shutdown() {
    if (subscribed_) {
        playerScored.Unsubscribe(scoredToken_);
        playerMissed.Unsubscribe(missedToken_);
        Utility::AudioInterruptHandler::onInterrupt.Unsubscribe(interruptToken_);
        Engine::Input::OnApplicationFocus().Unsubscribe(focusToken_);
        Engine::Input::OnApplicationPause().Unsubscribe(minimizeToken_);
        subscribed_ = false;
    }
    if (instructionRegistered_) {
        // The handler captures this manager, and the music player can live longer, so leaving it
        // registered would let a track event call into a destroyed object.
        if (auto* player = Player()) player->UnregisterHandler(instructionToken_);
        instructionRegistered_ = false;
    }
    StopBackupTimer();
}

void GameplayManager::OnDisable() { Shutdown(); }

void GameplayManager::OnTeardown() {
    Shutdown();
    // The music player outlives the scene.
    if (musicStarted_) PauseMusic();
}

}  // namespace Kinetra::Gameplay

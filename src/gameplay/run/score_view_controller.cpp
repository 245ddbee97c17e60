/*
 * Drives the results screen as a chain of phases. StartPhase sets the title and starts the
 * players' views; player 1's view reports completion through an event, and OnPhaseCompleted starts
 * the next phase. The chain ends in the round screen of an undecided team match or in the final
 * total, where AfterFinal first finishes the video clip. ResultsAreReady then opens the buttons,
 * which lead to the end menu or to another scene. The flags resultsReady_, endMenuShown_ and
 * leaving_ decide which presses count.
 */
#include "gameplay/run/score_view_controller.h"

#include "core/game_configuration.h"
#include "core/game_manager.h"
#include "media/recording/video_recording.h"
#include "core/scene_loader.h"
#include "core/team_mode_configuration.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/gameplay_manager.h"
#include "gameplay/run/player_frame_controller.h"
#include "gameplay/run/player_score_view_controller.h"
#include "gameplay/run/score_counter_controller.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "media/sfx/ui_sfx_manager.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "ui/menus/leaderboard_controller.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;

// Scene references may be unset, so an empty one is skipped instead of dereferenced.
void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

bool IsTeam() { return GameManager::CurrentGameMode() == GameManager::GameMode::Team; }

}  // namespace

bool ScoreViewController::IsSolo() const { return GameManager::CurrentGameMode() == GameManager::GameMode::Solo; }

// For round 2 this gives "Round 2!" in most languages, but the Arabic form puts the number first
// and carries no exclamation mark.
std::string ScoreViewController::RoundTitle(const std::string& roundWord, int round, bool arabic) {
    return arabic ? std::to_string(round) + " " + roundWord : roundWord + " " + std::to_string(round) + "!";
}

void ScoreViewController::OnStart() {
    // StartPhase may call this before the engine does. The flag keeps a second call from
    // subscribing again, which would advance each phase twice.
    if (player1ScoreView && !subscribed_) {
        phaseToken_ = player1ScoreView->onScorePhaseComplete.Subscribe([this](ScoringPhase phase) { OnPhaseCompleted(phase); });
        subscribed_ = true;
    }
    SetActive(buttonGroup, false);
    SetActive(jumboKinetraLogo, false);
    SetActive(newRecordIndicator, false);
}

void ScoreViewController::OnTeardown() {
    // The handler captures a bare this, so it must be gone before the component is.
    if (subscribed_ && player1ScoreView) player1ScoreView->onScorePhaseComplete.Unsubscribe(phaseToken_);
    subscribed_ = false;
    // A token of 0 means that no status subscription was made. The recorder may also have gone
    // first, hence the instance check.
    if (statusToken_ != 0 && VideoRecording::VideoRecording::HasInstance())
        VideoRecording::VideoRecording::Instance()->GalleryCopyFinished.Unsubscribe(statusToken_);
    statusToken_ = 0;
}

// Closes the buttons again through resultsReady_, prepares the screen for the phase, and starts
// the players' views at the end. Player 2's view takes part outside solo mode, but only player 1's
// view is subscribed to, so it sets the pace of the sequence.
void ScoreViewController::StartPhase(ScoringPhase phase) {
    if (!subscribed_) OnStart();
    phase_ = phase;
    resultsReady_ = false;
    SetActive(currentPhaseDisplayBubble, true);
    if (player1ScoreView) player1ScoreView->GetNode().SetActive(true);
    if (!IsSolo() && player2ScoreView) player2ScoreView->GetNode().SetActive(true);
    std::string title;
    switch (phase) {
    case ScoringPhase::Spots: title = spotsString; break;
    case ScoringPhase::Swipes: title = swipesString; break;
    case ScoringPhase::Poses: title = posesString; break;
    case ScoringPhase::Minigame:
        title = minigameString;
        SetActive(confettiRain, true);
        break;
    case ScoringPhase::Teams:
        title.clear();
        SetActive(nextRoundBtn, true);
        ShowRoundCounter(true);
        break;
    case ScoringPhase::Final:
        // The final score is part of the clip: this resumes a paused recording.
        if (!IsTeam() && VideoRecording::VideoRecording::HasInstance()) VideoRecording::VideoRecording::Instance()->StartRecording();
        if (IsTeam()) {
            // Final also ends a decided team match, where a tie replaces the word for the total.
            title = TeamModeConfiguration::GetMatchWinner() == Team::Tie ? tieString : totalString;
            ShowRoundCounter(true);
        } else {
            title = totalString;
        }
        SetActive(nextRoundBtn, false);
        break;
    default: break;
    }
    if (phase == ScoringPhase::Teams && currentPhaseDisplayText) {
        // Word and number in the order of the language; the binding would show the last key again.
        if (auto* binding = currentPhaseDisplayText->GetNode().GetComponent<Localization::LocalizedText>()) binding->key.clear();
        currentPhaseDisplayText->text = Localization::StringTables::LocalizeDigits(
            RoundTitle(Localization::StringTables::Get(roundString), TeamModeConfiguration::currentRound, GameManager::IsInArabic()),
            GameManager::GetCurrentLanguageCode());
        currentPhaseDisplayText->language = Localization::StringTables::TextLanguageFor(GameManager::GetCurrentLanguageCode());
    } else {
        Localization::ShowLocalized(currentPhaseDisplayText.Get(), title);
    }
    Engine::Log::Info("Results: ", ToString(phase), " (frame ", GetWorld().Time().frameCount, ")");
    StartRoutine(TitlePulse());
    // The views start last, so a completion raised from within this call would already find phase_
    // and the title up to date.
    if (player1ScoreView) player1ScoreView->StartPhase(phase);
    if (!IsSolo() && player2ScoreView) player2ScoreView->StartPhase(phase);
}

Engine::Routine ScoreViewController::TitlePulse() {
    auto* bubble = currentPhaseDisplayBubble.Get();
    for (float e = 0; e < sectionPulseTime; e += GetWorld().Time().deltaTime) {
        const float t = e / sectionPulseTime;
        const float k = t < 0.5f ? 2 * t : 2 * (1 - t);
        const float s = 1 + (sectionPulseScale - 1) * k;
        if (bubble) bubble->SetLocalScale({s, s, 1});
        co_await Engine::Wait::NextFrame();
    }
    if (bubble) bubble->SetLocalScale({1, 1, 1});
    SetActive(kinetraLogo, true);
    if (auto* frames = GameplayManager::PlayerFrames()) frames->EnablePlayerFrames(false);
}

void ScoreViewController::OnPhaseCompleted(ScoringPhase phase) {
    switch (phase) {
    case ScoringPhase::Minigame:
        SetActive(confettiRain, false);
        // Team::None means that the match is still undecided, so the round screen follows. A
        // winner or a tie goes on to the total, as do the other modes.
        if (IsTeam() && TeamModeConfiguration::GetMatchWinner() == Team::None) StartPhase(ScoringPhase::Teams);
        else StartPhase(ScoringPhase::Final);
        break;
    case ScoringPhase::Teams: ResultsAreReady(); break;
    case ScoringPhase::Final: StartRoutine(AfterFinal()); break;
    case ScoringPhase::Spots: StartPhase(ScoringPhase::Swipes); break;
    case ScoringPhase::Swipes: StartPhase(ScoringPhase::Poses); break;
    case ScoringPhase::Poses: StartPhase(ScoringPhase::Minigame); break;
    default: break;
    }
}

// Holds back the next button until the clip is closed and, if saving at the results is on, until
// its copy has finished. Team matches skip the clip part and only wait for the delay.
Engine::Routine ScoreViewController::AfterFinal() {
    co_await Engine::Wait::Seconds(finalPhaseDelayBeforeMenu);
    using Recorder = VideoRecording::VideoRecording;
    if (!IsTeam() && Recorder::HasInstance()) {
        // Set before the call, because a callback that came at once would otherwise be overwritten
        // and the wait below would not end.
        clipPending_ = true;
        // The callback can outlive this component, so it stores the path in either case but
        // touches the member only while alive holds.
        Recorder::Instance()->EndRecording([this, alive = Engine::Live<ScoreViewController>(this)](std::optional<std::filesystem::path> path) {
            if (path) Recorder::SetLastRecordedVideoPath(std::move(path));
            if (alive) clipPending_ = false;
        });
        const auto clipEnded = [this] { return !clipPending_; };
        co_await Engine::Wait::Until(clipEnded);
        if (!Recorder::LastRecordedVideoPath() && Recorder::HasInstance() && !Recorder::Instance()->LastFailure().empty()) {
            Engine::Log::Warning("Results: No clip: ", Recorder::Instance()->LastFailure());
            ShowClipStatus("gameplay.clip.none", {WithoutFolder(Recorder::Instance()->LastFailure())});
        }
        if (Recorder::saveAtResults && Recorder::LastRecordedVideoPath()) {
            copyPending_ = true;
            // Both subscriptions are made before SaveVideo, so that a quick result is not missed.
            // This one writes the status line; the next one ends the wait.
            FollowGalleryCopy();
            auto* recorder = Recorder::Instance();
            // The arguments are ignored on purpose: a failed copy must release the wait just like
            // a successful one.
            copyToken_ = recorder->GalleryCopyFinished.Subscribe([this](const std::filesystem::path&, const std::string&) { copyPending_ = false; });
            recorder->SaveVideo();
            const auto copied = [this] { return !copyPending_; };
            co_await Engine::Wait::Until(copied);
            if (Recorder::HasInstance()) Recorder::Instance()->GalleryCopyFinished.Unsubscribe(copyToken_);
        }
    }
    SetActive(nextBtn, true);
    ResultsAreReady();
}

// Shared end of the round screen and the final total. The flag is set before the event is raised,
// so listeners that ask ResultsReady() or press the button at once are accepted.
void ScoreViewController::ResultsAreReady() {
    resultsReady_ = true;
    EnableHandTrackers();
    Engine::Log::Info("Results: ", phase_ == ScoringPhase::Teams ? "next-round" : "next", " button shown (frame ",
                      GetWorld().Time().frameCount, ")");
    OnResultsReady.Raise();
}

void ScoreViewController::ShowRoundCounter(bool show) {
    if (!teamScoreIndicator) return;
    // Activation comes first because SetupLayout may switch the node off again, which it does for
    // a match length without a layout.
    teamScoreIndicator->GetNode().SetActive(show);
    if (!show) return;
    teamScoreIndicator->SetupLayout();
    teamScoreIndicator->ApplyScore();
}

void ScoreViewController::EnableHandTrackers() {
    using namespace UI::PointRendering;
    RenderTrackedPlayers::SetRenderingMode(PlayerRenderingMode::HandSelection, -1);
    RenderTrackedPlayers::SetHandRenderingMode(HandRenderingMode::InsideHand);
}

// Used by the buttons that leave the screen or save the clip, and it also silences the post-game
// music. NextButtonPressed plays only the click, so the music goes on into the end menu.
void ScoreViewController::ButtonSound() {
    if (SFX::UiSfxManager::HasInstance()) {
        SFX::UiSfxManager::Instance()->StopPostGameMusic();
        SFX::UiSfxManager::Instance()->PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    }
}

void ScoreViewController::PressFocusedButton() {
    // The end menu is tested first because resultsReady_ stays true once it is open.
    if (endMenuShown_) GoToPlayAgain();
    else if (resultsReady_ && phase_ == ScoringPhase::Teams) NextRoundButtonPressed();
    else if (resultsReady_) NextButtonPressed();
}

void ScoreViewController::NextButtonPressed() {
    if (!resultsReady_ || endMenuShown_) return;
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    ShowEndMenu();
}

// Clears away the score views and phase display, then shows the end menu's buttons. Saving and
// high scores are offered outside team matches only, and saving also needs a recorded clip.
void ScoreViewController::ShowEndMenu() {
    endMenuShown_ = true;
    for (const auto* node : {&currentPhaseDisplayBubble, &nextBtn, &nextRoundBtn, &kinetraLogo}) SetActive(*node, false);
    ShowRoundCounter(false);
    if (player1ScoreView) player1ScoreView->GetNode().SetActive(false);
    if (player2ScoreView) player2ScoreView->GetNode().SetActive(false);
    bool newRecord = false;
    // Three things must hold: a solo run, the p1IsHighScore flag, and a best entry for this song,
    // difficulty and body mode that carries player 1's ID. An empty ID is refused, so an entry
    // without a player cannot match a missing profile.
    if (IsSolo() && p1IsHighScore && MoveManager::HasInstance()) {
        const auto table = Core::HighScores::HighScoreManager::GetHighScoreTable(GameplayConfiguration::currentSongID);
        if (table) {
            const auto best = table->GetHighScore(MoveManager::Instance()->p1Difficulty, GameManager::IsArmsOnly());
            newRecord = best && !best->playerID.empty() && best->playerID == Core::Profiles::ProfileManager::player1ID;
        }
    }
    SetActive(newRecordIndicator, newRecord);
    SetActive(jumboKinetraLogo, true);
    SetActive(saveVideoBtn, !IsTeam() && VideoRecording::VideoRecording::LastRecordedVideoPath().has_value());
    SetActive(highScoresBtn, !IsTeam());
    SetActive(playAgainBtn, true);
    SetActive(mainMenuBtn, true);
    SetActive(buttonGroup, true);
    EnableHandTrackers();
}

void ScoreViewController::OnSaveVideoButton() {
    ButtonSound();
    if (!VideoRecording::VideoRecording::HasInstance()) return;
    FollowGalleryCopy();
    ShowClipStatus("gameplay.clip.saving");
    VideoRecording::VideoRecording::Instance()->SaveVideo();
}

// "/long/folder/clip.mp4: cannot create: Not a directory" -> "cannot create: Not a directory": the
// screen has room for the cause; the log keeps the whole text.
std::string ScoreViewController::WithoutFolder(const std::string& reason) {
    // Only text that starts with a slash is cut, at the first colon followed by a space. Without
    // that separator the whole reason is returned.
    if (reason.empty() || reason.front() != '/') return reason;
    const auto cut = reason.find(": ");
    return cut == std::string::npos ? reason : reason.substr(cut + 2);
}

void ScoreViewController::ShowClipStatus(const std::string& key, std::vector<std::string> values) {
    if (!clipStatusText) return;
    // The reasons and file names are the system's own words: shown as they are.
    if (!key.empty()) Localization::ShowLocalized(clipStatusText.Get(), key, std::move(values));
    clipStatusText->GetNode().SetActive(!key.empty());
}

void ScoreViewController::FollowGalleryCopy() {
    using Recorder = VideoRecording::VideoRecording;
    // One subscription serves the whole life of the view. Both the automatic save and the save
    // button call this, and the token keeps the second call from adding another handler.
    if (statusToken_ != 0 || !Recorder::HasInstance()) return;
    statusToken_ = Recorder::Instance()->GalleryCopyFinished.Subscribe(
        [alive = Engine::Live<ScoreViewController>(this)](const std::filesystem::path& path, const std::string& error) {
            if (!alive) return;
            // An empty path signals failure. For a copy at "/media/Movies/clip.mp4" the values are
            // "Movies" and "clip.mp4".
            if (path.empty()) alive->ShowClipStatus("gameplay.clip.failed", {WithoutFolder(error)});
            else alive->ShowClipStatus("gameplay.clip.saved", {path.parent_path().filename().string(), path.filename().string()});
        });
}

void ScoreViewController::GoToPlayAgain() {
    // The exits share this latch, so only the first press takes effect while the next scene loads.
    if (leaving_) return;
    leaving_ = true;
    ButtonSound();
    // The match is reset before loading, so the new run starts from the first round's state and
    // not from the finished score.
    if (IsTeam()) TeamModeConfiguration::RestartMatch();
    Core::SceneLoader::Load(Core::Scene::Gameplay);
}

void ScoreViewController::GoToMainMenu() {
    if (leaving_) return;
    leaving_ = true;
    ButtonSound();
    Core::SceneLoader::LoadMainMenuWithAutoloader(UI::Scenes::MainMenu::MainMenus::Main);
}

void ScoreViewController::GoToHighScores() {
    if (leaving_) return;
    leaving_ = true;
    ButtonSound();
    // The leaderboard opens on the song just played.
    UI::Scenes::MainMenu::Leaderboard::LeaderboardController::AutoLoadSongId = GameplayConfiguration::currentSongID;
    Core::SceneLoader::LoadMainMenuWithAutoloader(UI::Scenes::MainMenu::MainMenus::Leaderboard);
}

// Keeps the match's wins as they are, unlike GoToPlayAgain, and goes on through the calibration
// scene.
void ScoreViewController::NextRoundButtonPressed() {
    if (leaving_) return;
    leaving_ = true;
    ButtonSound();
    Core::SceneLoader::Load(Core::Scene::Calibration);
}

}  // namespace Kinetra::Gameplay

/*
 * Runs the song wheel and the difficulty screen as a small state machine over open_,
 * isSelectingDifficulty and runsStarted_. OnStart launches the Open routine, which shows a prompt,
 * fills the wheel and ends in ShowSongSelectionMenu, where open_ turns true. A pick goes through
 * SetSelectedSong, which loads the choreography, stores the song and shows the difficulty screen.
 * Both difficulty setters meet in SetDifficulty, which calls StartRun once the choices the game
 * mode needs are in. From then on OnUpdate and HandleBackButton return at once.
 */
#include "gameplay/run/song_selection_manager.h"

#include <SDL_keycode.h>

#include <exception>

#include "core/game_manager.h"
#include "core/scene_loader.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/run/player_frame_controller.h"
#include "gameplay/run/populate_song_select.h"
#include "gameplay/run/song_select_item.h"
#include "media/sfx/ui_sfx_manager.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;
using UI::PointRendering::HandRenderingMode;
using UI::PointRendering::PlayerRenderingMode;
using UI::PointRendering::RenderTrackedPlayers;

// Scene fields may be left unassigned, so an empty one is skipped and callers need no check of
// their own.
void Show(const Engine::Live<Engine::Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}

void PlaySound(SFX::UiSoundType sound) {
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(sound);
}

}  // namespace

// Looked up on first use and then cached. A player given through UsePlayer wins because player_ is
// already set; while no audio system exists the result stays null and the next call tries again.
Engine::Audio::MusicEventPlayer* SongSelectionManager::Player() {
    if (!player_ && Engine::Audio::AudioSystem::HasCurrent()) player_ = &Engine::Audio::AudioSystem::Current().MusicPlayer();
    return player_;
}

// Every mode other than Solo counts as two players.
bool SongSelectionManager::TwoPlayers() const { return GameManager::CurrentGameMode() != GameManager::GameMode::Solo; }

void SongSelectionManager::OnStart() {
    if (PlayDriver::request) {
        // `--play` starts the run itself; this screen stays out of the way.
        Show(songSelectionRoot, false);
        Show(difficultySelectRoot, false);
        Show(headsUpPrompt, false);
        Show(backdrop, false);
        // Returning here also skips the Open routine, so open_ stays false and the arrow, Enter
        // and menu-back methods do nothing.
        SetEnabled(false);
        return;
    }
    // The renderer's hook is static, so the lambda captures nothing and looks the instance up on
    // each call instead of holding a pointer to this object.
    RenderTrackedPlayers::isSelectingDifficulty = [] {
        return SongSelectionManager::HasInstance() && SongSelectionManager::Instance()->isSelectingDifficulty;
    };
    StartRoutine(Open());
}

// Drops the static hook so that it does not outlive this screen.
void SongSelectionManager::OnTeardown() { RenderTrackedPlayers::isSelectingDifficulty = nullptr; }

// Hides all the screens first, so only the backdrop and the prompt show during the wait. Input
// that arrives meanwhile is ignored because open_ is still false.
Engine::Routine SongSelectionManager::Open() {
    Show(difficultyBackButton, false);
    Show(songSelectFrameElementsRoot, false);
    Show(songSelectionRoot, false);
    Show(difficultySelectRoot, false);
    Show(emptyMessage, false);
    Show(backdrop, true);
    if (playerFrameController) playerFrameController->EnablePlayerFrames(false);
    PlaySound(SFX::UiSoundType::CircleMessageWindowBuildOn);
    Show(headsUpPrompt, true);
    RenderTrackedPlayers::SetRenderingMode(PlayerRenderingMode::None, -1);
    GameManager::SetGameState(GameManager::GameState::SongSelection);
    co_await Engine::Wait::Seconds(headsUpSeconds);
    Show(headsUpPrompt, false);
    Show(songSelectFrameElementsRoot, true);
    Show(songSelectionRoot, true);
    // currentSongID is what SetSelectedSong stored at the last successful pick. Without a
    // populator the count is 0, so the empty message appears and both arrows stay hidden.
    const int songs = songPopulator ? songPopulator->Populate(GameplayConfiguration::currentSongID) : 0;
    if (!songPopulator) Engine::Log::Error("SongSelectionManager on ", GetNode().Path(), ": no songPopulator");
    if (songs == 0) {
        Engine::Log::Warning("Song selection: no songs to play in ", Core::ToString(GameManager::CurrentBodyMode()));
        Show(emptyMessage, true);
    }
    // One song needs no arrows.
    Show(leftArrow, songs > 1);
    Show(rightArrow, songs > 1);
    ShowSongSelectionMenu();
}

// Setting open_ last is what lets NextSong, PreviousSong, PickCentredSong and BackFromSongSelect
// act. It stays true through the difficulty screen, so those that must not run there test
// isSelectingDifficulty too.
void SongSelectionManager::ShowSongSelectionMenu() {
    GameManager::SetGameState(GameManager::GameState::SongSelection);
    RenderTrackedPlayers::SetRenderingMode(PlayerRenderingMode::HandSelection, -1);
    RenderTrackedPlayers::SetHandRenderingMode(HandRenderingMode::InsideHand);
    Show(songSelectFrameElementsRoot, true);
    Show(songSelectionRoot, true);
    Show(mainBackButton, true);
    Show(difficultyBackButton, false);
    open_ = true;
}

// Static, so an entry needs no reference to this screen; the call is passed to the scene's
// instance.
void SongSelectionManager::SelectSong(SongSelectItem& item) {
    if (!HasInstance()) {
        Engine::Log::Error("SelectSong: the scene has no song selection");
        return;
    }
    Instance()->SetSelectedSong(item);
}

// Returns true only when the song is loaded and the difficulty screen is up. An entry without a
// song, or a second pick while a difficulty is being chosen, is refused before anything changes.
bool SongSelectionManager::SetSelectedSong(SongSelectItem& item) {
    if (isSelectingDifficulty || !item.Song()) return false;
    const auto& song = item.Song();
    Engine::Audio::MusicEventPlayer* player = Player();
    if (!player) {
        Engine::Log::Error("Song selection: no music player to load \"", song->displayName, "\" into");
        return false;
    }
    try {
        // Loading comes before the assignments below, so a throw leaves currentSongID,
        // selectedSong and the visible screen as they were.
        player->Load(song->songChoreography);
    } catch (const std::exception& error) {
        const std::string file = song->songChoreography ? song->songChoreography->AudioFile().string() : std::string("(none)");
        Engine::Log::Error("Song selection: \"", song->displayName, "\" (", file, ") does not load: ", error.what());
        item.MarkBroken();
        return false;
    }
    GameplayConfiguration::currentSongID = song->guid;
    selectedSong = song;
    Engine::Log::Info("Song selection: picked \"", song->displayName, "\"");
    PlaySound(SFX::UiSoundType::GesturalComplete);
    if (TwoPlayers() && playerFrameController) playerFrameController->EnablePlayerFrames(true);
    if (selectedSongText) selectedSongText->text = song->displayName;
    Show(songSelectionRoot, false);
    ShowDifficultySelect();
    return true;
}

void SongSelectionManager::ShowDifficultySelect() {
    Show(songSelectFrameElementsRoot, false);
    Show(difficultySelectRoot, true);
    Show(p1DifficultySelectionRoot, true);
    Show(mainBackButton, false);
    Show(difficultyBackButton, true);
    const bool two = TwoPlayers();
    Show(p1SelectDifficultyCta, !two);
    Show(p2SelectDifficultyCta, two);
    Show(p2DifficultySelectionRoot, two);
    // Player 1's panel ends at half the width when player 2's is shown beside it, and at the full
    // width in Solo.
    if (p1DifficultySelectionRoot)
        if (auto* rect = p1DifficultySelectionRoot->GetComponent<Engine::RectTransform>())
            rect->anchorMax = {two ? 0.5f : 1.0f, 1.0f};
    RenderTrackedPlayers::SetHandRenderingMode(two ? HandRenderingMode::OutsideHand : HandRenderingMode::InsideHand);
    // From here SetDifficulty accepts choices, while the wheel's keys, arrows and further picks
    // are ignored.
    isSelectingDifficulty = true;
}

void SongSelectionManager::SetPlayer1Difficulty(int difficulty) { SetDifficulty(0, difficulty); }
void SongSelectionManager::SetPlayer2Difficulty(int difficulty) { SetDifficulty(1, difficulty); }

// Takes playerIndex 0 or 1; a value of 1 means Hard and any other value Easy. The choice is marked
// before the move manager is asked, so repeats are dropped whatever it answers.
void SongSelectionManager::SetDifficulty(int playerIndex, int value) {
    if (!isSelectingDifficulty) return;
    bool& chosen = playerIndex == 0 ? p1DifficultySelected : p2DifficultySelected;
    // A hold and a click on one button in one frame: the first wins.
    if (chosen) return;
    if (playerIndex == 1 && !TwoPlayers()) return;
    const GameDifficulty difficulty = value == 1 ? GameDifficulty::Hard : GameDifficulty::Easy;
    PlaySound(SFX::UiSoundType::GesturalBuildOn);
    Show(playerIndex == 0 ? p1DifficultySelectionRoot : p2DifficultySelectionRoot, false);
    chosen = true;
    (playerIndex == 0 ? GameplayConfiguration::player1Difficulty : GameplayConfiguration::player2Difficulty) = difficulty;
    Engine::Log::Info("Song selection: player ", playerIndex + 1, " plays ", difficulty == GameDifficulty::Hard ? "Hard" : "Easy");
    if (!MoveManager::HasInstance()) {
        Engine::Log::Error("Song selection: the scene has no move manager");
        return;
    }
    const bool ready = playerIndex == 0 ? MoveManager::SetPlayer1Difficulty(difficulty) : MoveManager::SetPlayer2Difficulty(difficulty);
    if (!ready) return;
    // In a two-player mode the first choice returns here and the second goes on to StartRun; in
    // Solo player 1's choice alone is enough.
    if (TwoPlayers() && !(p1DifficultySelected && p2DifficultySelected)) return;
    StartRun();
}

void SongSelectionManager::StartRun() {
    // runsStarted_ is never reset, so one instance starts at most one run.
    if (runsStarted_ > 0) return;
    ++runsStarted_;
    Show(difficultyBackButton, false);
    Show(TwoPlayers() ? p2SelectDifficultyCta : p1SelectDifficultyCta, false);
    Show(difficultySelectRoot, false);
    Show(backdrop, false);
    Show(mainBackButton, false);
    isSelectingDifficulty = false;
    open_ = false;
    Engine::Log::Info("Song selection: starting \"", selectedSong ? selectedSong->displayName : std::string("?"), "\"");
    // Called last, when the screen is hidden and both state flags are cleared.
    MoveManager::StartGameplay();
}

// Toggles between the two screens: from the difficulty back to the wheel, or from the wheel to the
// difficulty of the song picked earlier.
void SongSelectionManager::HandleBackButton() {
    if (runsStarted_ > 0) return;
    if (isSelectingDifficulty) GoBackToSongSelect();
    else GoBackToDifficultySelect();
}

// Clears both choices here and in the move manager, so each player must choose again. selectedSong
// is kept, which is what allows GoBackToDifficultySelect to return.
void SongSelectionManager::GoBackToSongSelect() {
    p1DifficultySelected = p2DifficultySelected = false;
    isSelectingDifficulty = false;
    if (MoveManager::HasInstance()) {
        MoveManager::SetPlayer1Difficulty(GameDifficulty::Null);
        MoveManager::SetPlayer2Difficulty(GameDifficulty::Null);
    }
    if (songPopulator) songPopulator->ResetElements();
    if (playerFrameController) playerFrameController->EnablePlayerFrames(false);
    Show(songSelectionRoot, true);
    Show(difficultySelectRoot, false);
    Show(p1DifficultySelectionRoot, false);
    Show(p2DifficultySelectionRoot, false);
    Show(songSelectFrameElementsRoot, true);
    Show(mainBackButton, true);
    Show(difficultyBackButton, false);
    RenderTrackedPlayers::SetHandRenderingMode(HandRenderingMode::InsideHand);
}

void SongSelectionManager::GoBackToDifficultySelect() {
    // Nothing to return to until a song has been picked.
    if (!selectedSong) return;
    p1DifficultySelected = p2DifficultySelected = false;
    isSelectingDifficulty = true;
    if (TwoPlayers() && playerFrameController) playerFrameController->EnablePlayerFrames(true);
    ShowDifficultySelect();
}

void SongSelectionManager::BackFromSongSelect() {
    if (runsStarted_ > 0 || !open_) return;
    // Cleared before the scene load is requested, so a second press does not request it again.
    open_ = false;
    PlaySound(SFX::UiSoundType::GesturalBuildOn);
    Core::SceneLoader::LoadMainMenuWithAutoloader(UI::Scenes::MainMenu::MainMenus::Main);
}

// The checks come before the sound, so an ignored press is silent.
void SongSelectionManager::NextSong() {
    if (!open_ || isSelectingDifficulty || !songPopulator || !songPopulator->scrollController) return;
    PlayArrowInteractSoundEffect();
    songPopulator->scrollController->NextItem();
    Engine::Log::Info("Song selection: next song");
}

void SongSelectionManager::PreviousSong() {
    if (!open_ || isSelectingDifficulty || !songPopulator || !songPopulator->scrollController) return;
    PlayArrowInteractSoundEffect();
    songPopulator->scrollController->PreviousItem();
    Engine::Log::Info("Song selection: previous song");
}

// Picks the first entry that reports itself pickable and stops there; if none does, nothing
// happens.
void SongSelectionManager::PickCentredSong() {
    if (!open_ || isSelectingDifficulty || !songPopulator) return;
    for (SongSelectItem* item : songPopulator->Items())
        if (item->Pickable()) {
            item->SetSongAsSelected();
            return;
        }
}

void SongSelectionManager::PlayArrowInteractSoundEffect() { PlaySound(SFX::UiSoundType::GesturalArrow); }
void SongSelectionManager::PlaySongListScrollSoundEffect() { PlaySound(SFX::UiSoundType::GesturalScroll); }

// Turns a held arrow key into one step at once and then timed repeats. With the default 0.4 and
// 0.16 seconds the steps fall at about 0, 0.4, 0.56 and 0.72 seconds. Right wins when both keys
// are down.
void SongSelectionManager::StepKeys() {
    using Engine::Input;
    const int direction = Input::GetKey(SDLK_RIGHT) ? 1 : Input::GetKey(SDLK_LEFT) ? -1 : 0;
    // Unscaled time keeps the repeat rate independent of the game's time scale.
    const float dt = GetWorld().Time().unscaledDeltaTime;
    if (direction == 0) {
        heldDirection_ = 0;
    } else if (direction != heldDirection_ || Input::GetKeyDown(direction > 0 ? SDLK_RIGHT : SDLK_LEFT)) {
        // A new direction, or a fresh press of the same key, restarts the timing, so quick taps
        // each move one song without waiting for the delay.
        heldDirection_ = direction;
        heldSeconds_ = 0;
        nextRepeat_ = keyRepeatDelay;
        direction > 0 ? NextSong() : PreviousSong();
    } else {
        heldSeconds_ += dt;
        if (heldSeconds_ >= nextRepeat_) {
            // Advances from the planned time, not from the current one, so frame lateness does not
            // add up. At most one repeat happens per frame.
            nextRepeat_ += keyRepeatSeconds;
            direction > 0 ? NextSong() : PreviousSong();
        }
    }
    // The wheel away from the user scrolls back, towards the user forward, one song per notch.
    const float notches = Input::MouseWheel();
    // The cast drops the fraction: 2.5 gives two PreviousSong calls and -1.0 one NextSong. Less
    // than a full notch in a frame does nothing and is not carried over.
    if (notches <= -1.0f || notches >= 1.0f)
        for (int step = 0; step < static_cast<int>(notches > 0 ? notches : -notches); ++step) notches > 0 ? PreviousSong() : NextSong();
    if (Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER)) PickCentredSong();
}

void SongSelectionManager::OnUpdate() {
    if (runsStarted_ > 0) return;
    if (Engine::Input::BackPressed()) {
        if (isSelectingDifficulty) HandleBackButton();
        else BackFromSongSelect();
        // A frame with a back press handles nothing else, so an Enter or arrow in that frame
        // cannot act on the screen just changed.
        return;
    }
    if (!isSelectingDifficulty) StepKeys();
}

}  // namespace Kinetra::Gameplay

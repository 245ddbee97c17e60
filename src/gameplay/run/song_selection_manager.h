// The song selection that opens the gameplay scene: a short heads-up, then the song wheel (player 1's
// inside hand scrolls with the arrows and holds the centred entry to pick it; mouse wheel, Left/Right,
// a click or Enter work too), then a difficulty per player; the last choice starts the run. With a
// `--play` request it stays disabled (the play driver starts the run).
//
// Rules it keeps beyond the obvious:
// - One start per pick: a second choice of a player (a hold and a click in one frame) is ignored
//   until Back clears the choices.
// - A song whose choreography fails to load keeps the old one loaded; its entry dims and the current
//   song is unchanged.
// - Escape is this screen's back button: difficulty -> wheel, wheel -> menu.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "core/game_configuration.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "gameplay/data/song_data.h"
#include "toolkit/memory/scene_singleton.h"

namespace Engine::Audio {
class MusicEventPlayer;
}

namespace Kinetra::Gameplay {

class PopulateSongSelect;
class PlayerFrameController;
class SongSelectItem;

class SongSelectionManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<SongSelectionManager> {
public:
    float headsUpSeconds = 5.0f;
    // Left/Right held: the first repeat after this, then one step per repeatSeconds.
    float keyRepeatDelay = 0.4f;
    float keyRepeatSeconds = 0.16f;
    Engine::Live<Engine::Node> songSelectionRoot;
    Engine::Live<PopulateSongSelect> songPopulator;
    Engine::Live<Engine::Node> difficultySelectRoot;
    Engine::Live<Engine::Node> p1DifficultySelectionRoot;
    Engine::Live<Engine::Node> p2DifficultySelectionRoot;
    Engine::Live<Engine::Node> songSelectFrameElementsRoot;
    Engine::Live<PlayerFrameController> playerFrameController;
    Engine::Live<Engine::Node> mainBackButton;
    Engine::Live<Engine::Node> difficultyBackButton;
    Engine::Live<Engine::Node> p1SelectDifficultyCta;
    Engine::Live<Engine::Node> p2SelectDifficultyCta;
    Engine::Live<Engine::Node> headsUpPrompt;
    Engine::Live<Engine::Node> emptyMessage;
    // The dimmed camera behind the screen; hidden when the run starts.
    Engine::Live<Engine::Node> backdrop;
    Engine::Live<Engine::Node> leftArrow;
    Engine::Live<Engine::Node> rightArrow;
    Engine::Live<Engine::Text> selectedSongText;

    std::shared_ptr<const SongData> selectedSong;
    bool isSelectingDifficulty = false;
    bool p1DifficultySelected = false;
    bool p2DifficultySelected = false;

    const std::shared_ptr<const SongData>& SelectedSong() const { return selectedSong; }
    bool HasSongSelected() const { return selectedSong != nullptr; }
    bool IsSelectingDifficulty() const { return isSelectingDifficulty; }
    // Runs started by this screen (tests).
    int RunsStarted() const { return runsStarted_; }

    // Before enabling: load choreographies into this player instead of the audio system's (tests).
    void UsePlayer(Engine::Audio::MusicEventPlayer& player) { player_ = &player; }

    void ShowSongSelectionMenu();
    // The entry's pick: loads the song and moves on to the difficulty.
    static void SelectSong(SongSelectItem& item);
    bool SetSelectedSong(SongSelectItem& item);
    void ShowDifficultySelect();
    void HandleBackButton();
    void GoBackToSongSelect();
    void GoBackToDifficultySelect();
    // Leaves for the menu.
    void BackFromSongSelect();
    void SetPlayer1Difficulty(int difficulty);
    void SetPlayer2Difficulty(int difficulty);
    void NextSong();
    void PreviousSong();
    // Picks the centred entry (Enter).
    void PickCentredSong();
    void PlayArrowInteractSoundEffect();
    void PlaySongListScrollSoundEffect();

    void OnStart() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("headsUpSeconds", &SongSelectionManager::headsUpSeconds)
            .Field("keyRepeatDelay", &SongSelectionManager::keyRepeatDelay)
            .Field("keyRepeatSeconds", &SongSelectionManager::keyRepeatSeconds)
            .Field("songSelectionRoot", &SongSelectionManager::songSelectionRoot)
            .Field("songPopulator", &SongSelectionManager::songPopulator)
            .Field("difficultySelectRoot", &SongSelectionManager::difficultySelectRoot)
            .Field("p1DifficultySelectionRoot", &SongSelectionManager::p1DifficultySelectionRoot)
            .Field("p2DifficultySelectionRoot", &SongSelectionManager::p2DifficultySelectionRoot)
            .Field("songSelectFrameElementsRoot", &SongSelectionManager::songSelectFrameElementsRoot)
            .Field("playerFrameController", &SongSelectionManager::playerFrameController)
            .Field("mainBackButton", &SongSelectionManager::mainBackButton)
            .Field("difficultyBackButton", &SongSelectionManager::difficultyBackButton)
            .Field("p1SelectDifficultyCta", &SongSelectionManager::p1SelectDifficultyCta)
            .Field("p2SelectDifficultyCta", &SongSelectionManager::p2SelectDifficultyCta)
            .Field("headsUpPrompt", &SongSelectionManager::headsUpPrompt)
            .Field("emptyMessage", &SongSelectionManager::emptyMessage)
            .Field("backdrop", &SongSelectionManager::backdrop)
            .Field("leftArrow", &SongSelectionManager::leftArrow)
            .Field("rightArrow", &SongSelectionManager::rightArrow)
            .Field("selectedSongText", &SongSelectionManager::selectedSongText)
            .Method("HandleBackButton", &SongSelectionManager::HandleBackButton)
            .Method("BackFromSongSelect", &SongSelectionManager::BackFromSongSelect)
            .Method("SetPlayer1Difficulty", &SongSelectionManager::SetPlayer1Difficulty)
            .Method("SetPlayer2Difficulty", &SongSelectionManager::SetPlayer2Difficulty)
            .Method("NextSong", &SongSelectionManager::NextSong)
            .Method("PreviousSong", &SongSelectionManager::PreviousSong)
            .Method("PlayArrowInteractSoundEffect", &SongSelectionManager::PlayArrowInteractSoundEffect)
            .Method("PlaySongListScrollSoundEffect", &SongSelectionManager::PlaySongListScrollSoundEffect);
    }

private:
    Engine::Routine Open();
    Engine::Audio::MusicEventPlayer* Player();
    bool TwoPlayers() const;
    void SetDifficulty(int player, int difficulty);
    void StartRun();
    void StepKeys();

    Engine::Audio::MusicEventPlayer* player_ = nullptr;
    int runsStarted_ = 0;
    bool open_ = false;
    int heldDirection_ = 0;
    float heldSeconds_ = 0;
    float nextRepeat_ = 0;
};

}  // namespace Kinetra::Gameplay

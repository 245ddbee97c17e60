// The song wheel in the gameplay scene as the game opens it: keys, mouse wheel, clicks and Escape on
// a camera without people, and the whole pick hands-free on the simulated camera through the real pose
// model (skips itself without the model files). A process of its own: the game's managers are
// process-wide.
#include <SDL.h>

#include "support/sdl_input.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_configuration.h"
#include "core/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/choreography.h"
#include "engine/audio/music_event_player.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/render_loop.h"
#include "engine/render/selectable.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/data/song_data.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/run/populate_song_select.h"
#include "gameplay/run/song_select_item.h"
#include "gameplay/run/song_selection_manager.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace Kinetra {
namespace {

using Core::GameManager;
using Gameplay::GameDifficulty;
using Gameplay::GameplayConfiguration;
using Gameplay::SongDataCollection;
using Gameplay::SongSelectionManager;

class SongSelectionScene : public ::testing::Test {
protected:
    void Open(const std::string& camera, GameManager::GameMode mode) {
        Testing::Simulation::RegisterSimulatedCamera();
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse(camera));
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        Core::RegisterGameComponents();
        Core::BodyTracking::RegisterPoseComponents();
        Testing::DebugView::RegisterDebugViewComponents();
        Gameplay::PlayDriver::request.reset();
        Gameplay::sceneModeRequest = Gameplay::SceneModeRequest{mode, GameManager::BodyMode::FullBody};
        GameplayConfiguration::currentSongID = Song(0).guid;
        audio = std::make_unique<Engine::Audio::AudioSystem>(world, Engine::Audio::AudioClock::Stepped);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
        loop.emplace(world, *display);
        Core::CoreSystems::PlaceInPersistentScene(world);
        load = world.LoadSceneAsync("Gameplay");
    }
    void TearDown() override { Engine::Input::Reset(); }

    static const Gameplay::SongData& Song(int index) { return *SongDataCollection::Shipped().songList.at(static_cast<std::size_t>(index)); }
    SongSelectionManager& Manager() { return *SongSelectionManager::Instance(); }
    void Step(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            world.Step(1.0 / 60.0);
            ASSERT_FALSE(load->failed) << load->error;
        }
    }
    // Until the wheel is up and its centred entry can be picked.
    void UntilPickable() {
        for (int frame = 0; frame < 400; ++frame) {
            Step();
            if (SongSelectionManager::HasInstance() && CentredSong()) return;
        }
        FAIL() << "the wheel never offered a song";
    }
    const Gameplay::SongData* CentredSong() {
        if (!Manager().songPopulator) return nullptr;
        for (auto* item : Manager().songPopulator->Items())
            if (item->Pickable()) return item->Song().get();
        return nullptr;
    }
    void Key(SDL_Keycode key) { Testing::PressKey(key, [this] { Step(); }); }
    void Wheel(int notches) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Testing::PushSdlEvent(event);
        Step();
    }
    // Window pixels, y down.
    void Click(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        Testing::PushSdlEvent(event);
        event.type = SDL_MOUSEBUTTONUP;
        Testing::PushSdlEvent(event);
        Step();
    }
    std::string Loaded() const {
        const auto* choreography = audio->MusicPlayer().LoadedChoreography();
        return choreography ? choreography->AudioFile().parent_path().filename().string() : "";
    }

    Engine::World world;
    std::unique_ptr<Engine::Audio::AudioSystem> audio;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> loop;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
    Engine::LogCapture log;
};

TEST_F(SongSelectionScene, KeysMouseWheelClickAndEscape) {
    Open("none", GameManager::GameMode::Solo);
    UntilPickable();
    EXPECT_EQ(CentredSong()->guid, Song(0).guid) << "the wheel starts at the current song";
    // Right, Right, Enter: the third song.
    Key(SDLK_RIGHT);
    Key(SDLK_RIGHT);
    UntilPickable();
    EXPECT_EQ(CentredSong()->guid, Song(2).guid);
    // One page dot per song, the centred song's lit.
    ASSERT_TRUE(Manager().songPopulator->pageDots);
    EXPECT_EQ(Manager().songPopulator->pageDots->Count(), static_cast<int>(SongDataCollection::Shipped().songList.size()));
    EXPECT_EQ(Manager().songPopulator->pageDots->ActiveIndex(), 2);
    Key(SDLK_RETURN);
    ASSERT_TRUE(Manager().IsSelectingDifficulty());
    EXPECT_EQ(GameplayConfiguration::currentSongID, Song(2).guid);
    EXPECT_EQ(Loaded(), Song(2).folder.filename().string());

    // Escape steps back to the wheel; the wheel towards the user scrolls on, away from the user back.
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(Manager().IsSelectingDifficulty());
    const int songs = static_cast<int>(SongDataCollection::Shipped().songList.size());
    ASSERT_GE(songs, 3);
    Wheel(-(songs - 2));
    UntilPickable();
    EXPECT_EQ(CentredSong()->guid, Song(0).guid) << "past the last song comes the first";
    Wheel(songs - 1);
    UntilPickable();
    EXPECT_EQ(CentredSong()->guid, Song(1).guid);

    // A click on the entry right of the centre brings it to the centre; it is not picked.
    Click(640 + 450, 360 - 70);
    EXPECT_FALSE(Manager().IsSelectingDifficulty());
    UntilPickable();
    EXPECT_EQ(CentredSong()->guid, Song(2).guid);

    // Second pick after Back: the second song plays.
    Key(SDLK_LEFT);
    UntilPickable();
    Key(SDLK_KP_ENTER);
    ASSERT_TRUE(Manager().IsSelectingDifficulty());
    EXPECT_EQ(Loaded(), Song(1).folder.filename().string());

    // A hold and a click on one difficulty button in one frame: one start.
    Manager().SetPlayer1Difficulty(1);
    Manager().SetPlayer1Difficulty(0);
    EXPECT_EQ(Manager().RunsStarted(), 1);
    EXPECT_EQ(GameplayConfiguration::player1Difficulty, GameDifficulty::Hard);
    Step();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "starting \"" + Song(1).displayName + "\""));
    // Escape now belongs to the run (pause), not to this screen.
    Key(SDLK_ESCAPE);
    EXPECT_EQ(Manager().RunsStarted(), 1);
}

TEST_F(SongSelectionScene, InVersusPlayer2ChoosingFirstWaitsForPlayer1) {
    Open("none", GameManager::GameMode::Versus);
    UntilPickable();
    Key(SDLK_RETURN);
    ASSERT_TRUE(Manager().IsSelectingDifficulty());
    ASSERT_TRUE(Manager().p2DifficultySelectionRoot->ActiveSelf()) << "both panels show";
    Manager().SetPlayer2Difficulty(1);
    EXPECT_EQ(Manager().RunsStarted(), 0);
    EXPECT_FALSE(Manager().p2DifficultySelectionRoot->ActiveSelf());
    Manager().SetPlayer2Difficulty(0);
    EXPECT_EQ(GameplayConfiguration::player2Difficulty, GameDifficulty::Hard) << "a second choice is ignored";
    // Back clears both choices; then both choose and the run starts once.
    Manager().HandleBackButton();
    Step();
    Key(SDLK_RETURN);
    ASSERT_TRUE(Manager().IsSelectingDifficulty());
    Manager().SetPlayer2Difficulty(0);
    Manager().SetPlayer1Difficulty(1);
    EXPECT_EQ(Manager().RunsStarted(), 1);
    EXPECT_EQ(GameplayConfiguration::player1Difficulty, GameDifficulty::Hard);
    EXPECT_EQ(GameplayConfiguration::player2Difficulty, GameDifficulty::Easy);
}

TEST_F(SongSelectionScene, APlayerPicksASongAndEasyWithAHeldHand) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    Open("sim:" + Engine::Paths::Asset("sim/pick-song.json").string(), GameManager::GameMode::Solo);
    // The script holds the right arrow for two fills, the centred entry, then Easy (10 s).
    for (int frame = 0; frame < 600; ++frame) Step();
    ASSERT_TRUE(SongSelectionManager::HasInstance());
    int nexts = 0;
    for (const std::string& line : log.Texts(Engine::LogLevel::Information)) nexts += line.find("Song selection: next song") != std::string::npos;
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(GameplayConfiguration::currentSongID, Song(2).guid);
    EXPECT_EQ(Loaded(), Song(2).folder.filename().string());
    EXPECT_EQ(GameplayConfiguration::player1Difficulty, GameDifficulty::Easy);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "Song selection: player 1 plays Easy"));
    EXPECT_EQ(Manager().RunsStarted(), 1);
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
}

// Two people: player 1 reaches in and holds the centred song; then both stand with their hands at
// their sides under the difficulty panels, which must not choose for them.
TEST_F(SongSelectionScene, InVersusAHeldHandPicksAndHandsAtRestChooseNoDifficulty) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    Open("sim:" + Engine::Paths::Asset("sim/pick-song-versus.json").string(), GameManager::GameMode::Versus);
    for (int frame = 0; frame < 330; ++frame) Step();
    ASSERT_TRUE(SongSelectionManager::HasInstance());
    EXPECT_EQ(GameplayConfiguration::currentSongID, Song(0).guid);
    EXPECT_EQ(Loaded(), Song(0).folder.filename().string());
    ASSERT_TRUE(Manager().IsSelectingDifficulty());
    EXPECT_TRUE(Manager().p1DifficultySelectionRoot->ActiveSelf());
    EXPECT_TRUE(Manager().p2DifficultySelectionRoot->ActiveSelf());
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Information, "plays Easy"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Information, "plays Hard"));
    EXPECT_EQ(Manager().RunsStarted(), 0);
}

TEST_F(SongSelectionScene, BadInputKeepsTheWheelUsable) {
    Open("none", GameManager::GameMode::Solo);
    UntilPickable();
    Gameplay::SongSelectItem* centred = nullptr;
    for (auto* item : Manager().songPopulator->Items())
        if (item->Pickable()) centred = item;
    ASSERT_NE(centred, nullptr);

    // A cover that is not a picture: the card instead, one warning naming the file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kinetra-songsel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path cover = folder / "cover.png";
    std::ofstream(cover) << "not a picture";
    auto broken = std::make_shared<Gameplay::SongData>(*centred->Song());
    broken->cover = cover;
    // A choreography whose audio is gone: picking it fails.
    broken->songChoreography = std::make_shared<Engine::Audio::Choreography>(
        std::vector<Engine::Audio::EventTrack>{}, Engine::Audio::Choreography::DefaultSampleRate, folder / "gone.ogg");
    centred->Configure(broken);
    centred->Configure(broken);
    int coverWarnings = 0;
    for (const std::string& line : log.Texts(Engine::LogLevel::Warning)) coverWarnings += line.find(cover.string()) != std::string::npos;
    EXPECT_EQ(coverWarnings, 1);
    ASSERT_TRUE(centred->fallbackCard);
    EXPECT_TRUE(centred->fallbackCard->ActiveSelf());
    ASSERT_TRUE(centred->coverImage);
    EXPECT_NE(centred->coverImage->GetTexture(), nullptr);

    const std::string songBefore = GameplayConfiguration::currentSongID;
    const std::string loadedBefore = Loaded();
    Step();
    Key(SDLK_RETURN);
    EXPECT_FALSE(Manager().IsSelectingDifficulty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (folder / "gone.ogg").string()));
    EXPECT_EQ(GameplayConfiguration::currentSongID, songBefore);
    EXPECT_EQ(Manager().selectedSong, nullptr);
    EXPECT_EQ(Loaded(), loadedBefore) << "the old choreography stays";
    EXPECT_FALSE(centred->Pickable()) << "the broken entry cannot be picked again";
    // The wheel still works: the next song picks.
    Key(SDLK_RIGHT);
    UntilPickable();
    Key(SDLK_RETURN);
    EXPECT_TRUE(Manager().IsSelectingDifficulty());

    // A populator without its template: an error naming the object and the template, no entries.
    log.Clear();
    Manager().songPopulator->selectionItemTemplate = "NoSuchEntry";
    EXPECT_EQ(Manager().songPopulator->Populate(songBefore), 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'NoSuchEntry'"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, Manager().songPopulator->GetNode().Path()));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Kinetra

// The player's own songs in the game: audio files in the songs folder are charted by the real chart
// tool as a child process while the song wheel runs, appear on it and are picked like the shipped
// ones; a file that is not music shows why on its entry; a file dropped later joins the wheel when it
// opens again. A process of its own: the game's managers are process-wide.
#include <SDL.h>

#include "support/sdl_input.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/choreography.h"
#include "engine/audio/music_event_player.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/song_lookup.h"
#include "gameplay/data/user_songs.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/run/populate_song_select.h"
#include "gameplay/run/song_select_item.h"
#include "gameplay/run/song_selection_manager.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace Kinetra {
namespace {

namespace fs = std::filesystem;
using Core::GameManager;
using Gameplay::GameplayConfiguration;
using Gameplay::SongDataCollection;
using Gameplay::SongSelectionManager;
using Gameplay::UserSongEntry;
using Gameplay::UserSongLibrary;

class UserSongsScene : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kinetra-user-songs-scene-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "songs");
        fs::copy_file(KINETRA_TEST_MUSIC, root / "songs" / "My Song.ogg");
        std::ofstream(root / "songs" / "notes.mp3") << "shopping list: milk, eggs";

        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("none"));
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        Core::RegisterGameComponents();
        Core::BodyTracking::RegisterPoseComponents();
        Testing::DebugView::RegisterDebugViewComponents();
        Gameplay::PlayDriver::request.reset();
        Gameplay::sceneModeRequest = Gameplay::SceneModeRequest{GameManager::GameMode::Solo, GameManager::BodyMode::FullBody};
        GameplayConfiguration::currentSongID = SongDataCollection::Shipped().songList.front()->guid;
        audio = std::make_unique<Engine::Audio::AudioSystem>(world, Engine::Audio::AudioClock::Stepped);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
        loop.emplace(world, *display);
        Core::CoreSystems::PlaceInPersistentScene(world);
        // As the game starts it: before the first scene, charting on its worker.
        library = std::make_unique<UserSongLibrary>(world, root / "songs", KINETRA_CHART_TOOL);
        load = world.LoadSceneAsync("Gameplay");
    }
    void TearDown() override {
        Engine::Input::Reset();
        library.reset();
        fs::remove_all(root);
    }

    SongSelectionManager& Manager() { return *SongSelectionManager::Instance(); }
    void Step() {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load->failed) << load->error;
    }
    // Frames while the chart tool works, in real time: it is another process.
    void UntilCharted() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (library->Busy() && std::chrono::steady_clock::now() < deadline) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(library->Busy()) << "the chart tool did not finish";
        for (int frame = 0; frame < 5; ++frame) Step();
    }
    Gameplay::SongSelectItem* Item(const std::string& folder) {
        if (!SongSelectionManager::HasInstance() || !Manager().songPopulator) return nullptr;
        for (auto* item : Manager().songPopulator->Items())
            if (item->IsUserSong() && item->UserFolder() == folder) return item;
        return nullptr;
    }
    const Gameplay::SongData* CentredSong() {
        for (auto* item : Manager().songPopulator->Items())
            if (item->Pickable()) return item->Song().get();
        return nullptr;
    }
    void UntilPickable() {
        for (int frame = 0; frame < 400; ++frame) {
            Step();
            if (SongSelectionManager::HasInstance() && Manager().songPopulator && CentredSong()) return;
        }
        FAIL() << "the wheel never offered a song";
    }
    void Key(SDL_Keycode key) { Testing::PressKey(key, [this] { Step(); }); }

    fs::path root;
    Engine::World world;
    std::unique_ptr<Engine::Audio::AudioSystem> audio;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> loop;
    std::unique_ptr<UserSongLibrary> library;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
    Engine::LogCapture log;
};

TEST_F(UserSongsScene, ADroppedFileIsChartedAppearsOnTheWheelAndIsPicked) {
    UntilPickable();
    ASSERT_TRUE(Item("my-song")) << "a placeholder stands on the wheel while the song is charted";
    UntilCharted();
    const UserSongEntry* mine = library->Find("my-song");
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->state, UserSongEntry::State::Ready) << mine->message;
    ASSERT_TRUE(mine->song);
    EXPECT_TRUE(fs::exists(root / "songs" / "my-song" / "choreography.json"));
    const auto mySong = mine->song;  // entries are replaced by the next scan

    // The placeholder turned into the song in place; the file that is no music says so.
    ASSERT_TRUE(Item("my-song") && Item("my-song")->Song());
    EXPECT_EQ(Item("my-song")->Song()->guid, mine->song->guid);
    const UserSongEntry* notes = library->Find("notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->state, UserSongEntry::State::Refused);
    EXPECT_EQ(notes->message, "Not audio the game can read.");
    ASSERT_TRUE(Item("notes") && Item("notes")->statusText);
    EXPECT_EQ(Item("notes")->statusText->text, notes->message);
    EXPECT_EQ(Gameplay::FindSong("my-song"), mine->song.get()) << "--play and analytics find it too";

    // After the shipped songs: two steps left of the first is the new song (the refused one between
    // cannot be picked). Its page dot is lit, under its real id now.
    const int shipped = static_cast<int>(SongDataCollection::Shipped().songList.size());
    ASSERT_TRUE(Manager().songPopulator->pageDots);
    EXPECT_EQ(Manager().songPopulator->pageDots->Count(), shipped + 2);
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    UntilPickable();
    ASSERT_EQ(CentredSong()->guid, mine->song->guid);
    EXPECT_EQ(Manager().songPopulator->pageDots->ActiveIndex(), shipped);
    Key(SDLK_RETURN);
    ASSERT_TRUE(Manager().IsSelectingDifficulty());
    EXPECT_EQ(GameplayConfiguration::currentSongID, mine->song->guid);
    const auto* loaded = audio->MusicPlayer().LoadedChoreography();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->AudioFile().parent_path().filename(), "my-song");

    // A file dropped while the game runs joins the wheel the next time it opens.
    Key(SDLK_ESCAPE);
    std::ofstream(root / "songs" / "later.wav") << "not music either";
    Manager().songPopulator->Populate(GameplayConfiguration::currentSongID);
    ASSERT_TRUE(Item("later"));
    EXPECT_EQ(Manager().songPopulator->pageDots->Count(), shipped + 3);
    UntilCharted();
    EXPECT_EQ(library->Find("later")->state, UserSongEntry::State::Refused);
    ASSERT_TRUE(library->Find("my-song"));
    EXPECT_EQ(library->Find("my-song")->song, mySong) << "the charted song is kept, not charted again";
}

}  // namespace
}  // namespace Kinetra

// The game executable: sets up paths, log, language, camera, sound and display, then runs the frame loop.
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/application_information.h"
#include "core/build_manifest.h"
#include "core/game_manager.h"
#include "core/main_menus.h"
#include "ui/menus/main_menu_controller.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "game/play_results.h"
#include "game/update_check.h"
#include "services/networking/network_config.h"
#include "core/version_display.h"
#include "engine/audio/audio_system.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/song_lookup.h"
#include "gameplay/data/user_songs.h"
#include "core/game_configuration.h"
#include "gameplay/song_preview.h"
#include "engine/camera/camera_source.h"
#include "engine/data_folder.h"
#include "engine/locale.h"
#include "engine/media/media_player.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/debug_panel.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "localization/string_tables.h"
#include "data_folder_notice.h"
#include "demo.h"
#include "options.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/debug/debug_options.h"
#include "testing/reports/report_components.h"
#include "gameplay/run/gameplay_manager.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/run/player_score_view_controller.h"
#include "gameplay/run/score_view_controller.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/tutorial/tutorial_controller.h"
#include "ui/video/video_modal.h"
#include "media/recording/video_gallery.h"
#include "media/recording/video_recording.h"
#include "testing/simulation/simulated_camera.h"

namespace {

std::atomic<bool> quitRequested{false};

void OnSignal(int) { quitRequested.store(true); }

constexpr double FrameSeconds = 1.0 / 60.0;
// The demonstration stays on the menu for a moment, and never runs away if the menu is never reached.
constexpr long DemoFramesOnMenu = 60;
constexpr long DemoFrameLimit = 60 * 60;
// A headless run of another scene, with nothing else to stop it, ends after ten seconds of game time.
constexpr long HeadlessFrameLimit = 600;
// How long the demonstration waits for its clip's copy after the results.
constexpr long ClipWaitFrames = 60 * 20;
// The tutorial waits for its players: a headless run of it ends when it leaves, or after 10 minutes.
constexpr long TutorialFrameLimit = 60 * 60 * 10;

// Exit statuses: a finished run, a failure while running, a command line that cannot run.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// The command line after its checks: everything below can trust it.
struct CheckedOptions {
    Kinetra::App::Options options;
    std::vector<Engine::ScreenshotRequest> screenshots;
    std::string songGuid;
    std::optional<Kinetra::Gameplay::PlayRequest> play;
    std::optional<Kinetra::Gameplay::SceneModeRequest> sceneMode;
    // --scene Tutorial --auto-complete: the tutorial's moves of these players complete themselves.
    bool tutorialAutoComplete[2] = {false, false};
};

// "Kinetra 0.1.0 (dev build), commit 9f5e173 on main, built 2026-01-01T12:00:00Z, Linux 6.1 x86_64":
// facts the build does not know are left out rather than shown as placeholders.
std::string VersionLine() {
    using Orvo::CommonToolkit::BuildTools::CloudBuildManifest;
    using Orvo::CommonToolkit::BuildTools::CloudBuildManifestData;
    const CloudBuildManifestData& manifest = CloudBuildManifest::ManifestData();
    const auto known = [](const std::string& value) { return !value.empty() && value != CloudBuildManifestData::valueNotLoaded; };
    std::string line = "Kinetra " + Kinetra::Core::ApplicationInformation::Version();
    const bool devBuild = !known(manifest.buildNumber) || manifest.buildNumber == "dev build";
    line += devBuild ? " (dev build)" : " (build " + manifest.buildNumber + ")";
    if (known(manifest.scmCommitId)) {
        line += ", commit " + manifest.scmCommitId.substr(0, 7);
        if (known(manifest.scmBranch)) line += " on " + manifest.scmBranch;
    }
    if (known(manifest.buildStartTime)) line += ", built " + manifest.buildStartTime;
    return line + ", " + Kinetra::UI::Utilities::VersionDisplay::OperatingSystemDescription();
}

std::string SupportedLanguages() {
    std::string list;
    for (const auto& [code, properties] : Kinetra::Core::GameManager::PredefinedLanguages())
        list += (list.empty() ? "" : ", ") + code;
    return list;
}

// "neon-step, pulse-runner, ..." by folder name, as --song and --play take them.
std::string ShippedSongs() {
    std::string list;
    for (const auto& song : Kinetra::Gameplay::SongDataCollection::Shipped().songList)
        if (song) list += (list.empty() ? "" : ", ") + song->folder.filename().string();
    return list.empty() ? "none" : list;
}

// Everything about the command line that can be wrong is found here, before a window or a sound
// device opens. Returns the exit status when the process ends here (help, version, a bad option).
std::optional<int> CheckOptions(int argc, char** argv, CheckedOptions& checked) {
    using namespace Kinetra::App;
    const auto usageError = [](const std::string& message) {
        std::cerr << "kinetra: " << message << "\n";
        return ExitUsage;
    };
    try {
        checked.options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        return usageError(error.what());
    }
    const Options& options = checked.options;
    if (options.help) {
        std::cout << UsageText();
        return ExitSuccess;
    }
    if (options.version) {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        std::cout << VersionLine() << "\n";
        return ExitSuccess;
    }
    for (const auto& text : options.screenshots) {
        auto request = Engine::ParseScreenshotRequest(text);
        if (!request) return usageError("--screenshot-at needs FRAME:PATH with FRAME from 1, not '" + text + "'");
        checked.screenshots.push_back(*request);
    }
    if (!options.language.empty() && !Kinetra::Core::GameManager::PredefinedLanguages().contains(options.language))
        return usageError("--language: no language '" + options.language + "'; the supported codes are " + SupportedLanguages());
    if (options.demo) {
        // The demonstration is a --play run: the given song or ours, on a perfect simulated dancer
        // unless a camera was asked for.
        if (checked.options.play.empty()) checked.options.play = options.song.empty() ? Kinetra::App::DemoSong : options.song;
        if (options.camera == "auto") checked.options.camera = Kinetra::App::DemoCamera;
    }
    // Schemes count only once registered: before this, "sim:x.json" would read as a device path.
    Kinetra::Testing::Simulation::RegisterSimulatedCamera();
    try {
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse(options.camera));
    } catch (const std::invalid_argument& error) {
        return usageError(std::string("--camera: ") + error.what());
    }
    if (!options.menu.empty()) {
        const auto menu = Kinetra::UI::Scenes::MainMenu::ParseMainMenus(options.menu);
        if (!menu)
            return usageError("--menu: no screen '" + options.menu + "'; the screens are " + Kinetra::UI::Scenes::MainMenu::MainMenusNames());
        Kinetra::UI::Scenes::MainMenu::MainMenuController::SetAutoLoadMenu(*menu);
        if (checked.options.scene == "Startup") checked.options.scene = "Menu";
    }
    // --song and --play name a shipped song, one the player has charted (<data>/songs) or a song folder.
    const std::filesystem::path userSongs =
        (options.dataDir.empty() ? Engine::Paths::PersistentDataPath() : std::filesystem::path(options.dataDir)) / "songs";
    std::string songProblem;
    const auto findSong = [&](const char* flag, const std::string& name) -> const Kinetra::Gameplay::SongData* {
        try {
            if (const auto* song = Kinetra::Gameplay::ResolveSongArgument(name, userSongs)) return song;
        } catch (const std::exception& error) {
            songProblem = std::string(flag) + ": " + error.what();
            return nullptr;
        }
        songProblem = std::string(flag) + ": no song '" + name + "' shipped, charted in " + userSongs.string() +
                      " or as a song folder; the shipped songs are " + ShippedSongs();
        return nullptr;
    };
    if (!options.song.empty()) {
        const auto* song = findSong("--song", options.song);
        if (!song) return usageError(songProblem);
        checked.songGuid = song->guid;
    }
    if (!options.play.empty()) {
        const auto* song = findSong("--play", options.play);
        if (!song) return usageError(songProblem);
        Kinetra::Gameplay::PlayRequest request;
        request.song = song->guid;
        try {
            if (!options.mode.empty()) request.mode = Kinetra::Gameplay::ParsePlayMode(options.mode);
            if (!options.difficulty.empty()) request.difficulty = Kinetra::Gameplay::ParsePlayDifficulty(options.difficulty);
            if (!options.body.empty()) request.body = Kinetra::Gameplay::ParsePlayBody(options.body);
            if (!options.autoComplete.empty()) Kinetra::Gameplay::ParseAutoComplete(options.autoComplete, request.autoComplete);
        } catch (const std::invalid_argument& error) {
            return usageError(error.what());
        }
        checked.songGuid = song->guid;
        checked.options.scene = "Gameplay";
        if (options.demo) {
            // The demonstration calibrates first, as players do; the song then starts the --play way.
            request.calibrated = true;
            checked.options.scene = "Calibration";
            checked.sceneMode = Kinetra::Gameplay::SceneModeRequest{request.mode, request.body};
        }
        checked.play = request;
    } else if (!options.difficulty.empty() || !options.resultsJson.empty() ||
               (!options.autoComplete.empty() && options.scene != "Tutorial")) {
        return usageError("--difficulty and --results-json go with --play, --auto-complete with --play or --scene Tutorial");
    }
    if (options.play.empty() && !options.autoComplete.empty()) {
        try {
            Kinetra::Gameplay::ParseAutoComplete(options.autoComplete, checked.tutorialAutoComplete);
        } catch (const std::invalid_argument& error) {
            return usageError(error.what());
        }
    }
    if (options.play.empty() && (!options.mode.empty() || !options.body.empty())) {
        // A screen started with --scene plays in this mode, with the fixed band sets (as after calibration).
        try {
            Kinetra::Gameplay::SceneModeRequest request;
            if (!options.mode.empty()) request.mode = Kinetra::Gameplay::ParsePlayMode(options.mode);
            if (!options.body.empty()) request.body = Kinetra::Gameplay::ParsePlayBody(options.body);
            checked.sceneMode = request;
        } catch (const std::invalid_argument& error) {
            return usageError(error.what());
        }
    }
    return std::nullopt;
}

// The running game: world, sound, display and the frame loop's hooks, in the order they must close.
struct Game {
    Engine::World world;
    std::optional<Engine::Audio::AudioSystem> audio;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> renderLoop;
    std::optional<Engine::DebugPanel> debugPanel;
    std::size_t screenshotsLeft = 0;
    bool screenshotFailed = false;
    std::string currentScene;
    bool backToDesktop = false;
    Engine::ScopedSubscription<const std::filesystem::path&, bool> shots;
    Engine::ScopedSubscription<Engine::Scene&> watchLoads;
    Engine::ScopedSubscription<> back;
    Engine::ScopedSubscription<> resultsReady;
    bool resultsShown = false;
    std::unique_ptr<Kinetra::App::DemoShots> demo;
    Engine::ScopedSubscription<const std::filesystem::path&, const std::string&> clipCopied;
    std::optional<std::filesystem::path> clip;
    std::string clipProblem;
    bool clipPending = false;
    bool clipWatched = false;
    std::string tutorialLeftFor;
    std::string tutorialProgress;
    // Last, so it stops its worker before the world goes.
    std::unique_ptr<Kinetra::Gameplay::UserSongLibrary> userSongs;
};

// Paths, log, language, camera pacing, sound and display. Returns null when the game cannot run
// (no display), with the reason logged.
std::unique_ptr<Game> SetUp(const CheckedOptions& checked) {
    const Kinetra::App::Options& options = checked.options;
    // Headless runs step a fixed frame time, so a video source gives one frame per step.
    Engine::CameraSettings::SetPacing(options.headless ? Engine::CameraPacing::Stepped : Engine::CameraPacing::RealTime);
    Engine::Media::MediaPlayer::SetFrameWait(options.headless ? Engine::Media::FrameWait::Yes : Engine::Media::FrameWait::No);
    if (!options.dataDir.empty()) Engine::Paths::SetPersistentDataPath(options.dataDir);
    const Engine::DataFolderClaim claim = Engine::DataFolder::Claim(Engine::Paths::PersistentDataPath());
    if (claim.problem == Engine::DataFolderProblem::InUse && options.exitIfDataInUse) {
        std::cerr << "kinetra: " << claim.message << " (--data-in-use exit)\n";
        return nullptr;
    }
    // A second game appends to the same log (whole lines); an unwritable folder keeps none.
    if (claim.problem == Engine::DataFolderProblem::None || claim.problem == Engine::DataFolderProblem::InUse)
        Engine::Log::SetFile((Engine::Paths::PersistentDataPath() / "kinetra.log").string());
    if (claim.problem != Engine::DataFolderProblem::None) Engine::Log::Warning(claim.message);
    Engine::Locale::Set(Kinetra::Localization::StringTables::StartupLanguage(options.language));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    auto game = std::make_unique<Game>();
    if (options.silent) setenv("SDL_AUDIODRIVER", "dummy", 1);
    try {
        // Headless runs mix exactly the frames of each step and open no device, so sound keeps time
        // with the stepped game however fast it runs.
        game->audio.emplace(game->world, options.headless ? Engine::Audio::AudioClock::Stepped : Engine::Audio::AudioClock::Device);
    } catch (const std::exception& error) {
        Engine::Log::Error("No sound: ", error.what());
    }
    try {
        game->display = Engine::Display::Open({.headless = options.headless, .width = options.width, .height = options.height, .title = "Kinetra"});
    } catch (const std::exception& error) {
        Engine::Log::Error("No display: ", error.what());
        return nullptr;
    }
    Game& running = *game;
    running.renderLoop.emplace(running.world, *running.display);
    // Testers' shortcuts: only development builds open the panel; in others the key does nothing.
    running.debugPanel.emplace(*running.renderLoop);
    running.debugPanel->SetAllowed(Kinetra::Core::ApplicationInformation::Environment() == Kinetra::Core::ApplicationEnv::Dev);
    Kinetra::Testing::Debug::DebugOptions::CreateAtAppLoad();
    if (options.debugPanel && !running.debugPanel->Open()) Engine::Log::Warning("--debug-panel: the debug panel opens only in development builds");
    running.screenshotsLeft = checked.screenshots.size();
    for (const auto& request : checked.screenshots) running.renderLoop->RequestScreenshot(request);
    running.shots = {running.renderLoop->ScreenshotTaken, [&running](const std::filesystem::path& path, bool saved) {
                         if (saved) std::printf("Screenshot saved: %s\n", path.string().c_str());
                         else {
                             Engine::Log::Error("Screenshot not saved: ", path.string());
                             running.screenshotFailed = true;
                         }
                         if (running.screenshotsLeft > 0) --running.screenshotsLeft;
                     }};

    Kinetra::Core::RegisterGameComponents();
    Kinetra::Gameplay::RegisterGameplayComponents();
    Kinetra::Testing::DebugView::RegisterDebugViewComponents();
    Kinetra::Testing::RegisterReportComponents();
    if (!checked.songGuid.empty()) Kinetra::Gameplay::GameplayConfiguration::currentSongID = checked.songGuid;
    Kinetra::Gameplay::PlayDriver::request = checked.play;
    Kinetra::Gameplay::sceneModeRequest = checked.sceneMode;
    Kinetra::Gameplay::MoveManager::SetAutoCompleteMoves(0, checked.tutorialAutoComplete[0]);
    Kinetra::Gameplay::MoveManager::SetAutoCompleteMoves(1, checked.tutorialAutoComplete[1]);
    Kinetra::VideoRecording::VideoRecording::saveAtResults = options.saveVideo;
    if (!options.videosDir.empty()) Kinetra::VideoRecording::VideoGallery::videosDirectoryOverride = options.videosDir;
    if (!options.apiBaseUrl.empty()) Kinetra::Core::Networking::NetworkConfig::baseUrlOverride = options.apiBaseUrl;
    if (!options.apiCaFile.empty()) Kinetra::Core::Networking::NetworkConfig::caFileOverride = options.apiCaFile;
    running.resultsReady = {Kinetra::Gameplay::ScoreViewController::OnResultsReady, [&running] { running.resultsShown = true; }};
    if (options.demo) {
        running.demo = std::make_unique<Kinetra::App::DemoShots>(Kinetra::App::DemoShots::NewFolder(Engine::Paths::PersistentDataPath()),
                                                                 *running.renderLoop);
        // The clip, when the song records one, is copied beside the screenshots at the results.
        Kinetra::VideoRecording::VideoRecording::saveAtResults = true;
        Kinetra::VideoRecording::VideoGallery::videosDirectoryOverride = running.demo->Folder();
    }
    running.watchLoads = {running.world.SceneLoaded, [&running](Engine::Scene& scene) { running.currentScene = scene.Name(); }};
    // Escape (or Back) leaves a screen for the menu, and the menu for the desktop; the gameplay scene
    // handles it itself (pause and resume).
    running.back = {Engine::Input::OnBack(), [&running] {
                        // An open video closes first, in any scene.
                        if (Kinetra::UI::General::VideoModal::HandleBack()) return;
                        if (running.currentScene == "Gameplay") {
                            if (auto* run = Kinetra::Gameplay::GameplayManager::HasInstance() ? Kinetra::Gameplay::GameplayManager::Instance() : nullptr;
                                run && run->Enabled() && !run->gameplayEnding)
                                run->TogglePause();
                            return;
                        }
                        // The menu closes what is on top and steps back first; on its first screen Escape quits.
                        if (running.currentScene == "Menu" && Kinetra::Core::MainMenuRequests::backHandler &&
                            Kinetra::Core::MainMenuRequests::backHandler())
                            return;
                        if (running.currentScene == "Menu" || running.currentScene == "Startup") running.backToDesktop = true;
                        else running.world.LoadSceneAsync("Menu");
                    }};
    // The player's own songs: charted in the background while the game runs; nothing when nothing can be saved.
    if (Engine::DataFolder::SavingEnabled())
        running.userSongs = std::make_unique<Kinetra::Gameplay::UserSongLibrary>(
            running.world, Engine::Paths::PersistentDataPath() / "songs", Kinetra::Gameplay::UserSongLibrary::DefaultChartTool());
    Engine::Log::Info("Kinetra starting (", options.headless ? "headless" : "windowed", ", language ",
                      Engine::Locale::Current(), ", camera ", options.camera, ", data in ",
                      Engine::Paths::PersistentDataPath().string(), ")");
    return game;
}

// Why a run ends; Running until it does.
enum class RunEnd { Running, Interrupted, WindowClosed, BackToDesktop, SceneFailed, FrameCount, DemoDone, ScreenshotsTaken, TimeLimit, PlayFailed, PlayDone, TutorialDone };

struct RunState {
    long frame = 0;
    long clipDeadline = 0;
    long framesOnMenu = 0;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
};

// The one rule for when a run is over, asked after every frame.
RunEnd EndOfRun(const CheckedOptions& checked, const Game& game, const RunState& state) {
    const Kinetra::App::Options& options = checked.options;
    if (quitRequested.load()) return RunEnd::Interrupted;
    if (game.renderLoop->QuitRequested()) return RunEnd::WindowClosed;
    if (game.backToDesktop) return RunEnd::BackToDesktop;
    if (state.load && state.load->failed) return RunEnd::SceneFailed;
    if (checked.play && !Kinetra::Gameplay::PlayDriver::failure.empty()) return RunEnd::PlayFailed;
    if (options.frames) return state.frame >= *options.frames ? RunEnd::FrameCount : RunEnd::Running;
    // The demonstration ends by itself, with a window too, once its pictures and clip are kept.
    if (options.demo)
        return game.resultsShown && game.screenshotsLeft == 0 && (!game.clipPending || state.frame >= state.clipDeadline) ? RunEnd::PlayDone
                                                                                                                          : RunEnd::Running;
    // A windowed run without a frame count plays until the player leaves.
    if (!options.headless) return RunEnd::Running;
    // What ends a headless run that was given no frame count: the demonstration of the start-up scene,
    // its screenshots, or a fixed length.
    // A played song ends once the results show their next button and every screenshot is taken.
    if (checked.play) return game.resultsShown && game.screenshotsLeft == 0 ? RunEnd::PlayDone : RunEnd::Running;
    // The tutorial ends by itself once it has loaded the scene it leads to.
    if (options.scene == "Tutorial" && !game.tutorialLeftFor.empty() && game.currentScene == game.tutorialLeftFor)
        return game.screenshotsLeft == 0 ? RunEnd::TutorialDone : RunEnd::Running;
    if (checked.screenshots.empty() && options.scene == "Startup")
        return state.framesOnMenu >= DemoFramesOnMenu || state.frame >= DemoFrameLimit ? RunEnd::DemoDone : RunEnd::Running;
    if (!checked.screenshots.empty()) return game.screenshotsLeft == 0 ? RunEnd::ScreenshotsTaken : RunEnd::Running;
    const long limit = options.scene == "Tutorial" ? TutorialFrameLimit : HeadlessFrameLimit;
    return state.frame >= limit ? RunEnd::TimeLimit : RunEnd::Running;
}

int Run(const CheckedOptions& checked, Game& game) {
    const Kinetra::App::Options& options = checked.options;
    RunState state;
    // Every scene, --scene NAME included, runs on the managers and the tracking rig.
    Kinetra::Core::CoreSystems::PlaceInPersistentScene(game.world);
    if (options.scene == "Calibration" || options.scene == "Onboarding" || options.scene == "BandAssignment") {
        // Calibration builds one outline per player as it starts, and the instruction screens choose
        // their pages by mode as they start: the mode (and fresh players) must be set first.
        auto& asked = Kinetra::Gameplay::sceneModeRequest;
        if (asked && asked->body) Kinetra::Core::GameManager::SetBodyMode(*asked->body);
        Kinetra::Core::GameManager::SetGameMode(asked && asked->mode ? *asked->mode : Kinetra::Core::GameManager::CurrentGameMode());
        asked.reset();
    }
    Kinetra::Core::PlaceUpdateCheck(game.world);
    if (!Engine::DataFolder::SavingEnabled()) Kinetra::App::ShowDataFolderNotice(game.world, Engine::DataFolder::Notice());
    state.load = game.world.LoadSceneAsync(options.scene);
    RunEnd end = RunEnd::Running;
    auto next = std::chrono::steady_clock::now();
    while (end == RunEnd::Running) {
        game.world.Step(FrameSeconds);
        ++state.frame;
        if (game.currentScene == "Menu") ++state.framesOnMenu;
        if (game.demo) {
            game.screenshotsLeft += game.demo->AfterFrame(game.world, game.resultsShown);
            using Kinetra::VideoRecording::VideoRecording;
            if (!game.clipWatched && VideoRecording::HasInstance()) {
                game.clipWatched = true;
                game.clipCopied = {VideoRecording::Instance()->GalleryCopyFinished, [&game](const std::filesystem::path& path, const std::string& problem) {
                                       if (path.empty()) game.clipProblem = problem;
                                       else game.clip = path;
                                       game.clipPending = false;
                                   }};
            }
            if (game.resultsShown && !state.clipDeadline) {
                // A clip being copied is waited for a little; a song that records none has none.
                game.clipPending = !game.clip && game.clipProblem.empty() && VideoRecording::LastRecordedVideoPath().has_value();
                state.clipDeadline = state.frame + ClipWaitFrames;
            }
        }
        if (Kinetra::Gameplay::TutorialController::HasInstance() && !Kinetra::Gameplay::TutorialController::Instance()->LeftFor().empty()) {
            game.tutorialLeftFor = Kinetra::Gameplay::TutorialController::Instance()->LeftFor();
            game.tutorialProgress = Kinetra::Gameplay::TutorialController::FormattedProgressionTotal();
        }
        end = EndOfRun(checked, game, state);
        if (end == RunEnd::Running && !options.headless) {
            // Vsync paces a real display; this keeps 60 frames per second where it does not.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(FrameSeconds));
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        }
    }

    int status = ExitSuccess;
    switch (end) {
    case RunEnd::SceneFailed:
        Engine::Log::Error("Could not load scene '", options.scene, "': ", state.load->error);
        return ExitFailure;
    case RunEnd::DemoDone: {
        const bool reached = state.framesOnMenu >= DemoFramesOnMenu;
        std::printf("Demo finished: start-up %s \"Menu\" in %ld frames (%.2f s of game time)\n",
                    reached ? "reached" : "did not reach", state.frame, game.world.Time().time);
        if (!reached) status = ExitFailure;
        break;
    }
    case RunEnd::PlayFailed:
        std::fprintf(stderr, "kinetra: --play: %s\n", Kinetra::Gameplay::PlayDriver::failure.c_str());
        return ExitFailure;
    case RunEnd::PlayDone: {
        const auto* run = Kinetra::Gameplay::GameplayManager::HasInstance() ? Kinetra::Gameplay::GameplayManager::Instance() : nullptr;
        if (!run) return ExitFailure;
        const auto line = [](int player, const Kinetra::Gameplay::Data::PlayerScoringData& s,
                             const Kinetra::Gameplay::PlayerScoreViewController* view) {
            std::printf("Player %d: %s, %d stars (spots %d/%d, claps %d/%d, swipes %d/%d, poses %d/%d, bonus %d/%d)\n", player,
                        Kinetra::Gameplay::PlayerScoreViewController::PercentText(s.TotalPercent()).c_str(),
                        view ? view->LitStars() : 0, s.spotsHit, s.spotsTotal, s.clapsHit, s.clapsTotal,
                        s.straightSwipesHit + s.curvedSwipesHit, s.straightSwipesTotal + s.curvedSwipesTotal, s.posesHit,
                        s.posesTotal, s.minigameHit, s.minigameTotal);
        };
        std::printf("Results after %ld frames (%.2f s of game time):\n", state.frame, game.world.Time().time);
        const bool twoPlayers = Kinetra::Core::GameManager::CurrentGameMode() != Kinetra::Core::GameManager::GameMode::Solo;
        line(1, run->p1ScoringData, run->p1PlayerScoreViewController.Get());
        if (twoPlayers) line(2, run->p2ScoringData, run->p2PlayerScoreViewController.Get());
        // One counter line per player for scripts, and the same as JSON when asked.
        Kinetra::Game::PlayResults results;
        results.song = options.play;
        if (const auto* song = Kinetra::Gameplay::FindSong(options.play)) results.song = song->folder.filename().string();
        const auto lower = [](std::string text, const char* fallback) {
            for (char& letter : text) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            return text.empty() ? std::string(fallback) : text;
        };
        results.mode = lower(options.mode, "solo");
        results.difficulty = lower(options.difficulty, "easy");
        results.body = lower(options.body, "full");
        results.twoPlayers = twoPlayers;
        results.players.push_back({1, run->p1ScoringData});
        if (twoPlayers) results.players.push_back({2, run->p2ScoringData});
        for (const auto& player : results.players) std::printf("%s\n", Kinetra::Game::ResultsLine(player, twoPlayers).c_str());
        if (game.demo) {
            const auto* song = Kinetra::Gameplay::FindSong(options.play);
            std::string shots;
            for (const std::string& name : game.demo->Names()) shots += (shots.empty() ? "" : ", ") + name;
            std::printf("Demo finished: \"%s\" played %s by a simulated dancer from calibration to the results; screenshots in %s (%s)\n",
                        song ? song->displayName.c_str() : options.play.c_str(), results.mode.c_str(), game.demo->Folder().string().c_str(),
                        shots.c_str());
            if (game.clip) std::printf("Demo clip: %s\n", game.clip->string().c_str());
            else if (!game.clipProblem.empty()) std::printf("Demo clip not kept: %s\n", game.clipProblem.c_str());
        }
        if (!options.resultsJson.empty()) {
            if (const std::string error = Kinetra::Game::WriteResultsJson(options.resultsJson, results); !error.empty()) {
                std::fprintf(stderr, "kinetra: --results-json: %s\n", error.c_str());
                status = ExitFailure;
            }
        }
        break;
    }
    case RunEnd::TutorialDone:
        std::printf("Tutorial finished: %s moves, then \"%s\" after %ld frames (%.2f s of game time)\n", game.tutorialProgress.c_str(),
                    game.tutorialLeftFor.c_str(), state.frame, game.world.Time().time);
        break;
    case RunEnd::TimeLimit:
        std::printf("Ran scene \"%s\" headless for %ld frames\n", options.scene.c_str(), state.frame);
        break;
    default:
        break;
    }
    Engine::Log::Info("Kinetra stopped after ", state.frame, " frames", end == RunEnd::Interrupted ? " (interrupted)" : "");
    // A screenshot that was asked for and not saved fails the run.
    return game.screenshotFailed ? ExitFailure : status;
}

}  // namespace

int main(int argc, char** argv) {
    CheckedOptions checked;
    if (const std::optional<int> status = CheckOptions(argc, argv, checked)) return *status;
    const std::unique_ptr<Game> game = SetUp(checked);
    if (!game) return ExitFailure;
    return Run(checked, *game);
}

// The menu scene as the game opens it (assets/scenes/Menu.json with every component registered): the
// flows from the play button to a game, by button presses, by the keyboard and by Escape; what the
// overlays block; the 24-hour rule; the purchase question; team setup; the profile screens.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/main_menus.h"
#include "core/team_mode_configuration.h"
#include "engine/camera/camera_permission.h"
#include "engine/camera/camera_source.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "engine/render/display.h"
#include "engine/render/event_system.h"
#include "engine/render/input.h"
#include "engine/render/render_loop.h"
#include "engine/render/selectable.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "core/tutorial_launch.h"
#include "gameplay/data/song_data.h"
#include "localization/language_button.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "ui/menus/info_pages.h"
#include "ui/menus/leaderboard_controller.h"
#include "ui/menus/link_policy.h"
#include "ui/menus/web_view_controller.h"
#include "ui/widgets/open_url.h"
#include "ui/widgets/text_link_opener.h"
#include "support/temporary_folder.h"
#include "support/sdl_input.h"
#include "support/camera_test_media.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "ui/menus/camera_permission_request.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/profile_screens.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra {
namespace {

using Core::GameManager;
using Core::Profiles::ProfileManager;
using UI::Scenes::MainMenu::MainMenuController;
using UI::Scenes::MainMenu::MainMenus;
using UI::Scenes::MainMenu::MainMenuState;
namespace Profiles = UI::Scenes::MainMenu::ProfileManagement;
using UI::Scenes::Overlay::GlobalOverlayCanvas;

// Drives the real menu scene in a headless window and reads the result from its controllers. Suite
// setup registers the components and the camera once; SetUp then clears the process-wide state
// that one test could leave to the next, and builds a fresh display, loop and world. A test calls
// Open to load the menu, acts through Press, Click, Key or Back, and compares the menu, its state
// or a screen's fields. Press, Click and Key let frames run before they return; Back does not, so
// a test steps itself where the result needs a frame.
class MenuScene : public ::testing::Test {
protected:
    // The folder is a function static, so it outlives the single test and the persistent data path
    // stays valid for the whole suite. Paths, camera source and component registration are
    // process-wide, which is why they are set here once and not per test.
    static void SetUpTestSuite() {
        static KinetraTesting::TemporaryFolder data("menus");
        Engine::Paths::SetPersistentDataPath(data.Path());
        Testing::Simulation::RegisterSimulatedCamera();
        // A still photo with people in it serves as the camera picture. The photo test further
        // down relies on it: the pose model has to find a head there.
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("image:" + Engine::Paths::Asset("samples/two-players.jpg").string()));
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        Core::RegisterGameComponents();
        Core::BodyTracking::RegisterPoseComponents();
        Testing::DebugView::RegisterDebugViewComponents();
    }

    // Preferences, camera permission, the tutorial flag, the last-shown date, the body mode and
    // the profiles are all static or stored, so they survive the fixture and are put back by hand.
    // Tests count on this start: several expect exactly the profiles they made themselves.
    void SetUp() override {
        Engine::Preferences::DeleteAll();
        // A returning player: the tutorial clip can be skipped (the first viewing is its own test).
        Engine::Preferences::SetFloat(MainMenuController::TutorialVideoWatchedKey, 1.0f);
        Engine::CameraPermission::Forget();
        WebcamManagement::CameraPermissionRequest::userDeniedPermission = false;
        Core::TutorialLaunch::launchedFromMainMenu = false;
        MainMenuController::dateLastShownPlayButtonMainMenu = {};
        // The hook reads the member at each call, so a test moves time by changing clock and need
        // not install the hook again. It captures this fixture, so TearDown has to replace it
        // before the fixture is destroyed.
        MainMenuController::now = [this] { return clock; };
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
        loop.emplace(world, *display);
        Core::CoreSystems::PlaceInPersistentScene(world);
        world.Step(1.0 / 60.0);
        ProfileManager::DeleteAllProfiles();
    }
    // Input and event system hold static state, such as the selected button, that would otherwise
    // carry into the next test. The clock hook goes back to the real clock because the installed
    // one points into this fixture.
    void TearDown() override {
        Engine::Input::Reset();
        Engine::EventSystem::Reset();
        MainMenuController::now = [] { return MainMenuController::Clock::now(); };
    }

    // The wish for a start screen is set before the load, since the menu takes it up while
    // opening. Up to five frames are given for the controller to appear. On a second Open in one
    // test the old menu may still be current, so that wait can end at once and the two steps after
    // it bring in the new menu.
    void Open(std::optional<MainMenus> autoLoad = std::nullopt) {
        if (autoLoad) MainMenuController::SetAutoLoadMenu(*autoLoad);
        load = world.LoadSceneAsync("Menu");
        for (int frame = 0; frame < 5 && !MainMenuController::Current(); ++frame) Step();
        ASSERT_NE(MainMenuController::Current(), nullptr);
        Step(2);
    }
    // Checks the load after each frame, so a scene that fails to load stops the helper at the
    // frame where it happens. Before the first Open there is no load: the condition is then false
    // and the message, which reads the load, is not evaluated.
    void Step(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            world.Step(1.0 / 60.0);
            ASSERT_FALSE(load && load->failed) << load->error;
        }
    }
    // Valid only while a menu is loaded, as the pointer is not checked here. Fetch it again after
    // each Open, because a new scene brings a new controller.
    MainMenuController& Menu() { return *MainMenuController::Current(); }

    // The active button with that node name.
    Engine::Button* Find(const std::string& name) {
        // The first match wins, so a name must be unique among the active buttons, or it must not
        // matter which one is taken, as with the icon tiles. A null result is itself used by tests
        // to show that a button is hidden.
        for (auto* button : world.FindAll<Engine::Button>())
            if (button->GetNode().Name() == name) return button;
        return nullptr;
    }
    // Calls the button directly, without a pointer event, so nothing lying over the button can
    // stop it. Tests about covered buttons therefore use Click. The assertion leaves just this
    // helper when the button is missing; the test goes on with its next line.
    void Press(const std::string& name) {
        Engine::Button* button = Find(name);
        ASSERT_NE(button, nullptr) << "no active button " << name;
        button->Press();
        Step();
    }
    // The helper gets a callback for stepping, so it decides when frames run around the key
    // events.
    void Key(SDL_Keycode key) { Testing::PressKey(key, [this] { Step(); }); }
    // A click at the centre of a button, through SDL's queue (window pixels, y down).
    void Click(const std::string& name) {
        Engine::Button* button = Find(name);
        ASSERT_NE(button, nullptr) << name;
        // The rectangle is read right after this, so the canvases are laid out first; otherwise a
        // change since the last frame would leave the centre out of date.
        Engine::LayoutCanvases(world);
        const auto centre = button->GetNode().GetComponent<Engine::RectTransform>()->WorldRect().Center();
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(centre.x);
        // The interface counts y upwards and the window downwards, so the value is turned over at
        // the window height given in SetUp: a centre at y 200 is clicked at 520. The two heights
        // must be changed together.
        event.button.y = 720 - static_cast<int>(centre.y);
        Testing::PushSdlEvent(event);
        // The same event is sent again with another type, so the release has the button and the
        // position of the press. Both are queued before the single step and are met by the same
        // frame.
        event.type = SDL_MOUSEBUTTONUP;
        Testing::PushSdlEvent(event);
        Step();
    }
    // Takes the place of the Escape key by calling the handler the menu has installed. True means
    // the menu used the key; false means it did not, or that no handler is installed.
    bool Back() { return Core::MainMenuRequests::backHandler && Core::MainMenuRequests::backHandler(); }
    // Tells whether a part of the screen is visible by one of its buttons: the close button stands
    // for the open pop-out.
    bool Showing(const std::string& nodeName) {
        for (auto* button : world.FindAll<Engine::Button>())
            if (button->GetNode().Name() == nodeName) return true;
        return false;
    }

    // A fixed time, 438,000 hours past the clock's zero, so results do not depend on the day of
    // the run. A last-shown date at the clock's zero lies far more than 24 hours back from here,
    // and the menu opens at the play button.
    MainMenuController::Clock::time_point clock = MainMenuController::Clock::time_point{} + std::chrono::hours(24 * 365 * 50);
    // The order of these members matters. They are destroyed from the last to the first, so the
    // render loop goes before the display and the world it was built on. The loop is optional
    // because it can be built only once SetUp has opened the display.
    Engine::World world;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> loop;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
};

// One row per rule: the presses from the play button, and where they lead.
TEST_F(MenuScene, PressesLeadThroughTheMap) {
    // Menu and state are compared separately because they move separately: the purchase question,
    // for example, becomes the current menu while the state beneath stays at the mode selection.
    struct Row {
        const char* name;
        std::vector<std::string> presses;
        MainMenus menu;
        MainMenuState state;
    };
    // The rows grow step by step along the same path, so the first failing row shows at which
    // press the way goes wrong. Each row starts from the play button and does not depend on the
    // row before.
    const std::vector<Row> rows = {
        {"play opens how to play", {"PlayButton"}, MainMenus::Main, MainMenuState::TutorialVideo},
        {"continue asks for the style", {"PlayButton", "TutorialContinue"}, MainMenus::Main, MainMenuState::StyleSelection},
        {"a style leads to the modes", {"PlayButton", "TutorialContinue", "ArmsOnly"}, MainMenus::Main, MainMenuState::ModeSelection},
        {"the first mode asks about the bands", {"PlayButton", "TutorialContinue", "FullBody", "SoloMode"}, MainMenus::PurchasePrompt,
         MainMenuState::ModeSelection},
        {"no bands: the bands page", {"PlayButton", "TutorialContinue", "FullBody", "SoloMode", "PurchaseNeed"}, MainMenus::LearnMore,
         MainMenuState::ModeSelection},
        {"bands, camera never asked: the camera page",
         {"PlayButton", "TutorialContinue", "FullBody", "VersusMode", "PurchaseHave"}, MainMenus::CameraAccessModal,
         MainMenuState::ModeSelection},
        {"camera granted: profile selection",
         {"PlayButton", "TutorialContinue", "FullBody", "VersusMode", "PurchaseHave", "CameraAllow"}, MainMenus::ProfileSelection,
         MainMenuState::ModeSelection},
        {"team, camera granted: team setup",
         {"PlayButton", "TutorialContinue", "FullBody", "TeamMode", "PurchaseHave", "CameraAllow"}, MainMenus::TeamSelect,
         MainMenuState::ModeSelection},
        {"pop-out: profiles", {"PopOpen", "PopProfiles"}, MainMenus::ProfileEdit, MainMenuState::PlayButton},
        {"pop-out: TV page", {"PopOpen", "PopCasting"}, MainMenus::Screencasting, MainMenuState::PlayButton},
        {"a back button returns to the root", {"PopOpen", "PopCasting", "CastingBack"}, MainMenus::Main, MainMenuState::PlayButton},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one world and the stored preferences, so each row wipes what the last one
        // left. Without this a kept answer about the bands would skip the purchase question, and a
        // recent last-shown date would open the menu at the modes, where the first press finds no
        // play button.
        Engine::Preferences::DeleteAll();
        Engine::Preferences::SetFloat(MainMenuController::TutorialVideoWatchedKey, 1.0f);
        MainMenuController::dateLastShownPlayButtonMainMenu = {};
        Open();
        // One row grants the camera and the next presses CameraAllow again, which works only if
        // the permission has been forgotten in between.
        Engine::CameraPermission::Forget();
        for (const std::string& press : row.presses) Press(press);
        EXPECT_EQ(Menu().CurrentMenu(), row.menu);
        EXPECT_EQ(Menu().CurrentState(), row.state);
    }
}

TEST_F(MenuScene, TheTutorialClipPlaysThroughTheFirstTimeAndCanBeSkippedAfter) {
    // Removes the mark set in SetUp that makes the player a returning one, so this is a first
    // viewing.
    Engine::Preferences::DeleteAll();
    const auto clip = Engine::Paths::PersistentDataPath() / "one-second.mp4";
    // A generated clip of one second, 25 frames, keeps the wait for its end short. It is put in
    // place before the play button is pressed, as that press starts the clip.
    Engine::CameraTesting::MakeMediaFile("-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg4", clip);
    Open();
    Menu().tutorialVideoFile = clip.string();
    Press("PlayButton");
    ASSERT_EQ(Menu().CurrentState(), MainMenuState::TutorialVideo);
    EXPECT_EQ(Find("TutorialContinue"), nullptr) << "no skipping the first time";
    // Allows 300 frames, five seconds, for the one-second clip and leaves as soon as the state
    // changes. If the end never leads on, the loop still finishes and the next check reports it.
    for (int frame = 0; frame < 60 * 5 && Menu().CurrentState() == MainMenuState::TutorialVideo; ++frame) Step();
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::StyleSelection) << "the clip's end leads on";

    // Returns to the play button without loading the scene again. Playing to the end has recorded
    // the viewing, so the continue button, absent a moment ago, can now be pressed.
    Menu().ShowMainMenuState(MainMenuState::PlayButton);
    Step();
    Press("PlayButton");
    Press("TutorialContinue");
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::StyleSelection) << "watched once: skippable";
}

TEST_F(MenuScene, TheBandQuestionIsAskedOnceAndItsAnswerIsKept) {
    Open();
    // The camera must count as never asked, because the test tells an answered question from an
    // open one by landing on the camera page.
    Engine::CameraPermission::Forget();
    Press("PlayButton");
    Press("TutorialContinue");
    Press("FullBody");
    Press("SoloMode");
    ASSERT_EQ(Menu().CurrentMenu(), MainMenus::PurchasePrompt);
    Press("PurchaseHave");
    EXPECT_TRUE(Engine::Preferences::HasKey(MainMenuController::HasSeenPurchasePromptKey));
    // Goes back without granting the camera, so the camera page is still due when a mode is chosen
    // again.
    Press("CameraAccessBack");
    ASSERT_EQ(Menu().CurrentMenu(), MainMenus::Main);
    // Within 24 hours of the modes the menu opens at them; the question is not asked again.
    Open();
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::ModeSelection);
    Press("SoloMode");
    // The stored answer sends the same button straight to the camera page, where the first time it
    // led to the question.
    EXPECT_EQ(Menu().CurrentMenu(), MainMenus::CameraAccessModal);
    // A day later it opens at the play button.
    clock += std::chrono::hours(25);
    // The clock now stands 25 hours after the modes were shown, one hour past the limit.
    Open();
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::PlayButton);
}

TEST_F(MenuScene, EscapeClosesTheTopmostThingThenStepsBackThenQuits) {
    Open();
    Press("PlayButton");
    Press("TutorialContinue");
    Press("FullBody");
    Press("PopOpen");
    // Three layers now lie on each other: the mode selection, the open pop-out and the help
    // overlay. Each Escape below has to take away one of them.
    GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::FAQ);
    Step();
    struct Row {
        const char* name;
        MainMenuState state;
        bool popoutOpen;
        bool overlay;
        bool used;
    };
    // The rows are one sequence, not separate cases: each starts from what the Escape before it
    // left, so their order cannot be changed. The last row expects false, which tells the caller
    // that the menu did not use the key.
    const std::vector<Row> rows = {
        {"the overlay closes first", MainMenuState::ModeSelection, true, false, true},
        {"then the pop-out", MainMenuState::ModeSelection, false, false, true},
        {"then the modes step back to the style", MainMenuState::StyleSelection, false, false, true},
        {"then to the play button", MainMenuState::PlayButton, false, false, true},
        {"and on the play button Escape leaves the game", MainMenuState::PlayButton, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Back(), row.used);
        Step();
        EXPECT_EQ(Menu().CurrentState(), row.state);
        EXPECT_EQ(Showing("PopClose"), row.popoutOpen);
        EXPECT_EQ(GlobalOverlayCanvas::ActiveOverlay() != GlobalOverlayCanvas::Overlays::None, row.overlay);
    }
    // Screens go back to the root; the profile screens use their own back.
    Open(MainMenus::ProfileEdit);
    EXPECT_TRUE(Back());
    Step();
    EXPECT_EQ(Menu().CurrentMenu(), MainMenus::Main);
    Open(MainMenus::TeamSelect);
    EXPECT_TRUE(Back());
    // Read without a step in between, so the handler must change the current menu within the call
    // itself.
    EXPECT_EQ(Menu().CurrentMenu(), MainMenus::Main);
}

TEST_F(MenuScene, NothingBeneathTheOpenPopoutTakesAPressTheFocusOrAHold) {
    Open();
    Press("PopOpen");
    ASSERT_TRUE(Showing("PopClose"));
    // A real click is needed here. Press would call the button directly and get past the blocker
    // that is being tested.
    Click("PlayButton");
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::PlayButton) << "the click landed on the blocker";
    Engine::Button* play = Find("PlayButton");
    ASSERT_NE(play, nullptr);
    // The blocker must also count for the keyboard: a button that cannot be clicked must not be
    // reachable by the arrow keys either.
    EXPECT_FALSE(Engine::EventSystem::CanFocus(world, *play));
    const auto* hold = play->GetNode().GetComponent<UI::PointTracking::UITrackedPointHoldInteractable>();
    ASSERT_NE(hold, nullptr);
    // The focus moves only among the pop-out's entries.
    for (int step = 0; step < 12; ++step) {
        // Down, right and up take turns, four rounds of three keys, so the focus is pushed in
        // different directions and gets several chances to leave the group. After each key the
        // selected element must still lie under the pop-out's own node.
        Key(step % 3 == 0 ? SDLK_DOWN : step % 3 == 1 ? SDLK_RIGHT : SDLK_UP);
        Engine::Selectable* focused = Engine::EventSystem::Selected();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->GetNode().IsDescendantOf(*world.FindFirst<UI::Scenes::MainMenu::PopoutMenuController>()->menuGroup));
    }
    Press("PopClose");
    // The counterpart of the first click: the same click at the same button works once the pop-out
    // is closed, which shows that the first one was blocked and did not merely miss.
    Click("PlayButton");
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::TutorialVideo) << "with the pop-out closed the click presses Play";
}

TEST_F(MenuScene, TheKeyboardAloneReachesTheModes) {
    Open();
    Key(SDLK_RETURN);  // the play button is the default
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::TutorialVideo);
    // No focus is set by the test. Each new state has to select a button of its own, or this key
    // and the following ones would have nothing to act on.
    Key(SDLK_SPACE);
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::StyleSelection);
    Key(SDLK_RIGHT);  // from full body to arms only
    Key(SDLK_RETURN);
    EXPECT_EQ(Menu().CurrentState(), MainMenuState::ModeSelection);
    EXPECT_TRUE(GameManager::IsArmsOnly());
    // Two steps to the right lead from the mode that has the focus first to the team mode.
    Key(SDLK_RIGHT);
    Key(SDLK_RIGHT);
    Key(SDLK_RETURN);  // team
    EXPECT_EQ(GameManager::CurrentGameMode(), GameManager::GameMode::Team);
    EXPECT_EQ(Menu().CurrentMenu(), MainMenus::PurchasePrompt);
    // Keyboard use must show the focus mark, as a player without a pointer could not otherwise see
    // what Return will press.
    EXPECT_TRUE(Engine::EventSystem::FocusVisible());
}

TEST_F(MenuScene, TeamSetupStaysWithinThreeToEightPlayers) {
    Open(MainMenus::TeamSelect);
    auto* team = world.FindFirst<UI::Scenes::MainMenu::TeamSelectController>();
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->numPlayers, 3);
    // At the lower limit the remove button is covered from the start.
    EXPECT_TRUE(team->removeCover->ActiveSelf());
    // Seven additions to three players would make ten; the count has to stop at eight.
    for (int press = 0; press < 7; ++press) team->Add();
    EXPECT_EQ(team->numPlayers, 8);
    EXPECT_TRUE(team->addCover->ActiveSelf());
    EXPECT_FALSE(team->removeCover->ActiveSelf());
    EXPECT_EQ(team->playersText->text, "8");
    // The number of rounds follows from the number of players, so the expected text is taken from
    // the same rule the game uses and not written here as a number.
    EXPECT_EQ(team->roundsText->text, std::to_string(Gameplay::TeamModeConfiguration::GetRoundsByPlayerCount(8)));
    // Nine removals from eight would go below zero; the count stops at three.
    for (int press = 0; press < 9; ++press) team->Remove();
    EXPECT_EQ(team->numPlayers, 3);
    // The cover takes the press: a covered button cannot be clicked.
    Click("TeamRemove");
    EXPECT_EQ(team->numPlayers, 3);
}

// Mended: a tutorial started from the pop-out left its flag set when the player went back to the root,
// and the mode buttons then did nothing for the rest of the run.
TEST_F(MenuScene, GoingBackFromTheBandsPageForgetsAPopoutTutorial) {
    Open();
    Engine::CameraPermission::Forget();
    Press("PopOpen");
    Press("PopVersus");
    // The flag is set as soon as the pop-out entry is pressed, before the question about the bands
    // is answered, so each way back from there has to clear it.
    ASSERT_TRUE(Core::TutorialLaunch::launchedFromMainMenu);
    ASSERT_EQ(Menu().CurrentMenu(), MainMenus::PurchasePrompt);
    Press("PurchaseNeed");
    Press("LearnMoreBack");
    EXPECT_FALSE(Core::TutorialLaunch::launchedFromMainMenu);
    Press("PlayButton");
    Press("TutorialContinue");
    Press("FullBody");
    Press("SoloMode");
    // PurchaseNeed has already answered the question about the bands, so the mode goes on to the
    // camera page. A button that did nothing would leave the main menu current.
    EXPECT_EQ(Menu().CurrentMenu(), MainMenus::CameraAccessModal) << "the mode button acted";
}

// Mended: the menu stayed subscribed to mode changes after its scene was gone.
TEST_F(MenuScene, AModeChangeAfterTheMenuIsGoneReachesNoController) {
    Open();
    // The new load replaces the fixture's, so Step watches it for failure. Open cannot be used
    // here, as it waits for a menu controller that this scene must not have.
    load = world.LoadSceneAsync("Showcase");
    Step(3);
    ASSERT_EQ(MainMenuController::Current(), nullptr);
    // Capturing starts after the scene change, so just the messages of the mode change and the
    // step after it are judged.
    Engine::LogCapture log;
    GameManager::SetGameMode(GameManager::GameMode::Versus);
    Step();
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
    // The back handler is static as well and must go with the menu; otherwise Escape would still
    // call into a controller that no longer exists.
    EXPECT_FALSE(Core::MainMenuRequests::backHandler);
}

TEST_F(MenuScene, OpeningTheHelpOverlayTwiceWarnsAndChangesNothing) {
    Open();
    Engine::LogCapture log;
    GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::FAQ);
    auto* canvas = GlobalOverlayCanvas::Instance();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overlays[0]->ActiveSelf());
    EXPECT_TRUE(canvas->sharedBackground->ActiveSelf());
    auto& node = world.CreateNode("Opener");
    // The component is used as it is created, with no overlay chosen here, and the expected
    // warning shows that it asks for the help.
    auto& open = node.AddComponent<UI::Utilities::OpenGlobalOverlay>();
    open.Open();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Overlay FAQ already open."));
    // Asking for no overlay is the way to close one. The shared background has to go with it, or
    // it would stay over the menu.
    GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::None);
    EXPECT_FALSE(canvas->overlays[0]->ActiveSelf());
    EXPECT_FALSE(canvas->sharedBackground->ActiveSelf());
}

TEST_F(MenuScene, HelpTopicsReuseTheirEntriesAndAQuestionOpensItsAnswer) {
    using UI::Scenes::MainMenu::Help::FAQScreenController;
    Open();
    GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::FAQ);
    Step();
    auto* faq = world.FindFirst<FAQScreenController>();
    ASSERT_NE(faq, nullptr);
    EXPECT_EQ(faq->ShownCount(), 2);
    // The count is taken before another topic is shown. The check below therefore holds as long as
    // neither topic needs more entries than were made on opening.
    const std::size_t made = faq->Entries().size();
    faq->SetBandsCategory();
    faq->SetCalibrationCategory();
    EXPECT_EQ(faq->Entries().size(), made) << "choosing a topic again reuses the entries";
    auto* first = faq->Entries().front().Get();
    EXPECT_FALSE(first->IsExpanded());
    EXPECT_FALSE(first->questionText->text.empty());
    first->Toggle();
    EXPECT_TRUE(first->IsExpanded());
    // Pictures for looking at are written only when this environment variable is set. The shot is
    // asked for two frames ahead, and the three steps after it run past that frame.
    if (std::getenv("KINETRA_MENU_SHOTS")) {
        loop->RequestScreenshot({world.Time().frameCount + 2, "/tmp/m/faq.png"});
        Step(3);
    }
    // Nothing beneath takes the keyboard: the play button is covered.
    EXPECT_FALSE(Engine::EventSystem::CanFocus(world, *Find("PlayButton")));
    // Escape has to close the help itself and report the key as used, although an answer is still
    // expanded.
    EXPECT_TRUE(Back());
    EXPECT_EQ(GlobalOverlayCanvas::ActiveOverlay(), GlobalOverlayCanvas::Overlays::None);
}

// The language button on the root: one press moves every menu text, the help's spawned ones too, to the
// next language in the same frame.
TEST_F(MenuScene, TheLanguageButtonMovesEveryMenuTextToTheNextLanguage) {
    // A known start is needed, because the button moves to the language after the current one.
    Localization::StringTables::SetLanguage("en");
    Open();
    Press("Language");
    const std::string language = Engine::Locale::Current();
    ASSERT_NE(language, "en");
    GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::FAQ);
    Step();
    int checked = 0;
    for (auto* localized : world.FindAll<Localization::LocalizedText>()) {
        // Texts without a key have nothing to compare. Those whose arguments are keys themselves
        // are left out too, since their final text takes more than the one lookup made here.
        if (localized->key.empty() || !localized->argumentKeys.empty()) continue;
        // A bound text may name its target; without one the text on the same node is used.
        const Engine::Text* text = localized->text ? localized->text.Get() : localized->GetNode().GetComponent<Engine::Text>();
        ASSERT_NE(text, nullptr) << localized->key;
        // The expected value also passes through the digit conversion, because some languages
        // write numbers with digits of their own.
        EXPECT_EQ(text->text, Localization::StringTables::LocalizeDigits(Localization::StringTables::Get(localized->key, language), language))
            << localized->key;
        ++checked;
    }
    // Guards against a loop that finds next to nothing and so passes without having checked
    // anything.
    EXPECT_GE(checked, 10) << "the root, the pop-out button and the help are bound";
    const auto* faq = world.FindFirst<UI::Scenes::MainMenu::Help::FAQScreenController>();
    ASSERT_NE(faq, nullptr);
    EXPECT_EQ(faq->Entries().front()->questionText->text, Localization::StringTables::Get("menu.faq.calibration.1.q", language));
    const auto* label = Find("Language")->GetNode().GetComponentInChildren<Engine::Text>();
    EXPECT_EQ(label->text, Localization::LanguageButton::NativeName(language));
    // The language is process-wide and would otherwise stay changed for the tests that follow.
    Localization::StringTables::SetLanguage("en");
}

TEST(MenuLinks, AMalformedAllowListNamesTheFileAndTheFieldAndAllowsNoFixedLink) {
    using UI::Scenes::MainMenu::WebView::LinkKind;
    using UI::Scenes::MainMenu::WebView::LinkPolicy;
    struct Row {
        const char* name;
        const char* document;
        const char* expected;
    };
    KinetraTesting::TemporaryFolder assets("menu-links");
    std::filesystem::create_directories(assets / "data");
    // The assets path is shared by the whole process, so the real one is kept and restored at the
    // end of each row.
    const auto before = Engine::Paths::AssetsPath();
    for (const Row& row : std::vector<Row>{{"no list", R"({"hosts": []})", "allowedHosts must be a list"},
                                           {"a host that is no text", R"({"allowedHosts": ["a.org", 7]})", "allowedHosts[1]"},
                                           {"not json", "{", "links.json"}}) {
        SCOPED_TRACE(row.name);
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before it is read. Opening it also empties the file of the row before.
        std::ofstream(assets / "data" / "links.json") << row.document;
        Engine::Paths::SetAssetsPath(assets.Path());
        // Forgets the list read earlier. The log capture starts after this call and still has to
        // receive the error, so the file must be read by the first Check and not by Reload.
        LinkPolicy::Reload();
        Engine::LogCapture log;
        // A broken list allows nothing, not even its good entries. In the second row a.org is a
        // valid host, yet the 7 beside it makes the whole list unusable and the link to a.org is
        // refused.
        EXPECT_FALSE(LinkPolicy::Check("https://a.org/", LinkKind::Fixed).allowed);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, row.expected));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "links.json"));
        EXPECT_TRUE(LinkPolicy::Check("https://a.org/", LinkKind::Outside).allowed) << "outside links still ask the player";
        Engine::Paths::SetAssetsPath(before);
    }
    // Reads the shipped list again, now that the path is restored; the broken one would otherwise
    // stay in force for the tests that follow.
    LinkPolicy::Reload();
    EXPECT_FALSE(LinkPolicy::AllowedHosts().empty());
}

TEST(MenuPages, AMalformedPageNamesTheFileAndTheField) {
    struct Row {
        const char* name;
        const char* document;
        const char* expected;
    };
    KinetraTesting::TemporaryFolder assets("menu-pages");
    std::filesystem::create_directories(assets / "data");
    // The expected texts name the place by its index from zero: in the third row "x" is a good key
    // and the 2 after it is reported as paragraphKeys[1].
    for (const Row& row : std::vector<Row>{{"no pages", R"({"page": []})", "pages must be a list"},
                                           {"a title that is no key", R"({"pages": [{"titleKey": 3, "paragraphKeys": []}]})",
                                            "pages[0].titleKey must be a string"},
                                           {"a paragraph that is no key",
                                            R"({"pages": [{"titleKey": "A", "paragraphKeys": ["x", 2]}]})", "pages[0].paragraphKeys[1]"}}) {
        SCOPED_TRACE(row.name);
        std::ofstream(assets / "data" / "Broken.json") << row.document;
        const auto before = Engine::Paths::AssetsPath();
        Engine::Paths::SetAssetsPath(assets.Path());
        // The loader reports a bad file by throwing. Reaching the line after the call is a failure
        // in itself, and catching the error here lets the path be restored before the next row.
        try {
            UI::Scenes::MainMenu::LoadTextPages("Broken");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(row.expected), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Broken.json"), std::string::npos) << error.what();
        }
        Engine::Paths::SetAssetsPath(before);
    }
    // The shipped pages: every key they name is in the tables.
    const auto terms = UI::Scenes::MainMenu::LoadTextPages("MenuTerms");
    EXPECT_GE(terms.size(), 3u);
    const auto faq = UI::Scenes::MainMenu::Help::LoadFaq("MenuHelp");
    EXPECT_EQ(faq.size(), 5u);
    // Title, paragraph, question and answer keys are gathered in one list, so a key that is
    // missing from the tables is named by the last loop, whichever file it came from.
    std::vector<std::string> keys;
    for (const auto& page : terms) {
        keys.push_back(page.titleKey);
        keys.insert(keys.end(), page.paragraphKeys.begin(), page.paragraphKeys.end());
    }
    for (const auto& topic : faq)
        for (const auto& entry : topic.entries) {
            keys.push_back(entry.questionKey);
            keys.insert(keys.end(), entry.answerKeys.begin(), entry.answerKeys.end());
        }
    for (const auto& key : keys) EXPECT_TRUE(Localization::StringTables::HasKey(key)) << key;
}

// Which addresses the page panel hands to the browser, and only after "Open in browser": the game's own
// links by the allow-list of links.json, outside links by the shown host.
TEST_F(MenuScene, APageOpensInTheBrowserOnlyWhenAllowedAndConfirmed) {
    using UI::Scenes::MainMenu::WebView::WebViewController;
    Open();
    std::vector<std::string> handed;
    // Stands in for the browser. An empty result means success and any other text is the reason
    // for the failure, so an address with "fail" in it plays a browser that does not start. The
    // hook is static and refers to the local list, so it is taken out before the test ends.
    WebViewController::opener = [&handed](const std::string& url) {
        handed.push_back(url);
        return url.find("fail") != std::string::npos ? std::string("no browser") : std::string();
    };
    struct Row {
        const char* name;
        const char* address;
        bool outside;
        const char* handedUrl;  // null: refused, nothing handed
        const char* shown;      // a part of the status line
    };
    // Three rules are easy to miss here: the scheme is recognised in any case but handed on as
    // written, a port does not keep a listed host from matching, and a space is escaped before the
    // address is shown or opened.
    const std::vector<Row> rows = {
        {"listed host", "https://www.apache.org/licenses/LICENSE-2.0", false, "https://www.apache.org/licenses/LICENSE-2.0",
         "opens in your web browser"},
        {"upper-case scheme", "HTTPS://www.gnu.org/licenses/", false, "HTTPS://www.gnu.org/licenses/", "opens in your web browser"},
        {"spaces escaped", "https://ffmpeg.org/legal page.html", false, "https://ffmpeg.org/legal%20page.html", "opens"},
        {"port", "https://www.mozilla.org:8443/MPL/", false, "https://www.mozilla.org:8443/MPL/", "opens"},
        {"unlisted host", "https://example.org/", false, nullptr, "example.org is not on the list"},
        {"http", "http://www.apache.org/", false, nullptr, "only https"},
        {"file", "file:///etc/passwd", false, nullptr, "only https"},
        {"user info", "https://someone@www.apache.org/", false, nullptr, "user name or password"},
        {"newline", "https://www.apache.org/\nrm", false, nullptr, "control character"},
        {"outside link: host shown", "https://downloads.example.net/kinetra-2.0", true, "https://downloads.example.net/kinetra-2.0",
         "leads to downloads.example.net"},
        {"outside link, http", "http://downloads.example.net/", true, nullptr, "only https"},
        {"browser fails: the address is shown", "https://www.apache.org/fail", false, "https://www.apache.org/fail",
         "Could not open https://www.apache.org/fail: no browser"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        handed.clear();
        if (row.outside) WebViewController::CreateOutsideLinkPrompt(row.address);
        else WebViewController::CreateWebView(row.address);
        // Fetched after the page is created and again for each row, because closing and creating
        // may change the instance.
        WebViewController& view = *WebViewController::Instance();
        EXPECT_TRUE(WebViewController::IsOpen());
        EXPECT_FALSE(Engine::EventSystem::CanFocus(world, *Find("PlayButton")));
        EXPECT_TRUE(handed.empty()) << "nothing opens before the player confirms";
        // For a refused address the button is hidden, so the player is offered no way to confirm
        // it.
        EXPECT_EQ(view.openButton->ActiveSelf(), row.handedUrl != nullptr);
        // True when the text begins with these words. That message can appear only after the
        // opener has failed, so such a row is checked after the press and the others before it.
        const bool browserFails = std::string(row.shown).rfind("Could not", 0) == 0;
        // Before the press the status says what will happen, or why the address is refused.
        if (!browserFails) {
            EXPECT_NE(view.statusText->text.find(row.shown), std::string::npos) << view.statusText->text;
        }
        if (row.handedUrl) {
            EXPECT_EQ(WebViewController::CurrentUrl(), row.handedUrl);
        }
        // Called for refused rows too, where the button is hidden: the method itself has to refuse
        // and not rely on the button being out of sight.
        view.OpenInBrowser();
        if (row.handedUrl) {
            EXPECT_EQ(handed, std::vector<std::string>{row.handedUrl});
        } else {
            EXPECT_TRUE(handed.empty());
        }
        if (browserFails) {
            EXPECT_NE(view.statusText->text.find(row.shown), std::string::npos) << view.statusText->text;
        }
        // Three outcomes in one expression: a refused address leaves the panel open, a successful
        // opening closes it, and a failed one keeps it open so that the address can still be read.
        EXPECT_EQ(WebViewController::IsOpen(), !row.handedUrl || browserFails) << "an opened page closes, a failure stays";
        // Closes whatever the row has left open, so the next row starts without a panel.
        WebViewController::CloseButtonPressed();
    }
    // Shown before the press: the outside link's host, the listed link's promise.
    WebViewController::CreateOutsideLinkPrompt("https://downloads.example.net/x");
    EXPECT_NE(WebViewController::Instance()->statusText->text.find("downloads.example.net"), std::string::npos);
    WebViewController::CreateWebView("https://example.org/a b");
    // The address is refused, since its host is not listed, but it is still recorded as the
    // current one and in its escaped form.
    EXPECT_EQ(WebViewController::CurrentUrl(), "https://example.org/a%20b") << "a second page replaces the first";
    EXPECT_TRUE(Back()) << "Escape closes the page first";
    EXPECT_FALSE(WebViewController::IsOpen());
    // The hook refers to a list that is about to go out of scope.
    WebViewController::opener = nullptr;
}

// A link inside a text, or a link button, goes through the same panel as the game's own pages: off the
// list it is refused there, on the list it waits for "Open in browser"; nothing reaches the opener before.
TEST_F(MenuScene, LinksInTextsAndLinkButtonsAskThePagePanelFirst) {
    using UI::Scenes::MainMenu::WebView::WebViewController;
    Open();
    std::vector<std::string> handed;
    WebViewController::opener = [&handed](const std::string& url) {
        handed.push_back(url);
        return std::string();
    };
    Engine::Node& node = world.CreateNode("LinkHolder");
    // Both kinds of link sit on one plain node; neither needs a screen of its own to reach the
    // panel.
    auto& inText = node.AddComponent<UI::Utilities::TextLinkOpener>();
    auto& button = node.AddComponent<Utility::OpenURL>();
    struct Row {
        const char* name;
        bool fromText;
        const char* address;
        bool allowed;
    };
    const Row rows[] = {
        {"text link, listed host", true, "https://www.apache.org/licenses/", true},
        {"text link, unlisted host", true, "https://tracker.example.org/x", false},
        {"text link, not https", true, "http://www.apache.org/", false},
        {"link button, listed host", false, "https://www.gnu.org/licenses/", true},
        {"link button, unlisted host", false, "https://example.org/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        handed.clear();
        if (row.fromText) {
            // True also for the refused addresses: it means the link was taken up, not that it may
            // be opened.
            EXPECT_TRUE(inText.OpenLink({"link", row.address}));
        } else {
            button.url = row.address;
            button.GoToURL();
        }
        WebViewController& view = *WebViewController::Instance();
        EXPECT_TRUE(WebViewController::IsOpen()) << "the panel asks, or says why not";
        EXPECT_TRUE(handed.empty()) << "nothing opens before the player confirms";
        EXPECT_EQ(view.openButton->ActiveSelf(), row.allowed);
        if (!row.allowed) {
            EXPECT_NE(view.statusText->text.find(row.address[4] == 's' ? "not on the list" : "only https"), std::string::npos)
                << view.statusText->text;
        }
        view.OpenInBrowser();
        // Allowed rows must hand over exactly their address, once and unchanged; refused rows must
        // hand over nothing even when the opening is asked for directly.
        EXPECT_EQ(handed, row.allowed ? std::vector<std::string>{row.address} : std::vector<std::string>{});
        WebViewController::CloseButtonPressed();
    }
    WebViewController::opener = nullptr;
}

// ---- profile screens ----

std::string MakeProfile(const std::string& initials) {
    // Returns the new profile's id, by which the tests press, delete and look it up. The first
    // built-in icon serves as the picture for each of them.
    return ProfileManager::CreateProfile(initials, Profiles::BuiltInProfileIcons().front(), false);
}

TEST_F(MenuScene, VersusSelectionFillsTheFreeSlot) {
    const std::string a = MakeProfile("AAA");
    const std::string b = MakeProfile("BBB");
    const std::string c = MakeProfile("CCC");
    GameManager::SetGameMode(GameManager::GameMode::Versus);
    Open(MainMenus::ProfileSelection);
    auto* selection = world.FindFirst<Profiles::ProfileSelectionManager>();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->profiles.size(), 3u);
    // Looks the tile up by id at each press, so no tile pointer is kept while the selection
    // changes.
    const auto press = [&](const std::string& id) { selection->OnProfilePressed(*selection->Find(id)); };
    press(a);
    press(b);
    press(a);
    // A second press on a chosen tile frees its slot, and the other player does not move up: b
    // stays player two while slot one is empty.
    EXPECT_EQ(selection->player1Selection, "");
    EXPECT_EQ(selection->player2Selection, b);
    press(c);
    // The next profile goes into the empty slot and not behind the last one, so c becomes player
    // one.
    EXPECT_EQ(selection->player1Selection, c);
    EXPECT_EQ(selection->player2Selection, b);
    EXPECT_EQ(selection->Find(c)->label->text, "P1");
    EXPECT_EQ(selection->Find(b)->label->text, "P2");
    press(a);
    EXPECT_EQ(selection->player1Selection, c) << "both slots taken: nothing happens";
    // One player missing: the modal asks for another and nothing loads.
    press(b);
    selection->Confirm();
    EXPECT_TRUE(selection->selectAnotherPlayerModal->ActiveSelf());
    // The chosen players are handed over only by a confirm that succeeds, so this id is still
    // empty.
    EXPECT_TRUE(ProfileManager::player2ID.empty());
}

// Mended: a profile deleted after it was picked passed the confirm check (only "empty" was asked).
TEST_F(MenuScene, ADeletedProfileIsNoSelection) {
    const std::string a = MakeProfile("AAA");
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    Open(MainMenus::ProfileSelection);
    auto* selection = world.FindFirst<Profiles::ProfileSelectionManager>();
    selection->OnProfilePressed(*selection->Find(a));
    ASSERT_TRUE(selection->IsReady());
    // Deleted behind the back of the screen, which still holds the id. Readiness must therefore
    // ask whether the profile exists and not just whether an id is set.
    ProfileManager::DeleteProfile(a);
    EXPECT_FALSE(selection->IsReady());
    selection->Confirm();
    EXPECT_TRUE(selection->selectAnotherPlayerModal->ActiveSelf());
    EXPECT_TRUE(ProfileManager::player1ID.empty());
    // Showing again drops the gone tile and its selection.
    Profiles::ProfileManagerUI::GoToMenu(Profiles::ProfileMenus::Selection);
    // Selection and tiles are brought up to date when the screen is shown again, not at the moment
    // of the deletion.
    EXPECT_TRUE(selection->profiles.empty());
    EXPECT_EQ(selection->player1Selection, "");
}

TEST_F(MenuScene, EditingDeletesTheChosenProfilesOrCancelKeepsThem) {
    const std::string a = MakeProfile("AAA");
    const std::string b = MakeProfile("BBB");
    MakeProfile("CCC");
    Open(MainMenus::ProfileEdit);
    auto* editing = world.FindFirst<Profiles::ProfileEditingManager>();
    ASSERT_NE(editing, nullptr);
    ASSERT_EQ(editing->profiles.size(), 3u);
    // Before Edit the tiles cannot be marked, so a stray press here must not prepare a deletion.
    editing->OnElementPressed(*editing->Find(a));
    EXPECT_TRUE(editing->SelectedIds().empty()) << "the select page picks nothing";
    editing->Edit();
    editing->OnElementPressed(*editing->Find(a));
    editing->OnElementPressed(*editing->Find(b));
    EXPECT_TRUE(editing->deleteButton->interactable);
    // Deletes nothing yet: it opens the prompt, and the profiles go only with ConfirmDelete.
    editing->Delete();
    EXPECT_TRUE(editing->deletePrompt->ActiveSelf());
    editing->CancelDelete();
    // Cancelling closes the question alone. The page and both marks stay, so the player can ask
    // for the deletion again without choosing anew.
    EXPECT_EQ(editing->CurrentPage(), Profiles::ProfileEditingManager::PageState::Delete);
    EXPECT_EQ(editing->SelectedIds().size(), 2u);
    editing->Delete();
    editing->ConfirmDelete();
    EXPECT_FALSE(ProfileManager::HasProfile(a));
    EXPECT_FALSE(ProfileManager::HasProfile(b));
    // The profile's folder on disk has to go as well as its entry in memory.
    EXPECT_FALSE(std::filesystem::exists(ProfileManager::RootDirectory / a));
    EXPECT_EQ(editing->profiles.size(), 1u);
    EXPECT_EQ(editing->CurrentPage(), Profiles::ProfileEditingManager::PageState::Select);
}

TEST_F(MenuScene, CreationFromAnIconAndTypedInitials) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    Open(MainMenus::ProfileSelection);
    Press("SelectNew");
    auto* creation = world.FindFirst<Profiles::ProfileCreationManager>();
    ASSERT_NE(creation, nullptr);
    EXPECT_EQ(creation->CurrentState(), Profiles::ProfileCreationManager::ScreenState::IconSelect);
    Press("IconTile");
    ASSERT_EQ(creation->CurrentState(), Profiles::ProfileCreationManager::ScreenState::SetInitials);
    // Confirming stays locked until three initials are entered.
    EXPECT_FALSE(creation->confirmButton->IsInteractable());
    // Typed text goes to the focused box, upper-cased, letters and digits only, at most three.
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The letter is taken as K and the hyphen is dropped. With the Z from the key on the screen
    // the box holds two characters, one too few to confirm.
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", "k-");
    Testing::PushSdlEvent(event);
    Step();
    Press("KeyZ");
    EXPECT_EQ(creation->initialBox->text, "KZ");
    EXPECT_FALSE(creation->confirmButton->IsInteractable());
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", "\xc3\xa9x");  // "éx"
    Testing::PushSdlEvent(event);
    Step();
    // The limit counts characters, not bytes: the accented letter is upper-cased and taken as the
    // third although it needs two bytes, and the x after it no longer fits.
    EXPECT_EQ(creation->initialBox->text, "KZ\xc3\x89");
    EXPECT_TRUE(creation->confirmButton->IsInteractable());
    Press("CreateConfirm");
    ASSERT_EQ(ProfileManager::Profiles.size(), 1u);
    const auto& made = ProfileManager::Profiles.begin()->second;
    EXPECT_EQ(made.initials, "KZ\xc3\x89");
    auto* selection = world.FindFirst<Profiles::ProfileSelectionManager>();
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->GetNode().ActiveSelf()) << "back to the selection it came from";
    // The selection has rebuilt its tiles, so the new profile can be chosen at once.
    EXPECT_EQ(selection->profiles.size(), 1u);
}

// ---- leaderboard ----

TEST(LeaderboardRow, ScoresShowAsStarsRingAndFlooredPercent) {
    struct Row {
        const char* name;
        float score;
        int stars;
        const char* text;
    };
    for (const Row& row : std::vector<Row>{{"full", 100, 5, "100%"},
                                           {"just under 60", 59.9f, 2, "59%"},
                                           {"a stored 53 (mended: showed 52%)", 53, 2, "53%"},
                                           {"59", 59, 2, "59%"},
                                           {"zero", 0, 0, "0%"}}) {
        SCOPED_TRACE(row.name);
        // Scores are stored from 0 to 100, while the text is made from the share between 0 and 1.
        // The percentage is cut, not rounded: 59.9 gives 59%.
        EXPECT_EQ(UI::Scenes::MainMenu::Leaderboard::LeaderboardElement::PercentText(row.score / 100.0f), row.text);
        int lit = 0;
        // A star is lit when the share reaches its threshold, with equality counting. The share
        // 0.599 passes 0.2 and 0.4 but not 0.6 and gives two stars; a full score reaches 1.0
        // exactly and gives five.
        for (const float threshold : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) lit += row.score / 100.0f >= threshold ? 1 : 0;
        EXPECT_EQ(lit, row.stars);
    }
}

TEST_F(MenuScene, TheLeaderboardShowsTheSongWithScoresAndEmptiesGoneProfiles) {
    using UI::Scenes::MainMenu::Leaderboard::LeaderboardController;
    const auto& songs = Gameplay::SongDataCollection::Shipped().songList;
    ASSERT_GE(songs.size(), 2u);
    // The scores go to the second song and the first one gets none, so falling back to the first
    // song with scores differs from simply taking the first in the list.
    const std::string second = songs[1]->guid;
    const std::string a = MakeProfile("AAA");
    const std::string b = MakeProfile("BBB");
    Core::HighScores::HighScoreManager::ClearAllHighScores();
    Core::HighScores::HighScoreManager::AddScore(second, Gameplay::GameDifficulty::Easy, a, 100, false);
    Core::HighScores::HighScoreManager::AddScore(second, Gameplay::GameDifficulty::Easy, b, 59.9f, false);
    Core::HighScores::HighScoreManager::AddScore(second, Gameplay::GameDifficulty::Hard, b, 53, false);
    // The wished song is a static, read when the board opens, so it has to be set before Open.
    LeaderboardController::AutoLoadSongId = "not-a-listed-song";
    Open(MainMenus::Leaderboard);
    auto* board = world.FindFirst<LeaderboardController>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->songSelectDropdown->value, 1) << "an unlisted wish falls back to the first song with scores";
    auto* top = board->easyList[0].Get();
    ASSERT_TRUE(top->IsFilled());
    EXPECT_EQ(top->playerScore->text, "100%");
    EXPECT_EQ(top->star5->Position(), 1.0f);
    EXPECT_EQ(board->easyList[1]->playerScore->text, "59%");
    // The third star needs 60 percent, so 59.9 leaves it dark.
    EXPECT_EQ(board->easyList[1]->star3->Position(), 0.0f);
    // The ring is filled from the exact share, 0.599, and not from the 59 that is shown. Its fill
    // goes through Remap, so the share itself is not the expected value.
    EXPECT_NEAR(board->easyList[1]->fillController->ShownFill(), UI::Scenes::MainMenu::Leaderboard::CircularFillController::Remap(0.599f), 1e-3);
    EXPECT_FALSE(board->easyList[2]->IsFilled());
    EXPECT_EQ(board->hardList[0]->playerScore->text, "53%");
    // Another song, by the arrow: no table, every row empty.
    board->Next();
    // The arrow moves to the next song in the list whether or not it has scores, unlike the choice
    // made on opening.
    EXPECT_EQ(board->songSelectDropdown->value, 2);
    EXPECT_FALSE(board->easyList[0]->IsFilled());
    board->Previous();
    // A deleted profile's entry shows as an empty row.
    ProfileManager::DeleteProfile(a);
    board->PopulateLists(-1);
    EXPECT_TRUE(board->easyList[0]->IsFilled()) << "b's entry moved up once a's went with its profile";
    EXPECT_EQ(board->easyList[0]->playerScore->text, "59%");
    // The listed wish wins.
    LeaderboardController::AutoLoadSongId = songs[0]->guid;
    board->RefreshSongListAndSelectFirstSongWithScores();
    // The first song has no scores and is still chosen: a listed wish comes before the search for
    // scores.
    EXPECT_EQ(board->songSelectDropdown->value, 0);
    // Cleared because a static wish would steer the next board that opens.
    LeaderboardController::AutoLoadSongId.clear();
}

TEST_F(MenuScene, APhotoFromTheCameraBecomesARoundProfilePicture) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    Open(MainMenus::ProfileSelection);
    Press("SelectNew");
    auto* creation = world.FindFirst<Profiles::ProfileCreationManager>();
    ASSERT_NE(creation, nullptr);
    Press("CreatePhoto");
    EXPECT_TRUE(creation->fullScreenBlackout->ActiveSelf()) << "the countdown runs over the live picture";
    // Press has stepped a single frame, so the countdown still shows its first number.
    EXPECT_EQ(creation->countdownText->text, "3");
    auto* cropper = creation->cropper.Get();
    ASSERT_NE(cropper, nullptr);
    // Four seconds of frames cover the countdown from three and leave one second for taking the
    // picture and opening the cropper.
    for (int frame = 0; frame < 60 * 4 && !cropper->IsOpen(); ++frame) Step();
    ASSERT_TRUE(cropper->IsOpen()) << "the photo opens in the cropper";
    // Centred on a head the pose model found, not on the middle of the picture.
    const glm::vec2 middle(320.0f, 240.0f);
    // The middle belongs to a picture of 640 by 480. A distance of more than 20 pixels shows that
    // the centre was moved to a head.
    EXPECT_GT(glm::length(creation->OpeningCentre() - middle), 20.0f);
    // Smaller than the full height of 480, so the opening circle is also drawn in around the head.
    EXPECT_LT(creation->OpeningSide(), 480);
    EXPECT_EQ(cropper->Centre(), creation->OpeningCentre());
    Press("CropUse");
    ASSERT_EQ(creation->CurrentState(), Profiles::ProfileCreationManager::ScreenState::ConfirmPhoto);
    EXPECT_TRUE(creation->IsUserPhoto());
    EXPECT_FALSE(creation->fullScreenBlackout->ActiveSelf());
    // The cut is delivered 512 pixels wide whatever the size of the circle in the photo.
    ASSERT_EQ(creation->Picture().width, 512);
    EXPECT_EQ(creation->Picture().Pixel(2, 2)[3], 0) << "round: transparent in the corners";
    EXPECT_EQ(creation->Picture().Pixel(256, 256)[3], 255);
    Press("CreateConfirm");
    ASSERT_EQ(creation->CurrentState(), Profiles::ProfileCreationManager::ScreenState::SetInitials);
    Press("KeyM");
    Press("KeyI");
    Press("Key7");
    Press("CreateConfirm");
    ASSERT_EQ(ProfileManager::Profiles.size(), 1u);
    const auto& made = ProfileManager::Profiles.begin()->second;
    EXPECT_EQ(made.initials, "MI7");
    EXPECT_EQ(made.profilePicture.width, 512);
    auto* selection = world.FindFirst<Profiles::ProfileSelectionManager>();
    ASSERT_EQ(selection->profiles.size(), 1u);
    if (std::getenv("KINETRA_MENU_SHOTS")) {
        loop->RequestScreenshot({world.Time().frameCount + 2, "/tmp/m/photo-selection.png"});
        Step(3);
    }
}

// The cropper by keys, buttons and a drag on a picture with no person: blue on the right half, red on the
// left. It opens on the largest centred circle; what it cuts out is where it was moved to.
TEST_F(MenuScene, TheCropperMovesAndZoomsByKeysButtonsAndDragAndCancelChangesNothing) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    Open(MainMenus::ProfileSelection);
    Press("SelectNew");
    auto* creation = world.FindFirst<Profiles::ProfileCreationManager>();
    ASSERT_NE(creation, nullptr);
    Engine::PixelImage picture(1024, 768, Engine::Color{0.9f, 0.1f, 0.1f, 1});
    // Paints the right half over by changing just the red and blue channels; green and opacity
    // stay as they were.
    for (int y = 0; y < picture.height; ++y)
        for (int x = picture.width / 2; x < picture.width; ++x) {
            std::uint8_t* pixel = picture.Pixel(x, y);
            pixel[0] = 20;
            pixel[2] = 230;
        }
    // Hands the picture in directly, without camera and countdown, so the cropper starts from
    // known pixels.
    creation->OnPictureReturned(&picture);
    Step();
    auto* cropper = creation->cropper.Get();
    ASSERT_TRUE(cropper->IsOpen());
    EXPECT_EQ(cropper->Centre(), glm::vec2(512, 384));
    // The largest circle in 1024 by 768 is limited by the shorter side.
    EXPECT_EQ(cropper->Side(), 768);
    EXPECT_FALSE(Engine::EventSystem::CanFocus(world, *Find("CreatePhoto"))) << "the creation screen beneath takes nothing";

    // Escape cancels: the screen stays as it was.
    EXPECT_TRUE(Back());
    EXPECT_FALSE(cropper->IsOpen());
    EXPECT_EQ(creation->CurrentState(), Profiles::ProfileCreationManager::ScreenState::IconSelect);
    // Cancelling must leave no picture behind, or the creation screen could go on with one the
    // player has turned down.
    EXPECT_TRUE(creation->Picture().Empty());

    creation->OnPictureReturned(&picture);
    Step();
    Key(SDLK_PLUS);
    EXPECT_EQ(cropper->Side(), 668) << "+ zooms in";
    Press("CropZoomIn");
    Press("CropZoomIn");
    const int side = cropper->Side();
    // The first step went from 768 to 668. Two more of the same ratio give about 581 and then 505,
    // which is under this limit.
    EXPECT_LT(side, 520);
    Key(SDLK_LEFT);
    EXPECT_LT(cropper->Centre().x, 512.0f) << "the arrows move the circle, not the focus";
    for (int press = 0; press < 30; ++press) Press("CropRight");
    // The centre can come no closer to the edge than half the side: with a side of 505 it stops at
    // 771.5. Thirty presses are more than enough to reach that limit.
    EXPECT_EQ(cropper->Centre().x, 1024.0f - static_cast<float>(side) / 2) << "held inside the picture";
    Engine::PointerEventData drag;
    // The interface counts y upwards and the picture downwards, so a positive drag has to lower
    // the centre's y. This needs the zoom made before: at the full side of 768 the circle fills
    // the height and cannot move up or down.
    drag.delta = {0.0f, 40.0f};
    cropper->OnDrag(drag);
    EXPECT_LT(cropper->Centre().y, 384.0f) << "dragging up moves the circle up the picture";
    Key(SDLK_RETURN);
    ASSERT_EQ(creation->CurrentState(), Profiles::ProfileCreationManager::ScreenState::ConfirmPhoto);
    ASSERT_EQ(creation->Picture().width, 512);
    const std::uint8_t* centre = creation->Picture().Pixel(256, 256);
    // At the right edge the circle's centre lies well past the middle line at 512, so the middle
    // of the cut has to be blue.
    EXPECT_GT(centre[2], 200) << "cut from the right half";
    EXPECT_LT(centre[0], 50);
    if (std::getenv("KINETRA_MENU_SHOTS")) {
        creation->OnPictureReturned(&picture);
        loop->RequestScreenshot({world.Time().frameCount + 2, "/tmp/m/cropper.png"});
        Step(3);
    }
}

TEST(ProfileCrop, TheResizeRuleAndTheCircle) {
    struct Row {
        const char* name;
        int width, height, expectWidth, expectHeight;
    };
    for (const Row& row : std::vector<Row>{{"square", 600, 600, 512, 512},
                                           {"landscape", 1024, 768, 512, 384},
                                           {"rounded down", 300, 200, 512, 341},
                                           {"portrait", 200, 300, 341, 512}}) {
        SCOPED_TRACE(row.name);
        int width = 0;
        int height = 0;
        // The longer side becomes 512 and the other follows in proportion, with the fraction cut:
        // 300 by 200 gives 200 * 512 / 300 = 341.3, hence 341. Smaller pictures are enlarged by
        // the same rule.
        Profiles::PhotoCroppingController::CroppedSize(row.width, row.height, width, height);
        EXPECT_EQ(width, row.expectWidth);
        EXPECT_EQ(height, row.expectHeight);
        // One flat colour, so scaling cannot change it and any source pixel will do for the
        // comparison at the end.
        const Engine::PixelImage source(row.width, row.height, Engine::Color{0.2f, 0.6f, 0.9f, 1});
        // Takes the largest centred circle, whose side is the shorter one: 200 for the picture of
        // 300 by 200.
        const auto cut = Profiles::PhotoCroppingController::CropToCircle(source, row.width / 2, row.height / 2,
                                                                         std::min(row.width, row.height));
        // The cut is square for each shape of source, unlike the resized picture above, which
        // keeps its proportions.
        ASSERT_EQ(cut.width, 512);
        ASSERT_EQ(cut.height, 512);
        EXPECT_EQ(cut.Pixel(0, 0)[3], 0) << "transparent outside the circle";
        EXPECT_EQ(cut.Pixel(256, 256)[3], 255);
        EXPECT_EQ(cut.Pixel(256, 256)[2], source.Pixel(0, 0)[2]);
    }
}

}  // namespace
}  // namespace Kinetra

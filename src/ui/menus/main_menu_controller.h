// The menu scene: the root screen's states (play, tutorial, body style, game mode), the screens it
// shows on request, the purchase question, the camera check before a game, team setup and the pop-out
// menu. Every button here is an engine Button, so mouse, keyboard focus and held hands press the same
// thing. The requests themselves live in core (core/main_menus.h) so that lower layers can leave them.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/game_manager.h"
#include "core/main_menus.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "media/sfx/ui_sound_type.h"
#include "ui/video/video_modal.h"

namespace Kinetra::UI::Scenes::MainMenu {

enum class MainMenuState : std::int32_t { PlayButton = 0, TutorialVideo = 1, StyleSelection = 2, ModeSelection = 3 };

std::string_view ToString(MainMenus menu);
// "Main", "Leaderboard", ... (exact names); nothing for an unknown name.
std::optional<MainMenus> ParseMainMenus(std::string_view name);
std::optional<Core::GameManager::GameMode> ParseGameModeName(std::string_view name);
// Every name, comma-separated, for usage errors.
std::string MainMenusNames();

// Plays an interface sound when the scene has a sound manager (tests may run without one).
void PlayUiSound(SFX::UiSoundType type);

class MainMenuController : public Engine::Component {
public:
    using Clock = std::chrono::system_clock;
    using GameMode = Core::GameManager::GameMode;

    static constexpr int HoursBetweenPlayButtonMainMenu = 24;
    static constexpr const char* HasSeenPurchasePromptKey = "HasSeenPurchasePrompt";
    static constexpr const char* TutorialVideoWatchedKey = "TutorialVideoWatched";

    static void SetAutoLoadMenu(MainMenus menu) { menuToAutoLoad = menu; }
    static void ClearAutoLoadMenu() { menuToAutoLoad.reset(); }
    // Raises the request; nothing happens without a live controller.
    static void ShowMenu(MainMenus menu);
    static void LoadOnboardingScene();
    // The live controller, or null.
    static MainMenuController* Current();

    static inline std::optional<MainMenus>& menuToAutoLoad = Core::MainMenuRequests::menuToAutoLoad;
    static inline Engine::Event<MainMenus>& goToMenuRequest = Core::MainMenuRequests::goToMenuRequest;
    static inline Clock::time_point dateLastShownPlayButtonMainMenu{};
    // The clock the 24-hour rule reads (tests set it).
    static inline std::function<Clock::time_point()> now = [] { return Clock::now(); };

    // The root screen and its state groups.
    Engine::Live<Engine::Node> rootMainMenu;
    Engine::Live<Engine::Node> groupPlay;
    Engine::Live<Engine::Node> groupTutorialVideo;
    Engine::Live<Engine::Node> groupStyleSelection;
    Engine::Live<Engine::Node> groupModeSelection;
    Engine::Live<Engine::Node> groupSharedBackground;
    Engine::Live<Engine::Node> groupSharedForeground;
    // The tutorial video state plays this clip (assets-relative) in this modal.
    Engine::Live<General::VideoModal> tutorialVideoModal;
    std::string tutorialVideoFile = "videos/Tutorial.mp4";
    // The other screens.
    Engine::Live<Engine::Node> teamSelectScreen;
    Engine::Live<Engine::Node> leaderboardScreen;
    Engine::Live<Engine::Node> termsScreen;
    Engine::Live<Engine::Node> songCreditsScreen;
    Engine::Live<Engine::Node> learnMoreScreen;
    Engine::Live<Engine::Node> purchasePrompt;
    Engine::Live<Engine::Node> screencastingScreen;
    Engine::Live<Engine::Node> cameraAccessModal;
    Engine::Live<Engine::Node> deniedAccessModal;
    // The permission answer's message on the denied modal.
    Engine::Live<Engine::Text> deniedAccessMessage;
    // The buy-now button of the learn-more page: hidden without a product link.
    Engine::Live<Engine::Node> buyNowButton;
    std::string productPageUrl;
    bool ShowFirstTimePurchasePrompt = false;

    MainMenuState CurrentState() const { return state; }
    // The screen showing now (Main for the root screen).
    MainMenus CurrentMenu() const { return currentMenu; }

    void ShowMainMenuState(MainMenuState newState);
    void ShowMainMenuStateIndex(int index) { ShowMainMenuState(static_cast<MainMenuState>(index)); }
    void HandleShowMenuRequest(MainMenus menu);
    void ShowTutorialVideoState(bool fromHamburgerMenu);
    void FinishTutorialVideo();
    void OnGameModeSelected(GameMode mode);
    void ChooseFullBody();
    void ChooseArmsOnly();

    void OnNeedKinetraFluxButtonPressed();
    void OnHaveKinetraFluxButtonPressed();
    void OnBuyNowButtonPressed();
    void OnLearnMoreBackButtonPressed();
    void OnLearnMoreButtonPressed();
    void PassToCameraPermissionModal(bool isFromHamburgerTutorial);
    // The pop-out's tutorial entries: the camera check that goes straight to calibration.
    void PassToCameraPermissionFromPopout(GameMode mode);
    void OnFaqButtonPressed();
    void OnSystemSettingsButtonPressed();
    void BackToMain();

    // Escape: the topmost thing closes, else the screen's back, else the root state steps back.
    // False on the play button (the game then quits).
    bool HandleBack();

    void OnCreate() override;
    void OnStart() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("rootMainMenu", &MainMenuController::rootMainMenu)
            .Field("groupPlay", &MainMenuController::groupPlay)
            .Field("groupTutorialVideo", &MainMenuController::groupTutorialVideo)
            .Field("groupStyleSelection", &MainMenuController::groupStyleSelection)
            .Field("groupModeSelection", &MainMenuController::groupModeSelection)
            .Field("groupSharedBackground", &MainMenuController::groupSharedBackground)
            .Field("groupSharedForeground", &MainMenuController::groupSharedForeground)
            .Field("tutorialVideoModal", &MainMenuController::tutorialVideoModal)
            .Field("tutorialVideoFile", &MainMenuController::tutorialVideoFile)
            .Field("teamSelectScreen", &MainMenuController::teamSelectScreen)
            .Field("leaderboardScreen", &MainMenuController::leaderboardScreen)
            .Field("termsScreen", &MainMenuController::termsScreen)
            .Field("songCreditsScreen", &MainMenuController::songCreditsScreen)
            .Field("learnMoreScreen", &MainMenuController::learnMoreScreen)
            .Field("purchasePrompt", &MainMenuController::purchasePrompt)
            .Field("screencastingScreen", &MainMenuController::screencastingScreen)
            .Field("cameraAccessModal", &MainMenuController::cameraAccessModal)
            .Field("deniedAccessModal", &MainMenuController::deniedAccessModal)
            .Field("deniedAccessMessage", &MainMenuController::deniedAccessMessage)
            .Field("buyNowButton", &MainMenuController::buyNowButton)
            .Field("productPageUrl", &MainMenuController::productPageUrl)
            .Field("ShowFirstTimePurchasePrompt", &MainMenuController::ShowFirstTimePurchasePrompt)
            .Method("ShowMainMenuState", &MainMenuController::ShowMainMenuStateIndex)
            .Method("ShowMenu", &MainMenuController::ShowMenuByName)
            .Method("FinishTutorialVideo", &MainMenuController::FinishTutorialVideo)
            .Method("ChooseFullBody", &MainMenuController::ChooseFullBody)
            .Method("ChooseArmsOnly", &MainMenuController::ChooseArmsOnly)
            .Method("OnNeedKinetraFluxButtonPressed", &MainMenuController::OnNeedKinetraFluxButtonPressed)
            .Method("OnHaveKinetraFluxButtonPressed", &MainMenuController::OnHaveKinetraFluxButtonPressed)
            .Method("OnBuyNowButtonPressed", &MainMenuController::OnBuyNowButtonPressed)
            .Method("OnLearnMoreBackButtonPressed", &MainMenuController::OnLearnMoreBackButtonPressed)
            .Method("OnLearnMoreButtonPressed", &MainMenuController::OnLearnMoreButtonPressed)
            .Method("OnFaqButtonPressed", &MainMenuController::OnFaqButtonPressed)
            .Method("OnSystemSettingsButtonPressed", &MainMenuController::OnSystemSettingsButtonPressed)
            .Method("BackToMain", &MainMenuController::BackToMain);
    }

private:
    void ShowMenuByName(std::string name);
    void HideAllScreens();
    void ShowDenied();
    void StartHandsFree();
    Engine::Routine ShowMainThenOpen(std::string url);

    MainMenuState state = MainMenuState::PlayButton;
    MainMenus currentMenu = MainMenus::Main;
    bool tutorialFromHamburger = false;
    Engine::ScopedSubscription<MainMenus> requestSubscription;
    Engine::ScopedSubscription<GameMode> modeSubscription;
};

// Requests a screen (a back button): plays Back first.
class MenuRequester : public Engine::Component {
public:
    // A MainMenus name ("Main").
    std::string targetMenu = "Main";
    void RequestMenu();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("targetMenu", &MenuRequester::targetMenu).Method("RequestMenu", &MenuRequester::RequestMenu);
    }
};

// The pop-out (hamburger) menu of the root screen.
class PopoutMenuController : public Engine::Component {
public:
    Engine::Live<Engine::Node> openButton;
    Engine::Live<Engine::Node> menuGroup;

    bool IsOpen() const;
    void Open();
    void Close();
    void CloseButtonPressed();
    void ShowScreencasting() { Entry(MainMenus::Screencasting); }
    void ShowLeaderboard() { Entry(MainMenus::Leaderboard); }
    void ShowProfiles() { Entry(MainMenus::ProfileEdit); }
    void ShowVideoTutorial() { Entry(MainMenus::VideoTutorial); }
    void ShowTerms() { Entry(MainMenus::Terms); }
    void ShowSongCredits() { Entry(MainMenus::SongCredits); }
    void ShowHelp();
    // 0 solo, 1 versus, 2 team.
    void StartModeTutorial(int mode);
    // Extras: a tool scene by name (song preview, camera, tracking view, widgets).
    void OpenExtra(std::string scene);
    void Quit();

    void OnEnable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("openButton", &PopoutMenuController::openButton)
            .Field("menuGroup", &PopoutMenuController::menuGroup)
            .Method("Open", &PopoutMenuController::Open)
            .Method("Close", &PopoutMenuController::CloseButtonPressed)
            .Method("ShowScreencasting", &PopoutMenuController::ShowScreencasting)
            .Method("ShowLeaderboard", &PopoutMenuController::ShowLeaderboard)
            .Method("ShowProfiles", &PopoutMenuController::ShowProfiles)
            .Method("ShowVideoTutorial", &PopoutMenuController::ShowVideoTutorial)
            .Method("ShowTerms", &PopoutMenuController::ShowTerms)
            .Method("ShowSongCredits", &PopoutMenuController::ShowSongCredits)
            .Method("ShowHelp", &PopoutMenuController::ShowHelp)
            .Method("StartModeTutorial", &PopoutMenuController::StartModeTutorial)
            .Method("OpenExtra", &PopoutMenuController::OpenExtra)
            .Method("Quit", &PopoutMenuController::Quit);
    }

private:
    void Entry(MainMenus menu);
};

// Team setup: 3 to 8 players; the rounds follow the count.
class TeamSelectController : public Engine::Component {
public:
    std::int32_t numPlayers = 3;
    std::int32_t numRounds = 0;
    Engine::Live<Engine::Text> playersText;
    Engine::Live<Engine::Text> roundsText;
    Engine::Live<Engine::Node> addCover;
    Engine::Live<Engine::Node> removeCover;

    void Add();
    void Remove();
    void Confirm();
    void Back();
    void OnEnable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("playersText", &TeamSelectController::playersText)
            .Field("roundsText", &TeamSelectController::roundsText)
            .Field("addCover", &TeamSelectController::addCover)
            .Field("removeCover", &TeamSelectController::removeCover)
            .Method("Add", &TeamSelectController::Add)
            .Method("Remove", &TeamSelectController::Remove)
            .Method("Confirm", &TeamSelectController::Confirm)
            .Method("Back", &TeamSelectController::Back);
    }

private:
    void Refresh();
};

}  // namespace Kinetra::UI::Scenes::MainMenu

namespace Kinetra::UI::General {

// One mode button: pressing sets the game mode (which reaches the menu's OnGameModeSelected); shows the
// arms-only or the full-body picture by the body mode.
class MainMenuGameModeButtonController : public Engine::Component {
public:
    // "Solo", "Versus" or "Team".
    std::string gameMode = "Solo";
    Engine::Live<Engine::Node> fullBodyPicture;
    Engine::Live<Engine::Node> armsOnlyPicture;

    void Press();
    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("gameMode", &MainMenuGameModeButtonController::gameMode)
            .Field("fullBodyPicture", &MainMenuGameModeButtonController::fullBodyPicture)
            .Field("armsOnlyPicture", &MainMenuGameModeButtonController::armsOnlyPicture)
            .Method("Press", &MainMenuGameModeButtonController::Press);
    }

private:
    void ShowPicture();
    Engine::ScopedSubscription<Core::GameManager::BodyMode> bodySubscription;
};

}  // namespace Kinetra::UI::General

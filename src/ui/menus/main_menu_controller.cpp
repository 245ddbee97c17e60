/*
 * Runs the main menu: which screen is shown, which step of the root screen is active, and how a
 * chosen game mode leads past the purchase prompt and the camera permission to the next screen or
 * scene. Requests arrive through the goToMenuRequest event or direct calls and end in
 * HandleShowMenuRequest, which hides everything before it shows one screen. The pop-out menu, the
 * team screen and the mode buttons reach the controller through its live pointer or through game
 * mode events. The shared flag launchedFromMainMenu marks a tutorial started from the pop-out and
 * changes how mode changes and permissions are handled.
 */
#include "ui/menus/main_menu_controller.h"

#include <array>

#include "core/scene_loader.h"
#include "core/team_mode_configuration.h"
#include "engine/camera/camera_source.h"
#include "engine/errors.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/render/input.h"
#include "engine/render/selectable.h"
#include "engine/world.h"
#include "core/tutorial_launch.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/player_manager.h"
#include "storage/profiles/profile_manager.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/webcam/camera_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "ui/menus/camera_permission_request.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/menus/profile_screens.h"
#include "ui/menus/menu_texts.h"
#include "ui/menus/web_view_controller.h"

namespace Kinetra::UI::Scenes::MainMenu {
namespace {

using Core::GameManager;

using WebcamManagement::CameraPermissionRequest;
using WebcamManagement::WebcamTextureManager;

// The index of a name is the numeric value of its MainMenus enumerator, since ToString and
// ParseMainMenus cast between the two. A new enumerator needs its name at the same position and a
// larger array size; a size without a name leaves an empty entry that an empty string would match.
constexpr std::array<std::string_view, 14> MenuNames{"Main",          "ProfileSelection", "ProfileEdit",   "TeamSelect",
                                                     "Leaderboard",   "Terms",            "SongCredits",   "LearnMore",
                                                     "PurchasePrompt", "CameraAccessModal", "DeniedCameraAccessModal",
                                                     "Screencasting", "IosScreencastingMoreInfo", "VideoTutorial"};

// The one controller that static callers reach. OnCreate fills it and OnTeardown empties it, so it
// can be empty between two menu scenes.
Engine::Live<MainMenuController>& LiveController() {
    static Engine::Live<MainMenuController> controller;
    return controller;
}

// An unset or destroyed node is skipped, so a scene may leave out optional screens and groups.
void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (Engine::Node* target = node.Get()) target->SetActive(active);
}

bool IsActive(const Engine::Live<Engine::Node>& node) { return node && node->ActiveSelf(); }

// Opening the camera asks nothing when access was granted earlier in this run or the source is no
// device (a clip, a picture, simulated players).
bool CameraOpensWithoutAsking() {
    const auto kind = Engine::CameraSettings::Source().kind;
    // With no camera source there is nothing to open, so StartHandsFree takes its stop branch.
    if (kind == Engine::CameraSource::Kind::None) return false;
    if (kind == Engine::CameraSource::Kind::File || kind == Engine::CameraSource::Kind::Image ||
        kind == Engine::CameraSource::Kind::Scheme)
        return true;
    return WebcamTextureManager::PermissionStatus() == Engine::CameraPermissionStatus::Authorized;
}

}  // namespace

std::string_view ToString(MainMenus menu) {
    // A value outside the enum, even a negative one, becomes an index past the end of the table
    // and yields "unknown".
    const auto index = static_cast<std::size_t>(menu);
    return index < MenuNames.size() ? MenuNames[index] : std::string_view("unknown");
}

// Matching is exact and case-sensitive: "Terms" is found, "terms" is not.
std::optional<MainMenus> ParseMainMenus(std::string_view name) {
    for (std::size_t index = 0; index < MenuNames.size(); ++index)
        if (MenuNames[index] == name) return static_cast<MainMenus>(index);
    return std::nullopt;
}

std::optional<GameManager::GameMode> ParseGameModeName(std::string_view name) {
    if (name == "Solo") return GameManager::GameMode::Solo;
    if (name == "Versus") return GameManager::GameMode::Versus;
    if (name == "Team") return GameManager::GameMode::Team;
    return std::nullopt;
}

std::string MainMenusNames() {
    std::string names;
    // The separator goes in front of each name but the first, giving "Main, ProfileSelection, ..."
    // with no trailing comma.
    for (const auto name : MenuNames) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

void PlayUiSound(SFX::UiSoundType type) {
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(type);
}

// ---- MainMenuController ----

void MainMenuController::ShowMenu(MainMenus menu) {
    // Without a live controller the request is dropped, not kept for the next one; menuToAutoLoad
    // is the way to choose a screen for a menu that has yet to start.
    if (LiveController()) goToMenuRequest.Raise(menu);
}

MainMenuController* MainMenuController::Current() { return LiveController().Get(); }

// Clears the tutorial flag before leaving, because OnGameModeSelected ignores mode changes while
// it is set.
void MainMenuController::LoadOnboardingScene() {
    Core::TutorialLaunch::launchedFromMainMenu = false;
    Core::SceneLoader::Load(Core::Scene::Onboarding);
}

void MainMenuController::OnCreate() {
    LiveController() = Engine::Live<MainMenuController>(this);
    requestSubscription = {goToMenuRequest, [this](MainMenus menu) { HandleShowMenuRequest(menu); }};
    modeSubscription = {GameManager::OnGameModeChanged, [this](GameMode mode) { OnGameModeSelected(mode); }};
    // The handler looks the controller up on each call instead of capturing this, so it answers
    // false once the controller is gone.
    Core::MainMenuRequests::backHandler = [] {
        MainMenuController* live = Current();
        return live && live->HandleBack();
    };
    Core::Profiles::ProfileManager::ClearSelectedProfiles();
    // Deleting the key makes the purchase prompt appear again at the next mode choice.
    if (ShowFirstTimePurchasePrompt) Engine::Preferences::DeleteKey(HasSeenPurchasePromptKey);
}

// Order matters here: the root screen and its play step are set up first, so that an auto-loaded
// menu can replace them, and the shortcut to mode selection comes last because it depends on the
// state the earlier steps left behind.
void MainMenuController::OnStart() {
    GameManager::SetGameState(GameManager::GameState::Idle);
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->StartMenuMusic();
    StartHandsFree();
    HideAllScreens();
    SetActive(rootMainMenu, true);
    ShowMainMenuState(MainMenuState::PlayButton);
    // OnBuyNowButtonPressed does nothing without an address, so the button is hidden in that case.
    if (Engine::Node* buy = buyNowButton.Get()) buy->SetActive(!productPageUrl.empty());
    if (menuToAutoLoad) {
        // Copied out and cleared before it is handled, so the request counts for this start only.
        const MainMenus menu = *menuToAutoLoad;
        ClearAutoLoadMenu();
        HandleShowMenuRequest(menu);
    }
    // A default time point means mode selection has not been shown yet. Within the time window a
    // returning player skips the play button and goes straight to mode selection, which renews the
    // window. The state check keeps an auto-loaded tutorial video from being replaced, since that
    // request has already moved the state to TutorialVideo.
    if (dateLastShownPlayButtonMainMenu != Clock::time_point{} &&
        now() - dateLastShownPlayButtonMainMenu < std::chrono::hours(HoursBetweenPlayButtonMainMenu) &&
        state == MainMenuState::PlayButton)
        ShowMainMenuState(MainMenuState::ModeSelection);
}

void MainMenuController::OnTeardown() {
    requestSubscription.Reset();
    modeSubscription.Reset();
    // Clears the shared pointer and the back handler only if they still belong to this controller;
    // a successor created before this teardown keeps its own.
    if (LiveController().Get() == this) {
        LiveController() = Engine::Live<MainMenuController>();
        Core::MainMenuRequests::backHandler = nullptr;
    }
}

// Hands press the menu's buttons: the camera runs when opening it asks nothing (else the camera step
// asks first), and one player's hand selectors drive the root screen.
void MainMenuController::StartHandsFree() {
    if (!CameraOpensWithoutAsking()) {
        Core::Camera::CameraManager::StopWebcam();
        return;
    }
    Core::Camera::CameraManager::StartWebcam();
    Core::BodyTracking::SkeletalPointManager::OnStartTrackingRequest.Raise();
    // Adds the one player only when there is none, so players that are already configured are left
    // alone.
    if (Core::Player::PlayerManager::PlayerCount() == 0) Core::Player::PlayerManager::ConfigureNewPlayers(1);
}

// Covers the controller's own screens. The profile screens belong to ProfileManagerUI and are
// hidden separately by HandleShowMenuRequest, and the groups inside the root screen keep their own
// active flags.
void MainMenuController::HideAllScreens() {
    for (const auto* screen : {&rootMainMenu, &screencastingScreen, &teamSelectScreen, &leaderboardScreen, &termsScreen,
                               &songCreditsScreen, &cameraAccessModal, &deniedAccessModal, &learnMoreScreen, &purchasePrompt})
        SetActive(*screen, false);
}

// Moves the root screen to one step by switching each group on or off according to newState. The
// shared background and foreground belong to the play and mode selection steps alone.
void MainMenuController::ShowMainMenuState(MainMenuState newState) {
    const bool shared = newState == MainMenuState::PlayButton || newState == MainMenuState::ModeSelection;
    SetActive(groupPlay, newState == MainMenuState::PlayButton);
    SetActive(groupTutorialVideo, newState == MainMenuState::TutorialVideo);
    SetActive(groupStyleSelection, newState == MainMenuState::StyleSelection);
    SetActive(groupModeSelection, newState == MainMenuState::ModeSelection);
    SetActive(groupSharedBackground, shared);
    SetActive(groupSharedForeground, shared);
    // Despite its name the time stamp records when mode selection was last shown; OnStart reads it
    // to decide whether to skip the play button.
    if (newState == MainMenuState::ModeSelection) dateLastShownPlayButtonMainMenu = now();
    // Entering the video step from another one also has to start playback, which
    // ShowTutorialVideoState does. Passing false makes the video lead on to style selection. If
    // the state is already TutorialVideo, the clip is not started a second time.
    if (newState == MainMenuState::TutorialVideo && state != MainMenuState::TutorialVideo) {
        state = newState;
        ShowTutorialVideoState(false);
        return;
    }
    state = newState;
}

// Shows the tutorial clip and remembers where it was started, because FinishTutorialVideo picks
// the next step from that: mode selection when the argument is true, style selection when it is
// false.
void MainMenuController::ShowTutorialVideoState(bool fromHamburgerMenu) {
    tutorialFromHamburger = fromHamburgerMenu;
    state = MainMenuState::TutorialVideo;
    SetActive(groupPlay, false);
    SetActive(groupStyleSelection, false);
    SetActive(groupModeSelection, false);
    SetActive(groupSharedBackground, false);
    SetActive(groupSharedForeground, false);
    // Walks from the video group up to the top of the tree and activates each node, since an
    // inactive parent would keep the group hidden.
    for (Engine::Node* node = groupTutorialVideo.Get(); node; node = node->Parent()) node->SetActive(true);
    if (General::VideoModal* modal = tutorialVideoModal.Get()) {
        // Closing (skipping) and the end both lead on, as the old Continue did.
        modal->OnCloseClicked = [this] { FinishTutorialVideo(); };
        modal->OnFinishedPlaying = [this] { FinishTutorialVideo(); };
        // Everyone sees the clip through once; after that it can be skipped.
        modal->SetAllowSkip(Engine::Preferences::GetFloat(TutorialVideoWatchedKey, 0.0f) > 0.0f);
        modal->SetActive(true);
        modal->PlayVideo(tutorialVideoFile, true);
    }
    // Has to come after the read above. Written earlier, the first showing would already find 1
    // and allow skipping.
    Engine::Preferences::SetFloat(TutorialVideoWatchedKey, 1.0f);
}

// Serves as both the close and the finished callback of the video modal.
void MainMenuController::FinishTutorialVideo() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    ShowMainMenuState(tutorialFromHamburger ? MainMenuState::ModeSelection : MainMenuState::StyleSelection);
}

void MainMenuController::ChooseFullBody() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
    ShowMainMenuState(MainMenuState::ModeSelection);
}

void MainMenuController::ChooseArmsOnly() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    ShowMainMenuState(MainMenuState::ModeSelection);
}

// Unlike ShowMenu this acts on this controller directly, without the event. An unknown name is
// logged with the valid ones and leaves the current screen as it is.
void MainMenuController::ShowMenuByName(std::string name) {
    const auto menu = ParseMainMenus(name);
    if (!menu) {
        Engine::Log::Error("No menu named '", name, "'; the menus are ", MainMenusNames());
        return;
    }
    HandleShowMenuRequest(*menu);
}

// The single place where screens change. It hides all screens, records the new one in currentMenu,
// which HandleBack relies on, and then activates the matching node. Each case returns, so the code
// after the switch is reached only by a value that no case handles.
void MainMenuController::HandleShowMenuRequest(MainMenus menu) {
    // Read before HideAllScreens, which switches the root screen off and would make this false
    // each time. Both nodes are checked because groupPlay can keep its active flag while the root
    // is hidden.
    const bool playShowing = IsActive(groupPlay) && IsActive(rootMainMenu);
    HideAllScreens();
    ProfileManagement::ProfileManagerUI::HideAll();
    currentMenu = menu;
    switch (menu) {
        case MainMenus::Main: SetActive(rootMainMenu, true); return;
        case MainMenus::ProfileSelection:
            ProfileManagement::ProfileManagerUI::GoToMenu(ProfileManagement::ProfileMenus::Selection);
            return;
        case MainMenus::ProfileEdit:
            ProfileManagement::ProfileManagerUI::GoToMenu(ProfileManagement::ProfileMenus::Editing);
            return;
        case MainMenus::TeamSelect: SetActive(teamSelectScreen, true); return;
        case MainMenus::Leaderboard: SetActive(leaderboardScreen, true); return;
        case MainMenus::Terms: SetActive(termsScreen, true); return;
        case MainMenus::SongCredits: SetActive(songCreditsScreen, true); return;
        case MainMenus::LearnMore: SetActive(learnMoreScreen, true); return;
        case MainMenus::PurchasePrompt: SetActive(purchasePrompt, true); return;
        case MainMenus::CameraAccessModal: SetActive(cameraAccessModal, true); return;
        case MainMenus::DeniedCameraAccessModal: ShowDenied(); return;
        // One desktop page for both: casting to a TV or a projector.
        case MainMenus::Screencasting:
        case MainMenus::IosScreencastingMoreInfo: currentMenu = MainMenus::Screencasting; SetActive(screencastingScreen, true); return;
        case MainMenus::VideoTutorial:
            // The video is a step of the root screen and not a screen of its own, so currentMenu
            // is Main and HandleBack goes by the state. Requested while the play button shows, the
            // clip leads on to style selection; requested from anywhere else, it leads to mode
            // selection.
            currentMenu = MainMenus::Main;
            SetActive(rootMainMenu, true);
            ShowTutorialVideoState(!playShowing);
            return;
    }
    throw Engine::NotImplementedError("No menu implementation for requested menu: " + std::to_string(static_cast<int>(menu)));
}

// Sets currentMenu itself because OnSystemSettingsButtonPressed calls it without going through
// HandleShowMenuRequest. A recorded camera problem is shown as it is; otherwise the general text
// is used.
void MainMenuController::ShowDenied() {
    currentMenu = MainMenus::DeniedCameraAccessModal;
    SetActive(deniedAccessModal, true);
    const std::string& problem = WebcamTextureManager::cameraProblem;
    if (problem.empty()) ShowKey(deniedAccessMessage.Get(), "menu.camera.failed");
    else ShowText(deniedAccessMessage.Get(), problem);
}

void MainMenuController::OnGameModeSelected(GameMode mode) {
    // A tutorial from the pop-out sets the mode too, but PopoutMenuController::StartModeTutorial
    // picks the next screen for it. Without this return both would navigate.
    if (Core::TutorialLaunch::launchedFromMainMenu) return;
    if (mode == GameMode::Team) GameManager::ShouldShowTutorialPrompt = true;
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiOneShot(SFX::UiSoundType::GesturalBuildOn);
    // Only the presence of the key counts, not its value. Either answer to the prompt writes it,
    // so later choices go straight to the camera step.
    if (Engine::Preferences::HasKey(HasSeenPurchasePromptKey)) PassToCameraPermissionModal(false);
    else HandleShowMenuRequest(MainMenus::PurchasePrompt);
}

void MainMenuController::OnNeedKinetraFluxButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    Engine::Preferences::SetInt(HasSeenPurchasePromptKey, 1);
    Engine::Preferences::Save();
    // The tutorial flag is left as it is here; the back button of that screen clears it through
    // BackToMain.
    HandleShowMenuRequest(MainMenus::LearnMore);
}

void MainMenuController::OnHaveKinetraFluxButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    Engine::Preferences::SetInt(HasSeenPurchasePromptKey, 1);
    Engine::Preferences::Save();
    // Resumes the path that the prompt interrupted: with the flag set the game goes on to
    // calibration, otherwise to team or profile selection.
    PassToCameraPermissionModal(Core::TutorialLaunch::launchedFromMainMenu);
}

void MainMenuController::OnBuyNowButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    if (productPageUrl.empty()) return;
    StartRoutine(ShowMainThenOpen(productPageUrl));
}

// Waits a quarter of a second, returns to the root screen and only then opens the page, so the
// main menu is what lies behind it. The address is taken by value because the coroutine outlives
// the call that started it.
Engine::Routine MainMenuController::ShowMainThenOpen(std::string url) {
    co_await Engine::Wait::Seconds(0.25);
    BackToMain();
    WebView::WebViewController::CreateWebView(url);
}

void MainMenuController::OnLearnMoreBackButtonPressed() {
    PlayUiSound(SFX::UiSoundType::Back);
    BackToMain();
}

void MainMenuController::OnLearnMoreButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    HandleShowMenuRequest(MainMenus::LearnMore);
}

// Chooses the screen after a mode choice from the state of the camera permission. The argument
// decides only the last step, once the camera is available: true loads calibration for the current
// mode, false shows team selection for Team and profile selection for the other modes.
void MainMenuController::PassToCameraPermissionModal(bool isFromHamburgerTutorial) {
    switch (WebcamTextureManager::PermissionStatus()) {
        case Engine::CameraPermissionStatus::NotDetermined: HandleShowMenuRequest(MainMenus::CameraAccessModal); return;
        case Engine::CameraPermissionStatus::Denied:
            // A denied status alone still leads to the modal that asks. The denied screen appears
            // only once userDeniedPermission is set as well.
            HandleShowMenuRequest(CameraPermissionRequest::userDeniedPermission ? MainMenus::DeniedCameraAccessModal
                                                                                : MainMenus::CameraAccessModal);
            return;
        case Engine::CameraPermissionStatus::Authorized:
            // An authorized status is not enough: if the request still fails, it is recorded as a
            // denial, so that later passes with a denied status go to the denied screen.
            if (!WebcamTextureManager::GetPermissions()) {
                CameraPermissionRequest::userDeniedPermission = true;
                HandleShowMenuRequest(MainMenus::DeniedCameraAccessModal);
                return;
            }
            if (isFromHamburgerTutorial) {
                Core::SceneLoader::Load(Core::Scene::Calibration, GameManager::CurrentGameMode());
                return;
            }
            HandleShowMenuRequest(GameManager::CurrentGameMode() == GameMode::Team ? MainMenus::TeamSelect
                                                                                  : MainMenus::ProfileSelection);
            return;
    }
    // Reached only by a status outside the three above, which is treated as a denial.
    HandleShowMenuRequest(MainMenus::DeniedCameraAccessModal);
}

// The camera step for tutorials from the pop-out. It expects launchedFromMainMenu to be set
// already, since SetGameMode would otherwise make OnGameModeSelected navigate too. Both ways to
// the denied screen clear the flag because the tutorial ends there; the modal that asks for access
// keeps it, so the tutorial can still go on.
void MainMenuController::PassToCameraPermissionFromPopout(GameMode mode) {
    GameManager::SetGameMode(mode);
    if (WebcamTextureManager::PermissionStatus() != Engine::CameraPermissionStatus::Authorized) {
        if (CameraPermissionRequest::userDeniedPermission) {
            Core::TutorialLaunch::launchedFromMainMenu = false;
            HandleShowMenuRequest(MainMenus::DeniedCameraAccessModal);
        } else {
            HandleShowMenuRequest(MainMenus::CameraAccessModal);
        }
        return;
    }
    if (WebcamTextureManager::GetPermissions()) {
        Core::SceneLoader::Load(Core::Scene::Calibration, mode);
        return;
    }
    CameraPermissionRequest::userDeniedPermission = true;
    Core::TutorialLaunch::launchedFromMainMenu = false;
    HandleShowMenuRequest(MainMenus::DeniedCameraAccessModal);
}

void MainMenuController::OnFaqButtonPressed() {
    Core::TutorialLaunch::launchedFromMainMenu = false;
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    BackToMain();
    Overlay::GlobalOverlayCanvas::ShowOverlay(Overlay::GlobalOverlayCanvas::Overlays::FAQ);
}

// A desktop has no camera settings page to open: asking for the camera again is what the button can do.
void MainMenuController::OnSystemSettingsButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    if (WebcamTextureManager::GetPermissions()) {
        // The denial is forgotten before moving on, so that the next camera check does not lead
        // back to this screen because of it.
        CameraPermissionRequest::userDeniedPermission = false;
        CameraPermissionRequest::GoToNextScreen();
        return;
    }
    ShowDenied();
}

// Every way back to the root that does not go on into a game forgets a tutorial started from the
// pop-out; otherwise the mode buttons would stay deaf for the rest of the run.
void MainMenuController::BackToMain() {
    Core::TutorialLaunch::launchedFromMainMenu = false;
    HandleShowMenuRequest(MainMenus::Main);
}

// Closes one layer for each call, from the front to the back: web page, overlay, profile screens,
// pop-out, other screens, and at last the steps of the root screen. True means the request was
// used up. From mode selection, two calls step through style selection to the play button and
// return true; the third returns false and leaves the decision to the caller.
bool MainMenuController::HandleBack() {
    if (WebView::WebViewController::IsOpen()) {
        WebView::WebViewController::CloseButtonPressed();
        return true;
    }
    if (Overlay::GlobalOverlayCanvas::ActiveOverlay() != Overlay::GlobalOverlayCanvas::Overlays::None) {
        PlayUiSound(SFX::UiSoundType::Back);
        Overlay::GlobalOverlayCanvas::ShowOverlay(Overlay::GlobalOverlayCanvas::Overlays::None);
        return true;
    }
    if (ProfileManagement::ProfileManagerUI::HandleBack()) return true;
    if (auto* world = &GetNode().GetWorld()) {
        for (PopoutMenuController* popout : world->FindAll<PopoutMenuController>())
            if (popout->IsOpen()) {
                popout->CloseButtonPressed();
                return true;
            }
    }
    // Also covers a root screen that is hidden while currentMenu still says Main.
    if (currentMenu != MainMenus::Main || !IsActive(rootMainMenu)) {
        PlayUiSound(SFX::UiSoundType::Back);
        BackToMain();
        return true;
    }
    switch (state) {
        // Returns before the sound, since nothing changed.
        case MainMenuState::PlayButton: return false;
        // Going back from the video leads to the play button and skips FinishTutorialVideo, which
        // would lead onward.
        case MainMenuState::TutorialVideo:
        case MainMenuState::StyleSelection: ShowMainMenuState(MainMenuState::PlayButton); break;
        case MainMenuState::ModeSelection: ShowMainMenuState(MainMenuState::StyleSelection); break;
    }
    PlayUiSound(SFX::UiSoundType::Back);
    return true;
}

// ---- MenuRequester ----

void MenuRequester::RequestMenu() {
    PlayUiSound(SFX::UiSoundType::Back);
    const auto menu = ParseMainMenus(targetMenu);
    if (!menu) {
        Engine::Log::Error("MenuRequester on '", GetNode().Path(), "': no menu named '", targetMenu, "'");
        return;
    }
    // Going to the root ends a tutorial begun from the pop-out, as in BackToMain. Other targets
    // keep the flag, since they may be part of that tutorial.
    if (*menu == MainMenus::Main) Core::TutorialLaunch::launchedFromMainMenu = false;
    MainMenuController::ShowMenu(*menu);
}

// ---- PopoutMenuController ----

bool PopoutMenuController::IsOpen() const { return IsActive(menuGroup); }

// Starts closed each time it is enabled, even if it was open when its node was switched off.
void PopoutMenuController::OnEnable() {
    SetActive(openButton, true);
    SetActive(menuGroup, false);
}

void PopoutMenuController::Open() {
    PlayUiSound(SFX::UiSoundType::HamburgerMenuOpen);
    SetActive(openButton, false);
    SetActive(menuGroup, true);
}

void PopoutMenuController::Close() {
    SetActive(openButton, true);
    SetActive(menuGroup, false);
}

void PopoutMenuController::CloseButtonPressed() {
    PlayUiSound(SFX::UiSoundType::HamburgerMenuClosed);
    Close();
}

// Closes the pop-out before raising the request, so that it does not stay open over the new screen
// and catch the next HandleBack.
void PopoutMenuController::Entry(MainMenus menu) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    Close();
    MainMenuController::ShowMenu(menu);
}

void PopoutMenuController::ShowHelp() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    Close();
    Overlay::GlobalOverlayCanvas::ShowOverlay(Overlay::GlobalOverlayCanvas::Overlays::FAQ);
}

// Starts the tutorial of one mode, given as the number of its enumerator: 0, 1 and 2 are accepted,
// while -1 or 3 is logged and ignored.
void PopoutMenuController::StartModeTutorial(int mode) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    Close();
    if (mode < 0 || mode > 2) {
        Engine::Log::Error("No game mode ", mode);
        return;
    }
    const auto gameMode = static_cast<GameManager::GameMode>(mode);
    MainMenuController* controller = MainMenuController::Current();
    // Checked before the flag is set, so a missing controller does not leave it on with nobody to
    // clear it.
    if (!controller) return;
    // Must precede both ways of setting the mode below, because OnGameModeSelected reads it to
    // stay out of the way.
    Core::TutorialLaunch::launchedFromMainMenu = true;
    if (Engine::Preferences::HasKey(MainMenuController::HasSeenPurchasePromptKey)) {
        controller->PassToCameraPermissionFromPopout(gameMode);
        return;
    }
    // The mode is set before the prompt because the answer to the prompt later reads
    // CurrentGameMode to load calibration.
    GameManager::SetGameMode(gameMode);
    controller->HandleShowMenuRequest(MainMenus::PurchasePrompt);
}

void PopoutMenuController::OpenExtra(std::string scene) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    Close();
    GetNode().GetWorld().LoadSceneAsync(std::move(scene));
}

void PopoutMenuController::Quit() {
    PlayUiSound(SFX::UiSoundType::Back);
    Engine::Input::RequestQuit();
}

// ---- TeamSelectController ----

void TeamSelectController::OnEnable() { Refresh(); }

// Derives the rounds, both texts and the covers from numPlayers, so it has to run after each
// change of that number. Each cover lies on when its limit is reached, matching the checks in Add
// and Remove.
void TeamSelectController::Refresh() {
    numRounds = Gameplay::TeamModeConfiguration::GetRoundsByPlayerCount(numPlayers);
    if (Engine::Text* players = playersText.Get()) players->text = std::to_string(numPlayers);
    if (Engine::Text* rounds = roundsText.Get()) rounds->text = std::to_string(numRounds);
    SetActive(addCover, numPlayers >= Gameplay::TeamModeConfiguration::MaxPlayers);
    SetActive(removeCover, numPlayers <= Gameplay::TeamModeConfiguration::MinPlayers);
}

void TeamSelectController::Add() {
    // At the limit the press does nothing, not even a sound.
    if (numPlayers >= Gameplay::TeamModeConfiguration::MaxPlayers) return;
    ++numPlayers;
    PlayUiSound(SFX::UiSoundType::PlayerNumberAdjustUp);
    Refresh();
}

void TeamSelectController::Remove() {
    if (numPlayers <= Gameplay::TeamModeConfiguration::MinPlayers) return;
    --numPlayers;
    PlayUiSound(SFX::UiSoundType::PlayerNumberAdjustDown);
    Refresh();
}

void TeamSelectController::Confirm() {
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
    // The rounds are set up before the scene change. numRounds is current because OnEnable, Add
    // and Remove all go through Refresh.
    Gameplay::TeamModeConfiguration::InitializeRounds(numRounds);
    MainMenuController::LoadOnboardingScene();
}

void TeamSelectController::Back() {
    PlayUiSound(SFX::UiSoundType::Back);
    if (MainMenuController* controller = MainMenuController::Current()) controller->BackToMain();
}

}  // namespace Kinetra::UI::Scenes::MainMenu

namespace Kinetra::UI::General {

void MainMenuGameModeButtonController::OnEnable() {
    // Outside the Idle state it neither subscribes nor touches the pictures, which then stay as
    // they are until a later enable.
    if (Core::GameManager::CurrentGameState() != Core::GameManager::GameState::Idle) return;
    bodySubscription = {Core::GameManager::OnBodyModeChanged, [this](Core::GameManager::BodyMode) { ShowPicture(); }};
    ShowPicture();
}

void MainMenuGameModeButtonController::OnDisable() { bodySubscription.Reset(); }

void MainMenuGameModeButtonController::ShowPicture() {
    const bool arms = Core::GameManager::IsArmsOnly();
    if (Engine::Node* full = fullBodyPicture.Get()) full->SetActive(!arms);
    if (Engine::Node* armsOnly = armsOnlyPicture.Get()) armsOnly->SetActive(arms);
}

// Only sets the mode. The menu moves on through the controller's subscription to
// OnGameModeChanged, so the button needs no reference to it.
void MainMenuGameModeButtonController::Press() {
    if (const auto mode = Scenes::MainMenu::ParseGameModeName(gameMode)) Core::GameManager::SetGameMode(*mode);
    else Engine::Log::Error("Mode button on '", GetNode().Path(), "': no game mode '", gameMode, "'");
}

}  // namespace Kinetra::UI::General

/*
 * Runs the calibration screen from the intro prompts to the next scene. OnStart creates one
 * display per player, subscribes to the band detection and starts the prompts; EndIntro then opens
 * the screen for holding targets. Detection events set the colour flags, and Tick reads them each
 * frame together with the displays' completion to decide whether to wait, ask about missing bands
 * or leave. The changingScenes flag is shared by the exits so that one departure is not followed
 * by another. Layout is kept in unscaled sizes, to which each player's height bucket is applied
 * afterwards.
 */
#include "calibration_ui/calibration_ui_controller.h"

#include <algorithm>

#include "calibration_ui/onboarding_controller.h"
#include "core/main_menus.h"
#include "core/team_mode_configuration.h"
#include "core/tutorial_launch.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/player_manager.h"
#include "players/proximity_warning_manager.h"
#include "services/analytics/analytics.h"
#include "storage/profiles/profile_manager.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::Core::Calibration {

namespace {

using PointRendering = UI::PointRendering::RenderTrackedPlayers;

void PlaySound(SFX::UiSoundType sound) {
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->PlayUiSound(sound);
}

void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

}  // namespace

// The percentage is a share of the tallest player's height, and each limit belongs to the bucket
// above it: 0.84 is Short, 0.85 Medium, 0.95 Tall.
HeightBucket GetHeightBucketForPercentage(float percentage) {
    if (percentage < 0.85f) return HeightBucket::Short;
    if (percentage < 0.95f) return HeightBucket::Medium;
    return HeightBucket::Tall;
}

// The enum's numeric values are percentages, so dividing by 100 gives the factor an outline is
// scaled by.
float GetHeightForBucket(HeightBucket bucket) { return static_cast<float>(static_cast<int>(bucket)) / 100.0f; }

// Rates each height against the tallest and returns the new buckets, or nothing when there are no
// heights, the two lists differ in length or no height is positive. A player keeps the current
// bucket unless the measurement is clearly past the border to another.
std::optional<std::vector<HeightBucket>> UpdateHeightBuckets(const std::vector<float>& heights, const std::vector<HeightBucket>& current) {
    if (heights.empty() || current.size() != heights.size()) return std::nullopt;
    std::size_t tallest = 0;
    for (std::size_t i = 1; i < heights.size(); ++i)
        if (heights[i] > heights[tallest]) tallest = i;
    if (heights[tallest] <= 0) return std::nullopt;
    std::vector<HeightBucket> next = current;
    for (std::size_t j = 0; j < heights.size(); ++j) {
        if (j == tallest) {
            next[j] = HeightBucket::Tall;
            continue;
        }
        const float p = heights[j] / heights[tallest];
        // Someone exactly as tall as the tallest is Tall at once, without passing the stickiness
        // test below.
        if (p == 1.0f) {
            next[j] = HeightBucket::Tall;
            continue;
        }
        const HeightBucket candidate = GetHeightBucketForPercentage(p);
        const int c = static_cast<int>(current[j]);
        const int k = static_cast<int>(candidate);
        // The signed distance from the midpoint between the current bucket and the candidate. With
        // buckets at, say, 100 and 90 the midpoint is 0.95, so a share of 0.94 gives -0.01 and
        // moves the player down only if the threshold is smaller than 0.01. This keeps a noisy
        // height near a border from flipping the outline's size back and forth.
        const float d = p - (static_cast<float>(k) / 100.0f + static_cast<float>(c) / 100.0f) * 0.5f;
        if ((k > c && d > StickinessThreshold) || (k < c && d < -StickinessThreshold)) next[j] = candidate;
    }
    return next;
}

// Gives nothing for a player without a skeleton or one who should be hidden. Here y grows
// downwards, so the larger foot value is the lower foot and foot minus head comes out positive.
std::optional<float> MeasuredHeight(const Player::Player& player) {
    if (player.currentSkeletonIndex < 0 || player.ShouldHide()) return std::nullopt;
    using BodyTracking::UIPointType;
    const float lowerFoot = std::max(player.GetCurrentPositionForBone(UIPointType::LeftFoot).y,
                                     player.GetCurrentPositionForBone(UIPointType::RightFoot).y);
    return lowerFoot - player.GetCurrentHeadData().y;
}

// The order of the tests sets the priority: a scene change outranks an unfinished intro, which
// outranks an open question.
CalibrationUIController::Phase CalibrationUIController::CurrentPhase() const {
    if (changingScenes) return Phase::Finishing;
    if (!isIntroAnimationComplete) return Phase::Intro;
    if (waitingForMissingBandsResponse) return Phase::AwaitingAnswer;
    return Phase::Calibrating;
}

// If more than one question is active, the first in this list wins, with missing bands ahead of
// the others.
const Engine::Node* CalibrationUIController::VisibleQuestion() const {
    if (!warningsController) return nullptr;
    for (const auto* question : {&warningsController->missingBands, &warningsController->havingTrouble, &warningsController->armsOnlySuggestion})
        if (*question && (*question)->ActiveInHierarchy()) return question->Get();
    return nullptr;
}

std::vector<UI::PointTracking::UITrackedPointHoldInteractable*> CalibrationUIController::QuestionButtons() const {
    const Engine::Node* question = VisibleQuestion();
    if (!question) return {};
    return question->GetComponentsInChildren<UI::PointTracking::UITrackedPointHoldInteractable>(Engine::IncludeInactive::No);
}

void CalibrationUIController::OnCreate() {
    current = this;
    // The hook is a plain function pointer, so the lambda can capture nothing and finds the
    // controller through the static current.
    CalibrationTouchPoint::positionCalibrationComplete = [] {
        return current && current->IsPositionCalibrationComplete;
    };
    SetRenderingModeForAll(true);
    if (warningsController) warningsController->SuppressAllWarnings();
}

void CalibrationUIController::OnTeardown() {
    // Another controller may have registered itself by now; its pointer and hook must survive this
    // teardown.
    if (current == this) {
        current = nullptr;
        CalibrationTouchPoint::positionCalibrationComplete = nullptr;
    }
    completed.Reset();
    updated.Reset();
    matchesFound.Reset();
    bodyModeChanged.Reset();
    if (bodyModeSwitch && bodyModeSwitch->armsOnlyToggle) bodyModeSwitch->armsOnlyToggle->onValueChanged.RemoveListener(switchToken);
}

void CalibrationUIController::ShowBodyModeSwitch(const bool shown) {
    if (bodyModeSwitch) bodyModeSwitch->GetNode().SetActive(shown);
}

void CalibrationUIController::SetUpProfileIcons() {
    // Icons belong to Versus play alone, and not when the tutorial was launched from the main
    // menu. Otherwise they are hidden and left uninitialized.
    const bool shown = GameManager::CurrentGameMode() == GameManager::GameMode::Versus && !Core::TutorialLaunch::launchedFromMainMenu;
    const std::pair<Engine::Live<UI::General::PlayerIconController>*, const Profiles::Profile*> icons[] = {
        {&p1IconController, Profiles::ProfileManager::GetPlayer1()}, {&p2IconController, Profiles::ProfileManager::GetPlayer2()}};
    for (const auto& [icon, profile] : icons) {
        if (!*icon) continue;
        (*icon)->GetNode().SetActive(shown);
        if (shown) (*icon)->Initialize(profile);
    }
}

void CalibrationUIController::CheckForRerouteToArmsOnlyOnboarding(const bool value) {
    if (changingScenes || !value || OnboardingController::hasViewedArmsOnlyOnboardingBefore || Core::TutorialLaunch::launchedFromMainMenu)
        return;
    // Set before loading, so that Tick, the back button and a second toggle change no longer act.
    changingScenes = true;
    Engine::Log::Info("Calibration: arms-only play chosen before its onboarding; showing it first");
    SceneLoader::Load(Scene::Onboarding);
}

void CalibrationUIController::OnArmsOnlySuggestionConfirmed() {
    if (bodyModeSwitch)
        bodyModeSwitch->SwitchToArmsOnly();
    else
        GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    // If the toggle's own listener has already started the reroute, changingScenes makes this call
    // return at once.
    CheckForRerouteToArmsOnlyOnboarding(true);
}

void CalibrationUIController::SetRenderingModeForAll(bool none) {
    const auto mode = none ? UI::PointRendering::PlayerRenderingMode::None : PointRendering::GetRenderingModeToMatchBodyMode();
    // Both slots are set whatever the number of players.
    PointRendering::SetRenderingMode(mode, 0);
    PointRendering::SetRenderingMode(mode, 1);
}

void CalibrationUIController::OnStart() {
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->StartMenuMusic();
    // Comes before the subscriptions below, whose callbacks walk the displays created here.
    SetUp();
    // Two players see whose half is whose.
    if (playerFrameController) playerFrameController->EnablePlayerFrames(GameManager::CurrentGameMode() != GameManager::GameMode::Solo);
    completed = {ColorBandDetectionManager::OnColorBandsDetectionCompleted, [this](const auto&) {
                     isColorCalibrationComplete = true;
                     for (auto* display : activeDisplays) display->colorBandsAssigned = true;
                     ScalePlayers();
                 }};
    updated = {ColorBandDetectionManager::OnColorBandsDetectionUpdated, [this](const ColorBandDetectionManager::Calibrations& calibrations) {
                   // Any update withdraws the completed state, so Tick stands still until the
                   // completed event sets it again.
                   isColorCalibrationComplete = false;
                   for (std::size_t i = 0; i < activeDisplays.size() && i < calibrations.size(); ++i)
                       activeDisplays[i]->colorBandsAssigned = calibrations[i].HasAllColorIndexes(GameManager::IsArmsOnly());
                   ScalePlayers();
               }};
    matchesFound = {ColorBandDetectionManager::OnColorMatchesFound,
                    [this](const auto&) { colorBandsFound = ColorBandDetectionManager::AreCorrectBandsDetected(); }};
    if (warningsController) {
        // The warnings controller goes with the scene: these subscriptions need no removal.
        warningsController->onMissingBandsConfirmed.Subscribe([this] { OnMissingBandsConfirmed(); });
        warningsController->onMissingBandsCancelled.Subscribe([this] { OnMissingBandsCancelled(); });
        warningsController->onHelpRequested.Subscribe([this] { OnHelpButtonPressed(); });
        warningsController->onArmsOnlySuggestionConfirmed.Subscribe([this] { OnArmsOnlySuggestionConfirmed(); });
    } else {
        Engine::Log::Error("Calibration: scene object '", GetNode().Name(), "': field warningsController is missing");
    }
    // The video player goes with the scene: the subscription needs no removal.
    if (tutorialVideoPlayer) tutorialVideoPlayer->OnClose.Subscribe([this] { OnTutorialVideoClosed(); });
    GameManager::SetGameState(GameManager::GameState::Calibration);
    if (calibDisplayRootTransform) calibDisplayRootTransform->GetNode().SetActive(false);
    SetActive(frameElements, true);
    SetActive(confirmationPopup, false);
    if (skipCalibration) {
        Engine::Log::Info("Calibration skipped: debug band colours for every player");
        // Neither the prompts nor EndIntro run on this path; it goes straight to the exit routine.
        ColorBandDetectionManager::DebugSkipCalibration();
        GoToNextScene();
    } else {
        StartRoutine(ShowPromptSequence());
        // The prompts wait on timers inside their routine, so colour assignment is requested while
        // they are still showing and not after them.
        ColorBandDetectionManager::ForceColorAssignment();
    }
    bodyModeChanged = {GameManager::OnBodyModeChanged, [this](GameManager::BodyMode) { LayoutCalibrationDisplays(); }};
    if (bodyModeSwitch && bodyModeSwitch->armsOnlyToggle)
        switchToken = bodyModeSwitch->armsOnlyToggle->onValueChanged.AddListener([this](bool value) { CheckForRerouteToArmsOnlyOnboarding(value); });
}

// Rebuilds the displays from the template. When it returns early for want of players, root or
// template, activeDisplays stays empty, and AreAllPlayersReady then answers false, so Tick does
// not complete the calibration.
void CalibrationUIController::SetUp() {
    const int count = Player::PlayerManager::PlayerCount();
    activeDisplays.clear();
    // Everyone starts as Tall until ScalePlayers has measured them. The max guards the cast, since
    // a negative count would become an enormous size.
    playerScales.assign(static_cast<std::size_t>(std::max(count, 0)), HeightBucket::Tall);
    if (count <= 0) {
        Engine::Log::Error("Calibration: no players to calibrate (scene '", GetNode().Name(), "')");
        return;
    }
    if (!calibDisplayRootTransform) {
        Engine::Log::Error("Calibration: scene object '", GetNode().Name(), "': field calibDisplayRootTransform is missing");
        return;
    }
    const Engine::Node* original = GetWorld().Template(calibDisplayTemplate);
    if (!original) {
        Engine::Log::Error("Calibration: scene object '", GetNode().Name(), "': field calibDisplayTemplate: no template '",
                           calibDisplayTemplate, "'");
        return;
    }
    for (int i = 0; i < count; ++i) {
        Engine::Node& copy = GetWorld().Instantiate(*original, &calibDisplayRootTransform->GetNode());
        copy.SetActive(true);
        auto* display = copy.GetComponent<PlayerCalibrationDisplay>();
        if (!display) {
            Engine::Log::Error("Calibration: template '", calibDisplayTemplate, "' has no PlayerCalibrationDisplay");
            return;
        }
        display->Init(i);
        // The display goes with the scene before this controller: the subscription is never removed.
        display->playerIsReady.Subscribe([this, i](bool complete) { DisableWarningsOnCompleteCalibration(i, complete); });
        activeDisplays.push_back(display);
    }
    // Waits until the loop is done because the width of each outline depends on how many there
    // are.
    LayoutCalibrationDisplays();
    SetUpProfileIcons();
}

void CalibrationUIController::ClearWarnings() {
    if (!warningsController) return;
    warningsController->HideVisibleWarnings(true);
    // Clearing must not lose a question the flow is waiting on, or nothing could answer it.
    if (waitingForMissingBandsResponse) warningsController->ShowMissingBandsWarning();
}

// Takes a player's proximity warnings away once their outline is complete and gives them back if
// it stops being so. Any index other than 0 is treated as player 2.
void CalibrationUIController::DisableWarningsOnCompleteCalibration(const int playerIndex, const bool complete) {
    if (!warningsController) return;
    if (playerIndex == 0)
        warningsController->ShouldAllowProximityWarningsForPlayer1(!complete);
    else
        warningsController->ShouldAllowProximityWarningsForPlayer2(!complete);
}

void CalibrationUIController::OnTutorialVideoClosed() {
    ClearWarnings();
    if (!warningsController) return;
    warningsController->StartHavingTroubleTimer();
    warningsController->StartArmsOnlyCheckTimer();
}

void CalibrationUIController::OnHelpButtonPressed() {
    PlaySound(SFX::UiSoundType::GesturalBuildOn);
    UI::Scenes::Overlay::GlobalOverlayCanvas::ShowOverlay(UI::Scenes::Overlay::GlobalOverlayCanvas::Overlays::FAQ);
}

// Used for the first layout and again whenever the body mode changes. During the intro it only
// clears and places; EndIntro brings the warnings and the rendering in later.
void CalibrationUIController::LayoutCalibrationDisplays() {
    ClearWarnings();
    PlaceDisplays();
    if (isIntroAnimationComplete) {
        if (warningsController) warningsController->AllowWarnings();
        SetRenderingModeForAll(false);
    }
}

// Finds one outline size that suits all displays and spreads them evenly around the centre. The
// result is stored unscaled, and ApplyHeightBuckets puts it on screen.
void CalibrationUIController::PlaceDisplays() {
    if (activeDisplays.empty() || !calibDisplayRootTransform) return;
    const Engine::Rect root = calibDisplayRootTransform->GetRect();
    // Kept so that OnUpdate can tell when the root has changed size and a new layout is due.
    laidOutRootSize = {root.width, root.height};
    const bool armsOnly = GameManager::IsArmsOnly();
    const int n = static_cast<int>(activeDisplays.size());
    float h = root.height - margin;
    if (armsOnly && n > 1) h = std::min(h, (root.width - margin) * 0.5f);
    const float r = armsOnly ? activeDisplays[0]->UpperBodyAspectRatio() : activeDisplays[0]->FullBodyAspectRatio();
    const float g = armsOnly ? armsOnlyGap : fullBodyGap;
    // Our upper-body outline (arms raised out) is wider than tall: side by side, the outlines must
    // still fit the camera image, or raised hands reach the buttons beside it.
    if (armsOnly && n > 1 && r > 0)
        h = std::min(h, (root.width - margin - static_cast<float>(n - 1) * g) / (static_cast<float>(n) * r));
    const float w = r * h;
    // Centre of the leftmost outline. For two outlines 300 wide with a gap of 100, b is -200 and
    // the centres lie at -200 and 200; a single outline lands on 0.
    const float b = -0.5f * static_cast<float>(n - 1) * (w + g);
    laidOutSizes.assign(static_cast<std::size_t>(n), {w, h});
    laidOutPositions.clear();
    for (int i = 0; i < n; ++i) laidOutPositions.emplace_back(b + static_cast<float>(i) * (w + g), 0.0f);
    ApplyHeightBuckets();
}

// Starts from the stored unscaled sizes each time, so repeated calls do not shrink an outline
// further and further.
void CalibrationUIController::ApplyHeightBuckets() {
    const bool armsOnly = GameManager::IsArmsOnly();
    for (std::size_t i = 0; i < activeDisplays.size() && i < laidOutSizes.size(); ++i) {
        auto* rect = activeDisplays[i]->GetNode().GetComponent<Engine::RectTransform>();
        if (!rect) continue;
        // A shorter player's outline is drawn smaller, standing on the same floor line.
        const float scale = GetHeightForBucket(i < playerScales.size() ? playerScales[i] : HeightBucket::Tall);
        const glm::vec2 size = laidOutSizes[i];
        // Someone filling a smaller outline (two side by side) measures less from head to hips: judge
        // "too far" against the outline drawn, not the whole picture's height.
        if (laidOutRootSize.y > 0) {
            // The share of the picture's height between head and hips in the drawn outline. With a
            // share of 0.5, a height of 800, a scale of 0.9 and a root 1000 high it is 0.36.
            const float filled = activeDisplays[i]->HeadToHipShare(armsOnly) * size.y * scale / laidOutRootSize.y;
            Player::ProximityWarningManager::SetTooFarDistance(static_cast<int>(i), TooFarShareOfOutline * filled);
        }
        rect->sizeDelta = size * scale;
        // Lowering the centre by half the lost height keeps the bottom edge in place: 800 scaled
        // by 0.9 loses 80, the centre drops 40, and the bottom stays 400 below the original
        // centre.
        rect->anchoredPosition = {laidOutPositions[i].x, laidOutPositions[i].y - size.y * (1.0f - scale) * 0.5f};
    }
}

// Compares the players' heights, so it needs at least two of them, in full body mode and with the
// feet held on all displays. One missing measurement abandons the whole attempt and leaves the old
// scales in force.
void CalibrationUIController::ScalePlayers() {
    if (activeDisplays.size() < 2 || GameManager::CurrentBodyMode() != GameManager::BodyMode::FullBody) return;
    for (const auto* display : activeDisplays)
        if (!display->FeetHeld()) return;
    const auto& players = Player::PlayerManager::players;
    if (players.size() < activeDisplays.size()) return;
    std::vector<float> heights;
    for (std::size_t i = 0; i < activeDisplays.size(); ++i) {
        const auto height = MeasuredHeight(*players[i]);
        if (!height) return;
        heights.push_back(*height);
    }
    const auto buckets = UpdateHeightBuckets(heights, playerScales);
    // Unchanged buckets need no new layout, which matters because each colour detection update
    // calls this.
    if (!buckets || *buckets == playerScales) return;
    playerScales = *buckets;
    ApplyHeightBuckets();
}

// Shows the prompts one after another, each for promptShowTime. The first round of a team game has
// one more, so its intro lasts twice as long as the others.
Engine::Routine CalibrationUIController::ShowPromptSequence() {
    SetActive(buttonsGroup, false);
    ShowBodyModeSwitch(false);
    PlaySound(SFX::UiSoundType::CircleMessageWindowBuildOn);
    const bool team = GameManager::CurrentGameMode() == GameManager::GameMode::Team;
    const bool firstRound = Gameplay::TeamModeConfiguration::currentRound == 0;
    if (team && firstRound) {
        SetActive(passTheBands, true);
        co_await Engine::Wait::Seconds(promptShowTime);
        SetActive(passTheBands, false);
    }
    if (team && playerPromptText) playerPromptText->SetKey(firstRound ? firstPlayerPrompt : nextPlayerPrompt);
    Engine::Live<Engine::Node>& prompt = team ? putABandTeamVersion : putABandNonTeamVersion;
    PlaySound(SFX::UiSoundType::CircleMessageWindowBuildOn);
    SetActive(prompt, true);
    co_await Engine::Wait::Seconds(promptShowTime);
    SetActive(prompt, false);
    EndIntro();
}

// Hands the screen over from the prompts to the targets: outlines, buttons and the body mode
// switch appear, and the warning timers start.
void CalibrationUIController::EndIntro() {
    SetRenderingModeForAll(false);
    SetActive(frameElements, false);
    if (calibDisplayRootTransform) calibDisplayRootTransform->GetNode().SetActive(true);
    // Also clears visible warnings, so it runs before warnings are allowed and their timers
    // started.
    SetCalloutComplete(false);
    SetActive(buttonsGroup, true);
    ShowBodyModeSwitch(true);
    if (warningsController) {
        warningsController->AllowWarnings();
        warningsController->StartHavingTroubleTimer();
        warningsController->StartArmsOnlyCheckTimer();
    }
    // From here on CurrentPhase leaves Intro, and a change of body mode restores warnings and
    // rendering itself.
    isIntroAnimationComplete = true;
    Engine::Log::Info("Calibration: hold the targets (", activeDisplays.size(), " players)");
}

void CalibrationUIController::SetCalloutComplete(bool status) {
    ClearWarnings();
    SetActive(confirmationPopup, status);
    ShowBodyModeSwitch(!status);
    if (status) PlaySound(SFX::UiSoundType::CalibratePlayerCompletion);
}

bool CalibrationUIController::AreAllPlayersReady() const {
    // std::all_of answers true for an empty range, which would finish a calibration without any
    // displays.
    if (activeDisplays.empty()) return false;
    return std::all_of(activeDisplays.begin(), activeDisplays.end(), [](const auto* display) { return display->complete; });
}

void CalibrationUIController::OnUpdate() {
    // The camera view fits itself to the camera image once the first image arrives.
    if (calibDisplayRootTransform) {
        const Engine::Rect root = calibDisplayRootTransform->GetRect();
        // Calls PlaceDisplays directly, so a mere change of size does not clear the warnings as
        // LayoutCalibrationDisplays would.
        if (root.width != laidOutRootSize.x || root.height != laidOutRootSize.y) PlaceDisplays();
    }
    Tick(static_cast<float>(GetWorld().Time().deltaTime));
}

// A chain of gates, each of which must open before the next is tried: colours assigned, all
// players ready with the camera running, no open question, then bands found or the search time
// used up.
void CalibrationUIController::Tick(float deltaTime) {
    if (changingScenes || !isColorCalibrationComplete) return;
    const bool ready = AreAllPlayersReady();
    if (warningsController) warningsController->allowHavingTroubleWarning = !ready;
    // Without camera images nobody is where the outline says: nothing completes.
    if (!ready || (warningsController && warningsController->CameraLost())) return;
    // Freezes the touch points through the hook set in OnCreate, so players may let go of the
    // targets while the bands are still being searched for.
    IsPositionCalibrationComplete = true;
    if (waitingForMissingBandsResponse) return;
    if (colorBandsFound) {
        GoToNextScene();
        return;
    }
    // Time adds up only in frames that pass all the gates above; an open question or a lost camera
    // pauses the search.
    colorBandSearchTimer += deltaTime;
    if (colorBandSearchTimer < ColorBandSearchTimeMax) return;
    // The question is put on the first attempt only. On a later one the same timeout moves on with
    // the bands still unseen.
    if (CurrentCalibrationAttempts == 1) {
        waitingForMissingBandsResponse = true;
        if (warningsController) warningsController->ShowMissingBandsWarning();
        Engine::Log::Info("Calibration: bands not seen; asking the players to check them");
    } else {
        GoToNextScene();
    }
}

void CalibrationUIController::GoToNextScene() {
    if (changingScenes) return;
    // Reported before the routine starts, because ProceedToGame resets the attempt count.
    Analytics::Analytics::ReportEvent("calibration.complete",
                                      {{"calibBandsDetected", colorBandsFound ? "True" : "False"},
                                       {"calibAttemptCount", std::to_string(CurrentCalibrationAttempts)}});
    Engine::Log::Info("Calibration complete: bands detected ", colorBandsFound ? "True" : "False", ", attempt ",
                      CurrentCalibrationAttempts);
    StartRoutine(GoToNextSceneRoutine());
}

Engine::Routine CalibrationUIController::GoToNextSceneRoutine() {
    // Set before the wait below, so that the back button and Tick cannot start a second departure
    // during the animations.
    changingScenes = true;
    if (warningsController) warningsController->SuppressAllWarnings();
    SetActive(buttonsGroup, false);
    SetCalloutComplete(true);
    float wait = 0;
    // The displays animate at the same time, so the longest duration is the one to wait for; with
    // no displays it is 0.
    for (auto* display : activeDisplays) wait = std::max(wait, display->PlayFinishingAnimation());
    co_await Engine::Wait::Seconds(wait);
    const Scene next = ChooseNextScene(Core::TutorialLaunch::launchedFromMainMenu, GameManager::ShouldShowTutorialPrompt,
                                       Profiles::ProfileManager::GetPlayer1());
    // Cleared only after the choice above has read it; the prompt is thereby used up.
    GameManager::ShouldShowTutorialPrompt = false;
    if (next == Scene::Tutorial) GameManager::SetGameState(GameManager::GameState::Tutorial);
    ProceedToGame(next);
}

// Depends on its arguments alone. A launch from the main menu or a pending prompt leads to the
// tutorial even for a profile that has completed it.
Scene CalibrationUIController::ChooseNextScene(const bool launchedFromMainMenu, const bool showTutorialPrompt,
                                               const Profiles::Profile* player1) {
    if (launchedFromMainMenu || showTutorialPrompt) return Scene::Tutorial;
    // Without a chosen profile the players count as having done the tutorial.
    const bool done = !player1 || player1->hasCompletedTutorial;
    return done ? Scene::Gameplay : Scene::Tutorial;
}

void CalibrationUIController::ProceedToGame(Scene scene) {
    ResetCalibrationAttempts();
    auto& players = Player::PlayerManager::players;
    // The scales are handed to the players here because this controller goes with its scene. The
    // double bound covers lists of different lengths.
    for (std::size_t i = 0; i < players.size() && i < playerScales.size(); ++i)
        players[i]->calibratedScale = GetHeightForBucket(playerScales[i]);
    changingScenes = true;
    lastNextScene = SceneLoader::SceneToString(scene);
    Engine::Log::Info("Calibration: next scene ", lastNextScene);
    SceneLoader::Load(scene);
}

void CalibrationUIController::HandleBackButtonPressed() {
    if (changingScenes) return;
    PlaySound(SFX::UiSoundType::Back);
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->StopMenuMusic();
    changingScenes = true;
    if (Core::TutorialLaunch::launchedFromMainMenu) {
        // Cleared on the way out, or the next calibration would still count as launched from the
        // main menu.
        Core::TutorialLaunch::launchedFromMainMenu = false;
        SceneLoader::LoadMainMenuWithAutoloader(UI::Scenes::MainMenu::MainMenus::Main);
        return;
    }
    SceneLoader::Load(Scene::BandAssignment);
}

void CalibrationUIController::OnMissingBandsConfirmed() {
    if (changingScenes) return;
    changingScenes = true;
    // Any value but 1 keeps Tick from asking the question again.
    CurrentCalibrationAttempts = 2;
    SceneLoader::Load(Scene::BandAssignment);
}

// Starts a second attempt in the same scene, with a fresh search time and the question closed.
void CalibrationUIController::OnMissingBandsCancelled() {
    Engine::Log::Info("Calibration: trying again without the band pages");
    CurrentCalibrationAttempts = 2;
    colorBandSearchTimer = 0;
    waitingForMissingBandsResponse = false;
    // Lifts the freeze on the touch points; left set, they would ignore hands entering and leaving
    // after the reset.
    IsPositionCalibrationComplete = false;
    for (auto* display : activeDisplays) display->Reset();
}

}  // namespace Kinetra::Core::Calibration

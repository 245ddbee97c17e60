/*
 * Leads one or two players through a fixed series of move lessons and then on to another scene.
 * OnStart loads the moves and starts StartTutorial, which shows a prompt and calls LoadNextMove to
 * serve the current section. Each finished move starts OnTutorialMoveCompleted, which counts it
 * and either goes on to the next section or runs ClosingSequence. Every way out passes through
 * LeaveFor, where leaving_ lets the first exit win and keeps routines that wake later from loading
 * another section. In two-player play a section ends only when both players are done, so the
 * counter, the two completion flags and tutorialSection have to change in step.
 */
#include "gameplay/tutorial/tutorial_controller.h"

#include <algorithm>
#include <exception>

#include "core/game_manager.h"
#include "core/player_warnings_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/player_frame_controller.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "media/sfx/gameplay_sfx_manager.h"
#include "storage/profiles/profile_manager.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;

// Any mode other than Solo counts as two players.
bool IsTwoPlayerMode() { return GameManager::CurrentGameMode() != GameManager::GameMode::Solo; }

void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

// Gives null when there is no grid manager, so callers can skip the grids.
GridManager* Grids() { return GridManager::HasInstance() ? GridManager::Instance() : nullptr; }

}  // namespace

// Two players each complete their own move in a section, hence the doubling: 4 sections would make
// 8 moves. Solo uses the hands-only count whether or not arms-only is on.
int TutorialController::TotalMovesForMode() {
    if (!IsTwoPlayerMode()) return Data::HandsOnlySectionCount;
    return 2 * (GameManager::IsArmsOnly() ? Data::HandsOnlySectionCount : Data::FullBodySectionCount);
}

std::string TutorialController::FormattedProgressionTotal() {
    return std::to_string(numberOfCompletedMoves) + "/" + std::to_string(TotalMovesForMode());
}

// Expects the move just finished to be counted already. Solo has one move a section, so reaching
// POSE is enough. With two players the section stays the same until both are done, so the count
// tells the first finisher of the last section (total - 1) from the second.
bool TutorialController::HasReachedFinalMove() const {
    if (!IsTwoPlayerMode()) return tutorialSection == TutorialSection::POSE;
    const TutorialSection last = GameManager::IsArmsOnly() ? TutorialSection::POSE : TutorialSection::TOUCH_END;
    return tutorialSection == last && numberOfCompletedMoves == TotalMovesForMode();
}

void TutorialController::OnCreate() {
    SceneSingleton::OnCreate();
    removedToken_ = MoveResults::moveObjectRemoved.Subscribe([this](const Engine::Node& object) {
        // Drops the removed object and, in the same pass, entries whose node has already gone.
        std::erase_if(activeMoves, [&](const Engine::Live<Engine::Node>& live) { return !live || live.Get() == &object; });
    });
}

void TutorialController::OnTeardown() {
    // The handler captures this controller and must not stay subscribed after it.
    MoveResults::moveObjectRemoved.Unsubscribe(removedToken_);
    // Auto-completion (--auto-complete) is for this scene only.
    MoveManager::SetAutoCompleteMoves(0, false);
    MoveManager::SetAutoCompleteMoves(1, false);
}

void TutorialController::OnStart() {
    const auto file = Engine::Paths::Asset(movesFile);
    Data::TutorialFileReport report = Data::LoadTutorialFile(file);
    // A single problem refuses the whole file: loaded_ stays false and no lesson starts. Leaving
    // directly, not through SkipToGameplayScene, marks no profile as having completed the
    // tutorial.
    if (!report.problems.empty()) {
        for (const auto& problem : report.problems) Engine::Log::Error("Tutorial: ", Data::FormatTutorialProblem(file, problem));
        Engine::Log::Error("Tutorial: the moves file breaks its rules; the tutorial is skipped");
        LeaveFor(launchedFromMainMenu ? Core::Scene::Main : Core::Scene::Gameplay);
        return;
    }
    moves_ = std::move(report.moves);
    loaded_ = true;
    StartRoutine(StartTutorial());
}

Engine::Routine TutorialController::StartTutorial() {
    GameManager::SetGameState(GameManager::GameState::Tutorial);
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
    tutorialSection = TutorialSection::TOUCH_START;
    numberOfCompletedMoves = 0;
    // Written while the counter is still hidden, so it already shows the right total when it
    // appears.
    UpdateCounter();
    SetActive(moveNameParentObject, false);
    SetActive(progressionCounter, false);
    SetActive(followAlongPrompt, true);
    SetActive(backButton, false);
    SetActive(helpButton, false);
    // Calibration turns them off as it leaves.
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(true);
    // Until this wait ends the prompt stands alone: the counter, the move name and the buttons are
    // hidden and no move exists.
    co_await Engine::Wait::Seconds(promptShowTime);
    if (IsTwoPlayerMode() && playerFrameController) playerFrameController->EnablePlayerFrames(true);
    SetActive(progressionCounter, true);
    SetActive(followAlongPrompt, false);
    SetActive(backButton, true);
    SetActive(moveNameParentObject, true);
    LoadNextMove();
}

// Parses the section's text afresh on each call, from the list that fits the player and arms-only
// play. The second argument labels the collection with that list's name and the section index.
MoveCollection TutorialController::SectionCollection(int playerIndex) const {
    const auto list = Data::ListFor(playerIndex, GameManager::IsArmsOnly());
    return MoveCollection::Parse(moves_.Collection(list, tutorialSection),
                                 std::string(Data::TutorialListNames[static_cast<std::size_t>(list)]) + " #" +
                                     std::to_string(TutorialSectionIndex()));
}

void TutorialController::LoadNextMove() {
    // StartTutorial and OnTutorialMoveCompleted both arrive here after a wait, by which time the
    // scene may already be on its way out.
    if (!loaded_ || leaving_) return;
    if (!IsTwoPlayerMode()) {
        InitializeMoveCollection(0, SectionCollection(0));
    } else {
        // Cleared before the new pair is served, or the last section's completions would make a
        // player look done already.
        versusP1MoveIsComplete = false;
        versusP2MoveIsComplete = false;
        // TOUCH_SWITCH sends the players to each other's side and TOUCH_END brings them back; both
        // take the delayed path below.
        const bool switchLesson =
            tutorialSection == TutorialSection::TOUCH_SWITCH || tutorialSection == TutorialSection::TOUCH_END;
        if (switchLesson) {
            const bool switched = tutorialSection == TutorialSection::TOUCH_SWITCH;
            // At once, with the call-out: players who cross straight away must be followed as they cross.
            GameplayConfiguration::SetGameplayModifier(switched ? GameplayModifier::SwitchSides : GameplayModifier::Standard);
            StartRoutine(TurnFramesLater(switched));
            // The name stays hidden for as long as the pair is held back, so the two appear
            // together.
            SetActive(moveNameParentObject, false);
            StartRoutine(ShowMoveNameLater(SwitchServeDelaySeconds));
            ShowSwitchSidesCallout();
            if (SFX::GameplaySfxManager::HasInstance()) SFX::GameplaySfxManager::Instance()->PlaySwitchSidesCallout();
            // Drops a serve that is still waiting, so that one section cannot be served twice.
            StopRoutine(serveRoutine_);
            serveRoutine_ = StartRoutine(ServeSwitchedPairLater(switched));
        } else {
            ServeUpNextVersusPair();
        }
    }
    // In a switch lesson this changes the text while its parent is hidden, so the old name does
    // not show up again.
    ShowMoveName();
    // The help delay counts from here, so in a switch lesson it includes the time before the moves
    // appear.
    StartHelpTimer(true, IsTwoPlayerMode());
}

// moveNames is indexed by section. If the list is too short, the label keeps its previous text.
void TutorialController::ShowMoveName() {
    const std::size_t index = static_cast<std::size_t>(TutorialSectionIndex());
    if (index >= moveNames.size() || !moveNameText) return;
    auto* localized = moveNameText->GetNode().GetComponent<Localization::LocalizedText>();
    // A LocalizedText on the label is handed the key and supplies the text itself; without one the
    // string is looked up here.
    if (localized) localized->SetKey(moveNames[index]);
    else moveNameText->text = Localization::StringTables::Get(moveNames[index]);
}

void TutorialController::ShowSwitchSidesCallout() {
    // English uses the frame sequence, other languages the static node. English without a sequence
    // in the scene falls back to the static node too.
    if (GameManager::IsInEnglish() && switchSidesPrompt) {
        switchSidesPrompt->GetNode().SetActive(true);
        // The same sequence serves both switch lessons, so it is put back to its first frame
        // before playing.
        switchSidesPrompt->ShowFrame(0);
        switchSidesPrompt->Play();
    } else {
        SetActive(localizedSwitchSidesPrompt, true);
    }
}

Engine::Routine TutorialController::TurnFramesLater(bool switched) {
    co_await Engine::Wait::Seconds(FrameTurnDelaySeconds);
    // Tested after the wait, since the controller may have gone in the meantime.
    if (playerFrameController) playerFrameController->PlaySwitchSidesAnimation(switched);
}

Engine::Routine TutorialController::ShowMoveNameLater(double seconds) {
    co_await Engine::Wait::Seconds(seconds);
    if (!leaving_) SetActive(moveNameParentObject, true);
}

// Makes no check of leaving_ itself: LeaveFor stops it through serveRoutine_.
Engine::Routine TutorialController::ServeSwitchedPairLater(bool switched) {
    co_await Engine::Wait::Seconds(SwitchServeDelaySeconds);
    if (auto* warnings = ProximityWarnings()) warnings->SetUpWarnings(switched);
    // The grids move before the pair is made, because each move is created as a child of its
    // player's grid.
    if (auto* grids = Grids()) grids->SetGridsToHomePosition(switched);
    ServeUpNextVersusPair();
}

void TutorialController::ServeUpNextVersusPair() {
    InitializeMoveCollection(0, SectionCollection(0));
    InitializeMoveCollection(1, SectionCollection(1));
}

// The completion logic counts on one move per player and section; more would upset its odd and
// even count.
void TutorialController::InitializeMoveCollection(int playerIndex, const MoveCollection& collection) {
    for (const auto& data : collection.moves) {
        BaseMove<>* move = InstantiateMoveTemplate(data, playerIndex);
        if (!move) continue;
        // The callback can outlive this controller, so it holds a Live reference and does nothing
        // once the controller is gone.
        Engine::Live<TutorialController> self(this);
        move->onMoveCompleted.Subscribe([self, playerIndex](const std::shared_ptr<Data::MoveData>&) {
            if (self) self->StartRoutine(self->OnTutorialMoveCompleted(playerIndex));
        });
        // A move that sits below a parent object is tracked by that parent, otherwise by its own
        // node.
        activeMoves.emplace_back(move->parentObject ? move->parentObject.Get() : &move->GetNode());
        // No lead-in, no music: alive at once (a pose's sub-spots pop in with the finished lead-in).
        move->SetLeadInProgress(1.0f);
        // Comes after the subscription, so a move that completes as soon as it is alive is still
        // counted.
        move->SetMoveState(MoveState::ALIVE);
    }
}

// Gives null after logging the reason when the grid is missing, the template holds no move or
// Configure throws; the caller then leaves that move out.
BaseMove<>* TutorialController::InstantiateMoveTemplate(const std::shared_ptr<Data::MoveData>& newMove, int playerIndex) {
    Engine::RectTransform* grid = playerIndex == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
    if (!grid) {
        Engine::Log::Error("Tutorial: player ", playerIndex + 1, " has no grid; the move is left out");
        return nullptr;
    }
    const std::string* name = &touchTemplate;
    switch (newMove->type) {
        case MoveType::TOUCH: name = &touchTemplate; break;
        case MoveType::CLAP: name = &clapTemplate; break;
        case MoveType::SWIPE: name = &swipeTemplate; break;
        case MoveType::POSE: name = &poseTemplate; break;
    }
    const Engine::Node* original = GetWorld().Template(*name);
    // Checking the template first means that no copy is made of a node without a move, and that
    // the copy's move can be used below without another test.
    if (!original || !MoveOf(*original)) {
        Engine::Log::Error("Tutorial: template \"", *name, "\" holds no ", ToString(newMove->type), " move; the move is left out");
        return nullptr;
    }
    Engine::Node& object = GetWorld().Instantiate(*original, &grid->GetNode());
    BaseMove<>* move = MoveOf(object);
    try {
        move->targetPlayerIndex = playerIndex;
        move->Configure(newMove);
    } catch (const std::exception& error) {
        // Removes the half-configured copy at once, so it neither stays on the grid nor reaches
        // activeMoves.
        GetWorld().DestroyImmediate(object);
        Engine::Log::Error("Tutorial: a ", ToString(newMove->type), " move of player ", playerIndex + 1, " is left out: ", error.what());
        return nullptr;
    }
    return move;
}

Engine::Routine TutorialController::OnTutorialMoveCompleted(int playerIndex) {
    // The rest of the completing frame runs before the lesson's state changes. Leaving may happen
    // in that time, hence the check that follows.
    co_await Engine::Wait::EndOfFrame();
    if (leaving_) co_return;
    // Also stops the help timer both players share; line by line below, it is started again only
    // for a player still at work.
    ClearHelpAnimations(playerIndex);
    ++numberOfCompletedMoves;
    UpdateCounter();
    if (HasReachedFinalMove()) {
        StartRoutine(ClosingSequence());
        co_return;
    }
    if (IsTwoPlayerMode()) {
        (playerIndex == 0 ? versusP1MoveIsComplete : versusP2MoveIsComplete) = true;
        const bool otherDone = playerIndex == 0 ? versusP2MoveIsComplete : versusP1MoveIsComplete;
        // Help now goes to the other player alone. If both finish in the same frame, the first
        // routine starts this timer and the second stops it again through ClearHelpAnimations.
        if (!otherDone) StartHelpTimer(playerIndex != 0, playerIndex == 0);
        // An odd count means one player is still busy. From 0, the first finisher makes it 1 and
        // returns here; the second makes it 2 and goes on to the next section.
        if (numberOfCompletedMoves % 2 == 1) co_return;
    }
    // Advanced before the wait, so during the pause tutorialSection already names the coming
    // section.
    tutorialSection = static_cast<TutorialSection>(TutorialSectionIndex() + 1);
    co_await Engine::Wait::Seconds(NextSectionDelaySeconds);
    LoadNextMove();
}

void TutorialController::StartHelpTimer(bool player1, bool player2) {
    // One handle serves both players, so a new timer always replaces the one before it.
    StopRoutine(helpDisplayRoutine);
    helpDisplayRoutine = StartRoutine(HelpTimer(player1, player2));
}

Engine::Routine TutorialController::HelpTimer(bool player1, bool player2) {
    co_await Engine::Wait::Seconds(HelpDelaySeconds);
    SetActive(helpButton, true);
    if (player1) SetHelpAnimationActive(true, 0);
    if (player2 && IsTwoPlayerMode()) SetHelpAnimationActive(true, 1);
}

void TutorialController::SetHelpAnimationActive(bool isActive, int playerIndex) {
    // The pose has its own help in arms-only play. If that node is not set, the section's entry is
    // used, and an index past the list shows nothing.
    const bool armsOnlyPose = GameManager::IsArmsOnly() && tutorialSection == TutorialSection::POSE;
    const Engine::Live<Engine::Node>& poseHelp = playerIndex == 0 ? p1HandsOnlyPoseHelpAnimation : p2HandsOnlyPoseHelpAnimation;
    const auto& sectionHelp = playerIndex == 0 ? p1MoveHelpAnimations : p2MoveHelpAnimations;
    const std::size_t index = static_cast<std::size_t>(TutorialSectionIndex());
    if (armsOnlyPose && poseHelp) SetActive(poseHelp, isActive);
    else if (index < sectionHelp.size()) SetActive(sectionHelp[index], isActive);
}

void TutorialController::ClearHelpAnimations(int playerIndex) {
    StopRoutine(helpDisplayRoutine);
    SetActive(helpButton, false);
    // Goes through every section's help, not just the current one, so the result does not depend
    // on tutorialSection.
    for (const auto& help : playerIndex == 0 ? p1MoveHelpAnimations : p2MoveHelpAnimations) SetActive(help, false);
    SetActive(playerIndex == 0 ? p1HandsOnlyPoseHelpAnimation : p2HandsOnlyPoseHelpAnimation, false);
}

void TutorialController::UpdateCounter() {
    if (!progressionCounterText) return;
    progressionCounterText->text =
        Localization::StringTables::LocalizeDigits(FormattedProgressionTotal(), GameManager::GetCurrentLanguageCode());
}

Engine::Routine TutorialController::ClosingSequence() {
    StopRoutine(helpDisplayRoutine);
    if (playerFrameController) playerFrameController->EnablePlayerFrames(false);
    SetActive(moveNameParentObject, false);
    SetActive(backButton, false);
    SetActive(helpButton, false);
    SetActive(progressionCounter, false);
    // Off only while the closing screens are up; turned on again before leaving.
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(false);
    UI::PointRendering::RenderTrackedPlayers::SetRenderingMode(UI::PointRendering::PlayerRenderingMode::None, -1);
    SetActive(backgroundFrame, true);
    for (std::size_t screen = 0; screen < copyScreens.size(); ++screen) {
        // Sets every screen on each step, so the previous one goes as the next one comes. Three
        // screens take three times promptShowTime; an empty list goes straight on to leaving.
        for (std::size_t other = 0; other < copyScreens.size(); ++other) SetActive(copyScreens[other], other == screen);
        co_await Engine::Wait::Seconds(promptShowTime);
    }
    for (const auto& screen : copyScreens) SetActive(screen, false);
    SetActive(backgroundFrame, false);
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(true);
    if (launchedFromMainMenu) BackToMainMenu();
    else SkipToGameplayScene();
}

void TutorialController::LeaveFor(Core::Scene scene) {
    // Later calls change nothing, so the first destination stands.
    if (leaving_) return;
    leaving_ = true;
    // These two routines do not look at leaving_, so they are stopped here by their handles.
    StopRoutine(helpDisplayRoutine);
    StopRoutine(serveRoutine_);
    // Never into a song with the sides switched.
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
    if (auto* grids = Grids()) grids->SetGridsToHomePosition(false);
    leftFor_ = Core::SceneLoader::SceneToString(scene);
    Engine::Log::Info("Tutorial: leaving for ", leftFor_, " after ", FormattedProgressionTotal(), " moves");
    if (scene == Core::Scene::Main) Core::SceneLoader::LoadMainMenuWithAutoloader(UI::Scenes::MainMenu::MainMenus::Main);
    else Core::SceneLoader::Load(scene);
}

void TutorialController::BackToMainMenu() {
    // The menu would otherwise think it opened the tutorial again and ignore every mode choice.
    launchedFromMainMenu = false;
    LeaveFor(Core::Scene::Main);
}

void TutorialController::GoToHelp() {
    // Toggles by the overlay's own flag, so the same button opens and closes it.
    if (helpOverlay) helpOverlay->SetActive(!helpOverlay->ActiveSelf());
}

// Works only for a profile now loaded as player 1 or 2. An empty or unknown id, or one that
// neither player holds, gives false; otherwise the result is that of the save.
bool TutorialController::MarkTutorialCompleted(const std::string& profileId) {
    if (profileId.empty() || !Core::Profiles::ProfileManager::HasProfile(profileId)) return false;
    Core::Profiles::Profile* profile = nullptr;
    if (auto* first = Core::Profiles::ProfileManager::GetPlayer1(); first && first->ID() == profileId) profile = first;
    else if (auto* second = Core::Profiles::ProfileManager::GetPlayer2(); second && second->ID() == profileId) profile = second;
    if (!profile) return false;
    profile->hasCompletedTutorial = true;
    return Core::Profiles::ProfileManager::SaveProfile(profileId);
}

void TutorialController::SkipToGameplayScene() {
    // Tested here as well as in LeaveFor, because the profiles are written first: a second call
    // would otherwise still mark and save them.
    if (leaving_) return;
    if (const auto* first = Core::Profiles::ProfileManager::GetPlayer1()) MarkTutorialCompleted(first->ID());
    // In solo play a second profile may be loaded, but its player took no part and is not marked.
    if (IsTwoPlayerMode())
        if (const auto* second = Core::Profiles::ProfileManager::GetPlayer2()) MarkTutorialCompleted(second->ID());
    launchedFromMainMenu = false;
    LeaveFor(Core::Scene::Gameplay);
}

// Searched for on first use, inactive nodes included, then kept. If the kept one is destroyed the
// next call searches again; the result can still be null.
Core::Player::ProximityWarningManager* TutorialController::ProximityWarnings() {
    if (!proximityWarningManager) proximityWarningManager = GetWorld().FindFirst<Core::Player::ProximityWarningManager>(Engine::IncludeInactive::Yes);
    return proximityWarningManager.Get();
}

void TutorialController::GoToCalibrationScene() {
    // Calibration lays its call-outs out for players on their own sides.
    if (auto* warnings = ProximityWarnings()) warnings->SetUpWarnings(false);
    // Calibration goes on to the tutorial or the menu by this flag: it stays.
    LeaveFor(Core::Scene::Calibration);
}

void TutorialController::CompleteActiveMoves(int playerIndex) {
    // A copy, because completing a move can remove its object, and the handler set up in OnCreate
    // would then erase from activeMoves during the loop.
    const std::vector<Engine::Live<Engine::Node>> objects = activeMoves;
    for (const auto& object : objects) {
        if (!object) continue;
        BaseMove<>* move = MoveOf(*object);
        // An index of -1 completes the moves of both players.
        if (move && (playerIndex == -1 || move->targetPlayerIndex == playerIndex)) move->OnMoveCompleted();
    }
}

// RegisterGameplayComponents does not include this class, so scenes that use it need this call
// too.
void RegisterTutorialComponents() {
    Engine::ComponentRegistry::Instance().Register<TutorialController>("TutorialController");
}

}  // namespace Kinetra::Gameplay

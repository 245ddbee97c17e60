// The tutorial on a manual clock: sections per mode, the counter, help after 14 s, the switch-sides
// lesson's timing, every way out, and a moves file that breaks its rules.
#include "gameplay/tutorial/tutorial_controller.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/player_warnings_manager.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "gameplay/moves/move_fixture.h"
#include "gameplay/run/player_frame_controller.h"
#include "support/temporary_folder.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Mode = GameManager::GameMode;
using Body = GameManager::BodyMode;

class TutorialTest : public MoveFixture {
protected:
    // The warnings manager, the tutorial's flag and counter, and the game state are static, so
    // they outlive one test's world. They are put back to a known start after the base fixture has
    // run its own set-up. The table-driven tests also call this by hand for each row.
    void SetUp() override {
        MoveFixture::SetUp();
        Core::PlayerWarningsManager::Reset();
        TutorialController::launchedFromMainMenu = false;
        TutorialController::numberOfCompletedMoves = 0;
        GameManager::SetGameState(GameManager::GameState::Idle);
    }
    // The flag is cleared here as well, so a test that set it cannot leak it into a test of some
    // other fixture in the same program.
    void TearDown() override {
        TutorialController::launchedFromMainMenu = false;
        MoveFixture::TearDown();
    }

    // The scene: grids, frames, a counter, a move name, help pieces and two closing screens.
    TutorialController& Start(Mode mode, Body body, std::string movesFile = "tutorial/tutorial.json") {
        // Mode, body and players are settled before the tutorial component exists, because the
        // number of sections and the counter's total depend on them.
        GameManager::SetGameMode(mode);
        GameManager::SetBodyMode(body);
        Core::Player::PlayerManager::ConfigureNewPlayers(mode == Mode::Solo ? 1 : 2);
        // The two players get separate colour indexes that together use 0 to 7 once. Solo
        // configures a single player, so players[1] may only be touched in the two-player modes.
        Core::Player::PlayerManager::players[0]->calibratedColorIndexes = {0, 1, 5, 6};
        if (mode != Mode::Solo) Core::Player::PlayerManager::players[1]->calibratedColorIndexes = {3, 2, 7, 4};
        MakeGrids();
        Engine::World& world = *scene->world;
        Engine::Node& frames = world.CreateNode("Frames", scene->canvas);
        frames.AddComponent<Engine::RectTransform>();
        auto& frameController = frames.AddComponent<PlayerFrameController>();
        // Both frames are built even for solo, so the frame controller has its two references
        // filled in whatever the mode.
        for (int player = 0; player < 2; ++player) {
            Engine::Node& frame = world.CreateNode(player == 0 ? "P1Frame" : "P2Frame", &frames);
            (player == 0 ? frameController.p1Frame : frameController.p2Frame) = &frame.AddComponent<Engine::RectTransform>();
        }
        Engine::Node& node = world.CreateNode("Tutorial");
        auto& tutorial = node.AddComponent<TutorialController>();
        // The path is set after the component is added but before the first Step. The bad-file
        // test relies on the file being read no earlier than that.
        tutorial.movesFile = std::move(movesFile);
        tutorial.playerFrameController = &frameController;
        const auto piece = [&](const char* name) { return &world.CreateNode(name, scene->canvas); };
        tutorial.helpButton = piece("Help");
        tutorial.backButton = piece("Back");
        tutorial.followAlongPrompt = piece("FollowAlong");
        tutorial.progressionCounter = piece("Counter");
        tutorial.progressionCounterText = &piece("CounterText")->AddComponent<Engine::Text>();
        tutorial.moveNameParentObject = piece("MoveName");
        tutorial.moveNameText = &piece("MoveNameText")->AddComponent<Engine::Text>();
        // The order must match the section index: entry 0 names the first touch, entry 1 the
        // straight swipe, and entries 5 and 6 the switch and the switch back. The five-section
        // modes end before the last two.
        tutorial.moveNames = {"tutorial.move.touch", "tutorial.move.straight_swipe", "tutorial.move.curved_swipe",
                              "tutorial.move.clap", "tutorial.move.pose", "tutorial.move.switch", "tutorial.move.switch_back"};
        tutorial.localizedSwitchSidesPrompt = piece("SwitchSides");
        // The prompt starts hidden, so the switch lesson's check that it is active proves that the
        // tutorial turned it on.
        tutorial.localizedSwitchSidesPrompt->SetActive(false);
        // One help piece per section and player, indexed like the sections and hidden at first, so
        // a piece that is active later was shown by the tutorial.
        for (int section = 0; section < 7; ++section) {
            tutorial.p1MoveHelpAnimations.emplace_back(piece("P1Help"));
            tutorial.p2MoveHelpAnimations.emplace_back(piece("P2Help"));
            tutorial.p1MoveHelpAnimations.back()->SetActive(false);
            tutorial.p2MoveHelpAnimations.back()->SetActive(false);
        }
        tutorial.backgroundFrame = piece("Closing");
        // Two screens make the closing last twice promptShowTime, and the tests wait for exactly
        // that.
        tutorial.copyScreens = {piece("Copy1"), piece("Copy2")};
        // Distance call-outs, found by the tutorial in the scene.
        Engine::Node& warnings = world.CreateNode("Warnings", scene->canvas);
        warnings.AddComponent<Engine::RectTransform>();
        auto& proximity = warnings.AddComponent<Core::Player::ProximityWarningManager>();
        // Index 0 belongs to player 1, and P1WarningAnchor reads moveBackWarnings[0].
        for (int player = 0; player < 2; ++player) {
            proximity.moveBackWarnings.emplace_back(&world.CreateNode("MoveBack", &warnings).AddComponent<Engine::RectTransform>());
            proximity.moveForwardWarnings.emplace_back(&world.CreateNode("MoveCloser", &warnings).AddComponent<Engine::RectTransform>());
        }
        // One frame runs before the tutorial is handed back, so callers can check loading, the
        // game state and the counter straight away.
        scene->Step(Frame);
        return tutorial;
    }

    // The tutorial's alive moves of a player.
    std::vector<BaseMove<>*> Alive(TutorialController& tutorial, int player) {
        // Entries of activeMoves can be empty, and an object need not carry a move, so both are
        // checked before the player and state are read. Moves that are spawned but not yet alive,
        // or already finished, are left out.
        std::vector<BaseMove<>*> found;
        for (const auto& object : tutorial.activeMoves)
            if (object)
                if (BaseMove<>* move = MoveOf(*object); move && move->targetPlayerIndex == player && move->GetMoveState() == MoveState::ALIVE)
                    found.push_back(move);
        return found;
    }

    // Steps until the player has an alive move (false after `seconds`).
    bool StepUntilAlive(TutorialController& tutorial, int player, double seconds = 10) {
        // The check comes before the step, so a move that is already alive costs no time. After
        // the last step there is no further check, so a move that comes alive exactly then still
        // gives false.
        for (double t = 0; t < seconds; t += Frame) {
            if (!Alive(tutorial, player).empty()) return true;
            scene->Step(Frame);
        }
        return false;
    }

    std::string Counter(TutorialController& tutorial) { return tutorial.progressionCounterText->text; }

    // Where player 1's move-back call-out sits: 0.25 on the left half, 0.75 on the right.
    float P1WarningAnchor() {
        // Inactive nodes are included, so the anchor can be read even while the call-outs are
        // hidden.
        auto* warnings = scene->world->FindFirst<Core::Player::ProximityWarningManager>(Engine::IncludeInactive::Yes);
        return warnings->moveBackWarnings[0]->anchorMin.x;
    }

    // The capture lives as long as the fixture object, not as long as one table row. A test that
    // looks at the first error of a row has to clear it first.
    Engine::LogCapture log;
};

// One mode and body combination with the lesson it should give. The final counter counts moves of
// both players, so it is the number of sections times the number of players.
struct RunRow {
    const char* name;
    Mode mode;
    Body body;
    std::vector<MoveType> kinds;  // player 1's, section by section
    std::string finalCounter;
};

// Plays the whole lesson in each row, recording the kind of player 1's move per section, then
// follows the closing screens to the scene change.
TEST_F(TutorialTest, EachModeTeachesItsSectionsAndEndsAfterTheLast) {
    using enum MoveType;
    // Five sections for one player give 5/5, and for two players 10/10. Full body with two players
    // adds the two switch-sides touches, so 7 sections times 2 players give 14/14. Arms only has
    // no switch lesson, even in versus.
    const std::vector<RunRow> rows = {
        {"solo full body", Mode::Solo, Body::FullBody, {TOUCH, SWIPE, SWIPE, CLAP, POSE}, "5/5"},
        {"solo arms only", Mode::Solo, Body::ArmsOnly, {TOUCH, SWIPE, SWIPE, CLAP, POSE}, "5/5"},
        {"versus full body", Mode::Versus, Body::FullBody, {TOUCH, SWIPE, SWIPE, CLAP, POSE, TOUCH, TOUCH}, "14/14"},
        {"versus arms only", Mode::Versus, Body::ArmsOnly, {TOUCH, SWIPE, SWIPE, CLAP, POSE}, "10/10"},
        {"team full body", Mode::Team, Body::FullBody, {TOUCH, SWIPE, SWIPE, CLAP, POSE, TOUCH, TOUCH}, "14/14"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already called SetUp, so each row first undoes the previous set-up,
        // swaps in a new world and sets up again. The framework's own TearDown then pairs with the
        // last row's SetUp.
        TearDown();
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        SetUp();
        TutorialController& tutorial = Start(row.mode, row.body);
        ASSERT_TRUE(tutorial.MovesLoaded());
        EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Tutorial);
        const bool twoPlayers = row.mode != Mode::Solo;
        std::vector<MoveType> seen;
        for (std::size_t section = 0; section < row.kinds.size(); ++section) {
            ASSERT_TRUE(StepUntilAlive(tutorial, 0)) << "section " << section;
            // Both players must have a live move before the completion below, otherwise one of
            // them would be left unfinished and the section would not move on.
            if (twoPlayers) {
                ASSERT_TRUE(StepUntilAlive(tutorial, 1)) << "section " << section;
            }
            EXPECT_EQ(tutorial.TutorialSectionIndex(), static_cast<int>(section));
            const auto moves = Alive(tutorial, 0);
            ASSERT_EQ(moves.size(), 1u);
            seen.push_back(moves[0]->moveRef->type);
            if (twoPlayers) {
                EXPECT_EQ(Alive(tutorial, 1).size(), 1u);
            }
            tutorial.CompleteActiveMoves(-1);  // both in one frame
            scene->Step(Frame);
            scene->Step(Frame);
        }
        EXPECT_EQ(seen, row.kinds);
        EXPECT_EQ(Counter(tutorial), row.finalCounter);
        // Closing: two screens of promptShowTime each, then the gameplay scene.
        EXPECT_TRUE(tutorial.backgroundFrame->ActiveSelf());
        EXPECT_TRUE(tutorial.copyScreens[0]->ActiveSelf());
        // An empty LeftFor means that no scene change has been asked for yet.
        EXPECT_TRUE(tutorial.LeftFor().empty());
        EXPECT_FALSE(Core::PlayerWarningsManager::P1WarningsAllowed()) << "no distance warnings over the closing screens";
        EXPECT_FALSE(Core::PlayerWarningsManager::P2WarningsAllowed());
        // The extra 0.1 s carries over: the first wait ends 0.1 s into the second screen, and the
        // next wait of promptShowTime ends 0.1 s after that screen is over.
        scene->StepFor(tutorial.promptShowTime + 0.1, Frame);
        EXPECT_FALSE(tutorial.copyScreens[0]->ActiveSelf());
        EXPECT_TRUE(tutorial.copyScreens[1]->ActiveSelf());
        scene->StepFor(tutorial.promptShowTime, Frame);
        EXPECT_EQ(tutorial.LeftFor(), "Gameplay");
        EXPECT_TRUE(Alive(tutorial, 0).empty());
        EXPECT_TRUE(Core::PlayerWarningsManager::P1WarningsAllowed()) << "available again on the way out";
    }
}

TEST_F(TutorialTest, VersusCountsEachPlayerAndAdvancesOnlyWhenBothAreDone) {
    // Switched off before Start, so the two checks after it prove that the tutorial itself allows
    // the warnings again.
    Core::PlayerWarningsManager::SetPlayerWarningsAvailable(false);  // as calibration leaves them
    TutorialController& tutorial = Start(Mode::Versus, Body::FullBody);
    EXPECT_TRUE(Core::PlayerWarningsManager::P1WarningsAllowed());
    EXPECT_TRUE(Core::PlayerWarningsManager::P2WarningsAllowed());
    // The total is known before the first move is served, while the follow-along prompt is still
    // up and the counter is hidden.
    EXPECT_EQ(Counter(tutorial), "0/14");
    EXPECT_TRUE(tutorial.followAlongPrompt->ActiveSelf());
    EXPECT_FALSE(tutorial.progressionCounter->ActiveSelf());
    ASSERT_TRUE(StepUntilAlive(tutorial, 0));
    EXPECT_FALSE(tutorial.followAlongPrompt->ActiveSelf());
    EXPECT_EQ(tutorial.moveNameText->text, "Touch the spot");
    tutorial.CompleteActiveMoves(0);
    scene->Step(Frame);
    EXPECT_EQ(Counter(tutorial), "1/14");
    EXPECT_TRUE(tutorial.versusP1MoveIsComplete);
    // Five seconds is well over the two-second pause between sections, so a tutorial that wrongly
    // moved on after one player would be caught here.
    scene->StepFor(5, Frame);
    EXPECT_EQ(tutorial.TutorialSectionIndex(), 0) << "player 2 has not finished";
    EXPECT_TRUE(Alive(tutorial, 0).empty());
    tutorial.CompleteActiveMoves(1);
    scene->Step(Frame);
    EXPECT_EQ(Counter(tutorial), "2/14");
    // The index moves on as soon as the second player is done, although the next pair of moves
    // only arrives after the pause.
    EXPECT_EQ(tutorial.TutorialSectionIndex(), 1);
    // 1.9 s and then 0.2 s more bracket the two-second pause: nothing is alive just before it
    // ends, and both players have a move just after.
    scene->StepFor(1.9, Frame);
    EXPECT_TRUE(Alive(tutorial, 0).empty()) << "two seconds between sections";
    scene->StepFor(0.2, Frame);
    EXPECT_EQ(Alive(tutorial, 0).size(), 1u);
    EXPECT_EQ(Alive(tutorial, 1).size(), 1u);
    EXPECT_EQ(tutorial.moveNameText->text, "Swipe along the line");
}

// Help counts from the moment the move is alive. 13.9 s and then 0.2 s more reach 14.1 s, so the
// two checks sit on either side of the 14 s limit.
TEST_F(TutorialTest, HelpShowsAfterFourteenSecondsForTheUnfinishedPlayerOnly) {
    TutorialController& tutorial = Start(Mode::Versus, Body::FullBody);
    ASSERT_TRUE(StepUntilAlive(tutorial, 1));
    scene->StepFor(13.9, Frame);
    EXPECT_FALSE(tutorial.helpButton->ActiveSelf());
    scene->StepFor(0.2, Frame);
    EXPECT_TRUE(tutorial.helpButton->ActiveSelf());
    EXPECT_TRUE(tutorial.p1MoveHelpAnimations[0]->ActiveSelf());
    EXPECT_TRUE(tutorial.p2MoveHelpAnimations[0]->ActiveSelf());

    // One player finishing takes the help away for both. After a further 14.1 s it comes back for
    // player 2 alone.
    tutorial.CompleteActiveMoves(0);
    scene->Step(Frame);
    EXPECT_FALSE(tutorial.helpButton->ActiveSelf());
    EXPECT_FALSE(tutorial.p1MoveHelpAnimations[0]->ActiveSelf());
    scene->StepFor(14.1, Frame);
    EXPECT_TRUE(tutorial.p2MoveHelpAnimations[0]->ActiveSelf());
    EXPECT_FALSE(tutorial.p1MoveHelpAnimations[0]->ActiveSelf()) << "player 1 is done";
}

// Walks through the five ordinary sections, then checks the switch and the switch back moment by
// moment. All later waits add up from the frame in which the modifier changes.
TEST_F(TutorialTest, SwitchLessonFollowsItsTimeline) {
    TutorialController& tutorial = Start(Mode::Versus, Body::FullBody);
    for (int section = 0; section < 5; ++section) {
        ASSERT_TRUE(StepUntilAlive(tutorial, 1));
        tutorial.CompleteActiveMoves(-1);
        scene->Step(Frame);
    }
    // The switch section starts 2 s after the pose: call-out, name hidden, sides switched at once.
    for (int frame = 0; frame < 200 && GameplayConfiguration::CurrentGameplayModifier() != GameplayModifier::SwitchSides; ++frame)
        scene->Step(Frame);
    // The loop above stops on the very frame the modifier changes, which is the zero point for the
    // times below. Its limit of 200 frames keeps a broken lesson from hanging the test, and this
    // check reports that case.
    ASSERT_EQ(GameplayConfiguration::CurrentGameplayModifier(), GameplayModifier::SwitchSides);
    EXPECT_EQ(tutorial.tutorialSection, TutorialSection::TOUCH_SWITCH);
    EXPECT_TRUE(tutorial.localizedSwitchSidesPrompt->ActiveSelf()) << "no English flip-book in this scene";
    EXPECT_FALSE(tutorial.moveNameParentObject->ActiveSelf());
    auto* frames = tutorial.playerFrameController.Get();
    // Player 1's grid position is noted before the grids move, so the later check can see that it
    // changed without fixing where it goes.
    const float p1Home = GridManager::Player1Grid()->anchoredPosition.x;
    EXPECT_EQ(P1WarningAnchor(), 0.25f);
    // The waits add up to 1.4 s, 1.6 s and 2.05 s after the switch. The first two bracket the
    // frames' turn at 1.5 s, and the last falls just past the 2 s at which grids, call-outs and
    // moves follow.
    scene->StepFor(1.4, Frame);
    EXPECT_EQ(frames->YRotation(), 0.0f);
    scene->StepFor(0.2, Frame);
    EXPECT_NE(frames->YRotation(), 0.0f) << "frames turn at 1.5 s";
    EXPECT_TRUE(Alive(tutorial, 0).empty());
    EXPECT_EQ(P1WarningAnchor(), 0.25f) << "call-outs move with the grids, at 2 s";
    scene->StepFor(0.45, Frame);
    EXPECT_EQ(Alive(tutorial, 0).size(), 1u) << "the pair is served at 2 s";
    EXPECT_EQ(P1WarningAnchor(), 0.75f) << "player 1's call-out over the right half";
    EXPECT_TRUE(tutorial.moveNameParentObject->ActiveSelf());
    EXPECT_NE(GridManager::Player1Grid()->anchoredPosition.x, p1Home);
    // The switch lesson serves a foot move, and either foot is accepted.
    EXPECT_EQ(Alive(tutorial, 0)[0]->moveRef->limb == Data::UIPointType::LeftFoot ||
                  Alive(tutorial, 0)[0]->moveRef->limb == Data::UIPointType::RightFoot,
              true);

    tutorial.CompleteActiveMoves(-1);
    scene->Step(Frame);
    for (int frame = 0; frame < 200 && tutorial.tutorialSection != TutorialSection::TOUCH_END; ++frame) scene->Step(Frame);
    // 2.1 s covers the two-second pause before the switch back begins. The 2.0 s after that reach
    // 4.1 s in all, past the further two seconds until the grids and call-outs move.
    scene->StepFor(2.1, Frame);
    EXPECT_EQ(GameplayConfiguration::CurrentGameplayModifier(), GameplayModifier::Standard) << "sides back with the call-out";
    EXPECT_EQ(P1WarningAnchor(), 0.75f);
    scene->StepFor(2.0, Frame);
    EXPECT_EQ(P1WarningAnchor(), 0.25f) << "back on the left with the grids";
}

TEST_F(TutorialTest, AMoveThatTimesOutStallsTheTutorialAndIsReported) {
    TutorialController& tutorial = Start(Mode::Solo, Body::FullBody);
    ASSERT_TRUE(StepUntilAlive(tutorial, 0));
    // Finishing one real move first gives the counter a value of 1, so the later check can tell a
    // stalled counter from one that never worked.
    tutorial.CompleteActiveMoves(0);
    scene->Step(Frame);
    // Half a second is still inside the two-second pause, so the hand-made move is served before
    // the next section's own move.
    scene->StepFor(0.5, Frame);
    // A collection that ignores the hour-long lifespans, served by hand.
    MoveCollection shortLived;
    shortLived.moves.push_back(std::make_shared<Data::MoveData>(Data::UIPointType::LeftHand, MoveType::TOUCH,
                                                                Data::GridPosition{1, 1}, 500.0f, ""));
    tutorial.InitializeMoveCollection(0, shortLived);
    // Long enough for the short-lived touch to run out. The failure must show up as an error in
    // the log, while the counter stays where it was and no scene change is asked for.
    scene->StepFor(3, Frame);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "request to destroy move while in Tutorial"));
    EXPECT_EQ(Counter(tutorial), "1/5") << "a failed move does not advance";
    EXPECT_TRUE(tutorial.LeftFor().empty());
}

// The exit is a pointer to a member function, so one loop body can run every row against a fresh
// tutorial.
struct ExitRow {
    const char* name;
    void (TutorialController::*exit)();
    bool launchedFromMenu;
    std::string scene;
    bool launchedAfter;
};

TEST_F(TutorialTest, EveryWayOutLeavesSidesStandardAndTheMenuFlagRight) {
    // Going to the menu or to gameplay clears the flag, whatever it was before. Going to
    // calibration is the one row in which it stays set.
    const std::vector<ExitRow> rows = {
        {"back to the menu", &TutorialController::BackToMainMenu, true, "Menu", false},
        {"back to the menu, not from it", &TutorialController::BackToMainMenu, false, "Menu", false},
        {"skip from the menu", &TutorialController::SkipToGameplayScene, true, "Gameplay", false},
        {"skip", &TutorialController::SkipToGameplayScene, false, "Gameplay", false},
        {"to calibration keeps the flag", &TutorialController::GoToCalibrationScene, true, "Calibration", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        SetUp();
        // Set after SetUp, which clears the flag, and before Start, so the tutorial sees it from
        // its first frame.
        TutorialController::launchedFromMainMenu = row.launchedFromMenu;
        TutorialController& tutorial = Start(Mode::Versus, Body::FullBody);
        ASSERT_TRUE(StepUntilAlive(tutorial, 0));
        // Left in the middle of the switched section.
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::SwitchSides);
        (tutorial.*row.exit)();
        // No Step runs between the exit and these checks, so the target scene, the modifier and
        // the flag must all be settled inside the call itself.
        EXPECT_EQ(tutorial.LeftFor(), row.scene);
        EXPECT_EQ(GameplayConfiguration::CurrentGameplayModifier(), GameplayModifier::Standard);
        EXPECT_EQ(TutorialController::launchedFromMainMenu, row.launchedAfter);
        if (row.scene == "Calibration") {
            EXPECT_EQ(P1WarningAnchor(), 0.25f) << "calibration's call-outs for players on their own sides";
        }
    }
}

// The same closing as after a normal run, but with the menu's flag set: it must end in the menu
// and use the flag up.
TEST_F(TutorialTest, TheClosingReturnsToTheMenuWhenTheMenuOpenedIt) {
    TutorialController::launchedFromMainMenu = true;
    TutorialController& tutorial = Start(Mode::Solo, Body::ArmsOnly);
    for (int section = 0; section < 5; ++section) {
        ASSERT_TRUE(StepUntilAlive(tutorial, 0));
        tutorial.CompleteActiveMoves(0);
        scene->Step(Frame);
    }
    // Both closing screens, plus 0.2 s of margin for rounding to whole frames.
    scene->StepFor(2 * tutorial.promptShowTime + 0.2, Frame);
    EXPECT_EQ(tutorial.LeftFor(), "Menu");
    EXPECT_FALSE(TutorialController::launchedFromMainMenu);
}

// A moves file, or none, with the pieces of text its error must contain and the scene the tutorial
// must leave for.
struct BadFileRow {
    const char* name;
    std::string content;  // empty: no file
    bool launchedFromMenu;
    std::vector<std::string> expected;  // fragments of the error
    std::string scene;
};

TEST_F(TutorialTest, AMovesFileThatBreaksItsRulesSkipsTheTutorial) {
    nlohmann::json good;
    {
        // The shipped file is the starting point, so the copy changed below breaks one rule only
        // and fails for that reason.
        std::ifstream shipped(Engine::Paths::Asset("tutorial/tutorial.json"));
        shipped >> good;
    }
    nlohmann::json shortLife = good;
    // Index 3 here matches "P2TutorialMoves #3" in the expected error, so the message counts
    // sections from 0.
    shortLife["P2TutorialMoves"][3]["moves"][0]["lifespan"] = 3000.0;
    const std::vector<BadFileRow> rows = {
        {"missing", "", false, {"tutorial.json"}, "Gameplay"},
        {"malformed", "{\"P1TutorialMoves\": [", true, {"tutorial.json"}, "Menu"},
        {"a short lifespan", shortLife.dump(), false, {"tutorial.json", "P2TutorialMoves #3", "lifespan"}, "Gameplay"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        SetUp();
        // The capture still holds the errors of earlier rows, and the check below reads only the
        // first one.
        log.Clear();
        // A new folder for each row, so the row without a file cannot find one written by another
        // row.
        KinetraTesting::TemporaryFolder folder;
        const auto file = folder.Path() / "tutorial.json";
        // The stream is a temporary and closes at the end of this statement, so the content is on
        // disk before the tutorial reads it.
        if (!row.content.empty()) std::ofstream(file) << row.content;
        TutorialController::launchedFromMainMenu = row.launchedFromMenu;
        TutorialController& tutorial = Start(Mode::Versus, Body::FullBody, file.string());
        EXPECT_FALSE(tutorial.MovesLoaded());
        // Start runs a single frame, so a bad file must send the player on at once: to the menu if
        // the menu opened the tutorial, otherwise to gameplay.
        EXPECT_EQ(tutorial.LeftFor(), row.scene);
        const auto errors = log.Texts(Engine::LogLevel::Error);
        // This stops the test if nothing was logged, because calling front on an empty list is
        // undefined.
        ASSERT_FALSE(errors.empty());
        for (const auto& fragment : row.expected) EXPECT_NE(errors.front().find(fragment), std::string::npos) << errors.front();
        EXPECT_TRUE(Alive(tutorial, 0).empty());
    }
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing

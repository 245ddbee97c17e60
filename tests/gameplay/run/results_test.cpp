// The results' arithmetic: count-up, stars, texts, the minigame lights, the ring's remap and titles.
#include <gtest/gtest.h>

#include <vector>

#include "core/game_manager.h"
#include "engine/render/register.h"
#include "engine/render/text.h"
#include "gameplay/run/minigame_score_display_controller.h"
#include "gameplay/run/player_score_view_controller.h"
#include "gameplay/run/score_counter_controller.h"
#include "gameplay/run/run_components.h"
#include "gameplay/run/score_view_controller.h"
#include "core/team_mode_configuration.h"
#include "support/hands_free_fixture.h"
#include "ui/widgets/circular_fill_controller.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using View = PlayerScoreViewController;
using Ring = UI::Scenes::MainMenu::Leaderboard::CircularFillController;

// The count is rounded down: half of 7 is 3.5 and shows as 3. Past the end of the time it stays at
// the total, and a section without moves shows 0 from the start.
TEST(Results, ShownHitsCountUpInWholeSteps) {
    const float T = 1.75f;
    EXPECT_EQ(View::ShownHits(0, T, 7), 0);
    EXPECT_EQ(View::ShownHits(T / 2, T, 7), 3);
    EXPECT_EQ(View::ShownHits(T, T, 7), 7);
    EXPECT_EQ(View::ShownHits(2 * T, T, 7), 7);
    EXPECT_EQ(View::ShownHits(1, T, 0), 0) << "0 / 0";
}

// Bit 0 is the first star. A star lights when the value rises from below its mark to the mark or
// beyond, and the rows fit marks a fifth apart: going from 0.79 to 1 passes 0.8 and 1.0, hence the
// bits 3 and 4. A value that already stands on a mark does not light it again.
TEST(Results, StarsLightOnUpwardCrossingsOnly) {
    struct Case {
        const char* name;
        float last, current;
        int mask;
    };
    const std::vector<Case> cases{
        {"0 to exactly 0.6 lights three", 0.0f, 0.6f, 0b00111},
        {"0.6 to 0.6 lights none", 0.6f, 0.6f, 0},
        {"down crossings light none", 0.9f, 0.1f, 0},
        {"0.79 to 1 lights the last two", 0.79f, 1.0f, 0b11000},
        {"nothing dealt stays dark", 0.0f, 0.0f, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(View::StarsCrossed(row.last, row.current), row.mask);
    }
}

// The value decides the form before it is rounded: from 100 up there is no decimal, below it there
// is one. That is why 99.99 prints as 100.0% and a real 100 as 100%.
TEST(Results, TotalText) {
    EXPECT_EQ(View::PercentText(100.0f), "100%");
    EXPECT_EQ(View::PercentText(100.4f), "100%");
    EXPECT_EQ(View::PercentText(52.941f), "52.9%");
    EXPECT_EQ(View::PercentText(99.99f), "100.0%") << "one decimal below 100 rounds as printed";
    EXPECT_EQ(View::PercentText(0.0f), "0.0%");
}

// The points fit a rise over the first half, a stay at full strength and a fall over the last
// quarter: 0.875 is halfway between 0.75 and 1. Outside 0 to 1 there is no glow.
TEST(Results, WinnerPulseShape) {
    EXPECT_EQ(View::WinnerPulse(-0.1f), 0.0f);
    EXPECT_FLOAT_EQ(View::WinnerPulse(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(View::WinnerPulse(0.6f), 1.0f);
    EXPECT_FLOAT_EQ(View::WinnerPulse(0.875f), 0.5f);
    EXPECT_EQ(View::WinnerPulse(1.1f), 0.0f);
}

// A light that is only partly earned is lit: 0.35 of 10 lights is 3.5, and 4 are on. A score of 0
// lights none, and neither does a row of 0 lights, even at a full score.
TEST(Results, MinigameLights) {
    int on = 0;
    for (int i = 0; i < 10; ++i) on += MinigameScoreDisplayController::IsLightOn(i, 10, 0.35f) ? 1 : 0;
    EXPECT_EQ(on, 4);
    EXPECT_FALSE(MinigameScoreDisplayController::IsLightOn(0, 10, 0.0f));
    EXPECT_FALSE(MinigameScoreDisplayController::IsLightOn(0, 0, 1.0f));
}

TEST(Results, RingRemap) {
    EXPECT_FLOAT_EQ(Ring::Remap(0.0f), 0.06f);
    EXPECT_FLOAT_EQ(Ring::Remap(0.025f), 0.025f);
    EXPECT_FLOAT_EQ(Ring::Remap(0.75f), 0.75f);
    EXPECT_FLOAT_EQ(Ring::Remap(1.0f), 0.94f);
    EXPECT_FLOAT_EQ(Ring::Remap(2.0f), 0.94f);
    const glm::vec2 top = Ring::EndCapPosition(0.0f, 300, 30);
    EXPECT_NEAR(top.x, 0.0f, 1e-3f);
    EXPECT_NEAR(top.y, 135.0f, 1e-3f) << "a fill of 0 puts the cap at the top";
    const glm::vec2 quarter = Ring::EndCapPosition(0.25f, 300, 30);
    EXPECT_NEAR(quarter.x, 135.0f, 1e-3f) << "clockwise: a quarter is on the right";
}

// The section's hits count up while it fades in; the running points (and so the percentage) count
// up after, over the same time. "12 / 17" beside "0.0%" is the moment between the two.
TEST(Results, HitsCountUpFirstThenThePoints) {
    Engine::RegisterRenderComponents();
    RegisterRunComponents();
    Core::GameManager::SetGameMode(Core::GameManager::GameMode::Solo);
    Kinetra::Testing::HandsFreeWorld scene;
    Engine::Node& viewNode = scene.AddRect("View", {960, 540}, {380, 470});
    // Kept inactive until its texts are connected and the scoring is configured, so the view has
    // its data when it first becomes active.
    viewNode.SetActive(false);
    auto& view = viewNode.AddComponent<View>();
    view.sectionScoreText = &scene.AddRect("Section", {0, 0}, {200, 40}, &viewNode).AddComponent<Engine::Text>();
    view.totalScoreText = &scene.AddRect("Total", {0, 50}, {200, 60}, &viewNode).AddComponent<Engine::Text>();
    Data::PlayerScoringData scoring;
    for (int i = 0; i < 12; ++i) scoring.OnSpotHit();
    for (int i = 0; i < 5; ++i) scoring.OnSpotMissed();
    for (int i = 0; i < 3; ++i) scoring.OnPoseMissed();
    view.Configure(scoring);
    viewNode.SetActive(true);
    view.StartPhase(ScoringPhase::Spots);
    // A power of two, so the step has an exact binary form and adding it up many times brings no
    // rounding drift into the moments checked below.
    const double step = 1.0 / 64;
    const auto texts = [&] { return view.sectionScoreText->text + " | " + view.totalScoreText->text; };

    // The two extra steps make up for the frames in which the phase gets going. Just past half the
    // time, 12 hits show as 6.
    scene.StepFor(view.sectionScoreCountUpTime / 2 + 2 * step, step);
    EXPECT_EQ(texts(), "6 / 17 | 0.0%") << "halfway through the fade-in";
    scene.StepFor(view.sectionScoreCountUpTime / 2, step);
    EXPECT_EQ(texts(), "12 / 17 | 0.0%") << "the fade-in is over: all hits, no points yet";
    scene.StepFor(view.sectionScoreCountUpTime / 2, step);
    // Halfway through the second count the exact number depends on the frame, so it is just
    // bounded: the points have started to rise and have not reached 120.
    EXPECT_GT(view.currentDisplayRunningPointsEarned, 0);
    EXPECT_LT(view.currentDisplayRunningPointsEarned, 120);
    scene.StepFor(view.sectionScoreCountUpTime / 2 + 2 * step, step);
    // 12 spots of 10 points out of 17 x 10 + 3 poses x 150.
    EXPECT_EQ(view.currentDisplayRunningPointsEarned, 120);
    // The three missed poses weigh in the total although the section shows spots alone: 120 of 170
    // + 450 = 620 points is 19.35 %, shown with one decimal as 19.4%.
    EXPECT_EQ(texts(), "12 / 17 | 19.4%");
}

// With true as the last argument the number goes before the word and the exclamation mark is left
// out, as the Arabic title shows.
TEST(Results, RoundTitle) {
    EXPECT_EQ(ScoreViewController::RoundTitle("ROUND", 1, false), "ROUND 1!");
    EXPECT_EQ(ScoreViewController::RoundTitle("جولة", 2, true), "2 جولة");
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing

namespace Kinetra::Gameplay::Testing {
namespace {

// The rows fit offset + (wins - 1) * scaler, with the wins taken from the team that won last. Two
// wins with offset 1 and scaler 2 give 1 + 1 * 2 = 3, the middle dot. Where no dot applies the
// result is -1, so a caller has to check before using it as an index.
TEST(RoundCounter, TheLatestWinsDot) {
    struct Case {
        const char* name;
        Team latest;
        int team1, team2, offset, scaler, dot;
    };
    const std::vector<Case> cases{
        {"3 rounds, team 1's first win", Team::One, 1, 0, 1, 2, 1},
        {"3 rounds at 2-2 (a tie)", Team::Tie, 2, 2, 1, 2, 3},
        {"3 rounds, team 2's second win", Team::Two, 0, 2, 1, 2, 3},
        {"5 rounds, team 1's third win", Team::One, 3, 1, 1, 1, 3},
        {"7 rounds, team 2's fourth win", Team::Two, 0, 4, 0, 1, 3},
        {"none", Team::None, 1, 1, 1, 2, -1},
        {"out of range is none", Team::One, 9, 0, 0, 1, -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScoreCounterController::AnimatedDotIndex(row.latest, row.team1, row.team2, row.offset, row.scaler), row.dot);
    }
}

// Team 1 fills from the left and team 2 from the right, mirrored: its dot 1 is index 5 of the
// seven. Colours 1 and 2 are the teams, 0 is empty, and 3 marks the middle dot when both teams
// reach it, as at 2-2 in three rounds.
TEST(RoundCounter, DotColours) {
    using Colors = std::array<int, ScoreCounterController::DotCount>;
    EXPECT_EQ(ScoreCounterController::DotColors(1, 1, 3, 1, 2), (Colors{0, 1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(ScoreCounterController::DotColors(2, 2, 3, 1, 2), (Colors{0, 1, 0, 3, 0, 2, 0})) << "a final tie";
    EXPECT_EQ(ScoreCounterController::DotColors(3, 1, 5, 1, 1), (Colors{0, 1, 1, 1, 0, 2, 0}));
    EXPECT_EQ(ScoreCounterController::DotColors(4, 3, 7, 0, 1), (Colors{1, 1, 1, 1, 2, 2, 2}));
    for (const int colour : ScoreCounterController::DotColors(9, 9, 7, 3, 2)) EXPECT_TRUE(colour >= 0 && colour <= 3)
        << "wins beyond the dots are skipped";
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing

namespace Kinetra::Gameplay::Testing {
namespace {

using Ring = UI::Scenes::MainMenu::Leaderboard::CircularFillController;

// The results sequence on a bare canvas: the controller, two player views with a ring each, the
// title and the two buttons, stepped until the next (or next-round) button shows.
class ResultsSequence : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterRenderComponents();
        RegisterRunComponents();
        Engine::Node& root = scene.AddRect("Results", {960, 540}, {1920, 1080});
        sequence = &root.AddComponent<ScoreViewController>();
        sequence->currentPhaseDisplayText = &scene.AddRect("Title", {0, 300}, {400, 80}, &root).AddComponent<Engine::Text>();
        for (int player = 0; player < 2; ++player) {
            Engine::Node& viewNode = scene.AddRect(player == 0 ? "P1" : "P2", {0, 0}, {380, 470}, &root);
            viewNode.SetActive(false);
            auto& view = viewNode.AddComponent<PlayerScoreViewController>();
            view.playerIndex = player;
            view.fillController = &scene.AddRect("Ring", {0, 40}, {300, 300}, &viewNode).AddComponent<Ring>();
            view.sectionScoreText = &scene.AddRect("Section", {0, -30}, {260, 44}, &viewNode).AddComponent<Engine::Text>();
            views[player] = &view;
        }
        sequence->player1ScoreView = views[0];
        sequence->player2ScoreView = views[1];
        // Loops over the addresses of the two fields, so the assignment at the end of the body
        // stores the new node in the controller itself.
        for (auto* button : {&sequence->nextBtn, &sequence->nextRoundBtn}) {
            Engine::Node& node = scene.AddRect("Button", {0, -300}, {300, 100}, &root);
            node.SetActive(false);
            *button = &node;
        }
        // Listens to the first view alone, so each phase is noted once even when two views play
        // side by side.
        phaseToken = views[0]->onScorePhaseComplete.Subscribe([this](ScoringPhase phase) { completed.push_back(phase); });
    }
    // The mode and the team settings are global, so they are put back for the tests that follow.
    // The subscription goes first, because its lambda writes to this fixture.
    void TearDown() override {
        views[0]->onScorePhaseComplete.Unsubscribe(phaseToken);
        Core::GameManager::SetGameMode(Core::GameManager::GameMode::Solo);
        TeamModeConfiguration::totalRounds = 0;
        TeamModeConfiguration::RestartMatch();
    }

    // Shows both views with their scoring (as the end of play does) and plays the sequence to its
    // buttons, keeping each view's highest ring glow in the spots section.
    void Play(const Data::PlayerScoringData& p1, const Data::PlayerScoringData& p2) {
        views[0]->Configure(p1);
        views[1]->Configure(p2);
        views[0]->GetNode().SetActive(true);
        if (Core::GameManager::CurrentGameMode() != Core::GameManager::GameMode::Solo) views[1]->GetNode().SetActive(true);
        sequence->StartPhase(ScoringPhase::Spots);
        // The limit of 60 s makes a sequence that does not reach its buttons show up as a failed
        // check instead of an endless loop.
        for (double elapsed = 0; elapsed < 60 && !sequence->ResultsReady(); elapsed += Step) {
            scene.Step(Step);
            if (sequence->CurrentPhase() == ScoringPhase::Spots)
                for (int player = 0; player < 2; ++player) spotsGlow[player] = std::max(spotsGlow[player], views[player]->fillController->Glow());
            // Overwritten on each frame of the section, so what remains is the text at its end,
            // after any counting up.
            if (sequence->CurrentPhase() == ScoringPhase::Swipes) swipesText = views[0]->sectionScoreText->text;
            // Zero stands for not seen yet, so the first frame of the final phase is the one that
            // is kept. readyAt goes on to the last step, and their difference is the wait before
            // the button.
            if (sequence->CurrentPhase() == ScoringPhase::Final && !finalSeenAt) finalSeenAt = elapsed;
            readyAt = elapsed;
        }
    }

    static constexpr double Step = 1.0 / 64;
    Kinetra::Testing::HandsFreeWorld scene;
    ScoreViewController* sequence = nullptr;
    PlayerScoreViewController* views[2] = {nullptr, nullptr};
    std::vector<ScoringPhase> completed;
    float spotsGlow[2] = {0, 0};
    double finalSeenAt = 0, readyAt = 0;
    std::string swipesText;
    Engine::EventToken phaseToken = 0;
};

TEST_F(ResultsSequence, SoloGoesThroughEverySectionThenTheNextButtonAfterTheDelay) {
    Core::GameManager::SetGameMode(Core::GameManager::GameMode::Solo);
    Data::PlayerScoringData p1;
    p1.OnSpotHit();
    Play(p1, {});
    ASSERT_TRUE(sequence->ResultsReady());
    EXPECT_EQ(completed, (std::vector<ScoringPhase>{ScoringPhase::Spots, ScoringPhase::Swipes, ScoringPhase::Poses,
                                                    ScoringPhase::Minigame, ScoringPhase::Final}));
    EXPECT_TRUE(sequence->nextBtn->ActiveSelf());
    EXPECT_FALSE(sequence->nextRoundBtn->ActiveSelf());
    EXPECT_GE(readyAt - finalSeenAt, sequence->finalPhaseDelayBeforeMenu) << "the final total stands 5 s first";
    EXPECT_EQ(sequence->currentPhaseDisplayText->text, "TOTAL");
    EXPECT_FALSE(views[1]->GetNode().ActiveSelf()) << "no second view in Solo";
    EXPECT_EQ(swipesText, "0 / 0") << "a section without moves";
}

TEST_F(ResultsSequence, TeamAfterRoundOneOfThreeStopsAtTheRoundWithTheNextRoundButton) {
    Core::GameManager::SetGameMode(Core::GameManager::GameMode::Team);
    TeamModeConfiguration::totalRounds = 3;
    // The first of three rounds with one win for team 1: the match is still open, so the sequence
    // ends with Teams in place of Final and offers the next round.
    TeamModeConfiguration::currentRound = 1;
    TeamModeConfiguration::RecordRoundWinner(Team::One);
    Data::PlayerScoringData p1, p2;
    p1.OnSpotHit();
    p2.OnSpotMissed();
    // Sets the winner flags in both records. It has to run before Play, which hands the records to
    // the views.
    Data::PlayerScoringData::DetermineSectionWinners(p1, p2);
    Play(p1, p2);
    ASSERT_TRUE(sequence->ResultsReady());
    EXPECT_EQ(completed, (std::vector<ScoringPhase>{ScoringPhase::Spots, ScoringPhase::Swipes, ScoringPhase::Poses,
                                                    ScoringPhase::Minigame, ScoringPhase::Teams}));
    EXPECT_EQ(sequence->currentPhaseDisplayText->text, "ROUND 1!");
    EXPECT_TRUE(sequence->nextRoundBtn->ActiveSelf());
    EXPECT_FALSE(sequence->nextBtn->ActiveSelf());
}

TEST_F(ResultsSequence, SectionWinnersPulseAndEqualHitsPulseBoth) {
    Core::GameManager::SetGameMode(Core::GameManager::GameMode::Versus);
    struct Case {
        const char* name;
        int p1Spots, p2Spots;
        bool p1Pulses, p2Pulses;
    };
    const std::vector<Case> cases{
        {"equal hits: both", 2, 2, true, true},
        {"more hits: the first only", 3, 1, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Data::PlayerScoringData p1, p2;
        for (int i = 0; i < 4; ++i) {
            // Each player is dealt four spots, so just the hits differ: 2 and 2 in the first row,
            // 3 and 1 in the second.
            i < row.p1Spots ? p1.OnSpotHit() : p1.OnSpotMissed();
            i < row.p2Spots ? p2.OnSpotHit() : p2.OnSpotMissed();
        }
        Data::PlayerScoringData::DetermineSectionWinners(p1, p2);
        // Play only ever raises these peaks, so a glow from the first row would make player 2 look
        // like a winner in the second.
        spotsGlow[0] = spotsGlow[1] = 0;
        for (auto* view : views) view->GetNode().SetActive(false);  // shown afresh, as after a run
        Play(p1, p2);
        EXPECT_EQ(spotsGlow[0] > 0.5f, row.p1Pulses);
        EXPECT_EQ(spotsGlow[1] > 0.5f, row.p2Pulses);
    }
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing

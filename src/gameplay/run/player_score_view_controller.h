// One player's results: per section, the icon fades in, the hits count up ("3 / 7"), the running
// points fill the ring and light the stars they cross, the section winner glows and twists; in the
// final phase the total moves and pulses, the overall winner gets the crown and the cannons.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/canvas.h"
#include "engine/render/effects.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "gameplay/data/player_scoring_data.h"
#include "gameplay/run/scoring_phase.h"
#include "ui/widgets/circular_fill_controller.h"
#include "ui/widgets/player_icon_controller.h"
#include "ui/widgets/star_animator.h"

namespace Kinetra::Gameplay {

// A forward declaration is enough for the handle below; the .cpp includes the full type.
class MinigameScoreDisplayController;

// Scene handles, timings and live counters are public, while the scoring, the routine and the text
// caches stay private. The counters are written by the phase routines and read in OnUpdate, so
// changing them from outside shows on screen at the next update.
class PlayerScoreViewController : public Engine::Component {
public:
    using StarAnimator = UI::Scenes::MainMenu::Leaderboard::StarAnimator;

    // 0 selects the left side, player 1's profile and difficulty, and team 1's wins. Any other
    // value is treated as the second player.
    int playerIndex = 0;
    // Raised at the end of a phase routine with the phase that ended. A routine that StartPhase
    // replaces midway does not get that far.
    Engine::Event<ScoringPhase> onScorePhaseComplete;
    Engine::Live<Engine::Text> sectionScoreText;
    // Shows the running percentage during the sections and the overall one afterwards.
    // FinalAnimation moves and scales it, and hides it in team mode.
    Engine::Live<Engine::Text> totalScoreText;
    Engine::Live<Engine::Text> difficultyText;
    Engine::Live<UI::Scenes::MainMenu::Leaderboard::CircularFillController> fillController;
    // In threshold order: star1 lights at 20 percent of the possible score, star5 at 100.
    Engine::Live<StarAnimator> star1, star2, star3, star4, star5;
    Engine::Live<Engine::CanvasGroup> containerCanvasGroup;
    Engine::Live<Engine::CanvasGroup> iconCanvasGroup;
    Engine::Live<Engine::CanvasGroup> scoreTextCanvasGroup;
    Engine::Live<Engine::CanvasGroup> difficultyTextCanvasGroup;
    // Scaled in x and y from 0 to 1 during Spots; z stays 1.
    Engine::Live<Engine::Node> meter;
    Engine::Live<Engine::Node> spotIcon, swipeIcon, poseIcon, minigameIcon;
    Engine::Live<Engine::ParticleBurst> sectionWinnerParticles;
    Engine::Live<MinigameScoreDisplayController> minigameScoreDisplayController;
    Engine::Live<Engine::Node> winnerCannon1, winnerCannon2;
    Engine::Live<UI::General::PlayerIconController> playerIconController;
    Engine::Live<Engine::Node> teamModeIcon;
    // Visible in the Teams phase, and in Final when the game is in team mode.
    Engine::Live<Engine::Text> roundCounterText;
    // String-table keys.
    std::string localizedEasy = "gameplay.results.easy";
    std::string localizedHard = "gameplay.results.hard";
    // The number is passed without a percent sign, as the table text supplies it.
    static constexpr const char* PercentKey = "gameplay.results.percent";
    static constexpr const char* MovesHitKey = "gameplay.results.movesHit";
    // In seconds, like the times below. Both fade loops divide by this and by the text fade time,
    // so keep the two above zero.
    float iconFadeTime = 0.75f;
    float sectionScoreTextFadeTime = 1.0f;
    // Used twice per section, first for the hits and then for the points. At zero both jump
    // straight to their end values.
    float sectionScoreCountUpTime = 1.75f;
    // Also the length of the pause for a player who did not win the section.
    float winnerPulseTime = 1.0f;
    float finalPercentPulseTime = 0.5f;

    ScoringPhase currentPhase = ScoringPhase::Init;
    // Sum of the points up to and including the current section. During a count-up the displayed
    // value below moves from lastPhaseTargetRunningPointsEarned to this one: with 300 points
    // before and 200 new ones, from 300 to 500.
    int targetRunningPointsEarned = 0;
    int currentDisplayRunningPointsEarned = 0;
    int lastPhaseTargetRunningPointsEarned = 0;
    int currentPhaseTotalMoves = 0;
    // Runs from 0 to currentPhaseTargetMovesHit in each section, and is shown against
    // currentPhaseTotalMoves.
    int currentPhaseCurrentDisplayMovesHit = 0;
    int currentPhaseTargetMovesHit = 0;
    // The fraction at the end of the previous update, the lower edge for StarsCrossed.
    float lastRunningPercentage = 0;

    // Shown hits after e of T seconds of the count-up.
    static int ShownHits(float elapsed, float countUpTime, int hits);
    // The stars (1..5) whose threshold the running fraction crossed upwards, as a bit mask (bit k-1).
    static int StarsCrossed(float last, float current);
    // "100%" at 100 or more, else one decimal.
    static std::string PercentText(float percent);
    // The number of PercentText, without the sign (the table's "{0}%" places it per language).
    static std::string PercentNumber(float percent);
    static float Smoothing(float t);
    // The winner pulse's shape over g = e / winnerPulseTime.
    static float WinnerPulse(float g);
    // Opposite signs make the two panels tilt in mirrored directions.
    float SectionWinnerTwistDegrees() const { return playerIndex == 0 ? 15.0f : -15.0f; }
    float CurrentRunningPercentage() const;
    // Stars fully lit now.
    int LitStars() const;

    void Configure(const Data::PlayerScoringData& scoring);
    const Data::PlayerScoringData& Scoring() const { return scoring_; }
    void StartPhase(ScoringPhase phase);
    void SetStarState(bool on);
    void SetWinnerCannonsActive(bool on);
    void UpdateScoreCircleAndStars();
    void ResetScoreText();
    void ResetAnimationData();
    void PositionSelf();
    void InitializeProfile();

    void OnEnable() override;
    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        // These strings are the names the scene fields go by, so renaming a member does not
        // require changing them. The counters, currentPhase and the event are runtime state and
        // are left out.
        type.Field("playerIndex", &PlayerScoreViewController::playerIndex)
            .Field("sectionScoreText", &PlayerScoreViewController::sectionScoreText)
            .Field("totalScoreText", &PlayerScoreViewController::totalScoreText)
            .Field("difficultyText", &PlayerScoreViewController::difficultyText)
            .Field("fillController", &PlayerScoreViewController::fillController)
            .Field("star1", &PlayerScoreViewController::star1)
            .Field("star2", &PlayerScoreViewController::star2)
            .Field("star3", &PlayerScoreViewController::star3)
            .Field("star4", &PlayerScoreViewController::star4)
            .Field("star5", &PlayerScoreViewController::star5)
            .Field("containerCanvasGroup", &PlayerScoreViewController::containerCanvasGroup)
            .Field("iconCanvasGroup", &PlayerScoreViewController::iconCanvasGroup)
            .Field("scoreTextCanvasGroup", &PlayerScoreViewController::scoreTextCanvasGroup)
            .Field("difficultyTextCanvasGroup", &PlayerScoreViewController::difficultyTextCanvasGroup)
            .Field("meter", &PlayerScoreViewController::meter)
            .Field("spotIcon", &PlayerScoreViewController::spotIcon)
            .Field("swipeIcon", &PlayerScoreViewController::swipeIcon)
            .Field("poseIcon", &PlayerScoreViewController::poseIcon)
            .Field("minigameIcon", &PlayerScoreViewController::minigameIcon)
            .Field("sectionWinnerParticles", &PlayerScoreViewController::sectionWinnerParticles)
            .Field("minigameScoreDisplayController", &PlayerScoreViewController::minigameScoreDisplayController)
            .Field("winnerCannon1", &PlayerScoreViewController::winnerCannon1)
            .Field("winnerCannon2", &PlayerScoreViewController::winnerCannon2)
            .Field("playerIconController", &PlayerScoreViewController::playerIconController)
            .Field("teamModeIcon", &PlayerScoreViewController::teamModeIcon)
            .Field("roundCounterText", &PlayerScoreViewController::roundCounterText)
            .Field("localizedEasy", &PlayerScoreViewController::localizedEasy)
            .Field("localizedHard", &PlayerScoreViewController::localizedHard)
            .Field("iconFadeTime", &PlayerScoreViewController::iconFadeTime)
            .Field("sectionScoreTextFadeTime", &PlayerScoreViewController::sectionScoreTextFadeTime)
            .Field("sectionScoreCountUpTime", &PlayerScoreViewController::sectionScoreCountUpTime)
            .Field("winnerPulseTime", &PlayerScoreViewController::winnerPulseTime)
            .Field("finalPercentPulseTime", &PlayerScoreViewController::finalPercentPulseTime);
    }

private:
    Engine::Routine SectionAnimation();
    Engine::Routine FinalAnimation();
    void SetTwist(float amount);
    StarAnimator* Star(int index) const;
    Data::PlayerScoringData scoring_;
    // The routine of the current phase, kept so that StartPhase can stop it before starting
    // another.
    Engine::RoutineHandle phaseRoutine_;
    // Set when a section starts, then read by the meter cue and the pulse later in the same
    // routine.
    bool wonSection_ = false;
    // Home position of the total text, valid once totalStartTaken_ is true. Resets return the text
    // here and the final move starts from here.
    glm::vec2 totalStart_{0.0f, 0.0f};
    bool totalStartTaken_ = false;
    // What the total and section texts show (key and values), so unchanged numbers are not set again.
    std::string shownTotal_;
    // Code that changes a label's text directly must clear its cache as well, or the next equal
    // value is skipped.
    std::string shownSection_;
};

}  // namespace Kinetra::Gameplay

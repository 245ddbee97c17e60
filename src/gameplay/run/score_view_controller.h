// The results sequence: shows the section title, walks the players' views through spots, swipes,
// poses, the minigame (and, in a team match, the round), then the total; after a pause it shows the
// next button, then the end menu (play again, main menu, high scores; next round between team
// rounds). The end menu's buttons are hold buttons; the hand markers come on as it shows.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "gameplay/run/scoring_phase.h"

namespace Kinetra::Gameplay {

class PlayerScoreViewController;
class ScoreCounterController;

class ScoreViewController : public Engine::Component {
public:
    Engine::Live<PlayerScoreViewController> player1ScoreView;
    Engine::Live<PlayerScoreViewController> player2ScoreView;
    Engine::Live<Engine::Node> currentPhaseDisplayBubble;
    Engine::Live<Engine::Text> currentPhaseDisplayText;
    Engine::Live<Engine::Node> buttonGroup;
    Engine::Live<Engine::Node> saveVideoBtn, playAgainBtn, mainMenuBtn, nextBtn, nextRoundBtn, highScoresBtn;
    // What became of the clip: "No clip: <reason>", where its copy went, or why the copy failed.
    Engine::Live<Engine::Text> clipStatusText;
    Engine::Live<ScoreCounterController> teamScoreIndicator;
    Engine::Live<Engine::Node> kinetraLogo, jumboKinetraLogo, newRecordIndicator, confettiRain;
    // String-table keys of the section titles.
    std::string spotsString = "gameplay.results.spots";
    std::string swipesString = "gameplay.results.swipes";
    std::string posesString = "gameplay.results.poses";
    std::string minigameString = "gameplay.results.bonus";
    std::string roundString = "gameplay.results.round";
    std::string totalString = "gameplay.results.total";
    std::string tieString = "gameplay.results.tie";
    float sectionPulseScale = 1.25f;
    float sectionPulseTime = 0.75f;
    float finalPhaseDelayBeforeMenu = 5.0f;
    bool p1IsHighScore = false;

    // Raised when the next button (or, between team rounds, the next-round button) shows.
    static inline Engine::Event<> OnResultsReady;

    bool IsSolo() const;
    // "{0} {1}!" with the round word and number; the number first in Arabic.
    static std::string RoundTitle(const std::string& roundWord, int round, bool arabic);
    ScoringPhase CurrentPhase() const { return phase_; }
    bool ResultsReady() const { return resultsReady_; }
    bool EndMenuShown() const { return endMenuShown_; }
    // The button that Enter presses: next, next round, or play again in the end menu.
    void PressFocusedButton();

    void StartPhase(ScoringPhase phase);
    void StartPlaying() { StartPhase(ScoringPhase::Spots); }
    void EnableHandTrackers();
    void OnPhaseCompleted(ScoringPhase phase);
    void NextButtonPressed();
    void NextRoundButtonPressed();
    void ShowEndMenu();
    void OnSaveVideoButton();
    void GoToPlayAgain();
    void GoToMainMenu();
    void GoToHighScores();

    void OnStart() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("player1ScoreView", &ScoreViewController::player1ScoreView)
            .Field("player2ScoreView", &ScoreViewController::player2ScoreView)
            .Field("currentPhaseDisplayBubble", &ScoreViewController::currentPhaseDisplayBubble)
            .Field("currentPhaseDisplayText", &ScoreViewController::currentPhaseDisplayText)
            .Field("buttonGroup", &ScoreViewController::buttonGroup)
            .Field("saveVideoBtn", &ScoreViewController::saveVideoBtn)
            .Field("clipStatusText", &ScoreViewController::clipStatusText)
            .Field("playAgainBtn", &ScoreViewController::playAgainBtn)
            .Field("mainMenuBtn", &ScoreViewController::mainMenuBtn)
            .Field("nextBtn", &ScoreViewController::nextBtn)
            .Field("nextRoundBtn", &ScoreViewController::nextRoundBtn)
            .Field("highScoresBtn", &ScoreViewController::highScoresBtn)
            .Field("teamScoreIndicator", &ScoreViewController::teamScoreIndicator)
            .Field("kinetraLogo", &ScoreViewController::kinetraLogo)
            .Field("jumboKinetraLogo", &ScoreViewController::jumboKinetraLogo)
            .Field("newRecordIndicator", &ScoreViewController::newRecordIndicator)
            .Field("confettiRain", &ScoreViewController::confettiRain)
            .Field("spotsString", &ScoreViewController::spotsString)
            .Field("swipesString", &ScoreViewController::swipesString)
            .Field("posesString", &ScoreViewController::posesString)
            .Field("minigameString", &ScoreViewController::minigameString)
            .Field("roundString", &ScoreViewController::roundString)
            .Field("totalString", &ScoreViewController::totalString)
            .Field("tieString", &ScoreViewController::tieString)
            .Field("sectionPulseTime", &ScoreViewController::sectionPulseTime)
            .Field("finalPhaseDelayBeforeMenu", &ScoreViewController::finalPhaseDelayBeforeMenu)
            .Method("NextButtonPressed", &ScoreViewController::NextButtonPressed)
            .Method("NextRoundButtonPressed", &ScoreViewController::NextRoundButtonPressed)
            .Method("ShowEndMenu", &ScoreViewController::ShowEndMenu)
            .Method("OnSaveVideoButton", &ScoreViewController::OnSaveVideoButton)
            .Method("GoToPlayAgain", &ScoreViewController::GoToPlayAgain)
            .Method("GoToMainMenu", &ScoreViewController::GoToMainMenu)
            .Method("GoToHighScores", &ScoreViewController::GoToHighScores)
            .Method("EnableHandTrackers", &ScoreViewController::EnableHandTrackers);
    }

private:
    Engine::Routine TitlePulse();
    Engine::Routine AfterFinal();
    void ResultsAreReady();
    void ButtonSound();
    void ShowRoundCounter(bool show);
    ScoringPhase phase_ = ScoringPhase::Init;
    Engine::EventToken phaseToken_ = 0;
    bool subscribed_ = false;
    bool resultsReady_ = false;
    bool endMenuShown_ = false;
    bool leaving_ = false;
    bool clipPending_ = false;
    bool copyPending_ = false;
    Engine::EventToken copyToken_ = 0;
    Engine::EventToken statusToken_ = 0;
    // A string-table key with its values; an empty key hides the line.
    void ShowClipStatus(const std::string& key, std::vector<std::string> values = {});
    static std::string WithoutFolder(const std::string& reason);
    void FollowGalleryCopy();
};

}  // namespace Kinetra::Gameplay

/*
 * Sums a player's points and decides which of two players won each section and the whole song.
 * Sections compare hit counts, while the overall result compares percentages of possible points.
 */
#include "gameplay/data/player_scoring_data.h"

#include <cmath>

namespace Kinetra::Gameplay::Data {

int PlayerScoringData::TotalScore() const {
    return SpotPointsEarned() + ClapPointsEarned() + StraightSwipePointsEarned() + CurvedSwipePointsEarned() +
           PosePointsEarned() + MinigamePointsEarned();
}

// Must cover the same kinds as TotalScore, or TotalPercent is skewed.
int PlayerScoringData::TotalPossibleScore() const {
    return SpotPointsTotal() + ClapPointsTotal() + StraightSwipePointsTotal() + CurvedSwipePointsTotal() +
           PosePointsTotal() + MinigamePointsTotal();
}

float PlayerScoringData::TotalPercent() const {
    const int possible = TotalPossibleScore();
    // Nothing to score counts as 0 percent and avoids dividing by zero.
    if (possible == 0) return 0.0f;
    return static_cast<float>(TotalScore()) * 100.0f / static_cast<float>(possible);
}

void PlayerScoringData::DetermineSectionWinners(PlayerScoringData& a, PlayerScoringData& b) {
    const auto section = [](int sa, int sb, bool& aWins, bool& bWins) {
        // Equal counts, 0 to 0 included, make both players winners.
        aWins = sa >= sb;
        bWins = sb >= sa;
    };
    section(a.spotsHit + a.clapsHit, b.spotsHit + b.clapsHit, a.didWinSpots, b.didWinSpots);
    section(a.straightSwipesHit + a.curvedSwipesHit, b.straightSwipesHit + b.curvedSwipesHit, a.didWinSwipes, b.didWinSwipes);
    section(a.posesHit, b.posesHit, a.didWinPoses, b.didWinPoses);
    section(a.minigameHit, b.minigameHit, a.didWinMinigame, b.didWinMinigame);
    const float pa = a.TotalPercent();
    const float pb = b.TotalPercent();
    // The comparison is strict: a gap of exactly ScoreDiffForTie is no tie.
    if (std::fabs(pa - pb) < ScoreDiffForTie) {
        a.didWinOverall = b.didWinOverall = true;
        return;
    }
    a.didWinOverall = pa >= pb;
    b.didWinOverall = pb >= pa;
}

}  // namespace Kinetra::Gameplay::Data

// One player's counters for one run: per move kind, how many moves were completed and how many were
// dealt (completed or reported missed), and what follows from them: points with fixed weights, the
// total percentage (what the high scores keep), per-kind fractions and the section winners of the
// two-player results. A kind, or a run, with nothing dealt has the fraction and percentage 0, never
// 0 / 0: a NaN would break the high-score order and its file.
#pragma once

namespace Kinetra::Gameplay::Data {

class PlayerScoringData {
public:
    static constexpr int spotWeight = 10;
    static constexpr int clapWeight = 15;
    static constexpr int straightSwipeWeight = 20;
    static constexpr int curvedSwipeWeight = 30;
    static constexpr int poseWeight = 150;
    static constexpr int minigameWeight = 10;
    // Percentage points within which both players win overall.
    static constexpr float ScoreDiffForTie = 0.01f;

    int spotsHit = 0, spotsTotal = 0;
    int clapsHit = 0, clapsTotal = 0;
    int straightSwipesHit = 0, straightSwipesTotal = 0;
    int curvedSwipesHit = 0, curvedSwipesTotal = 0;
    int posesHit = 0, posesTotal = 0;
    int minigameHit = 0, minigameTotal = 0;
    // True until DetermineSectionWinners decides; Solo keeps them true.
    bool didWinSpots = true, didWinSwipes = true, didWinPoses = true, didWinMinigame = true, didWinOverall = true;

    void OnSpotHit() { ++spotsHit, ++spotsTotal; }
    void OnSpotMissed() { ++spotsTotal; }
    void OnClapHit() { ++clapsHit, ++clapsTotal; }
    void OnClapMissed() { ++clapsTotal; }
    void OnStraightSwipeHit() { ++straightSwipesHit, ++straightSwipesTotal; }
    void OnStraightSwipeMissed() { ++straightSwipesTotal; }
    void OnCurvedSwipeHit() { ++curvedSwipesHit, ++curvedSwipesTotal; }
    void OnCurvedSwipeMissed() { ++curvedSwipesTotal; }
    void OnPoseHit() { ++posesHit, ++posesTotal; }
    void OnPoseMissed() { ++posesTotal; }
    void OnMinigameHit() { ++minigameHit, ++minigameTotal; }
    void OnMinigameMissed() { ++minigameTotal; }

    // 0..1; 0 when nothing of the kind was dealt.
    float SpotsPercent() const { return Fraction(spotsHit, spotsTotal); }
    float ClapsPercent() const { return Fraction(clapsHit, clapsTotal); }
    float StraightSwipesPercent() const { return Fraction(straightSwipesHit, straightSwipesTotal); }
    float CurvedSwipesPercent() const { return Fraction(curvedSwipesHit, curvedSwipesTotal); }
    float PosesPercent() const { return Fraction(posesHit, posesTotal); }
    float MinigamePercent() const { return Fraction(minigameHit, minigameTotal); }

    int SpotPointsEarned() const { return spotsHit * spotWeight; }
    int ClapPointsEarned() const { return clapsHit * clapWeight; }
    int StraightSwipePointsEarned() const { return straightSwipesHit * straightSwipeWeight; }
    int CurvedSwipePointsEarned() const { return curvedSwipesHit * curvedSwipeWeight; }
    int PosePointsEarned() const { return posesHit * poseWeight; }
    int MinigamePointsEarned() const { return minigameHit * minigameWeight; }
    int SpotPointsTotal() const { return spotsTotal * spotWeight; }
    int ClapPointsTotal() const { return clapsTotal * clapWeight; }
    int StraightSwipePointsTotal() const { return straightSwipesTotal * straightSwipeWeight; }
    int CurvedSwipePointsTotal() const { return curvedSwipesTotal * curvedSwipeWeight; }
    int PosePointsTotal() const { return posesTotal * poseWeight; }
    int MinigamePointsTotal() const { return minigameTotal * minigameWeight; }

    int TotalScore() const;
    int TotalPossibleScore() const;
    // 0..100; 0 when nothing was dealt.
    float TotalPercent() const;

    // Sets the win flags of both: equal counts make both winners of a section; overall, both win
    // within ScoreDiffForTie percentage points.
    static void DetermineSectionWinners(PlayerScoringData& a, PlayerScoringData& b);

private:
    static float Fraction(int hit, int total) {
        return total == 0 ? 0.0f : static_cast<float>(hit) / static_cast<float>(total);
    }
};

}  // namespace Kinetra::Gameplay::Data

/*
 * Plays one player's results as a chain of phases. StartPhase picks a coroutine, which moves the
 * counters, fades and twists forward a frame at a time and raises onScorePhaseComplete when it
 * ends; OnUpdate separately turns the same counters into texts, ring fill and star animations. The
 * two sides meet only in the member counters, so a routine never writes the score texts itself.
 * Configure has to come before StartPhase, because the routines read the stored scoring. Sections
 * add their points to a running target, and Spots sets that target back to zero, so it belongs
 * first.
 */
#include "gameplay/run/player_score_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "core/game_manager.h"
#include "core/team_mode_configuration.h"
#include "engine/locale.h"
#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/minigame_score_display_controller.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "media/sfx/ui_sfx_manager.h"
#include "storage/profiles/profile_manager.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;

// Fractions of the total possible score, one per star in ascending order. The last star needs the
// full score.
constexpr float StarThresholds[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

void SetAlpha(const Engine::Live<Engine::CanvasGroup>& group, float alpha) {
    if (group) group->alpha = alpha;
}

void PlayUiSound(SFX::UiSoundType sound) {
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(sound);
}

std::string OneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

// Sets text only when it changed: the count-up runs every frame, the numbers change less often.
void ShowIfChanged(const Engine::Live<Engine::Text>& label, std::string& shown, std::string key, std::vector<std::string> values) {
    // A missing label leaves the cache untouched.
    if (!label) return;
    std::string joined = key;
    // The separator keeps value lists apart that would otherwise join to the same text, such as
    // {"1", "23"} and {"12", "3"}.
    for (const auto& value : values) joined += '\x1f' + value;
    // The same numbers are still set again when the label's language no longer matches the current
    // locale's.
    if (joined == shown && label->language == Localization::StringTables::TextLanguageFor(Engine::Locale::Current())) return;
    shown = std::move(joined);
    Localization::ShowLocalized(label.Get(), std::move(key), std::move(values));
}

}  // namespace

const char* ToString(ScoringPhase phase) {
    static constexpr const char* names[] = {"Init", "Spots", "Swipes", "Poses", "Minigame", "Teams", "Final"};
    const int index = static_cast<int>(phase);
    // The names are looked up by enum value, so their order has to follow ScoringPhase. A value
    // outside 0 to 6 gives "?".
    return index >= 0 && index < 7 ? names[index] : "?";
}

int PlayerScoreViewController::ShownHits(float elapsed, float countUpTime, int hits) {
    // Progress is clamped because the caller's fade loop can run longer than the count-up. A time
    // of zero or less shows the full count at once.
    const float t = countUpTime > 0 ? Clamp01(elapsed / countUpTime) : 1.0f;
    // Rounding down holds the last hit back until the time is up: 7 hits at 0.875 of 1.75 seconds
    // give 3.5, shown as 3.
    return static_cast<int>(std::floor(t * static_cast<float>(hits)));
}

// A threshold counts when last is strictly below it and current is at or above it, so resting on
// one does not fire again and a falling value gives 0. From 0.35 to 0.65 the thresholds 0.4 and
// 0.6 are crossed: bits 1 and 2, mask 6.
int PlayerScoreViewController::StarsCrossed(float last, float current) {
    int mask = 0;
    for (int k = 0; k < 5; ++k)
        if (last < StarThresholds[k] && current >= StarThresholds[k]) mask |= 1 << k;
    return mask;
}

std::string PlayerScoreViewController::PercentNumber(float percent) { return percent >= 100.0f ? "100" : OneDecimal(percent); }

std::string PlayerScoreViewController::PercentText(float percent) { return PercentNumber(percent) + "%"; }

// The smoothstep curve, flat at both ends: 0.25 gives about 0.156 and 0.5 stays 0.5. Input is
// clamped first, so the fade loops may pass progress above 1 or below 0.
float PlayerScoreViewController::Smoothing(float t) {
    const float x = Clamp01(t);
    return x * x * (3.0f - 2.0f * x);
}

// Rises to 1 over the first half, holds until 0.75, then falls back to 0 at the end: 0.25 gives
// 0.5 and 0.9 gives 0.4. Outside 0 to 1 the result is 0.
float PlayerScoreViewController::WinnerPulse(float g) {
    if (g < 0.0f || g > 1.0f) return 0.0f;
    if (g < 0.5f) return 2.0f * g;
    if (g < 0.75f) return 1.0f;
    return (1.0f - g) * 4.0f;
}

// Built from the displayed points, not the target, so the ring and the stars follow the count-up.
// With no possible score it returns 0 instead of dividing by zero.
float PlayerScoreViewController::CurrentRunningPercentage() const {
    const int possible = scoring_.TotalPossibleScore();
    return possible == 0 ? 0.0f : static_cast<float>(currentDisplayRunningPointsEarned) / static_cast<float>(possible);
}

// Takes a zero-based index, so 0 means star1. The result can be null, and callers test it.
PlayerScoreViewController::StarAnimator* PlayerScoreViewController::Star(int index) const {
    const Engine::Live<StarAnimator>* stars[] = {&star1, &star2, &star3, &star4, &star5};
    return index >= 0 && index < 5 ? stars[index]->Get() : nullptr;
}

int PlayerScoreViewController::LitStars() const {
    int lit = 0;
    for (int k = 0; k < 5; ++k)
        if (const auto* star = Star(k); star && star->Position() >= 1.0f) ++lit;
    return lit;
}

// Keeps its own copy, so later changes to the caller's data do not reach a running phase.
void PlayerScoreViewController::Configure(const Data::PlayerScoringData& scoring) { scoring_ = scoring; }

void PlayerScoreViewController::OnEnable() {
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->ResetScoreMeterGrowingCue();
    targetRunningPointsEarned = currentDisplayRunningPointsEarned = lastPhaseTargetRunningPointsEarned = 0;
    currentPhaseTotalMoves = currentPhaseCurrentDisplayMovesHit = currentPhaseTargetMovesHit = 0;
    // Star crossings are measured from this value, so zero lets the stars light up again in a new
    // showing.
    lastRunningPercentage = 0;
    // Init keeps OnUpdate idle until StartPhase is called.
    currentPhase = ScoringPhase::Init;
    PositionSelf();
    InitializeProfile();
    ResetAnimationData();
}

void PlayerScoreViewController::PositionSelf() {
    auto* rect = GetNode().GetComponent<Engine::RectTransform>();
    if (!rect) return;
    const bool solo = GameManager::CurrentGameMode() == GameManager::GameMode::Solo;
    // Changes x alone. A solo player is centred; otherwise player 0 goes left and the other one
    // right.
    rect->anchoredPosition.x = solo ? 0.0f : (playerIndex == 0 ? -250.0f : 250.0f);
}

void PlayerScoreViewController::InitializeProfile() {
    const bool team = GameManager::CurrentGameMode() == GameManager::GameMode::Team;
    if (teamModeIcon) teamModeIcon->SetActive(team);
    if (!playerIconController) return;
    if (team) {
        // A team has no single profile to show, so the icon gets none.
        playerIconController->Initialize(nullptr);
        return;
    }
    playerIconController->InitializeById(playerIndex == 0 ? Core::Profiles::ProfileManager::player1ID
                                                          : Core::Profiles::ProfileManager::player2ID);
    // The crown stays hidden here until FinalAnimation decides the overall winner.
    playerIconController->ShowCrown(false);
}

void PlayerScoreViewController::ResetScoreText() {
    if (totalScoreText) {
        if (auto* rect = totalScoreText->GetNode().GetComponent<Engine::RectTransform>()) {
            // The home position is read once. FinalAnimation leaves the text 40 units lower, and
            // reading it again after that would make the text sink further with each showing.
            if (!totalStartTaken_) {
                totalStart_ = rect->anchoredPosition;
                totalStartTaken_ = true;
            }
            rect->anchoredPosition = totalStart_;
        }
        totalScoreText->GetNode().SetLocalScale({1, 1, 1});
        ShowIfChanged(totalScoreText, shownTotal_, PercentKey, {OneDecimal(0.0f)});
    }
    if (sectionScoreText) sectionScoreText->text = "";
    // The label was emptied directly, so the cache must be emptied too. Otherwise an unchanged "0
    // / 7" would count as already shown and the label would stay blank.
    shownSection_.clear();
}

void PlayerScoreViewController::ResetAnimationData() {
    ResetScoreText();
    if (meter) meter->SetLocalScale({0, 0, 1});
    SetAlpha(difficultyTextCanvasGroup, 0);
    SetAlpha(containerCanvasGroup, 0);
    SetAlpha(iconCanvasGroup, 0);
    SetAlpha(scoreTextCanvasGroup, 0);
    SetStarState(false);
    for (int k = 0; k < 5; ++k)
        if (auto* star = Star(k)) star->SetOpacity(0);
    if (fillController) {
        fillController->SetFill(0);
        fillController->SetGlow(0);
    }
    SetWinnerCannonsActive(false);
    SetTwist(0);
}

// Jumps the stars to the end or start of their animation without playing it.
void PlayerScoreViewController::SetStarState(bool on) {
    for (int k = 0; k < 5; ++k)
        if (auto* star = Star(k)) on ? star->SetAnimationToEnd() : star->SetAnimationToStart();
}

void PlayerScoreViewController::SetWinnerCannonsActive(bool on) {
    if (winnerCannon1) winnerCannon1->SetActive(on);
    if (winnerCannon2) winnerCannon2->SetActive(on);
}

// Sets the whole panel's rotation about z from a factor, replacing the old angle instead of adding
// to it. For player 0 an amount of 0.5 gives 7.5 degrees, for the other player -7.5.
void PlayerScoreViewController::SetTwist(float amount) {
    GetNode().SetLocalRotation(glm::angleAxis(glm::radians(SectionWinnerTwistDegrees() * amount), glm::vec3(0, 0, 1)));
}

void PlayerScoreViewController::StartPhase(ScoringPhase phase) {
    // Set before the routine starts, because SectionAnimation chooses its numbers by this field.
    currentPhase = phase;
    if (spotIcon) spotIcon->SetActive(phase == ScoringPhase::Spots);
    if (swipeIcon) swipeIcon->SetActive(phase == ScoringPhase::Swipes);
    if (poseIcon) poseIcon->SetActive(phase == ScoringPhase::Poses);
    if (minigameIcon) minigameIcon->SetActive(phase == ScoringPhase::Minigame);
    if (minigameScoreDisplayController) minigameScoreDisplayController->GetNode().SetActive(phase == ScoringPhase::Minigame);
    // Two routines at once would fight over the same counters and alphas, so the old one is
    // stopped first.
    if (phaseRoutine_.IsRunning()) StopRoutine(phaseRoutine_);
    // Relies on the enum keeping the four section phases next to each other, from Spots to
    // Minigame.
    const bool sectionPhase = phase >= ScoringPhase::Spots && phase <= ScoringPhase::Minigame;
    if (sectionScoreText) sectionScoreText->GetNode().SetActive(sectionPhase);
    const bool teamFinal = phase == ScoringPhase::Final && GameManager::CurrentGameMode() == GameManager::GameMode::Team;
    if (roundCounterText) {
        roundCounterText->GetNode().SetActive(teamFinal || phase == ScoringPhase::Teams);
        // In team play the player index stands for the team: 0 shows team 1's wins.
        const int wins = playerIndex == 0 ? TeamModeConfiguration::team1Wins : TeamModeConfiguration::team2Wins;
        roundCounterText->text = std::to_string(wins);
    }
    // Teams shares FinalAnimation with Final.
    phaseRoutine_ = StartRoutine(sectionPhase ? SectionAnimation() : FinalAnimation());
}

Engine::Routine PlayerScoreViewController::SectionAnimation() {
    int points = 0;
    switch (currentPhase) {
    case ScoringPhase::Spots:
        if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->StartPostGameMusic();
        // Spots opens the sequence, so the running total starts from zero here.
        lastPhaseTargetRunningPointsEarned = targetRunningPointsEarned = 0;
        points = scoring_.SpotPointsEarned() + scoring_.ClapPointsEarned();
        currentPhaseTotalMoves = scoring_.spotsTotal + scoring_.clapsTotal;
        currentPhaseTargetMovesHit = scoring_.spotsHit + scoring_.clapsHit;
        wonSection_ = scoring_.didWinSpots;
        break;
    case ScoringPhase::Swipes:
        points = scoring_.StraightSwipePointsEarned() + scoring_.CurvedSwipePointsEarned();
        currentPhaseTotalMoves = scoring_.straightSwipesTotal + scoring_.curvedSwipesTotal;
        currentPhaseTargetMovesHit = scoring_.straightSwipesHit + scoring_.curvedSwipesHit;
        wonSection_ = scoring_.didWinSwipes;
        break;
    case ScoringPhase::Poses:
        points = scoring_.PosePointsEarned();
        currentPhaseTotalMoves = scoring_.posesTotal;
        currentPhaseTargetMovesHit = scoring_.posesHit;
        wonSection_ = scoring_.didWinPoses;
        break;
    // Stands for Minigame, the one section phase without a case of its own.
    default:
        points = scoring_.MinigamePointsEarned();
        currentPhaseTotalMoves = scoring_.minigameTotal;
        currentPhaseTargetMovesHit = scoring_.minigameHit;
        wonSection_ = scoring_.didWinMinigame;
        break;
    }
    currentPhaseCurrentDisplayMovesHit = 0;
    // The old target becomes the start of the count-up. If Spots earned 300 and Swipes 200, the
    // second section counts from 300 to 500.
    lastPhaseTargetRunningPointsEarned = targetRunningPointsEarned;
    targetRunningPointsEarned += points;
    const auto delta = [this] { return GetWorld().Time().deltaTime; };

    // Fade in while the hits count up.
    const float fadeIn = std::max({iconFadeTime, sectionScoreTextFadeTime, sectionScoreCountUpTime});
    for (float e = 0; e < fadeIn; e += delta()) {
        SetAlpha(iconCanvasGroup, Smoothing(e / iconFadeTime));
        SetAlpha(scoreTextCanvasGroup, Smoothing(e / sectionScoreTextFadeTime));
        currentPhaseCurrentDisplayMovesHit = ShownHits(e, sectionScoreCountUpTime, currentPhaseTargetMovesHit);
        if (currentPhase == ScoringPhase::Minigame && minigameScoreDisplayController)
            minigameScoreDisplayController->SetProgress(
                currentPhaseTotalMoves == 0 ? 0.0f
                                            : Smoothing(static_cast<float>(currentPhaseCurrentDisplayMovesHit) / currentPhaseTotalMoves));
        // The container, meter and stars fade in just once, with the first section, and stay up
        // for the later ones.
        if (currentPhase == ScoringPhase::Spots) {
            const float shown = Smoothing(e / sectionScoreTextFadeTime);
            SetAlpha(containerCanvasGroup, shown);
            if (meter) meter->SetLocalScale({shown, shown, 1});
            for (int k = 0; k < 5; ++k)
                if (auto* star = Star(k)) star->SetOpacity(shown);
        }
        co_await Engine::Wait::NextFrame();
    }
    // The loop ends on the first frame past its time, so the last values drawn may fall short of
    // full. The end values are set outright.
    SetAlpha(iconCanvasGroup, 1);
    SetAlpha(scoreTextCanvasGroup, 1);
    SetAlpha(containerCanvasGroup, 1);
    if (meter) meter->SetLocalScale({1, 1, 1});
    for (int k = 0; k < 5; ++k)
        if (auto* star = Star(k)) star->SetOpacity(1);
    currentPhaseCurrentDisplayMovesHit = currentPhaseTargetMovesHit;
    if (currentPhase == ScoringPhase::Minigame && minigameScoreDisplayController)
        minigameScoreDisplayController->SetProgress(
            currentPhaseTotalMoves == 0 ? 0.0f : Smoothing(static_cast<float>(currentPhaseTargetMovesHit) / currentPhaseTotalMoves));

    // The running points count up.
    auto* sounds = SFX::UiSfxManager::HasInstance() ? SFX::UiSfxManager::Instance() : nullptr;
    for (float e = 0; e < sectionScoreCountUpTime; e += delta()) {
        const float t = Clamp01(Smoothing(e / sectionScoreCountUpTime));
        // Eased from the old target to the new one and rounded down; from 300 to 500, half the
        // time gives 400. OnUpdate picks the value up for the percentage, ring and stars.
        currentDisplayRunningPointsEarned = static_cast<int>(
            std::floor(lastPhaseTargetRunningPointsEarned + (targetRunningPointsEarned - lastPhaseTargetRunningPointsEarned) * t));
        // The growing cue is kept for the section's winner, and stays silent when the section
        // earned nothing.
        if (wonSection_ && sounds && points > 0) sounds->PlayScoreMeterCue(CurrentRunningPercentage());
        co_await Engine::Wait::NextFrame();
    }
    if (sounds) sounds->PauseScoreMeterGrowingCue();
    // Rounding down can leave the display short of the target, and the next section counts on from
    // the exact value.
    currentDisplayRunningPointsEarned = targetRunningPointsEarned;

    // The section winner glows and twists.
    if (wonSection_) {
        if (sectionWinnerParticles) sectionWinnerParticles->Play();
        for (float e = 0; e < winnerPulseTime; e += delta()) {
            const float v = Smoothing(WinnerPulse(e / winnerPulseTime));
            if (fillController) fillController->SetGlow(v);
            SetTwist(v);
            co_await Engine::Wait::NextFrame();
        }
        if (fillController) fillController->SetGlow(0);
        SetTwist(0);
    } else {
        // Waits as long as the winner's pulse lasts, so that both players' panels finish the
        // section together.
        co_await Engine::Wait::Seconds(winnerPulseTime);
    }

    const float fadeOut = std::max(iconFadeTime, sectionScoreTextFadeTime);
    for (float e = 0; e < fadeOut; e += delta()) {
        // Goes below zero once the shorter fade is over; Smoothing clamps it, so the icon stays
        // hidden.
        SetAlpha(iconCanvasGroup, Smoothing(1 - e / iconFadeTime));
        SetAlpha(scoreTextCanvasGroup, Smoothing(1 - e / sectionScoreTextFadeTime));
        co_await Engine::Wait::NextFrame();
    }
    SetAlpha(iconCanvasGroup, 0);
    SetAlpha(scoreTextCanvasGroup, 0);
    // Comes last, when the icon and text are already hidden, so a listener can start the next
    // phase.
    onScorePhaseComplete.Raise(currentPhase);
}

Engine::Routine PlayerScoreViewController::FinalAnimation() {
    const GameDifficulty difficulty = MoveManager::HasInstance()
                                          ? (playerIndex == 0 ? MoveManager::Instance()->p1Difficulty : MoveManager::Instance()->p2Difficulty)
                                          : GameDifficulty::Easy;
    Localization::ShowLocalized(difficultyText.Get(), difficulty == GameDifficulty::Hard ? localizedHard : localizedEasy);
    const bool team = GameManager::CurrentGameMode() == GameManager::GameMode::Team;
    if (totalScoreText) totalScoreText->GetNode().SetActive(!team);
    // A solo run has no opponent, so it gets no crown, cannons or winner's twist.
    const bool won = scoring_.didWinOverall && GameManager::CurrentGameMode() != GameManager::GameMode::Solo;
    if (playerIconController) playerIconController->ShowCrown(won);
    auto* rect = totalScoreText ? totalScoreText->GetNode().GetComponent<Engine::RectTransform>() : nullptr;
    if (rect && !totalStartTaken_) {
        totalStart_ = rect->anchoredPosition;
        totalStartTaken_ = true;
    }
    // Measured from the stored home position, not the current one, so running this for Teams and
    // again for Final ends at the same place.
    const glm::vec2 end = totalStart_ + glm::vec2(0.0f, -40.0f);
    if (won) {
        SetWinnerCannonsActive(true);
        PlayUiSound(SFX::UiSoundType::PlayerScoreStar5);
    }
    for (float e = 0; e < finalPercentPulseTime; e += GetWorld().Time().deltaTime) {
        const float t = e / finalPercentPulseTime;
        if (rect) rect->anchoredPosition = totalStart_ + (end - totalStart_) * Clamp01(Smoothing(t));
        // Up and back down over the time: at a quarter the pulse is 0.5 and the scale 1.15, at
        // half it peaks at 1.3.
        const float pulse = Clamp01(Smoothing(t < 0.5f ? 2 * t : 2 * (1 - t)));
        const float s = 1 + 0.3f * pulse;
        if (totalScoreText) totalScoreText->GetNode().SetLocalScale({s, s, 1});
        SetAlpha(difficultyTextCanvasGroup, t);
        if (won) {
            if (fillController) fillController->SetGlow(t);
            // Unlike the section pulse, glow and twist are not taken back after the loop. The
            // winner stays lit and tilted until ResetAnimationData.
            SetTwist(Smoothing(t));
        }
        co_await Engine::Wait::NextFrame();
    }
    if (rect) rect->anchoredPosition = end;
    if (totalScoreText) totalScoreText->GetNode().SetLocalScale({1, 1, 1});
    SetAlpha(difficultyTextCanvasGroup, 1);
    onScorePhaseComplete.Raise(currentPhase);
}

void PlayerScoreViewController::OnUpdate() {
    if (currentPhase == ScoringPhase::Init) return;
    if (currentPhase == ScoringPhase::Final || currentPhase == ScoringPhase::Teams) {
        // The closing phases show the scoring's own total percentage instead of the running
        // points.
        ShowIfChanged(totalScoreText, shownTotal_, PercentKey, {PercentNumber(scoring_.TotalPercent())});
    } else {
        ShowIfChanged(sectionScoreText, shownSection_, MovesHitKey,
                      {std::to_string(currentPhaseCurrentDisplayMovesHit), std::to_string(currentPhaseTotalMoves)});
        ShowIfChanged(totalScoreText, shownTotal_, PercentKey, {OneDecimal(CurrentRunningPercentage() * 100.0f)});
    }
    UpdateScoreCircleAndStars();
    // Must follow UpdateScoreCircleAndStars. Stored earlier, it would equal the current value and
    // no star would ever be crossed.
    lastRunningPercentage = CurrentRunningPercentage();
}

void PlayerScoreViewController::UpdateScoreCircleAndStars() {
    const float current = CurrentRunningPercentage();
    if (fillController) fillController->SetFill(current);
    const int crossed = StarsCrossed(lastRunningPercentage, current);
    // One long frame can cross several thresholds, and then each of those stars plays.
    for (int k = 0; k < 5; ++k)
        if (crossed & (1 << k)) {
            if (auto* star = Star(k)) star->PlayAnimation();
            // Counts on from the first star's sound, so the five star sounds have to be
            // consecutive in the enum.
            PlayUiSound(static_cast<SFX::UiSoundType>(static_cast<int>(SFX::UiSoundType::PlayerScoreStar1) + k));
        }
}

}  // namespace Kinetra::Gameplay

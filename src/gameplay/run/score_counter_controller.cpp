/*
 * Lays out, colours and animates the dots that count the rounds of a team match, reading the wins
 * and the round total from the static TeamModeConfiguration. SetupLayout picks the visible dots
 * and starts the pop of the latest one; ApplyScore then paints them. Both reduce the match length
 * to an offset and a scaler, from which the static index functions compute dot positions.
 */
#include "gameplay/run/score_counter_controller.h"

#include "engine/node.h"
#include "engine/world.h"
#include "toolkit/sequencing/easing.h"

namespace Kinetra::Gameplay {
namespace {

bool InRange(int index) { return index >= 0 && index < ScoreCounterController::DotCount; }

}  // namespace

int ScoreCounterController::AnimatedDotIndex(Team latest, int team1Wins, int team2Wins, int offset, int scaler) {
    int index = -1;
    // With three rounds (offset 1, scaler 2), team 1's second win gives 1 + 2 × 1 = dot 3, and
    // team 2's first gives 7 − 1 − 1 − 0 = dot 5.
    if (latest == Team::One || latest == Team::Tie) index = offset + scaler * (team1Wins - 1);
    else if (latest == Team::Two) index = DotCount - 1 - offset - scaler * (team2Wins - 1);
    return InRange(index) ? index : -1;
}

std::array<int, ScoreCounterController::DotCount> ScoreCounterController::DotColors(int team1Wins, int team2Wins,
                                                                                    int totalRounds, int offset, int scaler) {
    std::array<int, DotCount> colors{};
    for (int i = 0; i < team1Wins; ++i)
        if (const int index = offset + scaler * i; InRange(index)) colors[static_cast<std::size_t>(index)] = 1;
    for (int i = 0; i < team2Wins; ++i)
        if (const int index = DotCount - 1 - offset - scaler * i; InRange(index)) colors[static_cast<std::size_t>(index)] = 2;
    // A tied round counts for both teams, so the wins exceed the rounds by one. At 2:2 over three
    // rounds both loops reach dot 3; this last write turns it into the tie.
    if (team1Wins + team2Wins == totalRounds + 1)
        // The dot where the last rounds met, as ActivateDots finds it.
        if (const int index = offset + scaler * (team1Wins - 1); InRange(index)) colors[static_cast<std::size_t>(index)] = 3;
    return colors;
}

Engine::Image* ScoreCounterController::Dot(int index) const {
    return InRange(index) && index < static_cast<int>(winnerDots.size()) ? winnerDots[static_cast<std::size_t>(index)].Get() : nullptr;
}

void ScoreCounterController::OnCreate() {
    // Runs before any repainting, so the scene's own dot colour replaces the default and stays
    // available for unplayed rounds.
    if (auto* first = Dot(0)) baseDotColor = first->color;
}

void ScoreCounterController::SetupLayout() {
    const int rounds = TeamModeConfiguration::totalRounds;
    const bool flipped = rounds == 3 || rounds == 5;
    GetNode().SetLocalScale({1.0f, flipped ? -1.0f : 1.0f, 1.0f});
    if (rounds == 3) ActivateDots(layout1, 1, 2);
    else if (rounds == 5) ActivateDots(layout2, 1, 1);
    else if (rounds == 7) ActivateDots(layout3, 0, 1);
    else GetNode().SetActive(false);
}

void ScoreCounterController::ActivateDots(const Layout& layout, int offset, int scaler) {
    // The dot's parent is switched, not the dot.
    for (int i = 0; i < DotCount; ++i)
        if (auto* dot = Dot(i))
            if (auto* parent = dot->GetNode().Parent()) parent->SetActive(layout[static_cast<std::size_t>(i)]);
    const int index = AnimatedDotIndex(TeamModeConfiguration::lastRoundWinner, TeamModeConfiguration::team1Wins,
                                       TeamModeConfiguration::team2Wins, offset, scaler);
    if (index >= 0) AnimateDot(index);
}

void ScoreCounterController::ApplyScore() {
    const int rounds = TeamModeConfiguration::totalRounds;
    // These pairs must match those in SetupLayout, or colours land on hidden dots.
    if (rounds == 3) SetColors(1, 2);
    else if (rounds == 5) SetColors(1, 1);
    else if (rounds == 7) SetColors(0, 1);
}

void ScoreCounterController::SetColors(int offset, int scaler) {
    const auto colors = DotColors(TeamModeConfiguration::team1Wins, TeamModeConfiguration::team2Wins,
                                  TeamModeConfiguration::totalRounds, offset, scaler);
    // Ordered by the codes that DotColors returns.
    const Engine::Color palette[] = {baseDotColor, team1Color, team2Color, finalTieColor};
    for (int i = 0; i < DotCount; ++i)
        if (auto* dot = Dot(i)) dot->color = palette[colors[static_cast<std::size_t>(i)]];
}

void ScoreCounterController::AnimateDot(int index) {
    if (Dot(index)) StartRoutine(Pop(index));
}

Engine::Routine ScoreCounterController::Pop(int index) {
    for (float e = 0; e < duration; e += GetWorld().Time().deltaTime) {
        const float s = Orvo::CommonToolkit::Sequencing::Easing::OutBack(e / duration);
        if (auto* dot = Dot(index)) dot->GetNode().SetLocalScale({s, s, 1});
        co_await Engine::Wait::NextFrame();
    }
    // The loop ends before the easing reaches 1, so the exact size is set here.
    if (auto* dot = Dot(index)) dot->GetNode().SetLocalScale({1, 1, 1});
}

}  // namespace Kinetra::Gameplay

// The round counter of a team match in the results: seven dot places, of which the match's rounds use
// 3, 5 or 7; team 1's wins fill from one end in its colour, team 2's from the other, a final tie takes
// the tie colour (on the dot offset + scaler × (team 1 wins − 1), where ActivateDots animates), and the dot of the latest win pops in.
#pragma once

#include <array>
#include <vector>

#include "core/team_mode_configuration.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/image.h"
#include "engine/routine.h"

namespace Kinetra::Gameplay {

class ScoreCounterController : public Engine::Component {
public:
    static constexpr int DotCount = 7;
    using Layout = std::array<bool, DotCount>;
    static constexpr Layout layout1{false, true, false, true, false, true, false};
    static constexpr Layout layout2{false, true, true, true, true, true, false};
    static constexpr Layout layout3{true, true, true, true, true, true, true};

    std::vector<Engine::Live<Engine::Image>> winnerDots;
    Engine::Color team1Color{0.25f, 0.6f, 1.0f, 1.0f};
    Engine::Color team2Color{1.0f, 0.4f, 0.5f, 1.0f};
    Engine::Color finalTieColor = Engine::Color::White();
    Engine::Color baseDotColor{1, 1, 1, 0.25f};
    float duration = 0.75f;

    // The dot of the latest win (offset + scaler × (wins − 1) from team 1's end, mirrored for team 2);
    // -1 for none or out of range.
    static int AnimatedDotIndex(Team latest, int team1Wins, int team2Wins, int offset, int scaler);
    // What each dot shows: 0 base, 1 team 1, 2 team 2, 3 tie. Indices outside the dots are skipped.
    static std::array<int, DotCount> DotColors(int team1Wins, int team2Wins, int totalRounds, int offset, int scaler);

    void SetupLayout();
    void ActivateDots(const Layout& layout, int offset, int scaler);
    void ApplyScore();
    void SetColors(int offset, int scaler);
    void AnimateDot(int index);

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("winnerDots", &ScoreCounterController::winnerDots)
            .Field("team1Color", &ScoreCounterController::team1Color)
            .Field("team2Color", &ScoreCounterController::team2Color)
            .Field("finalTieColor", &ScoreCounterController::finalTieColor)
            .Field("duration", &ScoreCounterController::duration);
    }

private:
    Engine::Routine Pop(int index);
    Engine::Image* Dot(int index) const;
};

}  // namespace Kinetra::Gameplay

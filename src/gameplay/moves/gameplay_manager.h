// The run of a song, as far as moves need it so far: the two process-wide move results and, per
// player, how many moves were scored and missed since the run started. The move manager enables the
// scene's gameplay manager when a run starts (it starts out disabled in the scene); the countdown,
// music control, instructions and the end of play arrive with the run itself.
#pragma once

#include <array>

#include "engine/component.h"
#include "gameplay/moves/player_events.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::Gameplay {

class GameplayManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<GameplayManager> {
public:
    static constexpr int MaxPlayers = 2;

    static inline PlayerScoredEvent playerScored;
    static inline PlayerMissedEvent playerMissed;

    // Counted while enabled; a new enable starts from zero.
    int ScoredCount(int playerIndex) const;
    int MissedCount(int playerIndex) const;

    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder&) {}

private:
    std::array<int, MaxPlayers> scored_{};
    std::array<int, MaxPlayers> missed_{};
    Engine::EventToken scoredToken_ = 0;
    Engine::EventToken missedToken_ = 0;
    bool listening_ = false;
};

}  // namespace Kinetra::Gameplay

/*
 * Picks the name of a player's move track. The mode is read from GameManager on each call, so the
 * same arguments can give another name once the mode changes. Solo ignores the player index;
 * Versus and Team share one set of names.
 */
#include "gameplay/data/track_names.h"

#include "core/game_manager.h"

namespace Kinetra::Gameplay::Data {

std::optional<std::string_view> GlobalEventTrackNames::GetTrackName(int playerIndex, GameDifficulty difficulty,
                                                                   bool isHandsOnly) {
    using Mode = Core::GameManager::GameMode;
    const bool easy = difficulty == GameDifficulty::Easy;
    // Past this line, not easy means Hard, which the branches below rely on.
    if (!easy && difficulty != GameDifficulty::Hard) return std::nullopt;
    switch (Core::GameManager::CurrentGameMode()) {
        case Mode::Solo:
            if (easy) return isHandsOnly ? SoloEasyHandsOnly : SoloEasy;
            return isHandsOnly ? SoloHardHandsOnly : SoloHard;
        case Mode::Versus:
        case Mode::Team:
            if (playerIndex == 0) {
                if (easy) return isHandsOnly ? P1VersusEasyHandsOnly : P1VersusEasy;
                return isHandsOnly ? P1VersusHardHandsOnly : P1VersusHard;
            }
            if (easy) return isHandsOnly ? P2VersusEasyHandsOnly : P2VersusEasy;
            return isHandsOnly ? P2VersusHardHandsOnly : P2VersusHard;
    }
    return std::nullopt;
}

}  // namespace Kinetra::Gameplay::Data

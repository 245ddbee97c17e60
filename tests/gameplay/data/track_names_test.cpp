/*
 * Checks which move track name is chosen for a game mode, player, difficulty and body mode, and
 * when there is none. The mode is no argument of GetTrackName: each row sets it on GameManager
 * first, and that shared state is put back to Solo at the end.
 */
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "gameplay/data/track_names.h"

using Kinetra::Core::GameManager;
using Kinetra::Gameplay::GameDifficulty;
using Kinetra::Gameplay::Data::GlobalEventTrackNames;

namespace {

TEST(TrackNamesTest, MoveTrackPerModeDifficultyPlayerAndBodyMode) {
    using Mode = GameManager::GameMode;
    // Solo ignores the player index, so player 1 still gets a P1 name. Team borrows the Versus
    // names, and index 5 falls to P2.
    const struct {
        Mode mode;
        int player;
        GameDifficulty difficulty;
        bool handsOnly;
        const char* track;  // null: none
    } cases[] = {
        {Mode::Solo, 0, GameDifficulty::Easy, false, "P1_Solo_Easy"},
        {Mode::Solo, 1, GameDifficulty::Easy, false, "P1_Solo_Easy"},
        {Mode::Solo, 0, GameDifficulty::Hard, true, "P1_Solo_Hard_HandsOnly"},
        {Mode::Versus, 0, GameDifficulty::Easy, true, "P1_Versus_Easy_HandsOnly"},
        {Mode::Versus, 1, GameDifficulty::Hard, false, "P2_Versus_Hard"},
        {Mode::Team, 1, GameDifficulty::Hard, true, "P2_Versus_Hard_HandsOnly"},
        {Mode::Team, 5, GameDifficulty::Easy, false, "P2_Versus_Easy"},
        {Mode::Solo, 0, GameDifficulty::Null, false, nullptr},
        {Mode::Versus, 0, static_cast<GameDifficulty>(4), false, nullptr},
    };
    for (const auto& c : cases) {
        GameManager::SetGameMode(c.mode);
        const auto track = GlobalEventTrackNames::GetTrackName(c.player, c.difficulty, c.handsOnly);
        if (c.track) {
            // Stops here when there is no name, since reading an empty optional below would be
            // undefined.
            ASSERT_TRUE(track.has_value()) << c.track;
            EXPECT_EQ(*track, c.track);
        } else {
            EXPECT_FALSE(track.has_value());
        }
    }
    GameManager::SetGameMode(Mode::Solo);
}

}  // namespace

// The names of a song's event tracks, chosen per game mode, difficulty, player and body mode, and the
// texts of the game-instruction events.
#pragma once
#include <optional>
#include <string_view>
#include "core/game_configuration.h"

namespace Kinetra::Gameplay::Data {

// The texts are string literals, so a view returned by GetTrackName stays valid for the whole run.
// They name tracks in the songs' data: changing a text here means changing it in the songs too.
struct GlobalEventTrackNames {
    // The text differs from the constant's name, so search the songs for "SongSections".
    static constexpr std::string_view ArrangementSections = "SongSections";
    static constexpr std::string_view BeatPulse = "BeatPulse";
    static constexpr std::string_view GameInstructions = "GameInstructions";
    static constexpr std::string_view GameInstructionsHandsOnly = "GameInstructions_HandsOnly";
    // GetTrackName returns the four Solo names whatever the player index, although their texts
    // begin with P1. In each hands-only name the suffix "_HandsOnly" follows the full-body text.
    static constexpr std::string_view SoloEasy = "P1_Solo_Easy";
    static constexpr std::string_view SoloHard = "P1_Solo_Hard";
    static constexpr std::string_view SoloEasyHandsOnly = "P1_Solo_Easy_HandsOnly";
    static constexpr std::string_view SoloHardHandsOnly = "P1_Solo_Hard_HandsOnly";
    // The Versus names serve Team mode as well; there is no separate Team set.
    static constexpr std::string_view P1VersusEasy = "P1_Versus_Easy";
    static constexpr std::string_view P1VersusHard = "P1_Versus_Hard";
    static constexpr std::string_view P2VersusEasy = "P2_Versus_Easy";
    static constexpr std::string_view P2VersusHard = "P2_Versus_Hard";
    static constexpr std::string_view P1VersusEasyHandsOnly = "P1_Versus_Easy_HandsOnly";
    static constexpr std::string_view P1VersusHardHandsOnly = "P1_Versus_Hard_HandsOnly";
    static constexpr std::string_view P2VersusEasyHandsOnly = "P2_Versus_Easy_HandsOnly";
    static constexpr std::string_view P2VersusHardHandsOnly = "P2_Versus_Hard_HandsOnly";

    // The move track of one player in the current game mode; none for an unset difficulty.
    static std::optional<std::string_view> GetTrackName(int playerIndex, GameDifficulty difficulty, bool isHandsOnly);
};

// Mostly pairs of a Start and an End text around the same word. Pause_Recording and End_Gameplay
// stand alone, with no Start text of their own here.
struct GlobalGameInstructionEventNames {
    static constexpr std::string_view StartSwitchSides = "Start_SwitchSides";
    static constexpr std::string_view EndSwitchSides = "End_SwitchSides";
    static constexpr std::string_view StartCashGrab = "Start_CashGrab";
    static constexpr std::string_view EndCashGrab = "End_CashGrab";
    static constexpr std::string_view StartTwisted = "Start_Twisted";
    static constexpr std::string_view EndTwisted = "End_Twisted";
    static constexpr std::string_view StartRecording = "Start_Recording";
    // The text begins with "End_", unlike the constant's name, so the event text cannot be worked
    // out from the name.
    static constexpr std::string_view StopRecording = "End_Recording";
    static constexpr std::string_view PauseRecording = "Pause_Recording";
    static constexpr std::string_view EndGameplay = "End_Gameplay";
};

}  // namespace Kinetra::Gameplay::Data

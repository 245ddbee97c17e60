// The names of the analytics events and of their payload keys, sent exactly as written (including the
// service's own spellings "p1StriaghtSwipeScore" and "p1profileId").
#pragma once

namespace Kinetra::Analytics {

// Fixed texts that label analytics events and the values inside them. The dotted names say which
// event is sent; the others are payload keys, paired with text values by the functions that build
// each payload. Keys for a player come in p1/p2 pairs, so one function can fill either side by
// choosing from the pair. The constants are string literals with static storage, so a pointer to
// one stays valid for the whole run.
struct AnalyticsEventKeys {
    static constexpr const char* STARTUP_EVENT = "kinetra.startup";
    static constexpr const char* GAME_START_EVENT = "game.start";
    static constexpr const char* GAME_END_EVENT = "game.end";
    static constexpr const char* CALIBRATION_COMPLETE_EVENT = "calibration.complete";
    static constexpr const char* CREATE_PROFILE_EVENT = "profile.create";
    static constexpr const char* SAVE_VIDEO_EVENT = "video.save";

    static constexpr const char* SESSION_ID_METRIC = "sessionId";
    static constexpr const char* GAME_ID_METRIC = "gameId";
    // Sent with both the start and the end of a game, as "Solo", "Versus" or "Team".
    static constexpr const char* GAME_MODE_METRIC = "gameMode";
    static constexpr const char* SONG_NAME_METRIC = "songName";
    static constexpr const char* PROFILE_ID_METRIC = "profileId";
    static constexpr const char* IS_USER_PHOTO_METRIC = "isUserPhoto";
    // Goes with the start of a game only; the end event does not repeat it.
    static constexpr const char* BODY_MODE_METRIC = "bodyMode";
    static constexpr const char* CALIBRATION_BANDS_DETECTED_METRIC = "calibBandsDetected";
    static constexpr const char* CALIBRATION_ATTEMPT_COUNT_METRIC = "calibAttemptCount";
    // Left out in Team games. In Solo and Versus it is sent even when no profile was chosen, with
    // an empty value.
    static constexpr const char* P1_PROFILE_ID_METRIC = "p1profileId";
    static constexpr const char* P2_PROFILE_ID_METRIC = "p2profileId";
    static constexpr const char* P1_DIFFICULTY_METRIC = "p1Difficulty";
    static constexpr const char* P2_DIFFICULTY_METRIC = "p2Difficulty";
    static constexpr const char* P1_BAND_NAMES_METRIC = "p1BandNames";
    static constexpr const char* P2_BAND_NAMES_METRIC = "p2BandNames";
    static constexpr const char* P1_OVERALL_SCORE_METRIC = "p1OverallScore";
    static constexpr const char* P2_OVERALL_SCORE_METRIC = "p2OverallScore";
    static constexpr const char* P1_SPOT_SCORE_METRIC = "p1SpotScore";
    static constexpr const char* P2_SPOT_SCORE_METRIC = "p2SpotScore";
    static constexpr const char* P1_CLAP_SCORE_METRIC = "p1ClapScore";
    static constexpr const char* P2_CLAP_SCORE_METRIC = "p2ClapScore";
    // The constant and its text are spelled differently, so a search for one does not find the
    // other.
    static constexpr const char* P1_STRAIGHT_SWIPE_SCORE_METRIC = "p1StriaghtSwipeScore";
    static constexpr const char* P2_STRAIGHT_SWIPE_SCORE_METRIC = "p2StriaghtSwipeScore";
    static constexpr const char* P1_CURVED_SWIPE_SCORE_METRIC = "p1CurvedSwipeScore";
    static constexpr const char* P2_CURVED_SWIPE_SCORE_METRIC = "p2CurvedSwipeScore";
    static constexpr const char* P1_POSE_SCORE_METRIC = "p1PoseScore";
    static constexpr const char* P2_POSE_SCORE_METRIC = "p2PoseScore";
    static constexpr const char* P1_MINI_GAME_SCORE_METRIC = "p1MiniGameScore";
    static constexpr const char* P2_MINI_GAME_SCORE_METRIC = "p2MiniGameScore";
    // A whole number, unlike the scores above, which are decimal texts made from floats.
    static constexpr const char* P1_MOVEBACK_WARNINGS_COUNT_METRIC = "p1MovebackWarningsCount";
    static constexpr const char* P2_MOVEBACK_WARNINGS_COUNT_METRIC = "p2MovebackWarningsCount";
};

}  // namespace Kinetra::Analytics

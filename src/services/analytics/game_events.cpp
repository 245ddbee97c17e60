/*
 * Turns the facts of a game, a calibration or a saved recording into event payloads and reports
 * them. The Metrics functions only build key and value lists, so they can be used without sending
 * anything; each Report function passes one such list to Analytics::ReportEvent. The game mode
 * decides which player keys appear, and the MetricText overloads fix how values are written.
 */
#include "services/analytics/game_events.h"

#include <charconv>

#include "services/analytics/analytics.h"
#include "services/analytics/analytics_event_keys.h"

namespace Kinetra::Analytics {
namespace {

using Keys = AnalyticsEventKeys;
using GameMode = Core::GameManager::GameMode;

// Adds eight entries. `second` chooses only the keys, not the player, so the caller must pass the
// matching facts or one player's scores go out under the other's keys.
void AddScores(Metrics& metrics, const PlayerGameFacts& player, bool second) {
    const auto& scores = player.scores;
    metrics.emplace_back(second ? Keys::P2_OVERALL_SCORE_METRIC : Keys::P1_OVERALL_SCORE_METRIC, MetricText(scores.overall));
    metrics.emplace_back(second ? Keys::P2_SPOT_SCORE_METRIC : Keys::P1_SPOT_SCORE_METRIC, MetricText(scores.spot));
    metrics.emplace_back(second ? Keys::P2_CLAP_SCORE_METRIC : Keys::P1_CLAP_SCORE_METRIC, MetricText(scores.clap));
    metrics.emplace_back(second ? Keys::P2_STRAIGHT_SWIPE_SCORE_METRIC : Keys::P1_STRAIGHT_SWIPE_SCORE_METRIC,
                         MetricText(scores.straightSwipe));
    metrics.emplace_back(second ? Keys::P2_CURVED_SWIPE_SCORE_METRIC : Keys::P1_CURVED_SWIPE_SCORE_METRIC, MetricText(scores.curvedSwipe));
    metrics.emplace_back(second ? Keys::P2_POSE_SCORE_METRIC : Keys::P1_POSE_SCORE_METRIC, MetricText(scores.pose));
    metrics.emplace_back(second ? Keys::P2_MINI_GAME_SCORE_METRIC : Keys::P1_MINI_GAME_SCORE_METRIC, MetricText(scores.miniGame));
    metrics.emplace_back(second ? Keys::P2_MOVEBACK_WARNINGS_COUNT_METRIC : Keys::P1_MOVEBACK_WARNINGS_COUNT_METRIC,
                         std::to_string(player.movebackWarnings));
}

}  // namespace

std::string MetricText(GameMode mode) {
    switch (mode) {
        case GameMode::Solo: return "Solo";
        case GameMode::Versus: return "Versus";
        case GameMode::Team: return "Team";
    }
    // A value outside the named ones is sent as its number, for example "7", rather than lost.
    // With no default case, compilers can warn when a new mode is not handled above.
    return std::to_string(static_cast<int>(mode));
}

std::string MetricText(Core::GameManager::BodyMode mode) {
    return mode == Core::GameManager::BodyMode::ArmsOnly ? "ArmsOnly" : mode == Core::GameManager::BodyMode::FullBody ? "FullBody"
                                                                                                                 : std::to_string(static_cast<int>(mode));
}

std::string MetricText(Gameplay::GameDifficulty difficulty) {
    switch (difficulty) {
        case Gameplay::GameDifficulty::Easy: return "Easy";
        case Gameplay::GameDifficulty::Hard: return "Hard";
        case Gameplay::GameDifficulty::Null: return "NULL";
    }
    return std::to_string(static_cast<int>(difficulty));
}

// Take care with overloads: a string literal passed to MetricText converts to bool and ends up
// here as "True".
std::string MetricText(bool value) { return value ? "True" : "False"; }

// Fixed format avoids exponents, and to_chars ignores the locale, so the decimal sign is always a
// point: 99.9f gives "99.9" and 100.0f gives "100".
std::string MetricText(float score) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the text is cut at `end`.
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Solo yields seven entries, Versus ten and Team six. Team still carries player 1's band names and
// difficulty, just no profile id.
Metrics GameStartMetrics(const GameFacts& game) {
    Metrics metrics = {{Keys::GAME_ID_METRIC, game.gameId},
                       {Keys::GAME_MODE_METRIC, MetricText(game.mode)},
                       {Keys::BODY_MODE_METRIC, MetricText(game.bodyMode)},
                       {Keys::SONG_NAME_METRIC, game.songName},
                       {Keys::P1_BAND_NAMES_METRIC, game.player1.bandNames},
                       {Keys::P1_DIFFICULTY_METRIC, MetricText(game.player1.difficulty)}};
    if (game.mode != GameMode::Team) metrics.emplace_back(Keys::P1_PROFILE_ID_METRIC, game.player1.profileId);
    if (game.mode == GameMode::Versus) {
        metrics.emplace_back(Keys::P2_PROFILE_ID_METRIC, game.player2.profileId);
        metrics.emplace_back(Keys::P2_BAND_NAMES_METRIC, game.player2.bandNames);
        metrics.emplace_back(Keys::P2_DIFFICULTY_METRIC, MetricText(game.player2.difficulty));
    }
    return metrics;
}

// Carries the same gameId as the start event, which is what ties the two together; body mode,
// bands and difficulty are not sent again. Solo yields 12 entries, Versus 21 and Team 11.
Metrics GameEndMetrics(const GameFacts& game) {
    Metrics metrics = {{Keys::GAME_ID_METRIC, game.gameId}, {Keys::GAME_MODE_METRIC, MetricText(game.mode)}, {Keys::SONG_NAME_METRIC, game.songName}};
    if (game.mode != GameMode::Team) metrics.emplace_back(Keys::P1_PROFILE_ID_METRIC, game.player1.profileId);
    if (game.mode == GameMode::Versus) metrics.emplace_back(Keys::P2_PROFILE_ID_METRIC, game.player2.profileId);
    // Player 1's scores are sent in every mode, so in Team they stand without a profile id.
    AddScores(metrics, game.player1, false);
    if (game.mode == GameMode::Versus) AddScores(metrics, game.player2, true);
    return metrics;
}

Metrics CalibrationCompleteMetrics(bool bandsDetected, int attempts) {
    // The count uses std::to_string because MetricText has no int overload, and a call with an int
    // would be ambiguous between bool and float.
    return {{Keys::CALIBRATION_BANDS_DETECTED_METRIC, MetricText(bandsDetected)}, {Keys::CALIBRATION_ATTEMPT_COUNT_METRIC, std::to_string(attempts)}};
}

// Both parameters are strings, so swapped arguments compile; the song name comes first.
Metrics VideoSaveMetrics(const std::string& songName, const std::string& gameId) {
    return {{Keys::SONG_NAME_METRIC, songName}, {Keys::GAME_ID_METRIC, gameId}};
}

void ReportGameStart(const GameFacts& game) { Analytics::ReportEvent(Keys::GAME_START_EVENT, GameStartMetrics(game)); }
void ReportGameEnd(const GameFacts& game) { Analytics::ReportEvent(Keys::GAME_END_EVENT, GameEndMetrics(game)); }
void ReportCalibrationComplete(bool bandsDetected, int attempts) {
    Analytics::ReportEvent(Keys::CALIBRATION_COMPLETE_EVENT, CalibrationCompleteMetrics(bandsDetected, attempts));
}
void ReportVideoSave(const std::string& songName, const std::string& gameId) {
    Analytics::ReportEvent(Keys::SAVE_VIDEO_EVENT, VideoSaveMetrics(songName, gameId));
}

}  // namespace Kinetra::Analytics

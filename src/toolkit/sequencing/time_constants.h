// Factors between the time units the game mixes: move lifespans in milliseconds, waits in seconds,
// song lengths in minutes. The rounded factors are the ones the game has always used.
#pragma once

namespace Orvo::CommonToolkit::Sequencing::TimeConstants {

inline constexpr double MinutesToSeconds = 60.0;
inline constexpr double SecondsToMinutes = 0.01666666666;
inline constexpr double MinutesToMs = 60000.0;
inline constexpr double MsToMinutes = 0.0000166667;
inline constexpr double MsToSeconds = 0.001;
inline constexpr double SecondsToMs = 1000.0;

}  // namespace Orvo::CommonToolkit::Sequencing::TimeConstants

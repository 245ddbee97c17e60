// A song's choreography: named event tracks timed in song samples, plus the song's audio file.
//
// Stored as JSON beside the audio ("<song>.choreography.json" by convention):
//
//   {
//     "format": "kinetra-choreography",   required, exactly this text
//     "version": 1,                        required; newer versions are refused
//     "audio": "song.ogg",                 optional; relative to this file's folder
//     "sampleRate": 48000,                 optional (default 48000); the rate the samples count at
//     "tracks": [                          required; names are unique and not empty
//       { "name": "GameInstructions",
//         "events": [
//           { "start": 96000, "end": 96000, "text": "Start_Recording" },
//           { "start": 120000, "end": 168000 }           "text" is optional
//         ] }
//     ]
//   }
//
// start and end are 32-bit sample positions with 0 <= start <= end. Events may be written in any
// order; each track sorts them by start (ties keep file order) and an event's index is its
// position in that order. Unknown keys are ignored so that tools may add their own.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/event_track.h"

namespace Engine::Audio {

class ChoreographyError : public std::runtime_error {
public:
    ChoreographyError(const std::filesystem::path& file, const std::string& reason)
        : std::runtime_error("Choreography '" + file.string() + "': " + reason) {}
};

class Choreography {
public:
    static constexpr std::string_view FormatName = "kinetra-choreography";
    static constexpr int FormatVersion = 1;
    static constexpr int DefaultSampleRate = 48000;

    Choreography(std::vector<EventTrack> tracks, int sampleRate, std::filesystem::path audioFile);

    // Reads and checks a stored choreography; throws ChoreographyError naming the file and the
    // offending place (such as "tracks[1].events[4]: end before start").
    static std::shared_ptr<const Choreography> LoadFile(const std::filesystem::path& file);
    // `origin` names the document in errors and anchors a relative "audio" path.
    static std::shared_ptr<const Choreography> FromJson(const nlohmann::json& document, const std::filesystem::path& origin);
    // The stored form; "audio" is written relative to `folder`.
    nlohmann::json ToJson(const std::filesystem::path& folder) const;

    std::span<const EventTrack> Tracks() const { return tracks_; }
    const EventTrack* FindTrack(std::string_view name) const;
    int SampleRate() const { return sampleRate_; }
    // The song's audio, resolved; empty when the choreography has none.
    const std::filesystem::path& AudioFile() const { return audioFile_; }

private:
    std::vector<EventTrack> tracks_;
    int sampleRate_ = DefaultSampleRate;
    std::filesystem::path audioFile_;
};

}  // namespace Engine::Audio

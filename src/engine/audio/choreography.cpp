// Reading, checking and writing stored choreographies.
#include "engine/audio/choreography.h"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"
#include "engine/paths.h"

namespace Engine::Audio {
namespace {

// Reads a required, non-negative sample position of an event. The place, such as
// "tracks[0].events[3]", goes into the message so that an error points at the exact entry.
std::int32_t SamplePosition(const nlohmann::json& event, const char* key, const std::string& place,
                            const std::filesystem::path& origin) {
    const auto found = event.find(key);
    if (found == event.end()) throw ChoreographyError(origin, place + ": missing \"" + key + "\"");
    if (!found->is_number_integer()) throw ChoreographyError(origin, place + ": \"" + key + "\" is not an integer");
    // Read as 64 bits so that the range is tested before narrowing: 3000000000 is refused here
    // instead of wrapping to a negative position.
    const auto value = found->get<std::int64_t>();
    if (value < 0 || value > INT32_MAX) throw ChoreographyError(origin, place + ": \"" + key + "\" out of range");
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Checks nothing itself; the rules on ranges, event order and track names are enforced in
// FromJson, so code that builds one directly must keep them.
Choreography::Choreography(std::vector<EventTrack> tracks, int sampleRate, std::filesystem::path audioFile)
    : tracks_(std::move(tracks)), sampleRate_(sampleRate), audioFile_(std::move(audioFile)) {}

std::shared_ptr<const Choreography> Choreography::LoadFile(const std::filesystem::path& file) {
    auto document = ReadJson(file, JsonFileKind::Choreography);
    if (!document) throw ChoreographyError(file, document.error);
    // The path serves both to name the file in errors and to locate the folder that the audio name
    // is relative to.
    return FromJson(*document.value, file);
}

// Checks and converts in one pass and throws at the first broken rule. The object is built only at
// the end, so a caller never receives a partly read choreography. Keys that are not looked up here
// are ignored.
std::shared_ptr<const Choreography> Choreography::FromJson(const nlohmann::json& document, const std::filesystem::path& origin) {
    if (!document.is_object()) throw ChoreographyError(origin, "the document is not an object");
    if (document.value("format", std::string()) != FormatName)
        throw ChoreographyError(origin, "\"format\" is not \"" + std::string(FormatName) + "\"");
    const auto version = document.find("version");
    // The missing and non-integer cases are tested first because the later conditions read the
    // value. Versions from 1 up to FormatVersion are accepted, so raising that constant keeps
    // older files readable.
    if (version == document.end() || !version->is_number_integer() || version->get<int>() < 1 ||
        version->get<int>() > FormatVersion)
        throw ChoreographyError(origin, "unsupported \"version\"");

    int sampleRate = DefaultSampleRate;
    if (const auto rate = document.find("sampleRate"); rate != document.end()) {
        // The limits are tested on 64 bits, so the narrower read below cannot overflow.
        if (!rate->is_number_integer() || rate->get<std::int64_t>() <= 0 || rate->get<std::int64_t>() > 1'000'000)
            throw ChoreographyError(origin, "\"sampleRate\" is not a positive integer");
        sampleRate = rate->get<int>();
    }

    std::filesystem::path audio;
    // The key is optional, and its absence leaves the path empty, which ToJson takes as no audio.
    // An empty string is refused, so the two cases are not confused.
    if (const auto audioName = document.find("audio"); audioName != document.end()) {
        if (!audioName->is_string() || audioName->get<std::string>().empty())
            throw ChoreographyError(origin, "\"audio\" is not a file name");
        // The audio sits in the choreography's folder (or below it), like the song's other files.
        const auto inside = Paths::Inside(origin.parent_path(), audioName->get<std::string>());
        if (!inside) throw ChoreographyError(origin, "\"audio\" must name a file inside the choreography's folder");
        audio = *inside;
    }

    const auto tracksJson = document.find("tracks");
    if (tracksJson == document.end() || !tracksJson->is_array()) throw ChoreographyError(origin, "\"tracks\" is not a list");
    std::vector<EventTrack> tracks;
    std::set<std::string, std::less<>> names;
    for (std::size_t trackIndex = 0; trackIndex < tracksJson->size(); ++trackIndex) {
        const nlohmann::json& trackJson = (*tracksJson)[trackIndex];
        const std::string trackPlace = "tracks[" + std::to_string(trackIndex) + "]";
        if (!trackJson.is_object()) throw ChoreographyError(origin, trackPlace + ": not an object");
        const auto name = trackJson.find("name");
        if (name == trackJson.end() || !name->is_string() || name->get<std::string>().empty())
            throw ChoreographyError(origin, trackPlace + ": missing \"name\"");
        // Names must be unique because FindTrack returns the first match, which would leave a
        // second track of that name out of reach. The comparison is exact, so "Beat" and "beat"
        // are two tracks.
        if (!names.insert(name->get<std::string>()).second)
            throw ChoreographyError(origin, trackPlace + ": second track named \"" + name->get<std::string>() + "\"");
        const auto eventsJson = trackJson.find("events");
        if (eventsJson == trackJson.end() || !eventsJson->is_array())
            throw ChoreographyError(origin, trackPlace + ": \"events\" is not a list");
        std::vector<TrackEvent> events;
        events.reserve(eventsJson->size());
        for (std::size_t eventIndex = 0; eventIndex < eventsJson->size(); ++eventIndex) {
            const nlohmann::json& eventJson = (*eventsJson)[eventIndex];
            const std::string place = trackPlace + ".events[" + std::to_string(eventIndex) + "]";
            if (!eventJson.is_object()) throw ChoreographyError(origin, place + ": not an object");
            const std::int32_t start = SamplePosition(eventJson, "start", place, origin);
            const std::int32_t end = SamplePosition(eventJson, "end", place, origin);
            // Equal positions are allowed: an event from 48000 to 48000 passes, while one from
            // 48000 to 47999 is refused. How events lie relative to one another is not checked
            // here.
            if (end < start) throw ChoreographyError(origin, place + ": end before start");
            std::optional<std::string> text;
            // A missing text stays an empty optional, which is distinct from a text of zero
            // length.
            if (const auto textJson = eventJson.find("text"); textJson != eventJson.end()) {
                if (!textJson->is_string()) throw ChoreographyError(origin, place + ": \"text\" is not a string");
                text = textJson->get<std::string>();
            }
            events.emplace_back(start, end, std::move(text));
        }
        tracks.emplace_back(name->get<std::string>(), std::move(events));
    }
    return std::make_shared<const Choreography>(std::move(tracks), sampleRate, std::move(audio));
}

// Writes the structure that FromJson reads, with the current format version even if the source
// file had an older one. The folder should be the one the document will be saved in, since the
// audio name is read back relative to it.
nlohmann::json Choreography::ToJson(const std::filesystem::path& folder) const {
    nlohmann::json document = {{"format", FormatName}, {"version", FormatVersion}, {"sampleRate", sampleRate_}};
    // Worked out from the paths alone, without touching the disk: audio "songs/a/music.ogg" with
    // folder "songs/a" is written as "music.ogg". The generic form uses forward slashes on each
    // platform.
    if (!audioFile_.empty()) document["audio"] = audioFile_.lexically_proximate(folder).generic_string();
    // Made an array explicitly because a default json value is null, which FromJson would refuse
    // as not a list when there are no tracks. The events below need the same.
    nlohmann::json tracks = nlohmann::json::array();
    for (const EventTrack& track : tracks_) {
        nlohmann::json events = nlohmann::json::array();
        for (const TrackEvent& event : track.Events()) {
            nlohmann::json eventJson = {{"start", event.StartSample()}, {"end", event.EndSample()}};
            if (event.HasText()) eventJson["text"] = event.Text();
            events.push_back(std::move(eventJson));
        }
        tracks.push_back({{"name", track.Name()}, {"events", std::move(events)}});
    }
    document["tracks"] = std::move(tracks);
    return document;
}

// Linear search by exact name; null when there is none. The pointer refers into this object's own
// list, so the caller must keep the choreography alive while using it.
const EventTrack* Choreography::FindTrack(std::string_view name) const {
    for (const EventTrack& track : tracks_) {
        if (track.Name() == name) return &track;
    }
    return nullptr;
}

}  // namespace Engine::Audio

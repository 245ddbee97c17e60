// The one JSON reader for every file the game reads. It enforces, while parsing, a nesting limit
// (so hostile nesting can never exhaust the stack, here or in a recursive loader after it), a size
// limit per kind of file, and finite numbers; its errors name the file, the line and column (and
// byte) and the field: "assets/scenes/Menu.json:3:17 (byte 52, at objects[0].name): <what>".
//
// Not a schema checker: fields of the wrong type are the loader's to report (JsonFieldPath helps).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

// What a file is, which sets its limits (see LimitsFor in json_reader.cpp for the figures and why).
enum class JsonFileKind {
    Scene,          // scenes and templates: nested children need more depth than other files
    DataAsset,      // assets/data/*.json, materials, animations
    SongList,       // songs.json
    Song,           // song.json
    Choreography,   // a song's choreography (event tracks)
    MoveText,       // a move's payload text inside a choreography
    SimScript,      // simulated-player scripts
    ModelTopology,  // the pose model's graph JSON
    Preferences,    // preferences.json
    Store,          // profiles, high scores and other stores in the data folder
};

struct JsonLimits {
    std::size_t maxBytes = 0;
    int maxDepth = 0;  // arrays and objects open at once
};
JsonLimits LimitsFor(JsonFileKind kind);
const char* NameOf(JsonFileKind kind);

struct JsonDocument {
    std::optional<nlohmann::json> value;
    std::string error;  // empty when value is set
    explicit operator bool() const { return value.has_value(); }
};

// Parses text; source names it in errors (a file path, or "<file> move 3" for embedded text).
JsonDocument ParseJson(std::string_view text, const JsonLimits& limits, std::string_view source);
JsonDocument ParseJson(std::string_view text, JsonFileKind kind, std::string_view source);
// Reads and parses a file, refusing one over the size limit before reading it.
JsonDocument ReadJson(const std::filesystem::path& path, JsonFileKind kind);
// For callers that handle nlohmann's errors: throws nlohmann::json::parse_error with our message.
nlohmann::json ParseJsonOrThrow(std::string_view text, JsonFileKind kind, std::string_view source);

}  // namespace Engine

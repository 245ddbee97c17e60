// The key-value preference store: integers, floats and strings by key, kept as JSON in
// "preferences.json" in the persistent-data folder. Loaded on first use; Save writes it atomically.
// Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class Preferences {
public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store; false (and a logged error) when the file cannot be written.
    static bool Save();
    // Forgets what is in memory so the next access reads the file again (tests, data-folder changes).
    static void Reload();
    static std::filesystem::path FilePath();
};

}  // namespace Engine

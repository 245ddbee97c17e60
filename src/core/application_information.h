// Facts about the running build: platform, deployment environment, version, and values that differ per
// environment. All fixed when the game is built.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <nlohmann/json.hpp>

namespace Kinetra::Utility {

enum class SupportedPlatforms : std::int32_t { Unsupported = -1, Android = 0, IOS = 1, Linux = 2 };

}  // namespace Kinetra::Utility

namespace Kinetra::Core {

enum class ApplicationEnv : std::int32_t { Dev = 0, Stage = 1, Prod = 2 };

class PlatformKeys {
public:
    static const std::map<Utility::SupportedPlatforms, std::string>& PlatformKeysDictionary();
    // Throws std::out_of_range for a platform without a key (Unsupported).
    static const std::string& For(Utility::SupportedPlatforms platform);
    static const std::string& ToPlatformKey(Utility::SupportedPlatforms platform) { return For(platform); }
};

class ApplicationInformation {
public:
    static constexpr int MajorVersionIdx = 0;
    static constexpr int MinorVersionIdx = 1;
    static constexpr int PatchVersionIdx = 2;

    static Utility::SupportedPlatforms Platform();
    static ApplicationEnv Environment();
    // The app's identifier on a device: "org.kinetra.game", with ".dev" or ".stage" after it in
    // those environments.
    static std::string_view Identifier();
    // Throws std::out_of_range when the build's platform has no key.
    static const std::string& PlatformKey();
    static std::string Version();
    static std::vector<int> VersionParts();
    static int MajorVersion();
    static int MinorVersion();
    static int PatchVersion();

    // Drops every "v" or "V", splits at "." and parses each piece as a decimal 32-bit integer; throws
    // std::invalid_argument for a piece that is not a whole number.
    static std::vector<int> ConvertToVersionParts(std::string_view version);
    // True when latest's (major, minor, patch) is greater than this build's; throws as above.
    static bool IsUpdateAvailable(std::string_view latestVersion);
    // The same comparison between two given versions; missing parts count as 0.
    static bool IsNewer(std::string_view latestVersion, std::string_view currentVersion);
};

// A value set per deployment environment, in a scene or data asset.
template <typename T>
struct EnvironmentVariable {
    T dev{};
    T stage{};
    T production{};

    const T& Value() const { return ValueFor(ApplicationInformation::Environment()); }
    const T& ValueFor(ApplicationEnv environment) const {
        switch (environment) {
            case ApplicationEnv::Prod: return production;
            case ApplicationEnv::Stage: return stage;
            default: return dev;
        }
    }

    friend void to_json(nlohmann::json& json, const EnvironmentVariable& value) {
        json = {{"dev", value.dev}, {"stage", value.stage}, {"production", value.production}};
    }
    friend void from_json(const nlohmann::json& json, EnvironmentVariable& value) {
        json.at("dev").get_to(value.dev);
        json.at("stage").get_to(value.stage);
        json.at("production").get_to(value.production);
    }
};

}  // namespace Kinetra::Core

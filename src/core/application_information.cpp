/*
 * Turns the build's compile-time macros into typed facts and compares version numbers. The version
 * accessors and the update check share one parser, ConvertToVersionParts, so a malformed version
 * throws from each of them. Platform keys come from a fixed map, which throws for a platform it
 * does not list.
 */
#include "core/application_information.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#ifndef KINETRA_VERSION
#define KINETRA_VERSION "0.0.0"
#endif
#ifndef KINETRA_PLATFORM
// Without a build setting the platform is Unsupported (-1), for which PlatformKey throws; the
// environment's fallback of 0 is Dev.
#define KINETRA_PLATFORM -1
#endif
#ifndef KINETRA_ENVIRONMENT_VALUE
#define KINETRA_ENVIRONMENT_VALUE 0
#endif

namespace Kinetra::Core {

using Utility::SupportedPlatforms;

const std::map<SupportedPlatforms, std::string>& PlatformKeys::PlatformKeysDictionary() {
    static const std::map<SupportedPlatforms, std::string> keys{
        {SupportedPlatforms::Android, "android"},
        {SupportedPlatforms::IOS, "ios"},
        {SupportedPlatforms::Linux, "linux"},
    };
    return keys;
}

const std::string& PlatformKeys::For(SupportedPlatforms platform) {
    const auto& keys = PlatformKeysDictionary();
    const auto found = keys.find(platform);
    if (found == keys.end())
        throw std::out_of_range("No platform key for platform " + std::to_string(static_cast<int>(platform)));
    return found->second;
}

SupportedPlatforms ApplicationInformation::Platform() { return static_cast<SupportedPlatforms>(KINETRA_PLATFORM); }

ApplicationEnv ApplicationInformation::Environment() { return static_cast<ApplicationEnv>(KINETRA_ENVIRONMENT_VALUE); }

std::string_view ApplicationInformation::Identifier() { return KINETRA_APP_IDENTIFIER; }

const std::string& ApplicationInformation::PlatformKey() { return PlatformKeys::ToPlatformKey(Platform()); }

std::string ApplicationInformation::Version() { return KINETRA_VERSION; }

std::vector<int> ApplicationInformation::VersionParts() { return ConvertToVersionParts(Version()); }
int ApplicationInformation::MajorVersion() { return VersionParts().at(MajorVersionIdx); }
int ApplicationInformation::MinorVersion() { return VersionParts().at(MinorVersionIdx); }
// Unlike IsNewer, these accessors do not fill in missing parts: for version "1.2", at(2) throws
// std::out_of_range.
int ApplicationInformation::PatchVersion() { return VersionParts().at(PatchVersionIdx); }

std::vector<int> ApplicationInformation::ConvertToVersionParts(std::string_view version) {
    // The pieces below are views into this copy, so it must stay unchanged once the loop starts.
    std::string text(version);
    std::erase_if(text, [](char c) { return c == 'v' || c == 'V'; });
    std::vector<int> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // For "1.10.2" the first pass has start 0 and dot 1, giving "1"; the next starts at 2 and
        // gives "10"; the last finds no dot and takes the rest, "2".
        const std::string_view piece = std::string_view(text).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int value = 0;
        const char* begin = piece.data();
        const char* end = begin + piece.size();
        // Like a decimal integer parse: an optional sign, digits, nothing else.
        if (!piece.empty() && *begin == '+') ++begin;
        const auto [stop, error] = std::from_chars(begin, end, value);
        // An empty piece ("1..2" or a trailing dot) is rejected, as is a value too large for int.
        // The stop check catches trailing text: "3-beta" parses as 3 but stops before the end.
        if (piece.empty() || error != std::errc() || stop != end)
            throw std::invalid_argument("Version '" + std::string(version) + "' has a part that is not a number: '" +
                                        std::string(piece) + "'");
        parts.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool ApplicationInformation::IsNewer(std::string_view latestVersion, std::string_view currentVersion) {
    const auto latest = ConvertToVersionParts(latestVersion);
    const auto current = ConvertToVersionParts(currentVersion);
    const auto part = [](const std::vector<int>& parts, int index) {
        return index < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(index)] : 0;
    };
    // The first differing part decides, as numbers and not as text: "v1.10" against "1.9.5" ties
    // on 1, then 10 > 9 gives true. "1.2" against "1.2.0" ties throughout and gives false. A
    // fourth part must still parse but is not compared.
    for (int index : {MajorVersionIdx, MinorVersionIdx, PatchVersionIdx}) {
        if (part(latest, index) != part(current, index)) return part(latest, index) > part(current, index);
    }
    return false;
}

bool ApplicationInformation::IsUpdateAvailable(std::string_view latestVersion) { return IsNewer(latestVersion, Version()); }

}  // namespace Kinetra::Core

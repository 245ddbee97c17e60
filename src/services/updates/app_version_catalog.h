// The version catalogue's answer: {"liveAppVersionPlatformCatalog": {"<platform key>": {"url": "…",
// "version": "1.2.4", "isOptional": true}, …}}. Read strictly: "url" a string, "version" a string of
// exactly three whole numbers ("v" or "V" anywhere are ignored), "isOptional" a boolean; other keys are
// ignored. Anything else throws CatalogueError naming the key, never half an entry.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/application_information.h"

namespace Kinetra::Core::Updates {

class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AppVersionCatalogEntry {
    std::string url;
    std::string version;
    bool isOptional = false;

    const std::string& Url() const { return url; }
    const std::string& Version() const { return version; }
    bool IsOptional() const { return isOptional; }
    bool IsRequired() const { return !isOptional; }

    // `where` names the entry in errors ("the \"linux\" entry").
    static AppVersionCatalogEntry FromJson(const nlohmann::json& json, const std::string& where);
    // True for "1.2.3", "v1.2.3", "1.v2.3"; false for "1.2", "1.2.3.4", "1.2.x", "1..3", "-1.2.3".
    static bool IsThreeNumbers(std::string_view version);
};

class AppVersionCatalogResponse {
public:
    using SupportedPlatforms = Utility::SupportedPlatforms;

    // Throws CatalogueError unless the answer is an object whose "liveAppVersionPlatformCatalog" is one.
    static AppVersionCatalogResponse FromJson(const nlohmann::json& json);

    // The platform's entry; throws CatalogueError when it is missing or malformed, or the platform has no key.
    AppVersionCatalogEntry operator[](SupportedPlatforms platform) const;
    // The entry for the platform this game was built for.
    AppVersionCatalogEntry LatestLiveVersion() const;

private:
    nlohmann::json catalog_ = nlohmann::json::object();
};

}  // namespace Kinetra::Core::Updates

// Where the backend lives: the base address per deployment environment and the catalogue's path below
// it, from the data asset "NetworkConfig" (assets/data/NetworkConfig.json). The shipped asset names no
// host: every baseUrl is empty and the game makes no request until one is set, in the asset or with
// --api-base-url (which wins for every environment).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/application_information.h"

namespace Kinetra::Core::Networking {

struct NetworkConfig {
    // "Base URL for backend server."
    EnvironmentVariable<std::string> baseUrl;
    // "Live App Version Catalog API Path."
    std::string liveAppVersionCatalogAPI;
    // A PEM file of certificates to trust instead of the system's (tests, a private server); empty: the system's.
    std::string caFile;

    // Set from the command line; override the asset when set.
    static inline std::optional<std::string> baseUrlOverride;
    static inline std::optional<std::string> caFileOverride;

    // The override, else the value for this build's environment.
    std::string BaseURL() const;
    std::string CaFile() const;
    // BaseURL and api joined with exactly one "/" between them, whatever slashes either side brings;
    // empty when there is no base address.
    std::string ApiUrl(std::string_view api) const;
    static std::string JoinUrl(std::string_view base, std::string_view api);

    // The asset; defaults (no address) when it is missing or malformed, which is logged naming the file.
    static NetworkConfig Load();
};

void from_json(const nlohmann::json& json, NetworkConfig& config);

}  // namespace Kinetra::Core::Networking

/*
 * Reads the backend settings from a data asset and builds request addresses from them. Values set
 * on the command line are consulted at each call, not stored in the config, so they also apply
 * when loading fails.
 */
#include "services/networking/network_config.h"

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/log.h"

namespace Kinetra::Core::Networking {

void from_json(const nlohmann::json& json, NetworkConfig& config) {
    // The first two keys are required and throw when absent; only caFile may be missing.
    json.at("baseUrl").get_to(config.baseUrl);
    json.at("liveAppVersionCatalogAPI").get_to(config.liveAppVersionCatalogAPI);
    config.caFile = json.value("caFile", std::string());
}

// An override that is set but empty still wins, which leaves no base address.
std::string NetworkConfig::BaseURL() const { return baseUrlOverride ? *baseUrlOverride : baseUrl.Value(); }

std::string NetworkConfig::CaFile() const { return caFileOverride ? *caFileOverride : caFile; }

std::string NetworkConfig::JoinUrl(std::string_view base, std::string_view api) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    // A base made only of slashes also counts as no address.
    if (base.empty()) return {};
    while (!api.empty() && api.front() == '/') api.remove_prefix(1);
    if (api.empty()) return std::string(base);
    // For example, "base//" and "/v1/list" give "base/v1/list".
    std::string joined(base);
    joined += '/';
    joined += api;
    return joined;
}

std::string NetworkConfig::ApiUrl(std::string_view api) const { return JoinUrl(BaseURL(), api); }

NetworkConfig NetworkConfig::Load() {
    NetworkConfig config;
    if (auto asset = Engine::DataAssets::Load("NetworkConfig")) {
        try {
            asset->get_to(config);
        } catch (const nlohmann::json::exception& error) {
            Engine::Log::Error(Engine::DataAssets::PathOf("NetworkConfig").string(), ": ", error.what(),
                               "; no backend server is used");
            // Reading may have failed after baseUrl was filled in, so the half-read settings are
            // discarded whole.
            config = NetworkConfig{};
        }
    }
    return config;
}

}  // namespace Kinetra::Core::Networking

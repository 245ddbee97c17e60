// The analytics service's credentials and where events go. The shipped asset holds no account (an
// empty key, app id -1); a real one comes from <data>/analytics.json or the environment, so no key is
// ever built into the game:
//   analytics.json: {"endpoint": "https://…", "apiKey": "…", "appId": 123, "caFile": "/path/ca.pem"}
//   KINETRA_ANALYTICS_ENDPOINT, KINETRA_ANALYTICS_API_KEY, KINETRA_ANALYTICS_APP_ID, KINETRA_ANALYTICS_CA_FILE
//   (the environment wins), and KINETRA_ANALYTICS=off, which stops every sink.
// The key is never logged and never part of an error text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Kinetra {

struct AnalyticsApiConfig {
    std::string apiKey;
    std::int32_t appId = -1;
    std::string endpoint;
    std::string caFile;
};

void from_json(const nlohmann::json& document, AnalyticsApiConfig& config);

namespace Analytics {

struct AnalyticsSettings {
    bool enabled = true;
    // Present only when an https endpoint is configured and every value read.
    std::optional<AnalyticsApiConfig> network;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The shipped asset, then <dataFolder>/analytics.json, then the environment. A malformed file, a
// wrong-typed value or an endpoint that is not https logs an error naming the file (or variable) and
// the key, and leaves the network sink off; the local event log stays on.
AnalyticsSettings ResolveAnalyticsSettings(const std::filesystem::path& dataFolder, const EnvironmentLookup& environment);
// The process environment.
std::optional<std::string> ProcessEnvironment(const char* name);

}  // namespace Analytics
}  // namespace Kinetra

#include "services/analytics/analytics_api_config.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/log.h"

namespace Kinetra {

void from_json(const nlohmann::json& document, AnalyticsApiConfig& config) {
    config.apiKey = document.value("apiKey", std::string());
    config.appId = document.value("appId", std::int32_t{-1});
    config.endpoint = document.value("endpoint", std::string());
    config.caFile = document.value("caFile", std::string());
}

namespace Analytics {
namespace {

constexpr std::size_t MaximumConfigBytes = 64 * 1024;

// Reads one string or integer member into `target`; false (logged, naming file and key) for a wrong type.
template <typename Value>
bool ReadMember(const nlohmann::json& document, const char* key, Value& target, const std::string& source) {
    const auto found = document.find(key);
    if (found == document.end() || found->is_null()) return true;
    if constexpr (std::is_same_v<Value, std::string>) {
        if (!found->is_string()) {
            Engine::Log::Error(source, ": \"", key, "\" must be a string; analytics are not sent to a service");
            return false;
        }
        target = found->get<std::string>();
    } else {
        if (!found->is_number_integer() || found->get<std::int64_t>() < INT32_MIN || found->get<std::int64_t>() > INT32_MAX) {
            Engine::Log::Error(source, ": \"", key, "\" must be a whole number; analytics are not sent to a service");
            return false;
        }
        target = static_cast<Value>(found->get<std::int64_t>());
    }
    return true;
}

bool StartsWithHttps(const std::string& endpoint) {
    if (endpoint.size() < 9) return false;
    std::string scheme = endpoint.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

// "https://user:secret@host/…" would put a credential in the URL, where logs and proxies see it.
bool HasUserInfo(const std::string& endpoint) {
    const auto hostStart = endpoint.find("://");
    if (hostStart == std::string::npos) return false;
    const auto hostEnd = endpoint.find_first_of("/?#", hostStart + 3);
    return endpoint.substr(hostStart + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart - 3)
               .find('@') != std::string::npos;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

AnalyticsSettings ResolveAnalyticsSettings(const std::filesystem::path& dataFolder, const EnvironmentLookup& environment) {
    AnalyticsSettings settings;
    if (const auto switched = environment("KINETRA_ANALYTICS")) {
        if (*switched == "off" || *switched == "0" || *switched == "false") {
            settings.enabled = false;
            return settings;
        }
    }
    AnalyticsApiConfig config;
    bool usable = true;
    if (auto asset = Engine::DataAssets::Load("AnalyticsApiConfig")) {
        try {
            asset->get_to(config);
        } catch (const nlohmann::json::exception& error) {
            Engine::Log::Error(Engine::DataAssets::PathOf("AnalyticsApiConfig").string(), ": ", error.what());
        }
    }

    const auto file = dataFolder / "analytics.json";
    std::error_code code;
    if (std::filesystem::exists(file, code)) {
        const auto source = file.string();
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        if (!stream || text.str().size() > MaximumConfigBytes) {
            Engine::Log::Error(source, ": cannot be read; analytics are not sent to a service");
            usable = false;
        } else {
            try {
                const auto document = nlohmann::json::parse(text.str(), [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                    if (depth > 8) throw std::runtime_error("nested too deep");
                    return true;
                });
                if (!document.is_object()) {
                    Engine::Log::Error(source, ": must hold a JSON object; analytics are not sent to a service");
                    usable = false;
                } else {
                    usable = ReadMember(document, "endpoint", config.endpoint, source) &&
                             ReadMember(document, "apiKey", config.apiKey, source) &&
                             ReadMember(document, "appId", config.appId, source) &&
                             ReadMember(document, "caFile", config.caFile, source);
                }
            } catch (const nlohmann::json::parse_error& error) {
                // Only the place: the text near a fault may be the key itself.
                Engine::Log::Error(source, ": not valid JSON at byte ", error.byte, "; analytics are not sent to a service");
                usable = false;
            } catch (const std::exception&) {
                Engine::Log::Error(source, ": not a settings file (nested too deep); analytics are not sent to a service");
                usable = false;
            }
        }
    }

    std::string endpointSource = file.string();
    if (const auto value = environment("KINETRA_ANALYTICS_ENDPOINT")) {
        config.endpoint = *value;
        endpointSource = "KINETRA_ANALYTICS_ENDPOINT";
    }
    if (const auto value = environment("KINETRA_ANALYTICS_API_KEY")) config.apiKey = *value;
    if (const auto value = environment("KINETRA_ANALYTICS_CA_FILE")) config.caFile = *value;
    if (const auto value = environment("KINETRA_ANALYTICS_APP_ID")) {
        try {
            std::size_t used = 0;
            const long parsed = std::stol(*value, &used);
            if (used != value->size() || parsed < INT32_MIN || parsed > INT32_MAX) throw std::out_of_range("appId");
            config.appId = static_cast<std::int32_t>(parsed);
        } catch (const std::exception&) {
            Engine::Log::Error("KINETRA_ANALYTICS_APP_ID: \"appId\" must be a whole number; analytics are not sent to a service");
            usable = false;
        }
    }
    if (!usable || config.endpoint.empty()) return settings;
    if (!StartsWithHttps(config.endpoint)) {
        Engine::Log::Error(endpointSource, ": \"endpoint\" must be an https:// address; analytics are not sent to a service");
        return settings;
    }
    if (HasUserInfo(config.endpoint)) {
        Engine::Log::Error(endpointSource, ": \"endpoint\" may not hold a user name or password (the key goes in \"apiKey\"); "
                                           "analytics are not sent to a service");
        return settings;
    }
    settings.network = config;
    return settings;
}

}  // namespace Analytics
}  // namespace Kinetra

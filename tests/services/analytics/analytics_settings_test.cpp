#include "services/analytics/analytics_api_config.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/temporary_folder.h"

namespace {

using namespace Kinetra::Analytics;

constexpr const char* Key = "sk-test-5f0c9d1e7a3b";

TEST(AnalyticsSettings, WhereEventsGo) {
    struct Row {
        const char* name;
        const char* file;  // <data>/analytics.json, or nullptr for none
        std::map<std::string, std::string> environment;
        bool enabled;
        bool network;
        const char* logged;  // a fragment of the error, empty for none
    };
    const std::string good = std::string(R"({"endpoint":"https://events.example/v1","apiKey":")") + Key + R"(","appId":7})";
    const Row rows[] = {
        {"nothing configured", nullptr, {}, true, false, ""},
        {"a file with an https endpoint", good.c_str(), {}, true, true, ""},
        {"switched off", good.c_str(), {{"KINETRA_ANALYTICS", "off"}}, false, false, ""},
        {"the environment alone", nullptr,
         {{"KINETRA_ANALYTICS_ENDPOINT", "https://events.example/v2"}, {"KINETRA_ANALYTICS_API_KEY", Key}}, true, true, ""},
        {"malformed file", R"({"endpoint": "https://events.example/v1", "apiKey": )", {}, true, false, "analytics.json: not valid JSON"},
        {"wrong type", R"({"endpoint":"https://events.example/v1","apiKey":12})", {}, true, false, "analytics.json: \"apiKey\" must be a string"},
        {"plain http endpoint", R"({"endpoint":"http://events.example/v1","apiKey":"k"})", {}, true, false,
         "analytics.json: \"endpoint\" must be an https:// address"},
        {"http from the environment", nullptr, {{"KINETRA_ANALYTICS_ENDPOINT", "http://events.example/v1"}}, true, false,
         "KINETRA_ANALYTICS_ENDPOINT: \"endpoint\" must be an https:// address"},
        {"credentials in the address", R"({"endpoint":"https://user:secret@events.example/v1"})", {}, true, false,
         "may not hold a user name or password"},
        {"app id not a number", good.c_str(), {{"KINETRA_ANALYTICS_APP_ID", "seven"}}, true, false, "\"appId\" must be a whole number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KinetraTesting::TemporaryFolder data("analytics-settings");
        if (row.file) std::ofstream(data / "analytics.json") << row.file;
        Engine::LogCapture log;
        const auto settings = ResolveAnalyticsSettings(data.Path(), [&](const char* name) -> std::optional<std::string> {
            const auto found = row.environment.find(name);
            if (found == row.environment.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(settings.enabled, row.enabled);
        EXPECT_EQ(settings.network.has_value(), row.network);
        if (*row.logged) EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, row.logged));
        else EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(Key), std::string::npos) << line.text;
    }
}

TEST(AnalyticsSettings, TheEnvironmentWinsOverTheFile) {
    KinetraTesting::TemporaryFolder data("analytics-settings");
    std::ofstream(data / "analytics.json") << R"({"endpoint":"https://file.example","apiKey":"file-key","appId":1,"caFile":"/file.pem"})";
    const std::map<std::string, std::string> environment = {{"KINETRA_ANALYTICS_API_KEY", "env-key"}, {"KINETRA_ANALYTICS_APP_ID", "99"}};
    const auto settings = ResolveAnalyticsSettings(data.Path(), [&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
    ASSERT_TRUE(settings.network.has_value());
    EXPECT_EQ(settings.network->endpoint, "https://file.example");
    EXPECT_EQ(settings.network->apiKey, "env-key");
    EXPECT_EQ(settings.network->appId, 99);
    EXPECT_EQ(settings.network->caFile, "/file.pem");
}

}  // namespace

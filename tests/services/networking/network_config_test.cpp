// Where requests go: the base address and a path joined with exactly one "/", and the shipped settings.
#include "services/networking/network_config.h"

#include <gtest/gtest.h>

namespace {

using Kinetra::Core::Networking::NetworkConfig;

// Mended: a path that began with "/" was taken on its own, giving an address with no host.
TEST(NetworkConfig, ApiUrlJoinsWithExactlyOneSlash) {
    struct Row {
        const char* name;
        const char* base;
        const char* api;
        const char* expected;
    };
    const Row rows[] = {
        {"neither side", "https://api.example", "v1/catalogue", "https://api.example/v1/catalogue"},
        {"base ends with one", "https://api.example/", "v1/catalogue", "https://api.example/v1/catalogue"},
        {"path starts with one", "https://api.example", "/v1/catalogue", "https://api.example/v1/catalogue"},
        {"both, several", "https://api.example/root//", "//v1/catalogue", "https://api.example/root/v1/catalogue"},
        {"no path", "https://api.example/", "", "https://api.example"},
        {"no base", "", "/v1/catalogue", ""},
        {"only slashes for a base", "///", "v1", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NetworkConfig::JoinUrl(row.base, row.api), row.expected);
    }
}

TEST(NetworkConfig, TheShippedSettingsNameNoHostAndTheCommandLineWins) {
    NetworkConfig config = NetworkConfig::Load();
    EXPECT_FALSE(config.liveAppVersionCatalogAPI.empty());
    EXPECT_EQ(config.ApiUrl(config.liveAppVersionCatalogAPI), "") << "no built-in host";
    NetworkConfig::baseUrlOverride = "https://127.0.0.1:8443/";
    EXPECT_EQ(config.ApiUrl("/v1/app-version-catalog"), "https://127.0.0.1:8443/v1/app-version-catalog");
    NetworkConfig::baseUrlOverride.reset();
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/application_information.h"
#include "core/build_manifest.h"
#include "core/platform_components.h"
#include "core/preference_extensions.h"
#include "engine/preferences.h"
#include "core/version_display.h"
#include "engine/log.h"
#include "engine/world.h"

using namespace Kinetra::Core;
using Orvo::CommonToolkit::BuildTools::CloudBuildManifest;
using Orvo::CommonToolkit::BuildTools::CloudBuildManifestData;
using Kinetra::UI::Utilities::VersionDisplay;

namespace {

TEST(ApplicationInformationTest, VersionParts) {
    EXPECT_EQ(ApplicationInformation::ConvertToVersionParts("v1.12.3"), (std::vector{1, 12, 3}));
    EXPECT_EQ(ApplicationInformation::ConvertToVersionParts("V2.0.1"), (std::vector{2, 0, 1}));
    EXPECT_EQ(ApplicationInformation::ConvertToVersionParts("1.2.3v"), (std::vector{1, 2, 3}));
    for (const char* bad : {"1.x.3", "1..3", "", "1.2.3-beta", "99999999999.0.0"})
        EXPECT_THROW(ApplicationInformation::ConvertToVersionParts(bad), std::invalid_argument) << bad;
    const auto own = ApplicationInformation::VersionParts();
    ASSERT_EQ(own.size(), 3u) << ApplicationInformation::Version();
    EXPECT_EQ(ApplicationInformation::MinorVersion(), own[1]);
}

TEST(ApplicationInformationTest, UpdateIsAvailableOnlyForAGreaterVersion) {
    const struct {
        const char* latest;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.5.0", "2.0.0", false}, {"1.5.0", "1.4.9", true}, {"1.5.0", "1.5.0", false},
        {"2.0.0", "1.9.9", true},  {"1.4.10", "1.4.9", true}, {"1.3.9", "1.4.0", false},
        {"v1.5", "1.5.0", false},  {"1.5.1", "1.5", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationInformation::IsNewer(c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
    EXPECT_FALSE(ApplicationInformation::IsUpdateAvailable(ApplicationInformation::Version()));
}

TEST(ApplicationInformationTest, PlatformKeysAndEnvironmentValues) {
    EXPECT_EQ(PlatformKeys::For(Kinetra::Utility::SupportedPlatforms::Android), "android");
    EXPECT_EQ(PlatformKeys::ToPlatformKey(Kinetra::Utility::SupportedPlatforms::IOS), "ios");
    EXPECT_EQ(PlatformKeys::For(Kinetra::Utility::SupportedPlatforms::Linux), "linux");
    EXPECT_THROW(PlatformKeys::For(Kinetra::Utility::SupportedPlatforms::Unsupported), std::out_of_range);

    EnvironmentVariable<std::string> address{"dev.example", "stage.example", "example"};
    EXPECT_EQ(address.ValueFor(ApplicationEnv::Dev), "dev.example");
    EXPECT_EQ(address.ValueFor(ApplicationEnv::Stage), "stage.example");
    EXPECT_EQ(address.ValueFor(ApplicationEnv::Prod), "example");
    EXPECT_EQ(nlohmann::json(address).get<EnvironmentVariable<std::string>>().stage, "stage.example");
}

TEST(VersionDisplayTest, ShortAndLongText) {
    CloudBuildManifestData manifest;
    EXPECT_EQ(VersionDisplay::ComposeText(false, "1.2.3", manifest, "Linux 6.1", "org.kinetra.game"),
              "v1.2.3 - <N/A> :: .game :: Linux 6.1 :: <N/A>");
    manifest.buildNumber = "45";
    manifest.scmCommitId = "0123456789abcdef";
    EXPECT_EQ(VersionDisplay::ComposeText(true, "1.2.3", manifest, "", ""), "v1.2.3 (45)");
    EXPECT_EQ(VersionDisplay::ComposeText(false, "1.2.3", manifest, "iPad OS 17", "kinetra"),
              "v1.2.3 - 0123456 :: kinetra :: iOS iPad :: 45");
    EXPECT_EQ(VersionDisplay::PlatformLabel("Android OS 14 / API-34"), "Android");
    EXPECT_EQ(VersionDisplay::PlatformLabel("iPhone OS 17"), "iOS iPhone");
}

TEST(BuildManifestTest, ReadsOnceAndKeepsMissingFields) {
    const auto path = std::filesystem::temp_directory_path() / ("kinetra-manifest-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << R"({"scmCommitId": "abc", "buildNumber": 7, "engineBuildVersion": "0.1.0"})";
    ::setenv("KINETRA_BUILD_MANIFEST", path.c_str(), 1);
    CloudBuildManifest::ResetForTests();
    const auto& data = CloudBuildManifest::ManifestData();
    EXPECT_TRUE(CloudBuildManifest::HasLoaded());
    EXPECT_EQ(data.scmCommitId, "abc");
    EXPECT_EQ(data.engineVersion, "0.1.0");
    EXPECT_EQ(data.buildNumber, "<N/A>") << "a number where text belongs is not taken";
    EXPECT_EQ(data.bundleId, "<N/A>");
    std::filesystem::remove(path);
    EXPECT_EQ(CloudBuildManifest::ManifestData().scmCommitId, "abc") << "later accesses do not read again";

    Engine::LogCapture log;
    CloudBuildManifest::ResetForTests();
    EXPECT_EQ(CloudBuildManifest::ManifestData().scmCommitId, "<N/A>");
    EXPECT_TRUE(log.Contains("No cloud build manifest found"));
    ::unsetenv("KINETRA_BUILD_MANIFEST");
    CloudBuildManifest::ResetForTests();
}

TEST(PlatformComponentsTest, ObjectsOfOtherPlatformsAreHidden) {
    Engine::World world;
    auto& androidOnly = world.CreateNode("AndroidOnly");
    auto& iosOnly = world.CreateNode("IosOnly");
    auto& holder = world.CreateNode("Holder");
    holder.SetActive(false);
    auto& component = holder.AddComponent<Kinetra::Utility::EnableForPlatform>();
    component.android.emplace_back(&androidOnly);
    component.ios.emplace_back(&iosOnly);
    holder.SetActive(true);
    const auto platform = ApplicationInformation::Platform();
    EXPECT_EQ(androidOnly.ActiveSelf(), platform == Kinetra::Utility::SupportedPlatforms::Android);
    EXPECT_EQ(iosOnly.ActiveSelf(), platform == Kinetra::Utility::SupportedPlatforms::IOS);
}

}  // namespace

namespace {

TEST(PreferenceExtensionsTest, DatesRoundTripAsTickTextAndMissingReadsAsTickZero) {
    using Kinetra::Utility::PreferenceExtensions;
    using DateTime = PreferenceExtensions::DateTime;
    const DateTime date(2026, 12, 23, 11, 30, 5, 250);
    PreferenceExtensions::SetDateTime("App_Update_Seen_At", date, false);
    EXPECT_EQ(Engine::Preferences::GetString("App_Update_Seen_At"), std::to_string(date.Ticks()));
    EXPECT_EQ(PreferenceExtensions::GetDateTime("App_Update_Seen_At"), date);
    for (const char* stored : {"soon", "12x", "-5", "99999999999999999999"}) {
        Engine::Preferences::SetString("Odd_Date", stored);
        EXPECT_EQ(PreferenceExtensions::GetDateTime("Odd_Date").Ticks(), 0) << stored;
    }
    EXPECT_EQ(PreferenceExtensions::GetDateTime("Never_Written").Ticks(), 0);
    Engine::Preferences::DeleteKey("App_Update_Seen_At");
    Engine::Preferences::DeleteKey("Odd_Date");
}

}  // namespace

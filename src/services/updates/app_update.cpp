/*
 * Asks the version catalogue for the newest release and, when an update is due, asks the interface
 * layer to show its overlay. CheckForAppUpdate starts a check when it is enabled; the request goes
 * through AppUpdate::CheckForUpdate and GetLatestVersion to Network, and the answer comes back
 * through the same chain of callbacks. The switches, the last entry and the overlay events are
 * static, so the component and the overlay share them without knowing each other. Whether an
 * optional update is shown also depends on the last-seen time kept in the preferences.
 */
#include "services/updates/app_update.h"

#include "core/preference_extensions.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/reflection.h"
#include "services/networking/network.h"

namespace Kinetra::Core::Updates {
namespace {

using Networking::Network;

const char* EnvironmentName(ApplicationEnv environment) {
    switch (environment) {
        case ApplicationEnv::Stage: return "Stage";
        case ApplicationEnv::Prod: return "Prod";
        default: return "Dev";
    }
}

}  // namespace

void AppUpdate::SetEnabled(bool value) {
    enabled = value;
    // overlayShown is empty until the overlay's side sets it, so it is tested before it is called.
    // With no overlay up, nothing is raised.
    if (!value && overlayShown && overlayShown()) closeRequested.Raise();
}

void AppUpdate::SetForceModal(bool value) {
    forceModal = value;
    if (value) {
        // Forcing only skips the version comparison in CheckForUpdate. HandleLatestVersion still
        // applies the sleep time to an optional entry, so a recent seen time left here would hold
        // the forced overlay back.
        Engine::Preferences::DeleteKey(ModalSeenKey);
        Engine::Preferences::Save();
    }
}

bool AppUpdate::GetLatestVersion(std::function<void(const Entry&)> onLatestVersionRetrieved,
                                 std::function<void(const std::string&)> onFailure) {
    return Network::Get<AppVersionCatalogResponse>(
        Network::LiveAppVersionCatalogAPI(),
        [onLatestVersionRetrieved = std::move(onLatestVersionRetrieved)](const AppVersionCatalogResponse& response) {
            // LatestLiveVersion throws CatalogueError for a missing or malformed entry. The throw
            // comes before the assignment, so latestVersion keeps its earlier value and the
            // success handler does not run.
            latestVersion = response.LatestLiveVersion();
            if (onLatestVersionRetrieved) onLatestVersionRetrieved(*latestVersion);
        },
        std::move(onFailure));
}

bool AppUpdate::CheckForUpdate(std::function<void(const Entry&)> onUpdateAvailable,
                               std::function<void(const Entry&)> onLatestVersionInstalled,
                               std::function<void(const std::string&)> onFailure) {
    return GetLatestVersion(
        [onUpdateAvailable = std::move(onUpdateAvailable),
         onLatestVersionInstalled = std::move(onLatestVersionInstalled)](const Entry& entry) {
            // forceModal is tested first, so a forced check reports an update without comparing
            // the versions at all.
            if (forceModal || ApplicationInformation::IsUpdateAvailable(entry.version)) {
                if (onUpdateAvailable) onUpdateAvailable(entry);
            } else if (onLatestVersionInstalled) {
                onLatestVersionInstalled(entry);
            }
        },
        std::move(onFailure));
}

std::string CheckForAppUpdate::WhyChecksAreOff() {
    if (!PlatformKeys::PlatformKeysDictionary().contains(ApplicationInformation::Platform()))
        return "Update check off: this build's platform has no catalogue key";
    if (Network::Config().ApiUrl(Network::LiveAppVersionCatalogAPI()).empty())
        return "Update check off: no catalogue address set";
    return {};
}

void CheckForAppUpdate::CheckForUpdate() {
    if (!AppUpdate::Enabled()) return;
    if (const std::string off = WhyChecksAreOff(); !off.empty()) {
        // The flag is static and thus shared by all instances: enabling the component again and
        // again logs the reason once, not each time.
        if (!offNoticeGiven) Engine::Log::Info(off);
        offNoticeGiven = true;
        return;
    }
    Engine::Log::Info("Checking for App Update on ", EnvironmentName(ApplicationInformation::Environment()), "...");
    // The answer can arrive after this component is gone, so the callback holds a Live handle and
    // tests it before the member call. The other two handlers are static and need no such guard.
    Engine::Live<CheckForAppUpdate> self(this);
    const bool started = AppUpdate::CheckForUpdate(
        [self](const AppVersionCatalogEntry& entry) {
            if (self) self->HandleLatestVersion(entry);
        },
        HandleLatestVersionInstalled, HandleError);
    if (!started) Engine::Log::Info("App update check already running");
}

void CheckForAppUpdate::HandleLatestVersion(const AppVersionCatalogEntry& entry) {
    Engine::Log::Info("App Update Available: ", entry.version, ", Is Optional: ", entry.isOptional ? "True" : "False",
                      ", URL: ", entry.url);
    // Only optional updates can be put off; a required one goes straight to the overlay request.
    if (entry.isOptional) {
        const auto seen = Utility::PreferenceExtensions::GetDateTime(AppUpdate::ModalSeenKey);
        const auto now = AppUpdate::clock();
        // Widened before multiplying, so the whole product is computed in 64 bits. The default
        // 1440 minutes gives 86400 seconds' worth of ticks.
        const std::int64_t sleepTicks =
            static_cast<std::int64_t>(optionalUpdateSleepTime) * 60 * AppUpdate::DateTime::TicksPerSecond;
        // A seen time in the future (a clock put back) counts as due, so the notice cannot hide for good.
        const std::int64_t since = now.Ticks() - seen.Ticks();
        // With the default, an overlay seen 23 hours ago is skipped and one seen exactly 24 hours
        // ago is due again. A sleep time of zero or less makes every optional update due.
        if (since >= 0 && since < sleepTicks) {
            Engine::Log::Info("App Update Modal seen recently, ignoring optional update.");
            return;
        }
    }
    AppUpdate::overlayRequested.Raise();
}

void CheckForAppUpdate::HandleLatestVersionInstalled(const AppVersionCatalogEntry& entry) {
    Engine::Log::Info("Latest App Version Installed: ", entry.version);
}

void CheckForAppUpdate::HandleError(const std::string& error) {
    Engine::Log::Warning("Check for App Update failed: ", error);
}

void RegisterUpdateComponents() {
    Engine::ComponentRegistry::Instance().Register<CheckForAppUpdate>("CheckForAppUpdate");
    Engine::ComponentRegistry::Instance().Register<Networking::Network>("Network");
}

}  // namespace Kinetra::Core::Updates

// The update check: asks the version catalogue for this platform's newest release, and the component
// that runs the check each time it is enabled and asks for the update overlay when one is due.
//
// The overlay itself lives in the interface layer: it listens to `overlayRequested` and
// `closeRequested` and says whether it is up through `overlayShown`. An optional update's overlay is
// shown at most once per `optionalUpdateSleepTime` minutes, counted from its last showing, which the
// overlay stores under "App_Update_Seen_At"; a required update is shown on every check.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "services/updates/app_version_catalog.h"
#include "toolkit/sequencing/date_time.h"

namespace Kinetra::Core::Updates {

class AppUpdate {
public:
    using Entry = AppVersionCatalogEntry;
    using DateTime = Orvo::CommonToolkit::Sequencing::DateTime;

    static constexpr const char* ModalSeenKey = "App_Update_Seen_At";

    // The entry of the last successful check; kept for the rest of the run.
    static inline std::optional<Entry> latestVersion;
    static bool Enabled() { return enabled; }
    static bool ForceModal() { return forceModal; }
    // Switching the check off also closes an open update overlay.
    static void SetEnabled(bool value);
    // Switching it on also forgets when the overlay was last seen.
    static void SetForceModal(bool value);

    // Asks the catalogue; false (nothing happens) while a request is in flight. Handlers run on the main thread.
    static bool GetLatestVersion(std::function<void(const Entry&)> onLatestVersionRetrieved,
                                 std::function<void(const std::string&)> onFailure);
    // As above, then onUpdateAvailable when forceModal is set or the entry is newer than this build,
    // else onLatestVersionInstalled. A version that cannot be compared is a failure.
    static bool CheckForUpdate(std::function<void(const Entry&)> onUpdateAvailable,
                               std::function<void(const Entry&)> onLatestVersionInstalled,
                               std::function<void(const std::string&)> onFailure);

    // The overlay's side (see above). Raised on the main thread.
    static inline Engine::Event<> overlayRequested;
    static inline Engine::Event<> closeRequested;
    static inline std::function<bool()> overlayShown;

    // The local time now; tests set a fake clock.
    static inline std::function<DateTime()> clock = [] { return DateTime::Now(); };

private:
    static inline bool enabled = true;
    static inline bool forceModal = false;
};

class CheckForAppUpdate : public Engine::Component {
public:
    // Minutes an optional update's overlay stays away after it was shown.
    std::int32_t optionalUpdateSleepTime = 1440;

    void CheckForUpdate();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("optionalUpdateSleepTime", &CheckForAppUpdate::optionalUpdateSleepTime)
            .Method("CheckForUpdate", &CheckForAppUpdate::CheckForUpdate);
    }

    // Why no check can run in this build or setup (no platform key, no server address); empty when one can.
    static std::string WhyChecksAreOff();
    // Tests: say why checks are off again.
    static void ResetForTesting() { offNoticeGiven = false; }

protected:
    void OnEnable() override { CheckForUpdate(); }

private:
    void HandleLatestVersion(const AppVersionCatalogEntry& entry);
    static void HandleLatestVersionInstalled(const AppVersionCatalogEntry& entry);
    static void HandleError(const std::string& error);

    static inline bool offNoticeGiven = false;
};

void RegisterUpdateComponents();

}  // namespace Kinetra::Core::Updates

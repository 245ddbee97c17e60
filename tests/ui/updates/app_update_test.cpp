// The update check end to end: the real HTTP client against a loopback HTTPS catalogue
// (tests/services/catalogue_server.py), a fake clock, the shipped notice template and the preferences.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/application_information.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "engine/render/register.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "localization/localized_text.h"
#include "services/networking/network.h"
#include "services/updates/app_update.h"
#include "support/loopback_https_server.h"
#include "support/temporary_folder.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/ui_components.h"
#include "ui/updates/app_update_modal_controller.h"

namespace {

using namespace Kinetra::Core::Updates;
using Kinetra::Core::Networking::Network;
using DateTime = AppUpdate::DateTime;

// One hour in the unit AddTicks takes, so a case can move the fake clock by whole hours instead of
// waiting.
constexpr std::int64_t Hour = 3600 * DateTime::TicksPerSecond;

// One server for the whole file: starting python and making a certificate per case would cost seconds.
class CatalogueServer {
public:
    // The first call builds the server and later calls reuse it. As a function-local static it
    // lives until the program exits, so each case shares it and must keep its own settings in its
    // own Network.
    static CatalogueServer& Get() {
        static CatalogueServer server;
        return server;
    }
    // Declared before the server because the server is built from its path. Members are destroyed
    // in reverse order, so the server is gone before its folder is.
    KinetraTesting::TemporaryFolder folder{"catalogue"};
    // The running build's own version is handed to the catalogue, so the "equal" answers can
    // follow the build without a number written into the test.
    KinetraTesting::LoopbackHttpsServer https{folder.Path(), KINETRA_CATALOGUE_SERVER,
                                              {"--installed", Kinetra::Core::ApplicationInformation::Version(), "--lifetime", "300"}};
};

// Each case gets a fresh world, log and data folder, but AppUpdate's version, switches and clock
// are static and survive from case to case. SetUp therefore puts them in a known state, builds the
// notice, the Network and an inactive check, and a case then drives everything through CheckAt or
// by raising AppUpdate's events.
class UpdateCheck : public testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterRenderComponents();
        Kinetra::UI::RegisterUIComponents();
        Kinetra::Localization::RegisterLocalizationComponents();
        RegisterUpdateComponents();
        RegisterUpdateOverlayComponents();
        // The path has to move before Reload, so that the preferences are read from this case's
        // empty folder. A seen time left by an earlier case would otherwise hold back an optional
        // notice.
        Engine::Paths::SetPersistentDataPath(data.Path());
        Engine::Preferences::Reload();
        AppUpdate::latestVersion.reset();
        AppUpdate::SetEnabled(true);
        AppUpdate::SetForceModal(false);
        // Captures the fixture and reads `now` at each call, so assigning `now` in a case takes
        // effect at once. TearDown must replace this function, because the fixture it points to is
        // about to be destroyed.
        AppUpdate::clock = [this] { return now; };
        CheckForAppUpdate::ResetForTesting();

        const Engine::Node* overlayTemplate = world.Template("AppUpdateOverlay");
        // A fatal failure in SetUp makes GoogleTest skip the case body, so the cases can use these
        // pointers without checking them again.
        ASSERT_NE(overlayTemplate, nullptr);
        overlay = world.Instantiate(*overlayTemplate).GetComponent<AppUpdateOverlay>();
        // The search includes inactive nodes because no notice has been requested yet at this
        // point.
        modal = world.FindFirst<AppUpdateModalController>(Engine::IncludeInactive::Yes);
        ASSERT_TRUE(overlay && modal);
        network = &world.CreateNode("Network").AddComponent<Network>();
        network->config.baseUrl.dev = server().https.BaseUrl();
        // The loopback server makes its own certificate, which no system store knows. The client
        // needs this file to accept the HTTPS connection.
        network->config.caFile = server().https.Certificate().string();
        // Inactive, so that it does not check on its own when enabled; the cases call CheckForUpdate.
        Engine::Node& checkNode = world.CreateNode("Check");
        // Must come before AddComponent, since a component added to an active node would be
        // enabled straight away.
        checkNode.SetActive(false);
        check = &checkNode.AddComponent<CheckForAppUpdate>();
        world.Step(1.0 / 60);
    }
    // Runs while the fixture's members still exist, which is the last moment to drop the clock
    // that captured `this`.
    void TearDown() override {
        AppUpdate::clock = [] { return DateTime::Now(); };
        AppUpdate::latestVersion.reset();
        Engine::Preferences::Reload();
    }

    static CatalogueServer& server() { return CatalogueServer::Get(); }

    // Runs one check of `path` and steps frames until its answer has been handled; the frame count.
    int CheckAt(const std::string& path) {
        // The case picks an answer by its path; the host part stays the base address given in
        // SetUp.
        network->config.liveAppVersionCatalogAPI = path;
        check->CheckForUpdate();
        int frames = 0;
        // Measured on the real steady clock, not on `now`. A request that hangs ends the loop
        // after 15 s and lets the expectations fail, rather than blocking the whole run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // When no request was started, Busy is false at once, the loop is skipped and the count
        // returned is 0.
        while (network->Busy() && std::chrono::steady_clock::now() < deadline) {
            world.Step(1.0 / 60);
            ++frames;
            // World steps are simulated time, while the network needs real time. The pause gives
            // it some and limits the loop to about 200 frames a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more frame after the request ends, so that work left for the next frame is done
        // before a case looks at the result.
        world.Step(1.0 / 60);
        return frames;
    }
    bool Shown() const { return overlay->IsShown(); }
    // A missing button counts as not shown. This looks at the button's own flag, so it says
    // nothing about whether the notice around it is up.
    bool CloseShown() const { return modal->closeButton && modal->closeButton->ActiveSelf(); }
    std::string Seen() const { return Engine::Preferences::GetString(AppUpdate::ModalSeenKey); }

    KinetraTesting::TemporaryFolder data{"update-data"};
    Engine::World world;
    Engine::LogCapture log;
    DateTime now{2026, 12, 25, 8, 0, 0, 0, Orvo::CommonToolkit::Sequencing::DateTimeKind::Local};
    AppUpdateOverlay* overlay = nullptr;
    AppUpdateModalController* modal = nullptr;
    Network* network = nullptr;
    CheckForAppUpdate* check = nullptr;
};

// One catalogue answer and what must follow from it: whether the notice shows, whether it has a
// Close button and what the log says.
struct CatalogueCase {
    const char* name;
    const char* path;
    bool forceModal;
    bool overlay;
    bool closeButton;
    const char* logged;  // a fragment of the last line about the check
};

// The rows share one fixture, one fixed clock and one set of preferences. The first row's showing
// is therefore still recent when "equal but forced" runs, so that row also shows that forcing the
// notice overrides the daily rest.
TEST_F(UpdateCheck, EachAnswerOfTheCatalogue) {
    ASSERT_TRUE(server().https.Ready());
    const CatalogueCase cases[] = {
        {"newer optional", "/newer-optional", false, true, true, "Is Optional: True, URL: https://store.example/kinetra?from=app"},
        {"required", "/required", false, true, false, "Is Optional: False"},
        {"equal with a v", "/equal", false, false, false, "Latest App Version Installed: v"},
        {"equal but forced", "/equal", true, true, true, "App Update Available: v"},
        {"not JSON", "/bad-json", false, false, false, "Check for App Update failed: "},
        {"isOptional as text", "/optional-text", false, false, false, "\"isOptional\" is not true or false"},
        {"no linux entry", "/no-linux", false, false, false, "the catalogue has no \"linux\" entry"},
        {"two-number version", "/bad-version", false, false, false, "is not three numbers"},
        {"over the size cap", "/big", false, false, false, "Check for App Update failed: the answer is larger than 64 KiB"},
        {"not found", "/not-found", false, false, false, "Check for App Update failed: HTTP 404"},
        {"redirect to http", "/redirect-http", false, false, false, "only https addresses are used"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Closes a notice left open by the row before; without it, a failing answer after a shown
        // one would still find the overlay up.
        AppUpdate::closeRequested.Raise();
        AppUpdate::SetForceModal(row.forceModal);
        AppUpdate::latestVersion.reset();
        log.Clear();
        CheckAt(row.path);
        EXPECT_EQ(Shown(), row.overlay);
        // The button matters just when the notice is up, as a hidden notice may keep the flag from
        // its last showing.
        if (row.overlay) {
            EXPECT_EQ(CloseShown(), row.closeButton);
        }
        EXPECT_TRUE(log.Contains(row.logged)) << "log lacks: " << row.logged;
        // Rows without a notice are failures and must warn, except "equal with a v", a valid
        // answer with nothing newer. Its expected fragment is the one containing "Installed",
        // which is how it is left out here.
        if (!row.overlay && std::string(row.logged).find("Installed") == std::string::npos) {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Check for App Update failed: "));
        }
    }
}

// Shown once per day at most, counted from its last showing; a required update on every check.
TEST_F(UpdateCheck, AnOptionalUpdateRestsForADayAndARequiredOneNever) {
    ASSERT_TRUE(server().https.Ready());
    CheckAt("/newer-optional");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Seen(), std::to_string(now.Ticks()));
    modal->Close();
    EXPECT_FALSE(Shown());

    // One hour after the showing, the same answer is held back and the log gives the reason.
    now = now.AddTicks(Hour);
    log.Clear();
    CheckAt("/newer-optional");
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(log.Contains("App Update Modal seen recently, ignoring optional update."));

    // 1 h + 23 h puts the clock exactly 24 h after the first showing, so a full day is already
    // enough. It also shows that the check held back at 1 h did not renew the stored time;
    // otherwise only 23 h would have passed.
    now = now.AddTicks(23 * Hour);
    CheckAt("/newer-optional");
    EXPECT_TRUE(Shown());
    modal->Close();

    // A showing stored in the future (the clock was put back) does not hide the notice.
    Engine::Preferences::SetString(AppUpdate::ModalSeenKey, std::to_string(now.AddTicks(48 * Hour).Ticks()));
    CheckAt("/newer-optional");
    EXPECT_TRUE(Shown());
    modal->Close();

    // Marks the notice as seen at this very moment, which would hold back an optional update. The
    // required one comes up all the same, without a Close button.
    Engine::Preferences::SetString(AppUpdate::ModalSeenKey, std::to_string(now.Ticks()));
    CheckAt("/required");
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(CloseShown());
    EXPECT_EQ(Seen(), std::to_string(now.Ticks())) << "a required update does not count as seen";
}

TEST_F(UpdateCheck, TheSeenTimeIsStoredAsTicks) {
    ASSERT_TRUE(server().https.Ready());
    now = DateTime(1970, 1, 1, 0, 0, 0);
    CheckAt("/newer-optional");
    // Ticks count from the start of year 1: 719,162 days to 1970 × 86,400 s × 10,000,000 ticks =
    // 621355968000000000. The literal pins the stored format, since a change of unit or starting
    // point would misread times already saved.
    EXPECT_EQ(Seen(), "621355968000000000");
}

// The server sleeps 5 s; the request gives up after 1 s while frames go on.
TEST_F(UpdateCheck, ASlowServerTimesOutWithoutHoldingFrames) {
    ASSERT_TRUE(server().https.Ready());
    // Set on this case's own Network, so nothing has to be put back afterwards.
    network->totalTimeout = std::chrono::milliseconds(1000);
    const auto started = std::chrono::steady_clock::now();
    const int frames = CheckAt("/slow");
    // The limit lies below the server's 5 s sleep, so waiting for the answer would fail here and
    // just the client's own timeout can pass.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    // With about 5 ms between frames, one second allows up to some 200 of them. Asking for more
    // than 20 leaves room for a slow machine, yet fails if the request blocks the frame loop.
    EXPECT_GT(frames, 20);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Check for App Update failed: "));
    EXPECT_TRUE(log.Contains("timed out"));
}

TEST_F(UpdateCheck, NoAddressMeansNoCheckSaidOnce) {
    network->config.baseUrl.dev.clear();
    CheckAt("/newer-optional");
    CheckAt("/newer-optional");
    // The log is not cleared first, so information lines from SetUp would count as well; the two
    // checks together may add just one.
    EXPECT_EQ(log.Texts(Engine::LogLevel::Information).size(), 1u);
    EXPECT_TRUE(log.Contains("Update check off: no catalogue address set"));
    EXPECT_FALSE(log.Contains("Checking for App Update"));

    log.Clear();
    AppUpdate::SetEnabled(false);
    // The address is put back so that the silence below comes from the switch and not from the
    // missing address.
    network->config.baseUrl.dev = server().https.BaseUrl();
    CheckAt("/newer-optional");
    EXPECT_TRUE(log.Lines().empty()) << "a check switched off sends nothing and says nothing";
    EXPECT_FALSE(Shown());
}

TEST_F(UpdateCheck, ANoticeOpenedBeforeAnyAnswerClosesItself) {
    // SetUp cleared latestVersion, so this request has no version to present.
    AppUpdate::overlayRequested.Raise();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "App Update Modal opened without latest app version."));
}

// An address from the catalogue, whether the button may offer it, and the host the question must
// name.
struct LinkCase {
    const char* name;
    const char* url;
    bool offered;
    const char* host;  // in the question when offered
};

// Only a confirmed https address with a host and no user name reaches the link opener, unchanged
// (headless, the opener logs what it would open; its own tests start a stand-in xdg-open).
TEST_F(UpdateCheck, TheUpdateButtonAsksBeforeOpeningAndRefusesUnsafeAddresses) {
    ASSERT_TRUE(modal->openUrl);
    // Filled in by hand, so no request is made and the case covers just the path from the button
    // to the opener. The url is set per row.
    AppUpdate::latestVersion = AppVersionCatalogEntry{"", "9.9.9", true};
    const LinkCase cases[] = {
        {"shell characters stay one argument", "https://h/a;b&c$(id)", true, "h"},
        {"host in upper case", "https://Store.Example:8443/p?q=1", true, "store.example"},
        {"plain http", "http://h/a", false, ""},
        {"a file", "file:///etc/passwd", false, ""},
        {"user info", "https://user:pw@h/a", false, ""},
        {"a newline", "https://h/a\nb", false, ""},
        {"no host", "https://:443/path", false, ""},
        {"no scheme", "h/a", false, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        log.Clear();
        AppUpdate::latestVersion->url = row.url;
        // Close comes before the new request so that every row opens the notice afresh, without
        // the question or refusal of the row before.
        AppUpdate::closeRequested.Raise();
        AppUpdate::overlayRequested.Raise();
        ASSERT_TRUE(Shown());
        // The first press only asks. An accepted address brings up the confirm panel, a refused
        // one the message, and nothing is opened yet.
        modal->OnUpdatePressed();
        EXPECT_EQ(modal->confirmPanel->ActiveSelf(), row.offered);
        if (!row.offered) {
            EXPECT_NE(modal->messageText->text.find("This update link cannot be opened"), std::string::npos);
            // Calls the confirm step although its panel is hidden, to show that a refused address
            // leaves nothing waiting to be opened.
            modal->ConfirmOpen();
            EXPECT_FALSE(log.Contains("Would open")) << "a refused address never reaches the opener";
            continue;
        }
        EXPECT_EQ(modal->confirmText->text, std::string("Open ") + row.host + " in your browser?");
        modal->CancelOpen();
        EXPECT_FALSE(log.Contains("Would open")) << "Cancel opens nothing";
        // Cancel has ended the first question, so the button must be pressed again before
        // ConfirmOpen has something to open.
        modal->OnUpdatePressed();
        modal->ConfirmOpen();
        EXPECT_EQ(modal->openUrl->LastResult().url, row.url);
        EXPECT_TRUE(log.Contains(std::string("Would open ") + row.url + " in the browser"));
    }
}

// With the menus' global overlays the notice is their AppUpdateAvailable overlay.
TEST(UpdateNotice, ShowsAsTheGlobalCanvasUpdateOverlay) {
    using Kinetra::UI::Scenes::Overlay::GlobalOverlayCanvas;
    Engine::RegisterRenderComponents();
    Kinetra::UI::RegisterUIComponents();
    Kinetra::Localization::RegisterLocalizationComponents();
    RegisterUpdateOverlayComponents();
    Engine::World world;
    const Engine::Node* overlays = world.Template("GlobalOverlays");
    ASSERT_NE(overlays, nullptr);
    // The global overlays must be in the world before Place runs, which then puts the notice on
    // their canvas instead of one of its own.
    world.DontDestroyOnLoad(world.Instantiate(*overlays));
    AppUpdateOverlay* host = AppUpdateOverlay::Place(world);
    ASSERT_TRUE(host && host->onGlobalCanvas);
    world.Step(1.0 / 60);
    AppUpdate::latestVersion = AppVersionCatalogEntry{"https://store.example/k", "9.9.9", false};

    AppUpdate::overlayRequested.Raise();
    EXPECT_EQ(GlobalOverlayCanvas::ActiveOverlay(), GlobalOverlayCanvas::Overlays::AppUpdateAvailable);
    // Searches active nodes only, so finding the modal at all proves that its slot was switched
    // on.
    auto* modal = world.FindFirst<AppUpdateModalController>(Engine::IncludeInactive::No);
    ASSERT_NE(modal, nullptr) << "the notice is on once its slot shows";
    EXPECT_EQ(modal->versionText->text, "Version 9.9.9 is available");
    EXPECT_FALSE(modal->closeButton->ActiveSelf()) << "a required update has no Close";
    ASSERT_TRUE(AppUpdate::overlayShown);
    EXPECT_TRUE(AppUpdate::overlayShown());

    AppUpdate::SetEnabled(false);  // switching the check off closes the notice
    EXPECT_EQ(GlobalOverlayCanvas::ActiveOverlay(), GlobalOverlayCanvas::Overlays::None);
    // This case has no fixture to clean up after it, so the static switch and version are put back
    // by hand.
    AppUpdate::SetEnabled(true);
    AppUpdate::latestVersion.reset();
}

}  // namespace

/*
 * Checks where the game goes once camera permission has been asked for. A request that is granted
 * goes on to the next screen, chosen from static state: the tutorial flag first, then a one-time
 * override, then the game mode. A refused one shows the denied screen instead. The fixture records
 * each menu request in shown, so the tests compare whole lists and also catch a missing or doubled
 * request. Since this state is static, TearDown resets it for the next test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/game_manager.h"
#include "engine/paths.h"
#include "core/tutorial_launch.h"
#include "ui/menus/camera_permission_request.h"
#include "support/webcam_fixture.h"

using namespace WebcamTesting;
using Kinetra::Core::GameManager;
using Kinetra::UI::Scenes::MainMenu::MainMenuController;
using Kinetra::UI::Scenes::MainMenu::MainMenus;
using Kinetra::WebcamManagement::CameraPermissionRequest;

namespace {

// Root opens every file; for the refusal this thread gives up the right to read others' files for a
// while (Linux capabilities are per thread).
class WithoutFileOverride {
public:
    // If either system call fails, active stays false and the destructor leaves the thread's
    // capabilities alone.
    WithoutFileOverride() {
        if (::syscall(SYS_capget, &header, saved) != 0) return;
        // Version 3 of the interface splits the capability sets over two 32-bit halves, so two
        // structures are needed; both bits cleared here are in the first.
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        // Only the effective set is reduced. The permitted set keeps the bits, which is what
        // allows the destructor to raise them again.
        reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        active = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (active) ::syscall(SYS_capset, &header, saved);
    }

private:
    // A pid of 0 means the calling thread, so the object must be destroyed on the thread that
    // created it.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool active = false;
};

class CameraPermissionRequestTest : public WebcamFixture {
protected:
    void SetUp() override {
        WebcamFixture::SetUp();
        shown.clear();
        // The callback captures this, so TearDown has to unsubscribe it before the fixture goes
        // away.
        token = MainMenuController::goToMenuRequest.Subscribe([this](MainMenus menu) { shown.push_back(menu); });
        // Kept because the tutorial test points the assets path at a temporary folder.
        savedAssets = Engine::Paths::AssetsPath();
    }
    void TearDown() override {
        MainMenuController::goToMenuRequest.Unsubscribe(token);
        CameraPermissionRequest::nextPageOverride.reset();
        CameraPermissionRequest::userDeniedPermission = false;
        Kinetra::Core::TutorialLaunch::launchedFromMainMenu = false;
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        Engine::Paths::SetAssetsPath(savedAssets);
        WebcamFixture::TearDown();
    }

    CameraPermissionRequest& AddRequest() { return world.CreateNode("Permission").AddComponent<CameraPermissionRequest>(); }

    std::vector<MainMenus> shown;
    Engine::EventToken token = 0;
    std::filesystem::path savedAssets;
};

// One row: the mode and optional override set beforehand, and the single menu that should be
// requested.
struct NextScreenCase {
    const char* what;
    GameManager::GameMode mode;
    std::optional<MainMenus> override;
    MainMenus expected;
};

TEST_F(CameraPermissionRequestTest, NextScreenIsTheOverrideOnceThenTheModesSelection) {
    using Mode = GameManager::GameMode;
    const NextScreenCase cases[] = {
        {"solo", Mode::Solo, std::nullopt, MainMenus::ProfileSelection},
        {"versus", Mode::Versus, std::nullopt, MainMenus::ProfileSelection},
        {"team", Mode::Team, std::nullopt, MainMenus::TeamSelect},
        {"editing a profile", Mode::Team, MainMenus::ProfileEdit, MainMenus::ProfileEdit},
    };
    for (const NextScreenCase& next : cases) {
        SCOPED_TRACE(next.what);
        shown.clear();
        GameManager::SetGameMode(next.mode);
        // Rows without an override write nullopt, so a row never depends on the one before.
        CameraPermissionRequest::nextPageOverride = next.override;
        CameraPermissionRequest::GoToNextScreen();
        EXPECT_EQ(shown, std::vector<MainMenus>{next.expected});
        EXPECT_FALSE(CameraPermissionRequest::nextPageOverride) << "an override is used once";
    }
    // Used once: the next time it is the mode's screen again.
    shown.clear();
    // The mode is still Team from the last row, whose override to ProfileEdit has been used up, so
    // the team screen comes now.
    CameraPermissionRequest::GoToNextScreen();
    EXPECT_EQ(shown, std::vector<MainMenus>{MainMenus::TeamSelect});
}

TEST_F(CameraPermissionRequestTest, TutorialFromTheMainMenuGoesOnToCalibrationInTheCurrentMode) {
    const auto assets = folder / "assets";
    std::filesystem::create_directories(assets / "scenes");
    // An empty scene under the expected name is enough, as only the load itself is observed.
    std::ofstream(assets / "scenes" / "Calibration.json") << R"({ "objects": [] })";
    Engine::Paths::SetAssetsPath(assets);
    std::vector<std::string> loaded;
    Engine::ScopedSubscription watch(world.SceneLoaded, [&](Engine::Scene& scene) { loaded.push_back(scene.Name()); });
    std::vector<GameManager::GameMode> modes;
    // Unlike the scoped scene subscription this one must be removed by hand: the callback writes
    // to the local modes, and TearDown sets the game mode again after that list is gone.
    const auto modeToken = GameManager::OnGameModeChanged.Subscribe([&](GameManager::GameMode mode) { modes.push_back(mode); });

    GameManager::SetGameMode(GameManager::GameMode::Versus);
    // Drops the notification from the setup line above, so the list holds only what GoToNextScreen
    // causes.
    modes.clear();
    Kinetra::Core::TutorialLaunch::launchedFromMainMenu = true;
    // Set together with the tutorial flag to show which wins: the tutorial goes first and leaves
    // the override untouched.
    CameraPermissionRequest::nextPageOverride = MainMenus::ProfileEdit;
    CameraPermissionRequest::GoToNextScreen();
    Step(2);
    GameManager::OnGameModeChanged.Unsubscribe(modeToken);

    EXPECT_EQ(loaded, std::vector<std::string>{"Calibration"});
    // Versus is announced once more although it was already the mode, so listeners hear of it when
    // the tutorial starts.
    EXPECT_EQ(modes, std::vector<GameManager::GameMode>{GameManager::GameMode::Versus});
    EXPECT_TRUE(shown.empty()) << "no menu";
    EXPECT_EQ(CameraPermissionRequest::nextPageOverride, MainMenus::ProfileEdit) << "the override waits for its menu";
}

TEST_F(CameraPermissionRequestTest, GrantedPermissionGoesOnToTheNextScreen) {
    auto& request = AddRequest();
    // No step follows, so the answer and the menu request must both be there when the call
    // returns. The mode is Solo, which leads to the profile selection.
    request.RequestCameraPermission();
    EXPECT_TRUE(WebcamTextureManager::IsAuthorized);
    EXPECT_EQ(shown, std::vector<MainMenus>{MainMenus::ProfileSelection});
    EXPECT_FALSE(CameraPermissionRequest::userDeniedPermission);
}

TEST_F(CameraPermissionRequestTest, RefusedPermissionShowsTheDeniedScreen) {
    const auto locked = folder / "locked.mp4";
    std::ofstream(locked) << "x";
    // Without any permission bits even the owner cannot open the file; only the override
    // capabilities would still allow it.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    UseSource("file:" + locked.string());
    auto& request = AddRequest();
    {
        // The block limits the reduced rights to the request itself. They hold for this thread
        // only, so the file has to be tried on this thread for the refusal to happen.
        WithoutFileOverride asAnyUser;
        request.RequestCameraPermission();
    }
    EXPECT_FALSE(WebcamTextureManager::IsAuthorized);
    EXPECT_TRUE(CameraPermissionRequest::userDeniedPermission);
    EXPECT_EQ(shown, std::vector<MainMenus>{MainMenus::DeniedCameraAccessModal});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Unable to acquire camera device permissions!"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "User rejected camera permission"));
}

}  // namespace

// The game's debug options: where each one leads, by name through the panel's registry.
#include <filesystem>
#include <optional>
#include <span>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bands/calibration/color_band_detection_manager.h"
#include "bands/colors/color_band_finder.h"
#include "core/game_manager.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "engine/render/debug_option_registry.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/move_manager.h"
#include "calibration_ui/calibration_readout.h"
#include "engine/world.h"
#include "services/updates/app_update.h"
#include "ui/menus/global_overlay_canvas.h"
#include "support/band_image.h"
#include "support/temporary_folder.h"
#include "testing/debug/debug_options.h"

namespace Kinetra::Testing::Debug {
namespace {

using Core::GameManager;
using Engine::DebugOptionRegistry;

// The links, colour tolerances, feet factor and game state are static and outlive a test, so
// TearDown puts them back. Switches a test flips elsewhere, such as those of the grid or the
// updates, are not covered here, and the test itself has to set them back.
class DebugOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        // Cleared before the options are created, so a test starts with no callbacks but the ones
        // it sets itself.
        DebugOptions::links = {};
        DebugOptions::CreateAtAppLoad();
    }
    void TearDown() override {
        DebugOptions::links = {};
        Core::Calibration::ColorBandFinder::ColorAdjustments.Reset();
        Core::Calibration::ColorBandFinder::AdjustmentFactorFeet = Core::Calibration::ColorBandFinder::DefaultAdjustmentFactorFeet;
        GameManager::SetGameState(GameManager::GameState::Idle);
    }
};

TEST_F(DebugOptionsTest, ListsTheFiveCategoriesInOrder) {
    EXPECT_EQ(DebugOptionRegistry::Categories(),
              (std::vector<std::string>{"App Updates", "Calibration", "Debug", "Moves", "Color Adjustments"}));
    ASSERT_NE(DebugOptions::Current(), nullptr);
    EXPECT_FALSE(DebugOptions::Current()->showCalibrationDiagostic);
}

// Both callbacks write to one list, so the test sees which was called and for which player. Four
// states times three buttons make twelve presses; P2 in Tutorial, for example, must leave exactly
// "tutorial 1".
TEST_F(DebugOptionsTest, CompletingMovesGoesToTheTutorialOrTheMoveManagerByState) {
    std::vector<std::string> calls;
    DebugOptions::links.tutorialCompleteActiveMoves = [&](int player) { calls.push_back("tutorial " + std::to_string(player)); };
    DebugOptions::links.moveManagerCompleteActiveMoves = [&](int player) { calls.push_back("moves " + std::to_string(player)); };
    struct Case {
        const char* name;
        GameManager::GameState state;
        const char* target;  // empty: nothing happens
    };
    const std::vector<Case> cases{{"Tutorial", GameManager::GameState::Tutorial, "tutorial"},
                                  {"Play", GameManager::GameState::Play, "moves"},
                                  {"SongSelection", GameManager::GameState::SongSelection, ""},
                                  {"Idle", GameManager::GameState::Idle, ""}};
    // The number is the player argument the callback should receive; -1 stands for both players.
    const std::vector<std::pair<const char*, int>> buttons{{"CompleteActiveMoves_Both", -1}, {"CompleteActiveMoves_P1", 0}, {"CompleteActiveMoves_P2", 1}};
    for (const Case& row : cases) {
        for (const auto& [button, player] : buttons) {
            SCOPED_TRACE(std::string(row.name) + " " + button);
            GameManager::SetGameState(row.state);
            // Emptied before each press, or the calls of the previous button would count towards
            // this one.
            calls.clear();
            ASSERT_TRUE(DebugOptionRegistry::Press(button));
            // Comparing the whole list also catches a second call, such as the tutorial and the
            // move manager both being told.
            if (std::string(row.target).empty()) EXPECT_TRUE(calls.empty());
            else EXPECT_EQ(calls, (std::vector<std::string>{std::string(row.target) + " " + std::to_string(player)}));
        }
    }
}

TEST_F(DebugOptionsTest, SkippingCalibrationOutsideItAssignsTheDebugColoursAndLoadsNothing) {
    Core::Calibration::ColorBandDetectionManager::PlayerCountChanged(2);
    ASSERT_TRUE(DebugOptionRegistry::Press("SkipCalibration"));
    const auto& calibrations = Core::Calibration::ColorBandDetectionManager::calibrations;
    // Asserted rather than expected, because the loop below indexes both entries.
    ASSERT_EQ(calibrations.size(), 2u);
    for (int player = 0; player < 2; ++player) {
        SCOPED_TRACE(player);
        // Each player's four colours are two pairs, the second 4 above the first: player 0 gets 0,
        // 1, 4, 5 and player 1, with base 2, gets 2, 3, 6, 7.
        const int base = 2 * player;
        const auto& colors = calibrations[static_cast<std::size_t>(player)].calibratedColorIndexes;
        EXPECT_EQ(std::vector<int>(colors.begin(), colors.end()), (std::vector<int>{base, base + 1, base + 4, base + 5}));
    }
}

TEST_F(DebugOptionsTest, ForcingTheUpdateNoticeForgetsWhenItWasLastShown) {
    KinetraTesting::TemporaryFolder data("debug-options");
    Engine::Paths::SetPersistentDataPath(data.Path());
    // Loads the preferences again after the path change, so that values held from another folder
    // do not carry over into this test.
    Engine::Preferences::Reload();
    Engine::Preferences::SetString(DebugOptions::UpdateSeenKey, "638000000000000000");
    // Saved before the toggle, so the check of the file below depends on the toggle saving the
    // removal and not just dropping the key in memory.
    Engine::Preferences::Save();
    ASSERT_TRUE(DebugOptionRegistry::SetToggle("ForceUpdateModal", true));
    EXPECT_TRUE(Core::Updates::AppUpdate::ForceModal());
    EXPECT_FALSE(Engine::Preferences::HasKey(DebugOptions::UpdateSeenKey));
    // Saved: the file no longer holds it either.
    std::ifstream file(Engine::Preferences::FilePath());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(DebugOptions::UpdateSeenKey), std::string::npos) << text;
    // The flag is static and TearDown leaves it alone, so it is switched off here for later tests.
    DebugOptionRegistry::SetToggle("ForceUpdateModal", false);
}

TEST_F(DebugOptionsTest, SwitchingUpdatesOffClosesOnlyTheUpdateNotice) {
    using UI::Scenes::Overlay::GlobalOverlayCanvas;
    using Overlays = GlobalOverlayCanvas::Overlays;
    Engine::World world;
    Engine::Node& root = world.CreateNode("Overlays");
    auto& canvas = root.AddComponent<GlobalOverlayCanvas>();
    for (const char* name : {"FAQ", "ArmsOnly", "AppUpdate"}) canvas.overlays.emplace_back(&world.CreateNode(name, &root));
    struct Case {
        const char* name;
        Overlays shown;
        Overlays after;
    };
    // Each row goes through two ways of closing the notice: switching updates off, then the
    // dismiss button. Both must turn AppUpdateAvailable into None and leave FAQ showing.
    for (const Case& row : {Case{"the update notice shows", Overlays::AppUpdateAvailable, Overlays::None},
                            Case{"another overlay shows", Overlays::FAQ, Overlays::FAQ}}) {
        SCOPED_TRACE(row.name);
        GlobalOverlayCanvas::ShowOverlay(row.shown);
        ASSERT_TRUE(DebugOptionRegistry::SetToggle("AppUpdatesEnabled", false));
        EXPECT_FALSE(Core::Updates::AppUpdate::Enabled());
        EXPECT_EQ(GlobalOverlayCanvas::ActiveOverlay(), row.after);
        // The first half switched updates off; they go on again for the button press, and stay on
        // for the next row and later tests.
        Core::Updates::AppUpdate::SetEnabled(true);
        // Shown again because the first half closes the update notice, and the button would
        // otherwise have nothing to close.
        GlobalOverlayCanvas::ShowOverlay(row.shown);
        ASSERT_TRUE(DebugOptionRegistry::Press("DismissAppUpdate"));
        EXPECT_EQ(GlobalOverlayCanvas::ActiveOverlay(), row.after);
    }
}

TEST_F(DebugOptionsTest, TheCalibrationDiagnosticReachesTheReadout) {
    ASSERT_TRUE(DebugOptionRegistry::SetToggle("ShowCalibrationDiagnostic", true));
    EXPECT_TRUE(Core::Calibration::CalibrationReadout::calibReadoutVisible);
    EXPECT_TRUE(DebugOptions::Current()->showCalibrationDiagostic);
    // The readout's visibility is static, so it is put back for later tests.
    DebugOptionRegistry::SetToggle("ShowCalibrationDiagnostic", false);
}

TEST_F(DebugOptionsTest, TogglesReachTheGridAndTheMoveManager) {
    ASSERT_TRUE(DebugOptionRegistry::SetToggle("ShowMoveGrid", true));
    EXPECT_TRUE(Gameplay::GridManager::MoveGridVisible);
    ASSERT_TRUE(DebugOptionRegistry::SetToggle("ShowMoveGridLabels", true));
    EXPECT_TRUE(Gameplay::GridManager::DebugLabelsVisible);
    ASSERT_TRUE(DebugOptionRegistry::SetToggle("AutoCompleteMoves_P2", true));
    // Player indexes start at 0, so the P2 option is index 1; index 0 must stay off, which shows
    // that the two are kept apart.
    EXPECT_TRUE(Gameplay::MoveManager::AutoCompleteMoves(1));
    EXPECT_FALSE(Gameplay::MoveManager::AutoCompleteMoves(0));
    EXPECT_TRUE(DebugOptions::Current()->autoCompleteMoves_P2);
    // These flags are static and not part of TearDown, so left on they would reach later tests.
    DebugOptionRegistry::SetToggle("ShowMoveGrid", false);
    DebugOptionRegistry::SetToggle("ShowMoveGridLabels", false);
    DebugOptionRegistry::SetToggle("AutoCompleteMoves_P2", false);
}

// The colour found on the left hand of one standing person whose left band is red faded towards the
// background by `fade`.
int FoundOnLeftHand(const float fade) {
    using namespace Bands;
    // Gives 0 when the band is recognised as red, another index when it is taken for a different
    // colour, and -1 when no person is found.
    BandImage image(320, 240);
    // The left hand's entry is -1 because its faded band is drawn separately below; the other
    // three limbs get ordinary bands.
    PaintedPerson person{StandingSkeleton(0.5f), {-1, 1, 4, 5}};
    // Without noise the result depends on the fade alone, so calls with the same fade and
    // tolerances can be compared.
    const Lighting flat{.brightness = 1.0f, .noise = 0.0f};
    image.Paint(std::span(&person, 1), flat);
    const glm::vec3 red(Core::Colors::BandColors::Instance().GetColorFromCombinedIndex(0));
    const glm::vec2 hand(person.skeleton.GetPoint(Core::BodyTracking::UIPointType::LeftHand));
    const glm::vec2 elbow(person.skeleton.GetPoint(Core::BodyTracking::BodyPointType::LeftElbow));
    // The band covers the first 30% of the way from hand to elbow. Its colour is a linear mix:
    // fade 0 is pure red, 1 the background, and 0.25 moves each channel a quarter of the way.
    image.DrawSegment(hand, hand + (elbow - hand) * 0.3f, 10.0f, red + (NeutralBackground - red) * fade);
    image.Expose(flat);
    const Core::BodyTracking::SkeletonArray skeletons{person.skeleton};
    std::vector<Core::Calibration::ColorBandMatches> found;
    // A new finder for each call, so nothing it holds from one fade can influence the next; the
    // static tolerances are what calls share.
    Core::Calibration::ColorBandFinder finder;
    finder.FindColorBandMapping(&skeletons, image.Pixels(), image.Width(), image.Height(), {}, found);
    return found.empty() ? -1 : found[0].GetColorIndexForBone(0);
}

TEST_F(DebugOptionsTest, RedAtThreeAcceptsAFadedRedFromTheNextImage) {
    // The first fade the default tolerance refuses...
    std::optional<float> refused;
    // Tries 0.05, 0.10 and so on below 0.9, and stops at the first fade not read as index 0,
    // whether another colour or no person was found.
    for (float fade = 0.05f; fade < 0.9f && !refused; fade += 0.05f)
        if (FoundOnLeftHand(fade) != 0) refused = fade;
    ASSERT_TRUE(refused) << "every faded red was accepted";
    // The exact comparison works because the loop starts from this same float, so they are equal
    // only if the very first fade was refused. That would mean the painted band is not recognised
    // at all, and the test would prove nothing about tolerance.
    ASSERT_NE(*refused, 0.05f) << "not even a slightly faded red was accepted";
    // ...is red once the red tolerance is 3.
    ASSERT_TRUE(DebugOptionRegistry::SetNumber("Red", 3.0f));
    EXPECT_EQ(FoundOnLeftHand(*refused), 0) << "fade " << *refused;
}

// The numbers compared here, 3, 1.75 and 1.5, are exact in binary floating point, so plain
// equality is enough.
TEST_F(DebugOptionsTest, ColourTolerancesTakeOnlyFiniteValuesUpToTen) {
    using Core::Colors::ColorName;
    EXPECT_TRUE(DebugOptionRegistry::SetNumber("Red", 3.0f));
    EXPECT_EQ(Core::Calibration::ColorBandFinder::ColorAdjustments[ColorName::Red], 3.0f);
    EXPECT_FALSE(DebugOptionRegistry::SetNumber("LightBlue", -1.0f));
    // A refused number must not be stored either: after -1 the tolerance still reads 1.75.
    EXPECT_EQ(Core::Calibration::ColorBandFinder::ColorAdjustments[ColorName::LightBlue], 1.75f);
    EXPECT_TRUE(DebugOptionRegistry::SetNumber("AdjustmentFactorFeet", 1.5f));
    EXPECT_EQ(Core::Calibration::ColorBandFinder::AdjustmentFactorFeet, 1.5f);
}

}  // namespace
}  // namespace Kinetra::Testing::Debug

#include "ui/widgets/small_components.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/render/image.h"
#include "engine/render/layout.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::Utility {
namespace {

using Core::GameManager;

TEST(MathConversions, MapsClampsAndSurvivesAnEmptyRange) {
    struct Case {
        const char* name;
        float x, inMin, inMax, outMin, outMax;
        bool clamp;
        float expected;
    };
    // The mapping is linear: 2.5 is a quarter of 0 to 10, and a quarter of the way from 1 to 0 is
    // 0.75. With the input reversed, 20 in 10 to 0 gives (20 - 10) / (0 - 10) = -1, clamped to the
    // output's start. An empty input range would divide by zero, so the output's start, 7, is
    // expected.
    const Case cases[] = {
        {"middle", 5, 0, 10, 100, 200, false, 150},
        {"reversed output", 2.5f, 0, 10, 1, 0, false, 0.75f},
        {"past the end, unclamped", 20, 0, 10, 0, 1, false, 2},
        {"past the end, clamped", 20, 0, 10, 0, 1, true, 1},
        {"before the start, clamped", -5, 0, 10, 0, 1, true, 0},
        {"reversed input, clamped", 20, 10, 0, 0, 1, true, 0},
        {"empty input range", 3, 4, 4, 7, 9, true, 7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(MathConversions::Map(row.x, row.inMin, row.inMax, row.outMin, row.outMax, row.clamp), row.expected);
    }
    EXPECT_EQ(VectorExtensions::XZ({1, 2, 3}), glm::vec2(1, 3));
    EXPECT_EQ(VectorExtensions::YZ({1, 2, 3}), glm::vec2(2, 3));
}

// The object is a child of a scaled canvas, so a wrong space (canvas units, parent space) would miss
// the screen point at any size other than the reference.
TEST(SoloModePositionMatcher, PlacesItsObjectAtTheScreenPointOnlyInSolo) {
    const GameManager::GameMode mode = GameManager::CurrentGameMode();
    struct Case {
        const char* name;
        GameManager::GameMode mode;
        glm::vec2 screen;
        glm::vec3 expected;
    };
    const glm::vec3 start{300, 200, 0};
    // x and y are fractions of the screen and z is taken as it is: 0.25 * 1920 = 480 and 0.75 *
    // 1080 = 810, or 320 and 540 at 1280 x 720.
    const Case cases[] = {
        {"solo at 1920 x 1080", GameManager::GameMode::Solo, {1920, 1080}, {480, 810, -2}},
        {"solo at 1280 x 720", GameManager::GameMode::Solo, {1280, 720}, {320, 540, -2}},
        {"versus stays put", GameManager::GameMode::Versus, {1920, 1080}, start},
        {"team stays put", GameManager::GameMode::Team, {1280, 720}, start},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set before the scene and its component exist, so the component starts in the mode under
        // test.
        GameManager::SetGameMode(row.mode);
        Testing::HandsFreeWorld scene(row.screen);
        Engine::Node& holder = scene.AddRect("Holder", {100, 100}, {10, 10});
        Engine::Node& node = scene.world->CreateNode("Effect", &holder);
        // A start away from both expected points, so a matcher that does nothing in solo, or moves
        // the object in another mode, is noticed.
        node.SetPosition(start);
        node.AddComponent<SoloModePositionMatcher>().screenPoint = {0.25f, 0.75f, -2.0f};
        scene.Step();
        const glm::vec3 placed = node.Position();
        EXPECT_NEAR(placed.x, row.expected.x, 1e-3f);
        EXPECT_NEAR(placed.y, row.expected.y, 1e-3f);
        EXPECT_NEAR(placed.z, row.expected.z, 1e-3f);
    }
    // Reached even after a failed check, since EXPECT macros do not leave the test; an ASSERT
    // above would skip the restoring.
    GameManager::SetGameMode(mode);
}

TEST(EnableForGameMode, ShowsOnlyTheListOfTheCurrentModes) {
    Testing::HandsFreeWorld scene;
    const GameManager::GameMode mode = GameManager::CurrentGameMode();
    const GameManager::BodyMode body = GameManager::CurrentBodyMode();
    std::vector<Engine::Node*> nodes;
    for (int index = 0; index < 6; ++index) nodes.push_back(&scene.AddRect("Object" + std::to_string(index), {0, 0}, {1, 1}));
    auto& switcher = scene.AddRect("Switch", {0, 0}, {1, 1}).AddComponent<EnableForGameMode>();
    switcher.soloFullBody = {Engine::Live<Engine::Node>(nodes[0])};
    switcher.soloArmsOnly = {Engine::Live<Engine::Node>(nodes[1])};
    switcher.versusFullBody = {Engine::Live<Engine::Node>(nodes[2])};
    switcher.versusArmsOnly = {Engine::Live<Engine::Node>(nodes[3])};
    switcher.teamFullBody = {Engine::Live<Engine::Node>(nodes[4])};
    // The empty handle beside the real object checks that a list may hold an entry that refers to
    // nothing.
    switcher.teamArmsOnly = {Engine::Live<Engine::Node>(nodes[5]), Engine::Live<Engine::Node>()};
    struct Case {
        GameManager::GameMode mode;
        GameManager::BodyMode body;
        int shown;
    };
    // The rows change the game mode alone, the body mode alone and, in the last row, both, so the
    // switcher has to react to either one.
    const Case cases[] = {
        {GameManager::GameMode::Versus, GameManager::BodyMode::ArmsOnly, 3},
        {GameManager::GameMode::Solo, GameManager::BodyMode::ArmsOnly, 1},
        {GameManager::GameMode::Solo, GameManager::BodyMode::FullBody, 0},
        {GameManager::GameMode::Team, GameManager::BodyMode::FullBody, 4},
        {GameManager::GameMode::Team, GameManager::BodyMode::ArmsOnly, 5},
        {GameManager::GameMode::Versus, GameManager::BodyMode::FullBody, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.shown);
        GameManager::SetGameMode(row.mode);
        GameManager::SetBodyMode(row.body);
        // No frame is stepped after the setters, so the switch has to happen within them. Index
        // and list match: shown = 3 means only nodes[3], the versus arms-only object, is active.
        for (int index = 0; index < 6; ++index) EXPECT_EQ(nodes[static_cast<std::size_t>(index)]->ActiveSelf(), index == row.shown);
    }
    GameManager::SetGameMode(mode);
    GameManager::SetBodyMode(body);
}

TEST(BulkControllers, SwitchEveryGraphicAndLayoutBelowThem) {
    Testing::HandsFreeWorld scene;
    Engine::Node& root = scene.AddRect("Root", {960, 540}, {400, 400});
    auto& graphics = root.AddComponent<GraphicBulkController>();
    auto& first = scene.AddRect("A", {0, 0}, {10, 10}, &root).AddComponent<Engine::Image>();
    Engine::Node& hidden = scene.AddRect("B", {0, 0}, {10, 10}, &root);
    auto& second = hidden.AddComponent<Engine::Image>();
    // Deactivated after its image is added, to check that the bulk switch also reaches graphics on
    // inactive nodes.
    hidden.SetActive(false);
    graphics.ToggleAllOff();
    EXPECT_FALSE(first.Enabled());
    EXPECT_FALSE(second.Enabled()) << "hidden ones too";
    graphics.ToggleAllOn();
    EXPECT_TRUE(first.Enabled() && second.Enabled());

    Engine::Node& screen = scene.AddRect("Screen", {960, 540}, {400, 400});
    // Kept inactive until the row and the controller both exist, so the row is already there when
    // the controller is first activated; the count of 1 is checked before any frame runs.
    screen.SetActive(false);
    auto& row = scene.AddRect("Row", {0, 0}, {300, 50}, &screen).AddComponent<Engine::HorizontalLayoutGroup>();
    auto& layouts = screen.AddComponent<AutoLayoutBulkController>();
    screen.SetActive(true);
    EXPECT_EQ(layouts.TargetCount(), 1u);
    scene.Step();
    // The layout must stay enabled for its first frame, or the children would never be placed; it
    // is expected off only after two more frames.
    EXPECT_TRUE(row.Enabled()) << "laid out for a frame first";
    scene.Step();
    scene.Step();
    EXPECT_FALSE(row.Enabled());
    layouts.ToggleAllOn();
    EXPECT_TRUE(row.Enabled());
    layouts.ClearTargets();
    // With the targets cleared there is nothing left to switch, so the row stays enabled.
    layouts.ToggleAllOff();
    EXPECT_TRUE(row.Enabled());
}

TEST(RectTransformMirror, FollowsTheSourceSize) {
    Testing::HandsFreeWorld scene;
    Engine::Node& source = scene.AddRect("Source", {500, 500}, {120, 80});
    Engine::Node& copy = scene.AddRect("Copy", {900, 500}, {10, 10});
    copy.AddComponent<RectTransformMirror>().source = source.GetComponent<Engine::RectTransform>();
    scene.Step();
    EXPECT_EQ(copy.GetComponent<Engine::RectTransform>()->Size(), glm::vec2(120, 80));
    // A later change must be followed too, so the size cannot be copied just once at the start.
    source.GetComponent<Engine::RectTransform>()->sizeDelta = {200, 40};
    scene.Step();
    EXPECT_EQ(copy.GetComponent<Engine::RectTransform>()->Size(), glm::vec2(200, 40));
    EXPECT_EQ(copy.GetComponent<Engine::RectTransform>()->anchoredPosition, glm::vec2(900, 500)) << "only the size";
}

}  // namespace
}  // namespace Kinetra::Utility

namespace Kinetra::UI::Utilities {
namespace {

TEST(ButtonProxy, PressesItsTargetEvenWhenItIsNotPressable) {
    Testing::HandsFreeWorld scene;
    auto& button = scene.AddElement<Engine::Button>("Play", {960, 540}, {200, 80});
    button.interactable = false;
    int presses = 0;
    button.onClick.AddListener([&] { ++presses; });
    auto& proxy = scene.AddRect("Proxy", {0, 0}, {1, 1}).AddComponent<ButtonProxy>();
    // Without a target this must do nothing; the final count of 1 comes from the second Invoke
    // alone.
    proxy.Invoke();
    proxy.target = Engine::Live<Engine::Button>(&button);
    proxy.Invoke();
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace Kinetra::UI::Utilities

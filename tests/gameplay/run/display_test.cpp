// The small display pieces of play and the results: progress animations, the static call-out, the
// breathing halo and the score ring's empty state, on a bare canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/register.h"
#include "gameplay/run/minigame_score_display_controller.h"
#include "gameplay/run/oscillating_rect_transform_scalar.h"
#include "gameplay/run/run_components.h"
#include "gameplay/run/static_game_mode_callout_animation_controller.h"
#include "gameplay/run/ui_progress_animation.h"
#include "support/hands_free_fixture.h"
#include "ui/widgets/circular_fill_controller.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Kinetra::Testing::HandsFreeWorld;
using Ring = UI::Scenes::MainMenu::Leaderboard::CircularFillController;

// Each test assembles its nodes by hand on the canvas and sets the component's fields in code,
// with no template. Where a piece has a pure function of time, such as ScaleAt or SizeAt, the
// curve is checked through it first, and then the world is stepped to see that the component
// applies the same values to its node. The component types are registered in SetUp, ahead of the
// AddComponent calls in the test bodies.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterRenderComponents();
        RegisterRunComponents();
    }
    HandsFreeWorld scene;
};

TEST_F(DisplayTest, ProgressAnimationsMoveAndScaleBetweenTheirEnds) {
    Engine::Node& label = scene.AddRect("Label", {960, 540}, {200, 50});
    auto& scale = label.AddComponent<UILocalScaleProgressAnimation>();
    scale.minScale = {1, 1, 1};
    scale.maxScale = {1.2f, 1.4f, 1};
    // Both animations sit on one node without disturbing each other, as one writes the scale and
    // the other the position. The offsets replace the local position and are not added to it.
    auto& position = label.AddComponent<UILocalPositionProgressAnimation>();
    position.minOffset = {38, 0, 0};
    position.maxOffset = {48, -20, 0};
    struct Case {
        const char* name;
        float progress;
        glm::vec3 scale, position;
    };
    // Halfway, x is 38 + 10 * 0.5 = 43 and the y scale is 1 + 0.4 * 0.5 = 1.2. The rows run on the
    // same label, so the row below the start also has to bring it back from the far end.
    const std::vector<Case> cases{
        {"start", 0.0f, {1, 1, 1}, {38, 0, 0}},
        {"halfway", 0.5f, {1.1f, 1.2f, 1}, {43, -10, 0}},
        {"end", 1.0f, {1.2f, 1.4f, 1}, {48, -20, 0}},
        {"past the end is clamped", 3.0f, {1.2f, 1.4f, 1}, {48, -20, 0}},
        {"below the start is clamped", -1.0f, {1, 1, 1}, {38, 0, 0}},
        {"NaN shows the start", std::numeric_limits<float>::quiet_NaN(), {1, 1, 1}, {38, 0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Through the base, as a wired hold-progress event or the results call it.
        UI::Utilities::BaseUIProgressAnimation* kinds[] = {&scale, &position};
        for (auto* kind : kinds) kind->SetProgress(row.progress);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(label.LocalScale()[axis], row.scale[axis], 1e-5f);
            EXPECT_NEAR(label.LocalPosition()[axis], row.position[axis], 1e-5f);
        }
    }
}

TEST_F(DisplayTest, MinigameLightsAreAProgressAnimation) {
    Engine::Node& row = scene.AddRect("Lights", {960, 540}, {300, 30});
    auto& lights = row.AddComponent<MinigameScoreDisplayController>();
    std::vector<Engine::Image*> images;
    for (int i = 0; i < 10; ++i) {
        images.push_back(&scene.AddRect("Light", {i * 25.0f, 0}, {18, 18}, &row).AddComponent<Engine::Image>());
        lights.images.push_back(images.back());
    }
    UI::Utilities::BaseUIProgressAnimation& progress = lights;
    progress.SetProgress(0.35f);
    int on = 0;
    for (int i = 0; i < 10; ++i) on += images[static_cast<std::size_t>(i)]->color == lights.onColor ? 1 : 0;
    // 0.35 of ten lights is 3.5, and the half-earned one is shown lit.
    EXPECT_EQ(on, 4);
    EXPECT_EQ(images[3]->color, lights.onColor);
    EXPECT_EQ(images[4]->color, lights.offColor) << "the first four, in order";
}

TEST_F(DisplayTest, StaticCalloutSpringsInHoldsSpringsOutAndHides) {
    Engine::Node& callout = scene.AddRect("Callout", {960, 700}, {600, 90});
    // Switched off before the component is added, so the animation waits for SetActive(true) below
    // and its clock starts there.
    callout.SetActive(false);
    auto& animation = callout.AddComponent<StaticGameModeCalloutAnimationController>();
    const float full = StaticGameModeCalloutAnimationController::startingScale.x;
    EXPECT_FLOAT_EQ(full, 2.5f);
    EXPECT_FLOAT_EQ(animation.ScaleAt(0).x, 0.0f) << "it starts from nothing";
    EXPECT_GT(animation.ScaleAt(0.5f).x, full * 0.9f) << "out-elastic is nearly there halfway in";
    // The spring in takes 1 s and the hold 0.5 s, so 1.2 s lies inside the hold and the scale is
    // exactly full.
    EXPECT_FLOAT_EQ(animation.ScaleAt(1.2f).x, full) << "held between the springs";
    EXPECT_FLOAT_EQ(animation.ScaleAt(animation.Duration()).x, 0.0f);
    // An elastic curve swings past its ends, and a dip below 0 would show the call-out mirrored.
    // Sampling every 0.01 s covers the whole run.
    for (float t = 0; t <= animation.Duration(); t += 0.01f) ASSERT_GE(animation.ScaleAt(t).x, 0.0f) << "never mirrored, t " << t;

    callout.SetActive(true);
    scene.Step(1.0 / 64);
    EXPECT_TRUE(callout.ActiveSelf());
    scene.StepFor(1.25, 1.0 / 64);
    EXPECT_FLOAT_EQ(callout.LocalScale().x, full) << "holding after 1.25 s";
    // 1/64 + 1.25 + 1.0 is about 2.266 s, a single frame past the full 2.25 s.
    scene.StepFor(1.0, 1.0 / 64);
    EXPECT_FALSE(callout.ActiveSelf()) << "gone after 1 + 0.5 + 0.75 s";

    // Shown again, it plays again from nothing.
    callout.SetActive(true);
    // Checked before any frame has run: activation itself must reset the scale, or the old size
    // would flash up once.
    EXPECT_FLOAT_EQ(callout.LocalScale().x, 0.0f);
    scene.StepFor(0.5, 1.0 / 64);
    EXPECT_TRUE(callout.ActiveSelf());
    EXPECT_GT(callout.LocalScale().x, 0.0f);
}

TEST_F(DisplayTest, OscillatingSizeFollowsTheSineOverItsRange) {
    Engine::Node& halo = scene.AddRect("Halo", {960, 540}, {300, 300});
    auto& breathing = halo.AddComponent<OscillatingRectTransformScalar>();
    // acos(0) is half of pi, so this is the time at which speed * t reaches the sine's peak. Three
    // times as long gives its lowest point.
    const double quarter = std::acos(0.0) / breathing.speed;  // sin = 1
    // The range is 225 to 400: its middle is 312.5 and the swing 87.5 to either side.
    EXPECT_NEAR(breathing.SizeAt(0), 312.5f, 1e-3f) << "sin 0 sits mid-range";
    EXPECT_NEAR(breathing.SizeAt(quarter), 400.0f, 1e-3f);
    EXPECT_NEAR(breathing.SizeAt(3 * quarter), 225.0f, 1e-3f);

    scene.Step(1.0 / 64);
    auto* rect = halo.GetComponent<Engine::RectTransform>();
    // Evaluated at the world's own time after the step, the same clock the component reads, so no
    // frame offset has to be allowed for.
    const float now = breathing.SizeAt(scene.world->Time().time);
    EXPECT_NEAR(rect->sizeDelta.x, now, 1e-3f);
    EXPECT_NEAR(rect->sizeDelta.y, now, 1e-3f);
    breathing.isOscillating = false;
    scene.StepFor(0.5, 1.0 / 64);
    EXPECT_NEAR(rect->sizeDelta.x, now, 1e-3f) << "stopped, it keeps its size";
}

TEST_F(DisplayTest, AnEmptyRingDrawsNoStubAndNoCap) {
    Engine::Node& meter = scene.AddRect("Meter", {960, 540}, {300, 300});
    auto& fill = scene.AddRect("Fill", {0, 0}, {300, 300}, &meter).AddComponent<Engine::Image>();
    Engine::Node& cap = scene.AddRect("Cap", {0, 0}, {30, 30}, &meter);
    auto& ring = meter.AddComponent<Ring>();
    ring.fillBar = &fill;
    ring.endCapRoot = cap.GetComponent<Engine::RectTransform>();
    ring.endCapVisual = &cap.AddComponent<Engine::Image>();
    scene.Step();
    struct Case {
        const char* name;
        float value, shown;
        bool cap;
    };
    // The small value is compared with Ring's own Remap instead of a fixed number. The rows share
    // one ring, and the last one follows a full score so that hiding the cap again is tested, not
    // just its first state.
    const std::vector<Case> cases{
        {"nothing scored", 0.0f, 0.0f, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f, false},
        {"a little is stretched past the cap", 0.01f, Ring::Remap(0.01f), true},
        {"a full score leaves room for the cap", 1.0f, 0.94f, true},
        {"back to nothing hides the cap again", 0.0f, 0.0f, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ring.SetFill(row.value);
        EXPECT_FLOAT_EQ(fill.fillAmount, row.shown);
        EXPECT_EQ(cap.ActiveSelf(), row.cap);
    }
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing

// What dresses a hold button: the progress ring's bars and visibility, the filling sprite, the grow
// animation, and which button owns the progress-wheel sound.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/reflection.h"
#include "engine/render/register.h"
#include "engine/render/selectable.h"
#include "engine/render/image.h"
#include "media/sfx/ui_sfx_manager.h"
#include "support/hands_free_fixture.h"
#include "ui/holdbutton/gestural_button_controller.h"
#include "ui/holdbutton/outlined_pie_fill_circle.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/holdbutton/ui_hold_sprite_filler.h"
#include "ui/ui_components.h"

namespace Kinetra::UI::PointTracking {
namespace {

using Testing::HandsFreeWorld;

// Builds a complete ring of 100 x 80 with all its parts wired by hand. The scene owns the nodes,
// so a Ring must not be used after its scene is gone.
struct Ring {
    explicit Ring(HandsFreeWorld& scene) {
        Engine::Node& node = scene.AddRect("Ring", {500, 500}, {100, 80});
        // Kept inactive while the parts are added, so that whatever the circle does on activation
        // finds every reference already set.
        node.SetActive(false);
        circle = &node.AddComponent<OutlinedPieFillCircle>();
        // The 1 x 1 size is only a placeholder; the circle's own layout gives the parts their real
        // sizes.
        const auto part = [&](const char* name) -> Engine::Node& { return scene.AddRect(name, {0, 0}, {1, 1}, &node); };
        circle->fillArea = &part("Fill").AddComponent<Engine::Image>();
        circle->curvedOutline = &part("Outline").AddComponent<Engine::Image>();
        circle->center = part("Center").GetComponent<Engine::RectTransform>();
        Engine::Node& still = part("Still");
        still.AddComponent<Engine::Image>();
        circle->stillBar = still.GetComponent<Engine::RectTransform>();
        Engine::Node& moving = part("Moving");
        moving.AddComponent<Engine::Image>();
        circle->movingBar = moving.GetComponent<Engine::RectTransform>();
        node.SetActive(true);
    }
    OutlinedPieFillCircle* circle = nullptr;
};

TEST(OutlinedPieFillCircle, BarsFollowOriginAndDirection) {
    // Angles are in degrees, positive counter-clockwise from the top. The still bar sits at the
    // origin (left is 90, bottom 180, right 270) and the moving bar a quarter turn further in the
    // fill direction. Left, clockwise gives 90 - 90 = 0, reported as -360; right,
    // counter-clockwise gives 270 + 90 = 360, reported as 0. The getters are compared with these
    // exact values, not modulo a full turn.
    struct Row {
        const char* name;
        PieOrigin origin;
        bool clockwise;
        float still;
        float moving;
    };
    // Fill 0.25: a quarter turn from the origin.
    const Row rows[] = {
        {"top, clockwise", PieOrigin::Top, true, 0, -90},
        {"top, counter-clockwise", PieOrigin::Top, false, 0, 90},
        {"left, clockwise", PieOrigin::Left, true, 90, -360},
        {"bottom, clockwise", PieOrigin::Bottom, true, 180, -270},
        {"right, counter-clockwise", PieOrigin::Right, false, 270, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh scene and ring, so no setter call carries over from the row
        // before.
        HandsFreeWorld scene;
        Ring ring(scene);
        ring.circle->SetClockwise(row.clockwise);
        ring.circle->SetFillOrigin(row.origin);
        ring.circle->SetFillAmount(0.25f);
        EXPECT_FLOAT_EQ(ring.circle->StillBarAngle(), row.still);
        EXPECT_FLOAT_EQ(ring.circle->MovingBarAngle(), row.moving);
        // Checks the rotation really applied to the node, not only the angle the getter reports.
        const float roll = glm::degrees(glm::roll(ring.circle->movingBar->GetNode().Rotation()));
        // A rotation does not remember full turns, so the difference is folded to its nearest
        // multiple of 360. A roll of 90 against an expected -270 differs by 360 and folds to 0.
        EXPECT_NEAR(std::remainder(roll - row.moving, 360.0f), 0.0f, 1e-3);
        EXPECT_FLOAT_EQ(ring.circle->fillArea->fillAmount, 0.25f);
        // The cast relies on PieOrigin and Engine::FillOrigin numbering the sides alike, so their
        // order has to stay in step.
        EXPECT_EQ(ring.circle->fillArea->fillOrigin, static_cast<Engine::FillOrigin>(row.origin));
        EXPECT_EQ(ring.circle->curvedOutline->fillClockwise, row.clockwise);
    }
}

TEST(OutlinedPieFillCircle, LayoutAndEmptyRing) {
    HandsFreeWorld scene;
    Ring ring(scene);
    // The ring is 100 x 80 and its default outline is 5 wide. The fill area loses 5 in each
    // direction (95 x 75), the bar is 5 wide and reaches from the middle to the edge (80 / 2 =
    // 40), and the centre is a 5 x 5 square.
    EXPECT_EQ(ring.circle->fillArea->GetRectTransform()->sizeDelta, glm::vec2(95, 75));
    EXPECT_EQ(ring.circle->stillBar->sizeDelta, glm::vec2(5, 40));
    EXPECT_EQ(ring.circle->center->sizeDelta, glm::vec2(5, 5));
    // A negative outline width counts as 0.
    ring.circle->SetOutlineWidth(-3);
    EXPECT_EQ(ring.circle->center->sizeDelta, glm::vec2(0, 0));

    // Hiding when empty is on by default, so a fill of 0 switches off the bars and the centre.
    ring.circle->SetFillAmount(0);
    EXPECT_FALSE(ring.circle->stillBar->GetNode().ActiveSelf());
    EXPECT_FALSE(ring.circle->center->GetNode().ActiveSelf());
    // Takes effect at once, while the fill is still 0: no new SetFillAmount is needed to bring the
    // bars back.
    ring.circle->SetHideWhenEmpty(false);
    EXPECT_TRUE(ring.circle->movingBar->GetNode().ActiveSelf());
    // Amounts above 1 are cut to a full ring.
    ring.circle->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(ring.circle->FillAmount(), 1.0f);

    // A resized ring lays itself out again.
    ring.circle->GetNode().GetComponent<Engine::RectTransform>()->sizeDelta = {200, 200};
    // The size was written straight to the rect, past the circle's setters, so the change is only
    // noticed on a step. The bar is then 200 / 2 = 100 long.
    scene.Step();
    EXPECT_EQ(ring.circle->stillBar->sizeDelta.y, 100.0f);
}

TEST(OutlinedPieFillCircle, UnknownOriginAndCornerNamesFailTheFields) {
    Engine::ComponentRegistry::Instance().Register<OutlinedPieFillCircle>("OutlinedPieFillCircle");
    Engine::ComponentRegistry::Instance().Register<GesturalButtonController>("GesturalButtonController");
    HandsFreeWorld scene;
    auto& ring = scene.AddRect("Ring", {0, 0}, {10, 10}).AddComponent<OutlinedPieFillCircle>();
    auto& button = scene.AddRect("Button", {0, 0}, {10, 10}).AddComponent<GesturalButtonController>();
    // An unknown name must throw and not quietly leave the default in place, so a typing error in
    // scene data shows up when it is read.
    EXPECT_THROW(ReadFields(ring, {{"fillOrigin", "Middle"}}), std::exception);
    EXPECT_THROW(ReadFields(ring, {{"corners", "Round"}}), std::exception);
    EXPECT_THROW(ReadFields(button, {{"stateOnCreate", "Sideways"}}), std::exception);
    // Valid names still work on the same component after the failed reads. For corners the test
    // only asks that the name is accepted.
    ReadFields(ring, {{"fillOrigin", "Left"}, {"corners", "Sharp"}});
    EXPECT_EQ(ring.fillOrigin, PieOrigin::Left);
}

TEST(UIHoldSpriteFiller, FillsWithTheHold) {
    HandsFreeWorld scene;
    auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
    Engine::Node& fillerNode = scene.AddRect("Filler", {500, 500}, {50, 50});
    // The filler is added before the image it drives, so the node stays inactive until both
    // references are set.
    fillerNode.SetActive(false);
    auto& filler = fillerNode.AddComponent<UIHoldSpriteFiller>();
    auto& image = fillerNode.AddComponent<Engine::Image>();
    // Starts full, so the 0 expected after the first step can only come from the filler.
    image.fillAmount = 1;
    filler.eventSource = &button;
    filler.spriteImage = &image;
    fillerNode.SetActive(true);
    scene.AddMarker({500, 500});
    scene.Step();
    EXPECT_EQ(image.fillAmount, 0.0f);
    // Half a second gives half a fill, so the default hold takes about one second. The tolerance
    // leaves room for the length of a step and for the step already taken.
    scene.StepFor(0.5);
    EXPECT_NEAR(image.fillAmount, 0.5f, 0.03f);
}

TEST(GesturalButtonController, GrowsAlongItsCurves) {
    HandsFreeWorld scene;
    Engine::Node& node = scene.AddRect("Button", {500, 500}, {100, 100});
    // The curves, the duration and the references have to be in place before activation, because
    // the scale is already expected at the curve's start right after it.
    node.SetActive(false);
    auto& controller = node.AddComponent<GesturalButtonController>();
    Engine::Node& base = scene.AddRect("Base", {0, 0}, {100, 100}, &node);
    auto& outline = scene.AddRect("Outline", {0, 0}, {100, 100}, &node).AddComponent<Engine::Image>();
    controller.baseState = base.GetComponent<Engine::RectTransform>();
    controller.outline = &outline;
    // The tangents of 0.4 equal the slope (1.2 - 0.8) / 1, so the scale runs in a straight line
    // from 0.8 to 1.2. The alpha curve likewise rises evenly from 0 to 1.
    controller.baseStateScaleCurve = Orvo::CommonToolkit::Sequencing::AnimationCurve({{0, 0.8f, 0.4f, 0.4f}, {1, 1.2f, 0.4f, 0.4f}});
    controller.outlineAlphaCurve = Orvo::CommonToolkit::Sequencing::AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    controller.animationDuration = 0.5f;
    node.SetActive(true);
    EXPECT_FLOAT_EQ(base.LocalScale().x, 0.8f) << "Out on creation";
    controller.AnimateIn();
    scene.StepFor(0.25);
    // currentAnimationTime runs from 0 to 1, not in seconds: 0.25 s of a 0.5 s animation is about
    // 0.5. The wide limits allow for step timing.
    EXPECT_GT(controller.currentAnimationTime, 0.3f);
    EXPECT_LT(controller.currentAnimationTime, 0.7f);
    // 0.65 s in all is past the duration, so the time must stop at exactly 1 and the curves at
    // their end values.
    scene.StepFor(0.4);
    EXPECT_EQ(controller.currentAnimationTime, 1.0f);
    EXPECT_FLOAT_EQ(base.LocalScale().x, 1.2f);
    EXPECT_FLOAT_EQ(outline.color.a, 1.0f);
    // Runs the same curves backwards; 0.7 s is again longer than the animation, so it must stop at
    // exactly 0.
    controller.AnimateOutWithRestart();
    scene.StepFor(0.7);
    EXPECT_EQ(controller.currentAnimationTime, 0.0f);
    EXPECT_FLOAT_EQ(outline.color.a, 0.0f);
}

// Two buttons: a cancelled hold on one never stops the wheel sound the other started.
TEST(GesturalButtonController, OnlyTheButtonThatStartedTheWheelSoundStopsIt) {
    Engine::Audio::Mixer mixer;
    // The default mixer is a global pointer to this local object. The inner block destroys the
    // scene and its sources first, and the pointer is cleared before the mixer goes.
    Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
    {
        HandsFreeWorld scene;
        auto& first = scene.AddRect("First", {0, 0}, {10, 10}).AddComponent<GesturalButtonController>();
        auto& second = scene.AddRect("Second", {0, 0}, {10, 10}).AddComponent<GesturalButtonController>();
        // Both buttons play through this one shared source, which is why a stop has to check who
        // started the sound.
        Engine::Audio::AudioSource* wheel = SFX::UiSfxManager::Instance()->GetAudioSource(SFX::UiSoundType::GesturalActivation);
        ASSERT_NE(wheel, nullptr);
        first.PlayProgressWheelSoundEffect();
        // Starting the sound again hands it over: the second button is now the owner, and the stop
        // from the first is ignored.
        second.PlayProgressWheelSoundEffect();
        EXPECT_EQ(GesturalButtonController::currentHoveredButton.Get(), &second);
        first.StopProgressWheelSoundEffect();
        EXPECT_TRUE(wheel->IsPlaying());
        second.StopProgressWheelSoundEffect();
        EXPECT_FALSE(wheel->IsPlaying());
        EXPECT_FALSE(GesturalButtonController::currentHoveredButton);
        // Owned by the first button once more, so that destroying it checks that the static
        // reference is dropped with its button.
        first.PlayProgressWheelSoundEffect();
        scene.world->DestroyImmediate(first.GetNode());
        EXPECT_FALSE(GesturalButtonController::currentHoveredButton);
    }
    Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
}

// The shipped hold-button template: a hand held on it fills the ring, and completing presses its
// engine Button, so whatever a screen wires to the click runs for hands and mouse alike.
TEST(HoldButtonTemplate, AHeldHandFillsTheRingAndPressesTheButton) {
    // The component types are registered before the world is created, as the template is built
    // from them by name.
    Engine::RegisterRenderComponents();
    UI::RegisterUIComponents();
    Engine::Audio::Mixer mixer;
    Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
    {
        HandsFreeWorld scene;
        const Engine::Node* original = scene.world->Template("HoldButton");
        ASSERT_NE(original, nullptr);
        Engine::Node& button = scene.world->Instantiate(*original, scene.canvas);
        auto* rect = button.GetComponent<Engine::RectTransform>();
        // With both anchors in the corner, anchoredPosition is measured from there and matches the
        // coordinates the hand is moved to.
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->anchoredPosition = {600, 400};
        int clicks = 0;
        button.GetComponent<Engine::Button>()->onClick.AddListener([&] { ++clicks; });
        auto* ring = button.GetComponentInChildren<OutlinedPieFillCircle>();
        ASSERT_NE(ring, nullptr);
        // The template ignores a hand already on it when it appears: the hand comes in afterwards.
        Testing::TestMarker& hand = scene.AddMarker({1500, 900});
        // One step with the hand far outside, so that moving it in counts as a fresh entry.
        scene.Step();
        hand.MoveTo({600, 400});
        scene.StepFor(0.5);
        EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.05f);
        // Together 1.1 s, just past the one second hold. Exactly one click is expected, even
        // though the hand stays on the button after completion.
        scene.StepFor(0.6);
        EXPECT_EQ(clicks, 1);
        auto* confirm = SFX::UiSfxManager::Instance()->GetAudioSource(SFX::UiSoundType::ConfirmOk);
        EXPECT_TRUE(confirm && confirm->IsPlaying());
    }
    Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
}

}  // namespace
}  // namespace Kinetra::UI::PointTracking

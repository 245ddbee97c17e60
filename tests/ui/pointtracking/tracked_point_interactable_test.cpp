// The hit test: transitions, nearest-first choice, ignoring initial touches, distances in play-canvas
// units, roll, mirrored markers, hidden markers, and registry changes in the middle of a walk.
#include "ui/pointtracking/tracked_point_interactable.h"

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "support/hands_free_fixture.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra::UI::PointTracking {
namespace {

using Testing::HandsFreeWorld;
using Testing::TestMarker;

// Counts what the hit test calls; `valid` answers IsValidPoint.
class RecordingElement : public UITrackedPointInteractable {
public:
    bool valid = true;
    int enters = 0;
    int stays = 0;
    int exits = 0;
    // The answer is read from a plain field, so a test can make an element start refusing a marker
    // between two frames.
    bool IsValidPoint(TrackedPointMarker&) override { return valid; }
    void OnValidPointEnter(TrackedPointMarker&) override { ++enters; }
    void OnValidPointStay(TrackedPointMarker&) override { ++stays; }
    void OnValidPointExit(TrackedPointMarker&) override { ++exits; }
};

class RecordingMove : public RecordingElement {
public:
    // Gameplay moves are tested by distance to the marker and take no part in the nearest-first
    // choice among ordinary elements.
    bool IsGameplayMove() const override { return true; }
};

// Each row sets up the state by hand and makes a single CheckForCollision call. The marker's begin
// and end follow the touch itself, while the element's enter, stay and exit also need a valid
// point. An arriving marker that is not valid therefore begins without an enter, and an ignored
// one causes no call at all.
TEST(UITrackedPointInteractable, TransitionTable) {
    struct Row {
        const char* name;
        bool touching, colliding, ignored, valid, justEnabled;
        int enters, stays, exits, begins, ends;
        bool collidingAfter, ignoredAfter;
    };
    const Row rows[] = {
        {"away and untouched", false, false, false, true, false, 0, 0, 0, 0, 0, false, false},
        {"away, a stale ignore is forgotten", false, false, true, true, false, 0, 0, 0, 0, 0, false, false},
        {"leaves, valid", false, true, false, true, false, 0, 0, 1, 0, 1, false, false},
        {"leaves, not valid", false, true, false, false, false, 0, 0, 0, 0, 1, false, false},
        {"leaves while ignored: never entered, no exit", false, true, true, true, false, 0, 0, 0, 0, 0, false, false},
        {"arrives, valid", true, false, false, true, false, 1, 0, 0, 1, 0, true, false},
        {"arrives, not valid", true, false, false, false, false, 0, 0, 0, 1, 0, true, false},
        {"arrives just after the enable", true, false, false, true, true, 0, 0, 0, 0, 0, true, true},
        {"stays, valid", true, true, false, true, false, 0, 1, 0, 0, 0, true, false},
        {"stays, not valid", true, true, false, false, false, 0, 0, 0, 0, 0, true, false},
        {"stays ignored", true, true, true, true, false, 0, 0, 0, 0, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HandsFreeWorld scene;
        auto& element = scene.AddElement<RecordingElement>("Button", {500, 500}, {200, 100});
        element.ignoreInitiallyCollidingPoints = true;
        // The button covers x 400 to 600 and y 450 to 550, so (560, 520) is on it and (1500, 900)
        // is far away.
        TestMarker& marker = scene.AddMarker(row.touching ? glm::vec2{560, 520} : glm::vec2{1500, 900});
        // The marker must not run the hit test by itself during the step, or the counters would
        // already hold calls that the row does not expect.
        marker.autoCheck = false;
        scene.Step();
        element.valid = row.valid;
        // These fields are written after the step so that the frame's own processing cannot
        // overwrite them before the call under test.
        element.enabledThisFrame = row.justEnabled;
        if (row.colliding) element.collidingPoints.emplace_back(marker);
        if (row.ignored) element.ignoredPoints.emplace_back(marker);

        element.CheckForCollision(marker, UITrackedPointInteractable::CollisionMode::Overlap);

        EXPECT_EQ(element.enters, row.enters);
        EXPECT_EQ(element.stays, row.stays);
        EXPECT_EQ(element.exits, row.exits);
        EXPECT_EQ(marker.begins, row.begins);
        EXPECT_EQ(marker.ends, row.ends);
        EXPECT_EQ(element.IsColliding(marker), row.collidingAfter);
        EXPECT_EQ(element.IsIgnoring(marker), row.ignoredAfter);
    }
}

TEST(UITrackedPointInteractable, OnlyTheNearestAcceptingElementIsTouched) {
    HandsFreeWorld scene;
    // The hand overlaps both; B's centre is nearer.
    auto& a = scene.AddElement<RecordingElement>("A", {400, 500}, {200, 200});
    auto& b = scene.AddElement<RecordingElement>("B", {600, 500}, {200, 200});
    // A stay margin would widen the element already touched; at 0 both elements are judged by
    // their plain rectangles.
    a.stayMargin = b.stayMargin = 0;
    // The hand starts on A's centre, 200 away from B's. At x = 520 it is 120 from A and 80 from B,
    // which turns the choice round.
    TestMarker& hand = scene.AddMarker({400, 500});
    scene.Step();
    EXPECT_EQ(a.enters, 1);
    EXPECT_EQ(b.enters, 0);

    hand.MoveTo({520, 500});  // now nearer B: A lets go, B is entered
    scene.Step();
    EXPECT_EQ(a.exits, 1);
    EXPECT_EQ(b.enters, 1);
    EXPECT_EQ(hand.begins, 2);
    EXPECT_EQ(hand.ends, 1);

    // Acceptance is asked on every frame, so B loses the hand as soon as it refuses, and A is
    // entered a second time although it is farther away.
    b.valid = false;  // the nearer one refuses: the next one that accepts is tested
    scene.Step();
    EXPECT_EQ(a.enters, 2);
    EXPECT_FALSE(b.IsColliding(hand));
}

TEST(UITrackedPointInteractable, MovesUseTheDistanceInPlayCanvasUnits) {
    // The same distances in units at two window sizes.
    for (const glm::vec2 screen : {glm::vec2{1920, 1080}, glm::vec2{960, 540}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
        HandsFreeWorld scene(screen);
        // The unit is in screen pixels and canvas positions are in reference pixels, hence the
        // division by scale below. It cancels the window's size, so the hand is placed at the same
        // canvas positions in both rounds.
        const float scale = screen.y / HandsFreeWorld::Height;
        const float unit = scale * HandsFreeWorld::Height / PlayCanvasUnitsPerReferenceHeight;
        EXPECT_NEAR(UITrackedPointInteractable::PixelsPerPlayCanvasUnit(*scene.canvas), unit, 1e-4);
        auto& move = scene.AddElement<RecordingMove>("Move", {500, 400}, {60, 60});
        // Canvas units are reference pixels: the marker sits 8.9 and then 9.1 units away.
        TestMarker& hand = scene.AddMarker({500 + 8.9f * unit / scale, 400});
        scene.Step();
        EXPECT_EQ(move.enters, 1);
        hand.MoveTo({500 + 9.1f * unit / scale, 400});
        scene.Step();
        EXPECT_EQ(move.exits, 1);
        // Moves are not part of the nearest-first choice: a button under the hand is touched as well.
        auto& button = scene.AddElement<RecordingElement>("Button", {500 + 9.1f * unit / scale, 400}, {100, 100});
        // Hand and button are both brought onto the move's centre, so one step has to enter the
        // move and the button together.
        hand.MoveTo({500, 400});
        button.GetNode().GetComponent<Engine::RectTransform>()->anchoredPosition = {500, 400};
        scene.Step();
        EXPECT_EQ(move.enters, 2);
        EXPECT_EQ(button.enters, 1);
    }
}

TEST(UITrackedPointInteractable, IgnoresAMarkerThatWasThereWhenItWasEnabled) {
    HandsFreeWorld scene;
    Engine::Node& panel = scene.AddRect("Panel", {0, 0}, {0, 0});
    // The panel is off before the button is added, so the button first becomes enabled further
    // down, when the hand is already in place.
    panel.SetActive(false);
    auto& button = scene.AddElement<RecordingElement>("Button", {500, 500}, {200, 100}, &panel);
    button.ignoreInitiallyCollidingPoints = true;
    // A panel of no size anchored at the canvas corner makes its children's positions read as
    // canvas coordinates.
    panel.GetComponent<Engine::RectTransform>()->anchorMin = {0, 0};
    panel.GetComponent<Engine::RectTransform>()->anchorMax = {0, 0};
    TestMarker& hand = scene.AddMarker({500, 500});
    scene.Step();
    panel.SetActive(true);
    // The hand rests there for half a second and must still not count: ignoring lasts as long as
    // the touch, not just for the first frame.
    scene.StepFor(0.5);
    EXPECT_EQ(button.enters, 0);
    // Leaving the button is what ends the ignoring, so the return below is an ordinary enter.
    hand.MoveTo({1500, 500});
    scene.Step();
    hand.MoveTo({500, 500});
    scene.Step();
    EXPECT_EQ(button.enters, 1);
}

// A completed hold hides its panel and shows the next one, whose button lies under the same hand.
TEST(UITrackedPointInteractable, TheHandThatPressedDoesNotPressTheNextScreensButton) {
    // Markers are created in the order they are meant to check, with an idle hand before or after
    // the pressing one. The second button must ignore the pressing hand in both orders.
    for (const bool handChecksFirst : {true, false}) {
        SCOPED_TRACE(handChecksFirst ? "pressing hand checks first" : "pressing hand checks last");
        HandsFreeWorld scene;
        Engine::Node& first = scene.AddRect("First", {0, 0}, {0, 0});
        Engine::Node& second = scene.AddRect("Second", {0, 0}, {0, 0});
        auto& press = scene.AddElement<UITrackedPointHoldInteractable>("Press", {500, 500}, {200, 100}, &first);
        auto& next = scene.AddElement<UITrackedPointHoldInteractable>("Next", {500, 500}, {200, 100}, &second);
        for (auto* rect : {first.GetComponent<Engine::RectTransform>(), second.GetComponent<Engine::RectTransform>()})
            rect->anchorMin = rect->anchorMax = {0, 0};
        next.ignoreInitiallyCollidingPoints = true;
        TestMarker* other = handChecksFirst ? nullptr : &scene.AddMarker({1500, 900});
        TestMarker& hand = scene.AddMarker({1500, 100});
        if (handChecksFirst) other = &scene.AddMarker({1500, 900});
        // The next screen was shown before (its button has started), then hidden.
        scene.Step();
        second.SetActive(false);
        hand.MoveTo({500, 500});
        // The handler runs during the pressing hand's own check, so the panels are exchanged in
        // the middle of a frame and the next button appears right under that hand.
        press.OnHoldComplete.AddListener([&] {
            first.SetActive(false);
            second.SetActive(true);
        });
        int nextStarted = 0;
        next.OnHoldStarted.AddListener([&] { ++nextStarted; });
        // The press completes shortly after 1 s, which leaves nearly half a second with the hand
        // lying on the new button. A hold wrongly started there would show in nextStarted.
        scene.StepFor(1.5);
        EXPECT_FALSE(first.ActiveSelf());
        EXPECT_EQ(nextStarted, 0);
        EXPECT_FALSE(next.IsHeld());
        (void)other;
    }
}

// Turned by 45 degrees, the 200 x 100 button has a bounding box reaching about 106 from its
// centre. The hand at y 590 is inside that box but above the unrotated top edge at 550, so it must
// not count.
TEST(UITrackedPointInteractable, RollIsLeftOutOfTheTest) {
    HandsFreeWorld scene;
    auto& button = scene.AddElement<RecordingElement>("Button", {500, 500}, {200, 100});
    button.stayMargin = 0;
    button.GetNode().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    // Inside the rotated button's bounding box, outside the unrotated button.
    TestMarker& hand = scene.AddMarker({500, 590}, {10, 10});
    scene.Step();
    EXPECT_EQ(button.enters, 0);
    hand.MoveTo({595, 545});  // inside the unrotated button's corner, outside the rotated one
    scene.Step();
    EXPECT_EQ(button.enters, 1);
    // The test did not leave the rotation changed.
    EXPECT_NEAR(glm::degrees(glm::roll(button.GetNode().LocalRotation())), 45.0f, 1e-3);
}

// A negative x scale swaps the marker's left and right corners, and an overlap test that took them
// as they come would see a negative width. At x 615 the marker reaches from 595 to 635 and
// overlaps the button by 5; at 625 it starts at 605 and misses.
TEST(UITrackedPointInteractable, AMirroredMarkerOverlapsAsUsual) {
    HandsFreeWorld scene;
    auto& button = scene.AddElement<RecordingElement>("Button", {500, 500}, {200, 100});
    // The gap in the second position is only 5, so the default margin of 8 would keep the touch
    // and hide the exit.
    button.stayMargin = 0;
    TestMarker& hand = scene.AddMarker({615, 500}, {40, 40});
    hand.GetNode().SetLocalScale({-1, 1, 1});
    scene.Step();
    EXPECT_EQ(button.enters, 1);
    hand.MoveTo({625, 500});
    scene.Step();
    EXPECT_EQ(button.exits, 1);
}

// A holder whose node is switched off keeps the button for a while, so a brief loss of tracking
// does not break a hold. The two rows enclose the limit: 0.2 s keeps it, 0.5 s cancels it once.
TEST(UITrackedPointInteractable, AMarkerHiddenForLongLetsGo) {
    struct Row {
        const char* name;
        double hidden;
        bool stillHeld;
    };
    for (const Row row : {Row{"short gap keeps the hold", 0.2, true}, Row{"long gap lets go", 0.5, false}}) {
        SCOPED_TRACE(row.name);
        HandsFreeWorld scene;
        auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
        TestMarker& hand = scene.AddMarker({500, 500});
        int cancelled = 0;
        button.OnHoldCancelled.AddListener([&] { ++cancelled; });
        scene.StepFor(0.5);
        ASSERT_TRUE(button.IsHeld());
        hand.GetNode().SetActive(false);
        scene.StepFor(row.hidden);
        EXPECT_EQ(button.IsHeld(), row.stillHeld);
        EXPECT_EQ(cancelled, row.stillHeld ? 0 : 1);
        // Another player's hand can now take the button.
        TestMarker& other = scene.AddMarker({500, 500});
        scene.Step();
        // After a short gap the hidden hand still blocks the newcomer, although the newcomer is
        // the only visible one on the button. After a long gap one step is enough for the other
        // hand to take it.
        EXPECT_EQ(button.CurrentPoint(), row.stillHeld ? static_cast<TrackedPointMarker*>(&hand) : &other);
    }
}

TEST(UITrackedPointInteractable, ADestroyedHolderEndsTheHold) {
    HandsFreeWorld scene;
    auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
    TestMarker& hand = scene.AddMarker({500, 500});
    scene.StepFor(0.3);
    ASSERT_TRUE(button.IsHeld());
    // A destroyed marker cannot report that it has left, so the button has to notice by itself,
    // end the hold and drop the marker's entry.
    scene.world->Destroy(hand.GetNode());
    scene.Step();
    scene.Step();
    EXPECT_FALSE(button.IsHeld());
    EXPECT_TRUE(button.collidingPoints.empty());
}

// Handlers that destroy, hide and show elements while a marker's walk is under way (run under ASan).
TEST(UITrackedPointInteractable, RegistriesChangedInTheMiddleOfAWalk) {
    HandsFreeWorld scene;
    // The four ordinary elements all lie under or near the hand, with First centred on it. First
    // is therefore the nearest choice both before and after the registry changes.
    auto& first = scene.AddElement<RecordingElement>("First", {500, 500}, {200, 100});
    auto& doomed = scene.AddElement<RecordingElement>("Doomed", {520, 500}, {200, 100});
    auto& hidden = scene.AddElement<RecordingElement>("Hidden", {540, 500}, {200, 100});
    auto& shown = scene.AddElement<RecordingElement>("Shown", {560, 500}, {200, 100});
    auto& move = scene.AddElement<RecordingMove>("Move", {500, 500}, {50, 50});
    shown.GetNode().SetActive(false);
    UITrackedPointInteractable* lateMove = nullptr;
    // A move's enter (early in the walk) tears the registries apart.
    struct Wrecker : RecordingMove {
        std::function<void()> onEnter;
        void OnValidPointEnter(TrackedPointMarker& point) override {
            RecordingMove::OnValidPointEnter(point);
            if (onEnter) onEnter();
        }
    };
    auto& wrecker = scene.AddElement<Wrecker>("Wrecker", {500, 500}, {50, 50});
    wrecker.onEnter = [&] {
        // Immediate destruction frees the element while the walk may still have it on its list, so
        // the walk must check that an element is alive before using it.
        scene.world->DestroyImmediate(doomed.GetNode());
        hidden.GetNode().SetActive(false);
        shown.GetNode().SetActive(true);
        // Adding an element makes the registry grow during the walk, which would break a loop
        // running directly over it.
        lateMove = &scene.AddElement<RecordingMove>("Late", {500, 500}, {50, 50});
    };
    TestMarker& hand = scene.AddMarker({500, 500});
    scene.Step();
    EXPECT_EQ(move.enters, 1);
    EXPECT_EQ(first.enters, 1);
    EXPECT_EQ(hidden.enters, 0);
    EXPECT_EQ(shown.enters, 0);  // not in this walk's snapshot
    EXPECT_EQ(hand.begins, 3);   // move, wrecker, first
    // The next walk starts from the changed registry and enters the late move, the fourth begin.
    // Shown is now available too, but its centre is 60 away, so First remains the nearest.
    scene.Step();
    ASSERT_NE(lateMove, nullptr);
    EXPECT_EQ(static_cast<RecordingMove*>(lateMove)->enters, 1);
    EXPECT_EQ(hand.begins, 4);
}

}  // namespace
}  // namespace Kinetra::UI::PointTracking

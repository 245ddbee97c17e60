// How a dancer's limbs follow their targets (eased travel within reach, back to rest), and the
// hand-over between the main thread and the capture thread.
#include "testing/simulation/dancer.h"

#include <atomic>
#include <cmath>
#include <thread>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "testing/simulation/body_proportions.h"
#include "testing/simulation/simulated_camera.h"

namespace Kinetra::Testing::Simulation {
namespace {

Pose Rest() { return PoseFromAngles({{320.0f, 450.0f}, 330.0f}); }

TEST(ApplyDancerTargets, TravelsEasedHoldsAndReturnsToRest) {
    const Pose rest = Rest();
    const glm::vec2 restHand = rest[Joint::LeftWrist];
    const glm::vec2 spot = rest[Joint::LeftShoulder] + glm::vec2{80.0f, -20.0f};  // within reach
    DancerTargets targets{{{Limb::LeftArm, spot, 1.0, 3.0}}};
    const double travel = std::max(MinimumTravelSeconds, glm::length(spot - restHand) / (MaximumLimbSpeed * 330.0));

    struct Moment {
        const char* name;
        double seconds;
        glm::vec2 expected;
    };
    const Moment moments[] = {
        {"before the target begins", 0.5, restHand},
        {"arrived after the travel", 1.0 + travel + 0.01, spot},
        {"held until it ends", 2.9, spot},
        {"back at rest after the way back", 3.0 + travel + 0.01, restHand},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        Pose pose = rest;
        ApplyDancerTargets(pose, targets, moment.seconds);
        EXPECT_NEAR(glm::distance(pose[Joint::LeftWrist], moment.expected), 0.0f, 0.5f);
        EXPECT_EQ(pose[Joint::RightWrist], rest[Joint::RightWrist]);  // no target: keyframed pose
    }

    // Half-way through the travel the hand is between, not jumping; the speed stays under the cap.
    Pose earlier = rest;
    Pose later = rest;
    ApplyDancerTargets(earlier, targets, 1.0 + travel * 0.5);
    ApplyDancerTargets(later, targets, 1.0 + travel * 0.5 + 1.0 / 60.0);
    const float step = glm::distance(earlier[Joint::LeftWrist], later[Joint::LeftWrist]);
    EXPECT_GT(step, 0.0f);
    // Smoothstep peaks at 1.5 times the mean speed.
    EXPECT_LE(step, 1.5f * MaximumLimbSpeed * 330.0f / 60.0f + 0.5f);
}

// A swipe: onto the start, a settle there, then along the stroke's corners to its end, held there.
TEST(DancerLimbEnd, AStrokeWaitsOnItsStartThenDrawsThePolylineAndHoldsItsEnd) {
    const glm::vec2 start{300.0f, 300.0f};
    DancerTarget target;
    target.limb = Limb::RightArm;
    target.point = {300.0f, 200.0f};
    target.from = 1.0;
    target.until = 10.0;
    target.stroke = {{400.0f, 200.0f}, {400.0f, 100.0f}};
    target.strokeFrom = 2.0;  // the swipe turned alive
    target.strokeSeconds = 1.0;
    const float stature = 330.0f;
    struct Moment {
        const char* name;
        double seconds;
        glm::vec2 expected;
    };
    const Moment moments[] = {
        {"arrived on the start, waiting for the swipe", 1.9, target.point},
        {"half-way along: the corner", 2.5, {400.0f, 200.0f}},
        {"the end, held", 3.1, {400.0f, 100.0f}},
        {"still held until the move ends", 9.9, {400.0f, 100.0f}},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        EXPECT_NEAR(glm::distance(DancerLimbEnd(target, start, moment.seconds, stature), moment.expected), 0.0f, 0.5f);
    }
    // On the way the limb end keeps to the polyline.
    for (double seconds = 2.05; seconds < 3.0; seconds += 0.1) {
        const glm::vec2 at = DancerLimbEnd(target, start, seconds, stature);
        const bool onFirst = std::abs(at.y - 200.0f) < 0.5f && at.x >= 299.5f && at.x <= 400.5f;
        const bool onSecond = std::abs(at.x - 400.0f) < 0.5f && at.y >= 99.5f && at.y <= 200.5f;
        EXPECT_TRUE(onFirst || onSecond) << seconds;
    }
    // A stroke asked for before the limb has arrived starts only after arrival and a settle.
    target.strokeFrom = 0.0;
    const double travel = std::max(MinimumTravelSeconds, 100.0 / (MaximumLimbSpeed * stature));
    EXPECT_NEAR(glm::distance(DancerLimbEnd(target, start, 1.0 + travel + StrokeSettleSeconds * 0.5, stature), target.point), 0.0f, 0.5f);
}

// A grid that moved: the whole figure walks after it at a walking pace and stays there; a second walk
// sets off from where the first had got to.
TEST(ApplyDancerTargets, TheFigureWalksSidewaysAfterItsGrid) {
    const Pose rest = Rest();
    const float walk = static_cast<float>(std::max(MinimumWalkSeconds, 200.0 / (WalkingSpeed * 330.0)));
    DancerTargets targets;
    targets.steps = {{1.0, {}, {200.0f}}};
    struct Moment {
        const char* name;
        double seconds;
        float offset;
    };
    const Moment moments[] = {{"before the walk", 0.9, 0.0f}, {"half-way", 1.0 + walk * 0.5, 100.0f}, {"there, and staying", 1.0 + walk + 5.0, 200.0f}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        Pose pose = rest;
        ApplyDancerTargets(pose, targets, moment.seconds);
        EXPECT_NEAR(pose[Joint::Nose].x - rest[Joint::Nose].x, moment.offset, 0.5f);
        EXPECT_NEAR(pose[Joint::LeftAnkle].x - rest[Joint::LeftAnkle].x, moment.offset, 0.5f);
        EXPECT_NEAR(pose.placement.floor.x - rest.placement.floor.x, moment.offset, 0.5f);
    }
    // Turned back half-way: from where it was, without a jump.
    const double turn = 1.0 + walk * 0.5;
    targets.steps.push_back({turn, DancerStanceAt(targets.steps, turn, 330.0f), {}});
    EXPECT_NEAR(DancerStanceAt(targets.steps, turn, 330.0f).x, 100.0f, 0.5f);
    EXPECT_NEAR(DancerStanceAt(targets.steps, turn + 10.0, 330.0f).x, 0.0f, 0.5f);
    // A limb target is in image space: reached from where the figure now stands.
    DancerTargets reaching;
    reaching.steps = {{1.0, {}, {200.0f}}};
    reaching.targets = {{Limb::LeftArm, rest[Joint::LeftShoulder] + glm::vec2{280.0f, -20.0f}, 0.0, 100.0}};
    Pose pose = rest;
    ApplyDancerTargets(pose, reaching, 1.0 + walk + 1.0);  // out of reach from where it stood before
    EXPECT_NEAR(glm::distance(pose[Joint::LeftWrist], reaching.targets[0].point), 0.0f, 0.5f);
}

// Nearer the camera (into a calibration outline): the figure grows about its floor point, which moves
// down, and its limbs reach by the grown proportions.
TEST(ApplyDancerTargets, TheFigureWalksNearerAndGrows) {
    const Pose rest = Rest();
    DancerTargets targets;
    targets.steps = {{0.0, {}, {10.0f, 30.0f, 1.2f}}};
    const double there = DancerWalkSeconds(targets.steps[0], 330.0f) + 1.0;
    Pose pose = rest;
    ApplyDancerTargets(pose, targets, there);
    EXPECT_NEAR(pose.placement.stature, 396.0f, 0.01f);
    EXPECT_NEAR(pose.placement.floor.x, rest.placement.floor.x + 10.0f, 0.01f);
    EXPECT_NEAR(pose.placement.floor.y, rest.placement.floor.y + 30.0f, 0.01f);
    EXPECT_NEAR(pose.placement.floor.y - pose[Joint::Nose].y, 1.2f * (rest.placement.floor.y - rest[Joint::Nose].y), 0.01f);
    // The arm now reaches 1.2 times as far.
    targets.targets = {{Limb::LeftArm, {639.0f, 0.0f}, there, there + 10.0}};
    pose = rest;
    ApplyDancerTargets(pose, targets, there + 5.0);
    const float reach = 396.0f * (BodyProportions::UpperArmLength + BodyProportions::ForearmLength);
    EXPECT_NEAR(glm::distance(pose[Joint::LeftWrist], pose[Joint::LeftShoulder]), reach, 0.5f);
}

TEST(ApplyDancerTargets, AMoveOutOfReachStretchesTowardsItWithoutBreakingTheArm) {
    Pose pose = Rest();
    const glm::vec2 shoulder = pose[Joint::LeftShoulder];
    ApplyDancerTargets(pose, DancerTargets{{{Limb::LeftArm, {639.0f, 0.0f}, 0.0, 10.0}}}, 5.0);
    const float reach = 330.0f * (BodyProportions::UpperArmLength + BodyProportions::ForearmLength);
    EXPECT_NEAR(glm::distance(pose[Joint::LeftWrist], shoulder), reach, 0.5f);
    EXPECT_NEAR(glm::distance(pose[Joint::LeftElbow], shoulder), 330.0f * BodyProportions::UpperArmLength, 0.5f);
}

TEST(DancerBoard, ACameraScriptWithADancerAnnouncesItAndNeverEnds) {
    Script script;
    script.frameRate = 60.0;
    script.people.push_back({});
    script.people[0].dancer = DancerSettings{2, DancerSkill::WrongLimb, 0.0, 0.0, 3};
    SimulatedCameraReader reader(script);
    const auto dancers = DancerBoard::Dancers();
    ASSERT_EQ(dancers.size(), 1u);
    EXPECT_EQ(dancers[0].personIndex, 0);
    EXPECT_EQ(dancers[0].settings.player, 2);
    EXPECT_EQ(dancers[0].settings.skill, DancerSkill::WrongLimb);
    Engine::CameraFrame frame;
    for (int index = 0; index < 5; ++index) ASSERT_EQ(reader.ReadFrame(frame), Engine::CameraFrameReader::ReadResult::Frame);
    DancerBoard::Clear();
}

// The main thread publishes while a capture thread draws: run under ThreadSanitizer.
TEST(DancerBoard, HandsTargetsToTheCaptureThreadUnderItsLock) {
    Script script;
    script.width = 160;
    script.height = 120;
    script.frameRate = 60.0;
    script.people.push_back({});
    script.people[0].dancer = DancerSettings{};
    SimulatedCameraReader reader(script);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread capture([&] {
        Engine::CameraFrame frame;
        while (!stop.load()) {
            reader.ReadFrame(frame);
            frames.fetch_add(1);
        }
    });
    for (int step = 0; step < 200; ++step) {
        const float x = 60.0f + static_cast<float>(step % 40);
        DancerBoard::Publish(0, std::make_shared<const DancerTargets>(DancerTargets{{{Limb::RightArm, {x, 40.0f}, 0.0, 1e9}}}));
    }
    while (frames.load() < 10) std::this_thread::yield();
    stop = true;
    capture.join();
    EXPECT_NE(DancerBoard::Targets(0), nullptr);
    DancerBoard::Clear();
    EXPECT_EQ(DancerBoard::Targets(0), nullptr);
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation

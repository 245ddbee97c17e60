// Conversion of model people into skeletons: letterbox undo, hand extension, matching, smoothing.
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"

namespace {

using Engine::Pose::DetectedPose;
using Engine::Pose::Keypoint;
using Kinetra::Core::BodyTracking::BodyPointType;
using Kinetra::Core::BodyTracking::PoseSkeletonConversion;
using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::BodyTracking::TrackedSkeletalPoints;

// Wrist and elbow coincide here, so extending the hand adds nothing and every point of the
// converted skeleton should land on the same spot.
DetectedPose PoseWithEveryKeypointAt(float x, float y, float score = 0.9f) {
    DetectedPose pose;
    for (auto& keypoint : pose.keypoints) keypoint = {x, y, score};
    return pose;
}

// A skeleton whose upper body sits at x (what matching looks at).
TrackedSkeletalPoints SkeletonAt(float x, float y = 0.5f) {
    // With all points in one place, the position does not depend on which of them matching uses or
    // how it averages them.
    TrackedSkeletalPoints::PointArray points{};
    for (auto& point : points) point = {x, y, 0.8f};
    return TrackedSkeletalPoints(points);
}

TEST(PoseConversion, UndoesTheLetterboxOfLandscapeAndPortraitImages) {
    struct Case {
        int width, height;
        float modelX, modelY;
        float imageX, imageY;
    };
    // The model sees a square in which the longer side fills the full width or height. For 640 x
    // 480 the picture covers 0.75 of the height with 0.125 of padding at each end, so y becomes
    // (0.125 - 0.125) / 0.75 = 0 at the top and (0.875 - 0.125) / 0.75 = 1 at the bottom. Portrait
    // images do the same with x.
    const Case cases[] = {
        {640, 480, 0.5f, 0.125f, 0.5f, 0.0f},    // top edge of a landscape image
        {640, 480, 0.5f, 0.875f, 0.5f, 1.0f},    // bottom edge
        {640, 480, 0.25f, 0.5f, 0.25f, 0.5f},    // x is not padded in landscape
        {480, 640, 0.125f, 0.5f, 0.0f, 0.5f},    // left edge of a portrait image
        {480, 640, 0.875f, 0.25f, 1.0f, 0.25f},  // right edge; y is not padded in portrait
        {256, 256, 0.3f, 0.7f, 0.3f, 0.7f},      // square: unchanged
    };
    for (const Case& c : cases) {
        const DetectedPose pose = PoseWithEveryKeypointAt(c.modelX, c.modelY);
        // The braces form a span over a single pose, which avoids building an array for it.
        const SkeletonArray skeletons = PoseSkeletonConversion::ConvertPoses({&pose, 1}, c.width, c.height);
        ASSERT_EQ(skeletons.size(), 1u);
        const glm::vec3 head = skeletons[0].GetPoint(BodyPointType::Head);
        EXPECT_NEAR(head.x, c.imageX, 1e-6f) << c.width << "x" << c.height;
        EXPECT_NEAR(head.y, c.imageY, 1e-6f) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(head.z, 0.9f);
    }
}

TEST(PoseConversion, MapsKeypointsAndExtendsHandsButNotFeet) {
    DetectedPose pose;
    // Each keypoint gets an x of its own, 0.01 times its index, so a point taken from the wrong
    // keypoint is noticed. The arms and the left leg are then overwritten with values that are
    // easy to calculate with.
    for (std::size_t index = 0; index < pose.keypoints.size(); ++index)
        pose.keypoints[index] = {0.01f * static_cast<float>(index), 0.3f, 0.5f};
    pose.keypoints[static_cast<std::size_t>(Keypoint::LeftWrist)] = {0.5f, 0.5f, 0.9f};
    pose.keypoints[static_cast<std::size_t>(Keypoint::LeftElbow)] = {0.4f, 0.5f, 0.8f};
    pose.keypoints[static_cast<std::size_t>(Keypoint::RightWrist)] = {0.2f, 0.6f, 0.7f};
    pose.keypoints[static_cast<std::size_t>(Keypoint::RightElbow)] = {0.2f, 0.4f, 0.9f};
    pose.keypoints[static_cast<std::size_t>(Keypoint::LeftAnkle)] = {0.3f, 0.9f, 0.6f};
    pose.keypoints[static_cast<std::size_t>(Keypoint::LeftKnee)] = {0.3f, 0.7f, 0.6f};

    // A square image has no padding, so the coordinates below can be compared without undoing a
    // letterbox.
    const TrackedSkeletalPoints skeleton = PoseSkeletonConversion::ConvertPoses({&pose, 1}, 100, 100).at(0);
    const glm::vec3 leftHand = skeleton.GetPoint(BodyPointType::LeftHand);
    // The hand lies a quarter of the forearm beyond the wrist: 0.5 + 0.25 * (0.5 - 0.4) = 0.525.
    // Confidence follows the same rule: 0.9 + 0.25 * (0.9 - 0.8) = 0.925.
    EXPECT_NEAR(leftHand.x, 0.525f, 1e-6f);
    EXPECT_NEAR(leftHand.y, 0.5f, 1e-6f);
    EXPECT_NEAR(leftHand.z, 0.925f, 1e-6f);  // the confidence is extended as well
    const glm::vec3 rightHand = skeleton.GetPoint(BodyPointType::RightHand);
    EXPECT_NEAR(rightHand.y, 0.65f, 1e-6f);
    // Extending can lower the confidence as well: the wrist has 0.7 and the elbow 0.9, so 0.7 -
    // 0.25 * 0.2 = 0.65.
    EXPECT_NEAR(rightHand.z, 0.65f, 1e-6f);
    // The foot is exactly the ankle. Extended like a hand, its y would be 0.9 + 0.25 * (0.9 - 0.7)
    // = 0.95.
    EXPECT_EQ(skeleton.GetPoint(BodyPointType::LeftFoot), glm::vec3(0.3f, 0.9f, 0.6f));

    // Every other point comes from its own keypoint (eyes and ears unused).
    const std::pair<BodyPointType, Keypoint> mapped[] = {
        {BodyPointType::Head, Keypoint::Nose},           {BodyPointType::LeftShoulder, Keypoint::LeftShoulder},
        {BodyPointType::RightShoulder, Keypoint::RightShoulder}, {BodyPointType::LeftHip, Keypoint::LeftHip},
        {BodyPointType::RightHip, Keypoint::RightHip},   {BodyPointType::RightKnee, Keypoint::RightKnee},
        {BodyPointType::RightFoot, Keypoint::RightAnkle},
    };
    for (const auto& [body, keypoint] : mapped)
        EXPECT_FLOAT_EQ(skeleton.GetPoint(body).x, pose[keypoint].x) << static_cast<int>(body);
}

TEST(PoseConversion, RejectsPointTypesOutsideTheThirteen) {
    try {
        // The thirteen valid types are numbered 0 to 12, so 13 is the first value outside. The
        // error has to name the number, as there is no type name to print.
        PoseSkeletonConversion::KeypointFor(static_cast<BodyPointType>(13));
        FAIL() << "no error";
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No pose conversion defined for 13");
    }
}

TEST(PoseConversion, MatchingKeepsEachPersonAtTheirPreviousPosition) {
    struct Case {
        const char* name;
        std::vector<float> previous;
        std::vector<float> next;
        std::vector<float> expected;
    };
    // Earlier positions choose first, each taking the nearest skeleton still free. With previous
    // {0.5} and next {0.9, 0.52, 0.1}, place 0 takes 0.52 and the rest follow in input order. When
    // one person is left at 0.79, place 0 takes them although 0.8 was closer, so the array has no
    // gaps. In the ties both candidates are 0.25 away, and a later one wins only if it is strictly
    // nearer.
    const Case cases[] = {
        {"swapped order", {0.2f, 0.8f}, {0.78f, 0.21f}, {0.21f, 0.78f}},
        {"one left: earlier positions fill first", {0.2f, 0.8f}, {0.79f}, {0.79f}},
        {"newcomers append in their order", {0.5f}, {0.9f, 0.52f, 0.1f}, {0.52f, 0.9f, 0.1f}},
        {"first of equals wins", {0.5f}, {0.25f, 0.75f}, {0.25f, 0.75f}},
        {"first of equals wins, reversed", {0.5f}, {0.75f, 0.25f}, {0.75f, 0.25f}},
        {"nobody new", {0.5f}, {}, {}},
    };
    for (const Case& c : cases) {
        SkeletonArray previous, next;
        for (const float x : c.previous) previous.push_back(SkeletonAt(x));
        for (const float x : c.next) next.push_back(SkeletonAt(x));
        const SkeletonArray matched = PoseSkeletonConversion::MatchSkeletonsAcrossFrames(previous, next);
        ASSERT_EQ(matched.size(), c.expected.size()) << c.name;
        for (std::size_t index = 0; index < matched.size(); ++index)
            EXPECT_FLOAT_EQ(matched[index].GetPoint(BodyPointType::Head).x, c.expected[index]) << c.name;
    }
}

TEST(PoseConversion, SmoothingMovesTowardsThePreviousPointButKeepsConfidence) {
    struct Case {
        float smoothing;
        float expectedX;
    };
    // The previous point gets half the smoothing value as its weight. From 0.2 to 0.6, smoothing 1
    // gives 0.6 - 0.5 * 0.4 = 0.4, smoothing 0.5 gives 0.5, and 0 keeps the new 0.6.
    for (const Case c : {Case{1.0f, 0.4f}, Case{0.0f, 0.6f}, Case{0.5f, 0.5f}}) {
        SkeletonArray previous{SkeletonAt(0.2f)};
        SkeletonArray next{SkeletonAt(0.6f), SkeletonAt(0.9f)};
        // The head gets a confidence different from the 0.8 of the previous skeleton. If it were
        // blended like the position, it would come out as 0.55 at full smoothing instead of 0.3.
        next[0].SetPoint(BodyPointType::Head, {0.6f, 0.5f, 0.3f});
        const SkeletonArray tracked = PoseSkeletonConversion::Track(&previous, next, c.smoothing);
        ASSERT_EQ(tracked.size(), 2u);
        EXPECT_NEAR(tracked[0].GetPoint(BodyPointType::LeftKnee).x, c.expectedX, 1e-6f) << c.smoothing;
        EXPECT_FLOAT_EQ(tracked[0].GetPoint(BodyPointType::Head).z, 0.3f);
        // Beyond the previous count nothing is smoothed.
        EXPECT_FLOAT_EQ(tracked[1].GetPoint(BodyPointType::Head).x, 0.9f);
    }
}

TEST(PoseConversion, TrackReportsWhereEachInputEnded) {
    SkeletonArray previous{SkeletonAt(0.2f), SkeletonAt(0.8f)};
    std::vector<int> order;
    PoseSkeletonConversion::Track(&previous, {SkeletonAt(0.8f), SkeletonAt(0.5f), SkeletonAt(0.2f)}, 0.0f, &order);
    // The index is the place in the result and the value is the input that landed there. Place 0,
    // previously at 0.2, took input 2; place 1, at 0.8, took input 0; input 1 was left over and
    // appended.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    // A null previous array means there is no earlier frame, so the input order stands. The vector
    // still holds three entries from the call above and has to be replaced, not extended.
    PoseSkeletonConversion::Track(nullptr, {SkeletonAt(0.8f), SkeletonAt(0.5f)}, 0.0f, &order);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

}  // namespace

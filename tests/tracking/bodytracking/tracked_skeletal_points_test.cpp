/*
 * Checks the arithmetic of a single tracked skeleton and the hand-over of whole skeleton arrays
 * from a provider to its readers. NumberedSkeleton gives each point its own position, so a
 * mixed-up index shows, while AllAt puts all points in one place, so averages are known in
 * advance. The last two tests add a TestProvider to a world and read arrays back by pointer, first
 * on one thread, then with a worker storing while the main thread reads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/errors.h"
#include "engine/world.h"
#include "tracking/bodytracking/base_skeletal_point_provider.h"
#include "tracking/bodytracking/point_type_converter.h"
#include "tracking/bodytracking/skeleton_array.h"
#include "tracking/bodytracking/tracked_point_data.h"
#include "tracking/bodytracking/tracked_skeletal_points.h"

namespace {

using namespace Kinetra::Core::BodyTracking;

// Point i at (i / 100, i / 50, confidence i / 13): every point distinct.
TrackedSkeletalPoints NumberedSkeleton() {
    TrackedSkeletalPoints skeleton;
    // The cast needs the body points to be numbered from 0 without gaps. Point 0 lands on the
    // origin, which the delta test below uses for the head.
    for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index)
        skeleton.SetPoint(static_cast<BodyPointType>(index),
                          glm::vec3(static_cast<float>(index) / 100.0f, static_cast<float>(index) / 50.0f,
                                    static_cast<float>(index) / 13.0f));
    return skeleton;
}

TrackedSkeletalPoints AllAt(float x, float y, float z = 1.0f) {
    TrackedSkeletalPoints skeleton;
    for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index)
        skeleton.SetPoint(static_cast<BodyPointType>(index), glm::vec3(x, y, z));
    return skeleton;
}

TEST(PointTypes, LimbEndsMapToTheirBodyPointsAndJoints) {
    struct Case {
        UIPointType limb;
        BodyPointType end;
        BodyPointType joint;
    };
    for (const auto& [limb, end, joint] : {Case{UIPointType::LeftHand, BodyPointType::LeftHand, BodyPointType::LeftElbow},
                                           Case{UIPointType::RightHand, BodyPointType::RightHand, BodyPointType::RightElbow},
                                           Case{UIPointType::LeftFoot, BodyPointType::LeftFoot, BodyPointType::LeftKnee},
                                           Case{UIPointType::RightFoot, BodyPointType::RightFoot, BodyPointType::RightKnee}}) {
        EXPECT_EQ(PointTypeConverter::UIToBodyPoint(limb), end);
        EXPECT_EQ(TrackedSkeletalPoints::GetSupportingJointPointType(limb), joint);
    }
}

TEST(PointTypes, UnknownLimbEndsRaiseNotImplementedWithTheirMessages) {
    // The limb ends are numbered 0 to 3, so 7 and -1 name none of them. The number itself must
    // appear in the message.
    const auto bad = static_cast<UIPointType>(7);
    try {
        PointTypeConverter::UIToBodyPoint(bad);
        // Reached only if the call returns normally. An exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "no error raised";
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No type conversion defined for 7");
    }
    try {
        TrackedSkeletalPoints::GetSupportingJointPointType(static_cast<UIPointType>(-1));
        FAIL() << "no error raised";
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No support bone defined for -1");
    }
    EXPECT_THROW(TrackedSkeletalPoints().GetPoint(bad), Engine::NotImplementedError);
}

TEST(TrackedSkeletalPoints, NewSkeletonIsAllZero) {
    const TrackedSkeletalPoints skeleton;
    for (const auto& point : skeleton.Points()) EXPECT_EQ(point, glm::vec3(0.0f));
    EXPECT_EQ(skeleton.GetAveragePos(true), glm::vec2(0.0f));
}

TEST(TrackedSkeletalPoints, UIPointsAreHandsThenFeetInLimbOrder) {
    const auto skeleton = NumberedSkeleton();
    const auto points = skeleton.GetUIPoints();
    const BodyPointType expected[] = {BodyPointType::LeftHand, BodyPointType::RightHand, BodyPointType::LeftFoot,
                                      BodyPointType::RightFoot};
    // A limb end's number is also its place in GetUIPoints, so the order of the array and the
    // order of the enum have to change together.
    for (std::size_t index = 0; index < points.size(); ++index) {
        EXPECT_EQ(points[index], skeleton.GetPoint(expected[index])) << index;
        EXPECT_EQ(skeleton.GetPoint(static_cast<UIPointType>(index)), points[index]) << index;
    }
}

TEST(TrackedSkeletalPoints, SetPointByLimbEndWritesTheBodyPoint) {
    TrackedSkeletalPoints skeleton;
    skeleton.SetPoint(UIPointType::RightFoot, glm::vec3(0.3f, 0.9f, 0.7f));
    EXPECT_EQ(skeleton.GetPoint(BodyPointType::RightFoot), glm::vec3(0.3f, 0.9f, 0.7f));
}

TEST(TrackedSkeletalPoints, AveragePositionIsCachedUntilRefreshed) {
    auto skeleton = AllAt(0.25f, 0.75f);
    EXPECT_EQ(skeleton.GetAveragePos(true), glm::vec2(0.25f, 0.75f));
    // One of 13 points moves by 1.3, which shifts the average x by 1.3 / 13 = 0.1, from 0.25 to
    // 0.35. SetPoint leaves the cached average alone, so the next cached read still gives 0.25.
    skeleton.SetPoint(BodyPointType::Head, glm::vec3(0.25f + 1.3f, 0.75f, 1.0f));
    EXPECT_EQ(skeleton.GetAveragePos(true), glm::vec2(0.25f, 0.75f));
    // Passing false recomputes the average and also stores it, which the cached read two lines
    // down shows.
    const glm::vec2 fresh = skeleton.GetAveragePos(false);
    EXPECT_NEAR(fresh.x, 0.35f, 1e-6f);
    EXPECT_EQ(skeleton.GetAveragePos(true), fresh);
}

TEST(TrackedSkeletalPoints, CompareToOrdersByFreshAverageXAndIsNeverZero) {
    const auto left = AllAt(0.2f, 0.5f);
    auto right = AllAt(0.8f, 0.5f);
    EXPECT_EQ(left.CompareTo(right), -1);
    EXPECT_EQ(right.CompareTo(left), 1);
    // Same x as left but another y: y plays no part, and a tie gives 1 from both sides. A result
    // of 1 therefore means "not smaller", not "greater".
    const auto same = AllAt(0.2f, 0.9f);
    EXPECT_EQ(left.CompareTo(same), 1);
    EXPECT_EQ(same.CompareTo(left), 1);
    // A stale cache does not decide: the average is recomputed.
    right.GetAveragePos(false);
    right = AllAt(0.1f, 0.5f);
    EXPECT_EQ(right.CompareTo(left), -1);
}

TEST(TrackedSkeletalPoints, AveragePerPointDeltaLooksAtTheFirstFourPointsOnly) {
    const auto base = NumberedSkeleton();
    auto feetMoved = base;
    // Both feet and the right hand lie outside the first four points, so even large moves of them
    // leave the delta at exactly 0.
    feetMoved.SetPoint(BodyPointType::LeftFoot, glm::vec3(0.9f, 0.9f, 1.0f));
    feetMoved.SetPoint(BodyPointType::RightFoot, glm::vec3(0.1f, 0.1f, 1.0f));
    feetMoved.SetPoint(BodyPointType::RightHand, glm::vec3(0.5f, 0.1f, 1.0f));
    EXPECT_EQ(base.GetAveragePerPointDelta(feetMoved, false), 0.0f);

    auto headMoved = base;
    headMoved.SetPoint(BodyPointType::Head, glm::vec3(0.3f, 0.4f, 0.0f));  // 0.5 from (0, 0)
    // The depth change of 0.5 must not count. Only the 0.1 in x does, which makes the sum 0.5 +
    // 0.1 and the average over four points 0.15.
    headMoved.SetPoint(BodyPointType::LeftHand, base.GetPoint(BodyPointType::LeftHand) + glm::vec3(0.1f, 0.0f, 0.5f));
    EXPECT_NEAR(base.GetAveragePerPointDelta(headMoved, false), (0.5f + 0.1f) / 4.0f, 1e-6f);
    // With true the squared distances are averaged: (0.25 + 0.01) / 4 = 0.065. This is not the
    // square of the plain average, so a threshold has to match the mode.
    EXPECT_NEAR(base.GetAveragePerPointDelta(headMoved, true), (0.25f + 0.01f) / 4.0f, 1e-6f);
}

TEST(TrackedSkeletalPoints, LerpClampsItsFactorAndKeepsOwnConfidence) {
    struct Case {
        float factor;
        float expectedX;
    };
    // from at x 0.2, this at x 0.6.
    for (const auto& [factor, expectedX] : {Case{1.5f, 0.6f}, Case{1.0f, 0.6f}, Case{0.5f, 0.4f}, Case{0.0f, 0.2f},
                                            Case{-0.2f, 0.2f}}) {
        const auto from = AllAt(0.2f, 0.1f, 0.3f);
        auto skeleton = AllAt(0.6f, 0.5f, 0.9f);
        // Fills the cache before the blend, so the last check can tell a kept average from a
        // recomputed one.
        const glm::vec2 cached = skeleton.GetAveragePos(false);
        skeleton.Lerp(from, factor);
        for (const auto& point : skeleton.Points()) {
            EXPECT_NEAR(point.x, expectedX, 1e-6f) << factor;
            // The confidence stays at this skeleton's 0.9 and takes nothing from the 0.3 of the
            // other one, whatever the factor.
            EXPECT_EQ(point.z, 0.9f) << factor;
        }
        EXPECT_EQ(skeleton.GetAveragePos(true), cached) << "cache is not refreshed";
    }
}

TEST(TrackedPointData, StartsTrackedWithoutColour) {
    TrackedPointData data;
    EXPECT_TRUE(data.HasTracking());
    EXPECT_FALSE(data.HasColorAssignment());
    data.SetColorName(Kinetra::Core::Colors::ColorName::Purple);
    data.SetPointType(UIPointType::LeftFoot);
    // Reads back through the interface, to show that it reports what the setters of the concrete
    // type stored.
    const Kinetra::Core::Player::ITrackedPoint& point = data;
    EXPECT_EQ(point.ColorName(), Kinetra::Core::Colors::ColorName::Purple);
    EXPECT_EQ(point.PointType(), UIPointType::LeftFoot);
}

class TestProvider : public BaseSkeletalPointProvider {
public:
    // Stores before it announces, so a handler that calls Get() already finds the array it is
    // being told about.
    void Publish(SharedSkeletonArray points) {
        SetCurrentPoints(points);
        ValueUpdated(points);
    }
    // What a prediction thread does: store the finished array; the main thread announces it.
    void Store(SharedSkeletonArray points) { SetCurrentPoints(std::move(points)); }
};

TEST(BaseSkeletalPointProvider, PublishesSharedImmutableArrays) {
    Engine::World world;
    auto& provider = world.CreateNode("tracking").AddComponent<TestProvider>();
    EXPECT_EQ(provider.Get(), nullptr);
    SharedSkeletonArray received;
    int wired = 0;
    // Listeners can attach in two ways, through a handler that also gets the source or through the
    // onValueUpdated event; one publish has to reach both.
    provider.AddValueUpdatedHandler([&](auto& source, const SharedSkeletonArray& points) {
        EXPECT_EQ(&source, &provider);
        received = points;
    });
    provider.onValueUpdated.AddListener([&](const SharedSkeletonArray&) { ++wired; });
    auto points = std::make_shared<const SkeletonArray>(SkeletonArray{NumberedSkeleton(), AllAt(0.5f, 0.5f)});
    provider.Publish(points);
    // Compares pointers, not contents: the provider hands out the very array that was published,
    // without copying it.
    EXPECT_EQ(provider.Get(), points);
    EXPECT_EQ(received, points);
    EXPECT_EQ(wired, 1);
    static_assert(std::is_const_v<SharedSkeletonArray::element_type>, "consumers cannot modify a published array");
}

TEST(BaseSkeletalPointProvider, ArraysStoredOnAWorkerAreReadWholeOnTheMainThread) {
    Engine::World world;
    auto& provider = world.CreateNode("tracking").AddComponent<TestProvider>();
    std::thread worker([&] {
        // Both skeletons of an array share one x, which grows from 0.001 to 0.2. Two different x
        // values in one read would mean a mixture of two arrays, and a falling x an older array
        // after a newer one.
        for (int frame = 1; frame <= 200; ++frame) {
            const float x = static_cast<float>(frame) / 1000.0f;
            provider.Store(std::make_shared<const SkeletonArray>(SkeletonArray{AllAt(x, x), AllAt(x, x)}));
        }
    });
    float last = 0.0f;
    for (int read = 0; read < 2000; ++read) {
        // Null until the worker has stored its first array. The local pointer keeps this array
        // alive while the worker replaces it in the provider.
        if (const auto points = provider.Get()) {
            ASSERT_EQ(points->size(), 2u);
            const float x = (*points)[0].GetPoint(BodyPointType::Head).x;
            EXPECT_EQ((*points)[1].GetPoint(BodyPointType::RightFoot).x, x);
            EXPECT_GE(x, last);
            last = x;
        }
    }
    worker.join();
    // After the join the last store is certain to be visible: frame 200 gives 200 / 1000 = 0.2.
    EXPECT_FLOAT_EQ(provider.Get()->front().GetPoint(BodyPointType::Head).x, 0.2f);
}

}  // namespace

// The provider and the skeleton JSON with the real pose model on the two-person fixture image.
// Skipped when the model or the fixture is not installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/image_file.h"
#include "engine/log.h"
#include "engine/pose/model_errors.h"
#include "engine/pose/pose_model.h"
#include "engine/world.h"
#include "pose_test_support.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/bodytracking/pose_skeleton_json.h"

namespace {

using Kinetra::Core::BodyTracking::BodyPointType;
using Kinetra::Core::BodyTracking::PoseModelEstimator;
using Kinetra::Core::BodyTracking::PoseModelSkeletalPointProvider;

// The directory is a macro set by the build. The coordinates and scores expected below belong to
// this one image and have to be replaced together with it.
const std::filesystem::path FixtureImage = std::filesystem::path(KINETRA_POSE_FIXTURE_DIR) / "basketball1_256.png";

TEST(PoseModel, AMissingModelFileIsAnErrorNamingTheFile) {
    try {
        // The constructor itself reads the model file, so the error appears here and not at the
        // first prediction.
        PoseModelEstimator estimator("/nonexistent/pose/movenet-multipose.json");
        FAIL() << "no error";
    } catch (const Engine::Pose::ModelFileError& error) {
        // Only the path is looked for, which leaves the rest of the message free to change.
        EXPECT_NE(std::string(error.what()).find("/nonexistent/pose/movenet-multipose.json"), std::string::npos) << error.what();
    }
}

TEST(PoseModel, ProviderFindsBothPeopleOfTheFixtureImage) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()) || !std::filesystem::exists(FixtureImage))
        GTEST_SKIP() << "pose model or fixture not installed";
    Engine::World world;
    Engine::Node& node = world.CreateNode("Tracking", world.PersistentScene());
    auto& provider = node.AddComponent<PoseModelSkeletalPointProvider>();
    // Being initialised is enough here: PredictSynchronous needs the loaded model but not the
    // tracking routine. Without the scripted factory the provider loads the installed model, which
    // takes a varying number of frames.
    ASSERT_TRUE(PoseTesting::StepUntil(world, [&] { return provider.IsInitialized(); }));

    const Engine::SharedCameraFrame image = Engine::DecodeImageFile(FixtureImage);
    // No earlier frame takes part in this call, so the values can be compared directly with a
    // reference that was neither matched nor smoothed.
    const auto skeletons = provider.PredictSynchronous(*image);
    ASSERT_TRUE(skeletons);
    ASSERT_EQ(skeletons->size(), 2u);
    // The reference run of the same model: the player on the left scores higher and comes first.
    struct Expected {
        glm::vec3 head;
        glm::vec3 leftHand;  // wrist + a quarter of the forearm, confidence included
    };
    const Expected expected[] = {
        {{0.148104f, 0.1753f, 0.697725f}, {0.230140f, 0.239643f, 0.675926f}},
        {{0.793588f, 0.143004f, 0.503522f}, {0.750146f, 0.433844f, 0.198694f}},
    };
    // The size was asserted above, so both indices exist. The order matters: person 0 is compared
    // with the left player.
    for (std::size_t person = 0; person < 2; ++person) {
        const glm::vec3 head = skeletons->at(person).GetPoint(BodyPointType::Head);
        const glm::vec3 hand = skeletons->at(person).GetPoint(BodyPointType::LeftHand);
        // Axes 0 and 1 are positions as fractions of the image and axis 2 is the confidence. A
        // tolerance of 0.001 is about a quarter of a pixel at a width of 256.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(head[axis], expected[person].head[axis], 1e-3f) << "person " << person << " axis " << axis;
            EXPECT_NEAR(hand[axis], expected[person].leftHand[axis], 1e-3f) << "person " << person << " axis " << axis;
        }
    }

    // The skeleton array carries no score for a person, so the scores are passed separately, in
    // the same order as the skeletons.
    const float scores[] = {0.65854f, 0.290409f};
    const nlohmann::ordered_json json = Kinetra::Core::BodyTracking::SkeletonsToJson(*skeletons, scores, image->width, image->height);
    EXPECT_EQ(json["width"], 256);
    EXPECT_EQ(json["height"], 256);
    ASSERT_EQ(json["people"].size(), 2u);
    const auto& points = json["people"][0]["points"];
    // Together with the thirteen names below, this count also rules out additional points such as
    // eyes or ears.
    EXPECT_EQ(points.size(), 13u);
    for (const char* name : {"Head", "LeftShoulder", "LeftElbow", "LeftHand", "RightShoulder", "RightElbow", "RightHand", "LeftHip",
                             "LeftKnee", "LeftFoot", "RightHip", "RightKnee", "RightFoot"})
        ASSERT_EQ(points[name].size(), 3u) << name;
    // Still 0.148 and not about 38: the JSON keeps fractions of the image and gives width and
    // height beside them for conversion to pixels.
    EXPECT_NEAR(points["Head"][0].get<float>(), 0.148104f, 1e-3f);
    EXPECT_NEAR(json["people"][1]["score"].get<float>(), 0.290409f, 1e-6f);
}

}  // namespace

// The predictor: people from the model's rows, and the two people of the fixture found in an RGBA image.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/pose/pose_predictor.h"
#include "pose_test_support.h"

namespace Engine::Pose {
namespace {

using PoseTestSupport::FixturePath;

nlohmann::json ReferenceInstances() {
    std::ifstream stream(FixturePath("reference_basketball1.json"));
    return nlohmann::json::parse(stream)["instances"];
}

TEST(PosePredictorTest, FindsBothPeopleInALetterboxedRgbaImageBestFirst) {
    if (PoseTestSupport::InstalledModel() == nullptr) GTEST_SKIP() << PoseTestSupport::MissingModelMessage;
    // Built from data that is gone before it runs, as the game does.
    PoseModel model(PoseModelData::Load(), {.threadCount = 2, .inputSize = 256});
    PosePredictor predictor(model, {.minimumScore = 0.1f});
    // The fixture's 640 x 480 content fills its top 192 rows; fed alone it is centred, 32 rows lower.
    auto image = PoseTestSupport::LoadPng(FixturePath("basketball1_256.png"));
    image.rgba.resize(256 * 192 * 4);
    ImageFeature feature(256, model.Normalisation());
    feature.Assign(image.rgba, 256, 192);
    const auto people = predictor.Predict(feature);

    ASSERT_EQ(people.size(), 2u);
    const auto reference = ReferenceInstances();
    // Best first: the reference's second row (score 0.66) leads.
    for (std::size_t index = 0; index < 2; ++index) {
        const auto& expected = reference[1 - index];
        const auto& person = people[index];
        EXPECT_GE(person.score, 0.1f);
        const auto box = expected["box_norm_ymin_xmin_ymax_xmax"];
        EXPECT_NEAR(person.box.left, box[1].get<float>(), 0.03f) << index;
        EXPECT_NEAR(person.box.top - 0.125f, box[0].get<float>(), 0.03f) << index;
        const auto& nose = expected["keypoints"]["nose"];
        EXPECT_NEAR(person[Keypoint::Nose].x, nose["x_norm"].get<float>(), 0.02f) << index;
        EXPECT_NEAR(person[Keypoint::Nose].y - 0.125f, nose["y_norm"].get<float>(), 0.02f) << index;
    }
    EXPECT_GT(people[0].score, people[1].score);
}

TEST(PosePredictorTest, KeepsPeopleAtTheMinimumScoreSortedAndConvertsRowsToXy) {
    std::array<DecodedRow, DecodedPeopleCount> rows{};
    const float scores[] = {0.3f, 0.05f, 0.9f, 0.1f, 0.3f, 0.0999f};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row][55] = scores[row];
        rows[row][3 * 5] = 0.25f + static_cast<float>(row) / 100;  // left shoulder y
        rows[row][3 * 5 + 1] = 0.75f;                               // left shoulder x
        rows[row][3 * 5 + 2] = 0.5f;
        rows[row][51] = 0.1f;  // ymin
        rows[row][52] = 0.2f;  // xmin
        rows[row][53] = 0.3f;  // ymax
        rows[row][54] = 0.4f;  // xmax
    }
    std::vector<DetectedPose> people;
    PosePredictor::SelectPeople(rows, 0.1f, people);
    ASSERT_EQ(people.size(), 4u);
    // 0.9, then the two 0.3 in model order (rows 0 and 4), then 0.1.
    EXPECT_FLOAT_EQ(people[0][Keypoint::LeftShoulder].y, 0.27f);
    EXPECT_FLOAT_EQ(people[1][Keypoint::LeftShoulder].y, 0.25f);
    EXPECT_FLOAT_EQ(people[2][Keypoint::LeftShoulder].y, 0.29f);
    EXPECT_FLOAT_EQ(people[3][Keypoint::LeftShoulder].y, 0.28f);
    EXPECT_FLOAT_EQ(people[0][Keypoint::LeftShoulder].x, 0.75f);
    EXPECT_FLOAT_EQ(people[0][Keypoint::LeftShoulder].score, 0.5f);
    EXPECT_FLOAT_EQ(people[0].box.left, 0.2f);
    EXPECT_FLOAT_EQ(people[0].box.top, 0.1f);
    EXPECT_FLOAT_EQ(people[0].box.right, 0.4f);
    EXPECT_FLOAT_EQ(people[0].box.bottom, 0.3f);
}

}  // namespace
}  // namespace Engine::Pose

// Both simulated players' bands learned by the game's managers from what the real pose model sees in
// the rendered frames, converted as the pose provider converts it. Skipped when the model files are
// not installed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "band_learning.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "engine/pose/image_feature.h"
#include "engine/pose/model_errors.h"
#include "engine/pose/pose_model.h"
#include "engine/pose/pose_predictor.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"
#include "players/player_manager.h"

namespace Kinetra::Testing::Simulation {
namespace {

using Core::GameManager;
using Core::BodyTracking::PoseSkeletonConversion;
using Core::BodyTracking::SharedSkeletonArray;
using Core::BodyTracking::SkeletonArray;
using Core::Calibration::ColorBandDetectionManager;
using Core::Player::PlayerManager;

// Loads the pose model once for the suite and shares it between tests through static members,
// since loading per test would repeat the costly part. Either model is set or skipReason tells why
// not.
class ModelBandLearning : public testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            model = std::make_unique<Engine::Pose::PoseModel>(Engine::Pose::PoseModelData::Load(),
                                                             Engine::Pose::PoseModelOptions{.threadCount = 2, .inputSize = 256});
        } catch (const Engine::Pose::ModelFileError& error) {
            // Only a model file error turns into a skip; another exception leaves this function
            // and GoogleTest reports it as a failure.
            skipReason = error.what();
        }
    }
    static void TearDownTestSuite() { model.reset(); }

    // Predicts each frame and tracks the people from frame to frame, without smoothing.
    static SkeletonSource ModelSkeletons() {
        // Dereferences model, so call this only after the test has checked that it is not null.
        auto predictor = std::make_shared<Engine::Pose::PosePredictor>(*model);
        auto feature = std::make_shared<Engine::Pose::ImageFeature>(model->InputSize(), model->Normalisation());
        // Shared pointers because std::function needs a copyable callable; copies then go on with
        // the same tracking state. Each call of ModelSkeletons starts with no previous skeletons.
        auto previous = std::make_shared<SharedSkeletonArray>();
        return [predictor, feature, previous](const SimulatedFrame& frame, std::span<const Pose>) {
            feature->Assign(frame.image.pixels, frame.image.width, frame.image.height);
            const auto people = predictor->Predict(*feature);
            // On the first frame previous->get() is null. Later the old array stays alive until
            // Track has returned, as it is replaced only afterwards.
            SkeletonArray skeletons = PoseSkeletonConversion::Track(
                previous->get(), PoseSkeletonConversion::ConvertPoses(people, frame.image.width, frame.image.height), 0.0f);
            *previous = std::make_shared<const SkeletonArray>(std::move(skeletons));
            return *previous;
        };
    }

    static std::unique_ptr<Engine::Pose::PoseModel> model;
    static std::string skipReason;
};

std::unique_ptr<Engine::Pose::PoseModel> ModelBandLearning::model;
std::string ModelBandLearning::skipReason;

TEST_F(ModelBandLearning, BothPlayersLearnAllEightBandsInEitherBodyMode) {
    // GTEST_SKIP returns from the test body, so the null model is not reached below.
    if (!model) GTEST_SKIP() << "pose model not installed: " << skipReason;
    for (const auto bodyMode : {GameManager::BodyMode::FullBody, GameManager::BodyMode::ArmsOnly}) {
        SCOPED_TRACE(bodyMode == GameManager::BodyMode::FullBody ? "full body" : "arms only");
        const LearningRun run = CalibrateTwoPlayers(bodyMode, 3.0, ModelSkeletons());
        // A lower bound, not an exact count, because the model may miss a band in some frames. It
        // also fails on -1, the value for a run that never completed.
        EXPECT_GE(run.framesToComplete, 52) << "a colour locks once seen in 52 examined images";
        EXPECT_TRUE(PlayerManager::AreAllPlayersCalibrated());
        EXPECT_TRUE(ColorBandDetectionManager::AllCalibrationsComplete());
        EXPECT_EQ(LockedColors(0), playerOneBands);
        EXPECT_EQ(LockedColors(1), playerTwoBands);
    }
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation

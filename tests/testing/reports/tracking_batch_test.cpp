// The tracking batch through the real pose model on the committed clips, in lock-step: every decoded
// frame predicted once, the figures against the drawn truth, the walking-out person out of the
// picture, two people in the pose fixture, and a bad input that fails alone. Skips itself without
// the model files.
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/camera/camera_source.h"
#include "engine/pose/pose_model.h"
#include "engine/world.h"
#include "game/game_components.h"
#include "support/temporary_folder.h"
#include "testing/reports/report_components.h"
#include "testing/reports/run_skeletal_testing_batch.h"

namespace Kinetra::Testing::SkeletalTracking {
namespace {

const std::filesystem::path Fixtures = std::filesystem::path(KINETRA_SOURCE_DIR) / "tests/testing/fixtures";

const TestRunResult* ResultFor(const RunSkeletalTestingBatch& batch, const std::string& input) {
    for (const auto& result : batch.Results())
        if (result.input == input) return &result;
    return nullptr;
}

TEST(TrackingBatch, ReportsTheCommittedClipsAgainstTheirTruth) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Core::RegisterGameComponents();
    RegisterReportComponents();
    KinetraTesting::TemporaryFolder out("reports-batch");
    const std::string twoPlayers = (Fixtures / "two-players.mp4").string();
    const std::string walkOut = (Fixtures / "walk-out.mp4").string();
    const std::string still = (std::filesystem::path(KINETRA_SOURCE_DIR) / "tests/engine/pose/fixtures/basketball1_256.png").string();
    const std::string missing = (out / "missing.mp4").string();

    Engine::World world;
    RunSkeletalTestingBatch* batch = nullptr;
    Engine::ScopedSubscription<Engine::Scene&> loaded(world.SceneLoaded, [&](Engine::Scene&) {
        batch = world.FindFirst<RunSkeletalTestingBatch>();
        ASSERT_NE(batch, nullptr);
        batch->inputs = {twoPlayers, missing, walkOut, still};
        batch->outputFolder = out.Path().string();
    });
    auto load = world.LoadSceneAsync("TrackingReport");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!(batch && batch->Finished()) && std::chrono::steady_clock::now() < deadline) {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load->failed) << load->error;
        // Nothing happens while the model loads on its own thread.
        if (batch && batch->IsWaitingForModel()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(batch && batch->Finished());
    ASSERT_EQ(batch->Results().size(), 4u);

    const TestRunResult* clip = ResultFor(*batch, twoPlayers);
    ASSERT_TRUE(clip && clip->ok) << (clip ? clip->error : "no result");
    // Lock-step: each of the clip's 60 frames predicted once, however fast the machine.
    EXPECT_EQ(clip->decodedFrames, 60);
    EXPECT_EQ(clip->predictions, 60);
    EXPECT_EQ(clip->players, 2);
    ASSERT_TRUE(clip->hasTruth && clip->meanPck && clip->bandAccuracy);
    // A first run gave PCK 100 % and bands 96 %; the margin covers the AVX2 and AVX-512 kernels'
    // rounding and the encoder's, not a worse model or band finder.
    EXPECT_GE(*clip->meanPck, 0.95);
    EXPECT_GE(*clip->bandAccuracy, 0.90);
    for (const char* suffix : {"TrackingReportLog.txt", "TrackingReportData.json", "PerFrame.csv", "Summary.txt", "Accuracy.png"})
        EXPECT_TRUE(std::filesystem::exists(out / ("two-players.mp4_PoseModelSkeletalPointProvider_" + std::string(suffix)))) << suffix;

    const TestRunResult* bad = ResultFor(*batch, missing);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->ok);
    EXPECT_NE(bad->error.find(missing), std::string::npos) << bad->error;

    const TestRunResult* walking = ResultFor(*batch, walkOut);
    ASSERT_TRUE(walking && walking->ok) << (walking ? walking->error : "no result");
    std::ifstream csv(out / "walk-out.mp4_PoseModelSkeletalPointProvider_PerFrame.csv");
    const std::string rows((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    // The person who walks out is out of the picture in the clip's last second.
    EXPECT_NE(rows.find("\n89,"), std::string::npos);
    EXPECT_NE(rows.find(",1,not in picture,"), std::string::npos) << rows.substr(0, 400);

    const TestRunResult* photo = ResultFor(*batch, still);
    ASSERT_TRUE(photo && photo->ok) << (photo ? photo->error : "no result");
    EXPECT_EQ(photo->decodedFrames, 1);
    EXPECT_EQ(photo->players, 2);
    EXPECT_FALSE(photo->hasTruth);
}

}  // namespace
}  // namespace Kinetra::Testing::SkeletalTracking

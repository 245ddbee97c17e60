// Rendered people seen by the real pose model: the right number of people, every joint near where it was
// drawn and confidently scored. Skipped when the model files are not installed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/pose/model_errors.h"
#include "engine/pose/pose_model.h"
#include "engine/paths.h"
#include "testing/simulation/frame_renderer.h"
#include "testing/simulation/model_reading.h"
#include "testing/simulation/simulation.h"

namespace Kinetra::Testing::Simulation {
namespace {

using Engine::Pose::DecodedRow;
using Engine::Pose::PoseModel;
using Engine::Pose::PoseModelData;

// Draws figures with known joint positions, runs the frames through the pose model and compares
// what it reports with what was drawn. FillInput shrinks a frame to the model's input, Detect
// turns the model's rows back into joints in frame pixels, and ExpectEveryoneFound pairs people
// with detections and checks distances and scores. Two parameterized suites feed this path, one
// with fixed scenes and one with sampled frames of script files. Both share one model, loaded
// before their tests run, and skip when it could not be loaded.
constexpr int InputSize = 256;
// A row must score above this to count as a person, so the value also decides whether the head
// count in ExpectEveryoneFound comes out right.
constexpr float InstanceThreshold = 0.3f;
// The model's keypoint index of each of our joints (it also has eyes and ears).
constexpr std::array<int, JointCount> modelKeypointOf{0, 5, 7, 9, 6, 8, 10, 11, 13, 15, 12, 14, 16};

// Area-averaged downscale of the frame into the model's square input, padded at the bottom; returns the
// factor from input pixels back to frame pixels.
float FillInput(const RgbaImage& frame, std::vector<std::int32_t>& input) {
    // The longer side fills the input, so the aspect ratio is kept. A 640x480 frame gives 640 /
    // 256 = 2.5 frame pixels per input pixel, hence 256 columns and 192 rows; rows 192 to 255 stay
    // zero.
    const float scale = static_cast<float>(std::max(frame.width, frame.height)) / static_cast<float>(InputSize);
    // Zeroing the whole buffer is what makes the padding, since the loops below write just the
    // part the frame covers.
    input.assign(static_cast<std::size_t>(InputSize * InputSize * 3), 0);
    const int rows = std::min(InputSize, static_cast<int>(std::lround(static_cast<float>(frame.height) / scale)));
    const int columns = std::min(InputSize, static_cast<int>(std::lround(static_cast<float>(frame.width) / scale)));
    for (int y = 0; y < rows; ++y) {
        const float top = static_cast<float>(y) * scale;
        // The clamp keeps the last row of cells from reading below the frame when the height is
        // not a whole multiple of the scale.
        const float bottom = std::min(top + scale, static_cast<float>(frame.height));
        for (int x = 0; x < columns; ++x) {
            const float left = static_cast<float>(x) * scale;
            const float right = std::min(left + scale, static_cast<float>(frame.width));
            std::array<float, 3> sum{};
            float weightSum = 0.0f;
            for (int sourceY = static_cast<int>(top); static_cast<float>(sourceY) < bottom; ++sourceY) {
                // The weight is the part of the source row that lies inside the cell. At scale
                // 2.5, input row 1 spans 2.5 to 5, so source row 2 counts 0.5 and rows 3 and 4
                // count 1 each.
                const float weightY = std::min(bottom, static_cast<float>(sourceY + 1)) - std::max(top, static_cast<float>(sourceY));
                for (int sourceX = static_cast<int>(left); static_cast<float>(sourceX) < right; ++sourceX) {
                    const float weight = weightY * (std::min(right, static_cast<float>(sourceX + 1)) - std::max(left, static_cast<float>(sourceX)));
                    const std::uint8_t* pixel = frame.Pixel(sourceX, sourceY);
                    // Three channels are summed; the frame's alpha never reaches the model.
                    for (std::size_t channel = 0; channel < 3; ++channel) sum[channel] += weight * static_cast<float>(pixel[channel]);
                    weightSum += weight;
                }
            }
            std::int32_t* target = input.data() + (static_cast<std::size_t>(y) * InputSize + static_cast<std::size_t>(x)) * 3;
            // Dividing by the weight actually gathered, not by scale squared, keeps cells cut off
            // at the frame's edge as bright as the others.
            for (std::size_t channel = 0; channel < 3; ++channel) target[channel] = static_cast<std::int32_t>(std::lround(sum[channel] / weightSum));
        }
    }
    return scale;
}

// One detection, with joints in frame pixels and both arrays indexed by our Joint order, not the
// model's keypoint order.
struct DetectedPerson {
    JointPositions joints{};
    std::array<float, JointCount> scores{};
    float score = 0.0f;
};

std::vector<DetectedPerson> Detect(PoseModel& model, const RgbaImage& frame) {
    std::vector<std::int32_t> input;
    const float scale = FillInput(frame, input);
    const auto& rows = model.Run(input);
    std::vector<DetectedPerson> people;
    for (const DecodedRow& row : rows) {
        // Row element 55 is the score of the whole person. A score of exactly the threshold is
        // dropped too.
        if (row[55] <= InstanceThreshold) continue;
        DetectedPerson person;
        person.score = row[55];
        for (std::size_t joint = 0; joint < JointCount; ++joint) {
            const auto keypoint = static_cast<std::size_t>(modelKeypointOf[joint]);
            // Each keypoint takes three values in the order y, x, score, so the indices are
            // swapped here to give (x, y). Positions are fractions of the padded square, which is
            // why both axes use the same factor: at scale 2.5, 0.5 becomes 0.5 * 256 * 2.5 = 320
            // frame pixels.
            person.joints[joint] = {row[3 * keypoint + 1] * InputSize * scale, row[3 * keypoint] * InputSize * scale};
            person.scores[joint] = row[3 * keypoint + 2];
        }
        people.push_back(person);
    }
    return people;
}

// Where the model is expected to put each joint: the drawn joints, with the ankles moved up the shin.
JointPositions ExpectedJoints(const Pose& pose) { return ModelReadJoints(pose.joints, pose.placement.stature); }

// Averaging over all joints lets a person be matched as a whole, so one misplaced joint seldom
// changes the pairing and is reported by its own check instead.
float MeanDistance(const JointPositions& first, const JointPositions& second) {
    float sum = 0.0f;
    for (std::size_t joint = 0; joint < JointCount; ++joint) sum += glm::length(first[joint] - second[joint]);
    return sum / static_cast<float>(JointCount);
}

struct SceneCase {
    const char* name;
    std::vector<Pose> people;
};

Pose Standing(const glm::vec2 floor, const float stature, const BodyAngles& angles = {}) { return PoseFromAngles({floor, stature}, angles); }

// Both angles are measured from hanging straight down, 90 being straight out and 180 straight up.
// The forearm's angle is absolute, not relative to the upper arm, so these arms point almost
// straight up and slightly outwards.
BodyAngles ArmsUp() {
    BodyAngles angles;
    angles[Limb::LeftArm] = {160.0f, 172.0f};
    angles[Limb::RightArm] = {160.0f, 172.0f};
    return angles;
}

BodyAngles OneArmSideways() {
    BodyAngles angles;
    angles[Limb::LeftArm] = {90.0f, 90.0f};
    return angles;
}

// The two pairs differ mainly in spacing: 280 px between floor points when apart, 150 px when
// close. The far figure, 192 px tall, is only about 77 px tall in the model's input.
std::vector<SceneCase> SceneCases() {
    return {
        {"Standing", {Standing({320.0f, 450.0f}, 330.0f)}},
        {"ArmsUp", {Standing({320.0f, 460.0f}, 300.0f, ArmsUp())}},
        {"OneArmSideways", {Standing({300.0f, 450.0f}, 330.0f, OneArmSideways())}},
        {"TwoPeopleApart", {Standing({180.0f, 450.0f}, 300.0f), Standing({460.0f, 450.0f}, 295.0f)}},
        {"TwoPeopleClose", {Standing({245.0f, 450.0f}, 300.0f), Standing({395.0f, 450.0f}, 295.0f)}},
        {"SmallFarFigure", {Standing({320.0f, 380.0f}, 192.0f)}},
    };
}

// Each drawn person matches the nearest unclaimed detection, with every joint within max(25 px, 0.06 S)
// and scored above `minimumScore`.
void ExpectEveryoneFound(const std::vector<DetectedPerson>& detected, const std::vector<Pose>& people, const float minimumScore) {
    // A wrong count ends this function but not the caller, so a loop over frames goes on. Equal
    // counts also mean that an unclaimed detection is left for each person below.
    ASSERT_EQ(detected.size(), people.size());
    std::vector<bool> taken(detected.size(), false);
    for (std::size_t index = 0; index < people.size(); ++index) {
        const Pose& pose = people[index];
        const JointPositions expected = ExpectedJoints(pose);
        std::size_t best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (std::size_t candidate = 0; candidate < detected.size(); ++candidate) {
            const float distance = MeanDistance(detected[candidate].joints, expected);
            // Matching is greedy in the order of `people`: a claimed detection is never given up
            // to someone later who lies nearer to it.
            if (!taken[candidate] && distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        taken[best] = true;
        // The fixed 25 px applies up to a stature of about 417 px; at 330 px the proportional part
        // would be only 19.8.
        const float tolerance = std::max(25.0f, 0.06f * pose.placement.stature);
        for (std::size_t joint = 0; joint < JointCount; ++joint) {
            const float distance = glm::length(detected[best].joints[joint] - expected[joint]);
            EXPECT_LE(distance, tolerance) << "person " << index << " " << NameOf(static_cast<Joint>(joint)) << " found at ("
                                           << detected[best].joints[joint].x << ", " << detected[best].joints[joint].y << "), drawn at ("
                                           << expected[joint].x << ", " << expected[joint].y << "), score " << detected[best].scores[joint];
            // The comparison is strict, so even with a minimum of 0 a joint scored exactly 0
            // fails.
            EXPECT_GT(detected[best].scores[joint], minimumScore) << "person " << index << " " << NameOf(static_cast<Joint>(joint));
        }
    }
}

class PoseModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both suites derive from this class and share its static members, so the second one
        // reuses the loaded model, or the recorded failure, instead of loading again.
        if (model || !skipReason.empty()) return;
        try {
            model = std::make_unique<PoseModel>(PoseModelData::Load(), Engine::Pose::PoseModelOptions{.threadCount = 2, .inputSize = InputSize});
        } catch (const Engine::Pose::ModelFileError& error) {
            skipReason = error.what();
        }
    }

    static std::unique_ptr<PoseModel> model;
    static std::string skipReason;
};

std::unique_ptr<PoseModel> PoseModelTest::model;
std::string PoseModelTest::skipReason;

class ModelSeesRenderedPeople : public PoseModelTest, public testing::WithParamInterface<SceneCase> {};

TEST_P(ModelSeesRenderedPeople, FindsEveryoneWithEachJointNearWhereItWasDrawn) {
    // The skip returns from the test, which keeps the dereference of `model` below from being
    // reached with a null pointer.
    if (!model) GTEST_SKIP() << "pose model not installed: " << skipReason;
    const SceneCase& scene = GetParam();
    std::vector<PersonAppearance> appearances;
    for (std::size_t index = 0; index < scene.people.size(); ++index) {
        appearances.push_back({scene.people[index], DefaultLook(static_cast<int>(index)), DefaultBands(static_cast<int>(index))});
    }
    FrameRenderer renderer;
    RgbaImage frame;
    renderer.Render(appearances, {.noise = 2.0f, .seed = 9}, 0, frame);
    ExpectEveryoneFound(Detect(*model, frame), scene.people, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ModelSeesRenderedPeople, testing::ValuesIn(SceneCases()),
                         [](const testing::TestParamInfo<SceneCase>& param) { return std::string(param.param.name); });

// The shipped scripts that keep people apart and over 140 px tall stay trackable all the way through.
class ModelFollowsShippedScripts : public PoseModelTest, public testing::WithParamInterface<const char*> {};

TEST_P(ModelFollowsShippedScripts, FindsEveryoneInEverySampledFrame) {
    if (!model) GTEST_SKIP() << "pose model not installed: " << skipReason;
    Simulation simulation(LoadScript(Engine::Paths::Asset(std::string("sim/") + GetParam())));
    SimulatedFrame frame;
    std::vector<Pose> poses;
    // Every twentieth frame is checked, starting at 0; the last frame is included only if its
    // index is a multiple of 20.
    for (int index = 0; index < simulation.FrameCount(); index += 20) {
        SCOPED_TRACE("frame " + std::to_string(index));
        // Rendering comes first because it fills in `frame.time`, which PosesAt then uses to give
        // the poses of the same moment as the image.
        simulation.RenderFrame(index, frame);
        simulation.PosesAt(frame.time, poses);
        // Joints in motion may score lower; where they are found is what counts here.
        ExpectEveryoneFound(Detect(*model, frame.image), poses, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ModelFollowsShippedScripts, testing::Values("waving.json", "two-players.json", "walk-away.json"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             // GoogleTest allows no dots or dashes in test names, so
                             // "two-players.json" becomes "twoplayers".
                             std::string name = param.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace Kinetra::Testing::Simulation

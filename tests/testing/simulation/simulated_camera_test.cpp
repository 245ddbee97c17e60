// The simulated camera: script frames as camera images, directly and through the engine's camera output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/camera/camera_error.h"
#include "engine/camera/camera_output.h"
#include "engine/camera/camera_source_schemes.h"
#include "testing/simulation/simulated_camera.h"

namespace Kinetra::Testing::Simulation {
namespace {

// Four frames (0 to 0.3 s at 10 fps) of one person raising an arm, on a small picture.
constexpr const char* shortScript = R"({
  "width": 96, "height": 72, "frameRate": 10, "duration": 0.3, "noise": 2.0, "seed": 3,
  "people": [{"keyframes": [
    {"time": 0, "floor": [48, 68], "stature": 50},
    {"time": 0.3, "angles": {"leftArm": [90, 90]}}
  ]}]
})";

// Puts the script on disk for as long as the object lives. The process id in the name keeps test
// processes running side by side apart, but two objects in one process would share a path, so each
// test holds just one at a time.
class ScriptFile {
public:
    ScriptFile() : path_(std::filesystem::temp_directory_path() / ("simulated-camera-" + std::to_string(::getpid()) + ".json")) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anyone asks for the path.
        std::ofstream(path_) << shortScript;
    }
    ~ScriptFile() { std::filesystem::remove(path_); }
    // A copy would hold the same path, and whichever object died first would delete the file under
    // the other.
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What the simulation itself draws for each frame of the script.
std::vector<std::vector<std::uint8_t>> ExpectedFrames(const Script& script) {
    Simulation simulation(script);
    SimulatedFrame frame;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int index = 0; index < simulation.FrameCount(); ++index) {
        simulation.RenderFrame(index, frame);
        // Copies the pixels out, because the next turn of the loop draws into the same frame
        // object.
        frames.push_back(frame.image.pixels);
    }
    return frames;
}

TEST(SimulatedCameraTest, ReaderGivesTheScriptFramesAtTheirTimesThenEndsAndRewinds) {
    const ScriptFile file;
    const Script script = LoadScript(file.Path());
    const auto expected = ExpectedFrames(script);
    // Stops here on a wrong count, since the next line indexes frame 3.
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_NE(expected[0], expected[3]) << "the arm moves";

    SimulatedCameraReader reader(script);
    EXPECT_EQ(reader.Width(), 96);
    EXPECT_EQ(reader.Height(), 72);
    EXPECT_DOUBLE_EQ(reader.FrameInterval(), 0.1);
    Engine::CameraFrame frame;
    // The second pass runs after Rewind and expects the same pixels again, with stream times
    // starting from 0 once more.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t index = 0; index < expected.size(); ++index) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", frame " << index);
            ASSERT_EQ(reader.ReadFrame(frame), Engine::CameraFrameReader::ReadResult::Frame);
            EXPECT_EQ(frame.width, 96);
            EXPECT_EQ(frame.height, 72);
            EXPECT_DOUBLE_EQ(frame.streamSeconds, 0.1 * static_cast<double>(index));
            EXPECT_EQ(frame.pixels, expected[index]);
            EXPECT_EQ(reader.LastFrame().index, static_cast<int>(index));
            ASSERT_EQ(reader.LastFrame().people.size(), 1u);
        }
        // The fifth read finds no frame left. Rewind has to follow it, or the second pass would
        // start at the end of the stream.
        EXPECT_EQ(reader.ReadFrame(frame), Engine::CameraFrameReader::ReadResult::EndOfStream);
        EXPECT_TRUE(reader.Rewind());
    }
}

TEST(SimulatedCameraTest, SimSchemePlaysTheScriptThroughTheCameraOutputAndLoops) {
    // Registration comes first, because the sim: source below is looked up through it.
    RegisterSimulatedCamera();
    const ScriptFile file;
    const auto expected = ExpectedFrames(LoadScript(file.Path()));
    const auto source = Engine::CameraSource::Parse("sim:" + file.Path().string());
    ASSERT_EQ(source.kind, Engine::CameraSource::Kind::Scheme);
    Engine::CameraOutput output(*Engine::CameraDevice::Find(source), Engine::CameraPacing::Stepped);
    EXPECT_EQ(output.Width(), 96);
    // Six steps run past the four frames: steps 4 and 5 are compared with frames 0 and 1. Each
    // Update must bring exactly the next frame, whatever the real time between calls.
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(output.Update());
        const Engine::SharedCameraFrame frame = output.Texture()->Frame();
        EXPECT_EQ(frame->pixels, expected[static_cast<std::size_t>(step % 4)]);
        // After 0.3 s the loop goes on at 0.4 s with the first frame.
        EXPECT_NEAR(frame->streamSeconds, 0.1 * step, 1e-9);
    }
}

TEST(SimulatedCameraTest, ScriptsAreFoundInTheAssetsAndBadOnesFailToOpen) {
    RegisterSimulatedCamera();
    EXPECT_EQ(LoadCameraScript("sim/two-players.json").people.size(), 2u);

    const ScriptFile file;
    // Opening the file again truncates it, so the bad frame rate replaces the good script instead
    // of following it.
    std::ofstream(file.Path()) << R"({"frameRate": -1})";
    for (const std::string& path : {file.Path().string(), std::string("sim/no-such-script.json")}) {
        SCOPED_TRACE(path);
        try {
            Engine::CameraOutput output(*Engine::CameraDevice::Find(Engine::CameraSource::Parse("sim:" + path)));
            // Reached only when the constructor did not throw, so a script that opens by mistake
            // fails the test.
            ADD_FAILURE() << "opened";
        } catch (const Engine::CameraError& error) {
            const std::string text = error.what();
            // rfind with start position 0 can match only at the beginning, so this checks the
            // prefix and leaves the reason after it free.
            EXPECT_EQ(text.rfind("cannot open sim:" + path + ": ", 0), 0u) << text;
        }
    }
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation

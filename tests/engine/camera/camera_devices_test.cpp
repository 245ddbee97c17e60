/*
 * Checks how camera nodes are found in a folder and how a capture mode is picked for a wanted
 * size. The listing test fills a temporary folder with empty files and passes its own probe
 * callback, so names, order and access are decided without hardware. The plain-file test leaves
 * the callback out and uses the real probe. The mode test runs a table of wanted sizes against one
 * fixed list of modes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/camera_test_media.h"
#include "engine/camera/camera_devices.h"

using namespace Engine;

namespace {

TEST(CameraDevicesTest, ListsCaptureNodesInNumberOrderWithNames) {
    CameraTesting::TemporaryFolder folder;
    // The files are created out of order on purpose. videoX and video carry no number and media0
    // has another prefix, so none of the three may reach the probe.
    for (const char* name : {"video10", "video2", "video0", "video1", "video3", "videoX", "media0", "video"})
        std::ofstream(folder / name) << "";
    const std::map<std::string, CameraProbe> answers = {
        {"video0", {CameraProbe::Result::Capture, "Integrated Camera"}},
        {"video1", {CameraProbe::Result::NotCapture, ""}},  // the metadata node of the same camera
        {"video2", {CameraProbe::Result::Capture, "USB Webcam"}},
        {"video3", {CameraProbe::Result::Refused, ""}},
        {"video10", {CameraProbe::Result::Capture, ""}},
    };
    // Records the order of the probe calls, so that the test can check which nodes were asked and
    // not just which were listed.
    std::vector<std::string> probed;
    const auto devices = ListCameraDevices(folder.Path(), [&](const std::filesystem::path& node) {
        const std::string name = node.filename().string();
        probed.push_back(name);
        const auto found = answers.find(name);
        return found == answers.end() ? CameraProbe{} : found->second;
    });

    // Numeric order puts video10 last; sorting the names as text would put it straight after
    // video1.
    EXPECT_EQ(probed, (std::vector<std::string>{"video0", "video1", "video2", "video3", "video10"}));
    // Five nodes are probed and four are listed: video1 answers NotCapture and is dropped, while
    // the refused video3 stays.
    ASSERT_EQ(devices.size(), 4U);
    EXPECT_EQ(devices[0].path, (folder / "video0").string());
    EXPECT_EQ(devices[0].name, "Integrated Camera");
    EXPECT_EQ(devices[1].name, "USB Webcam");
    // A refused node is listed (it may be the camera), named by its path, marked inaccessible.
    EXPECT_EQ(devices[2].name, (folder / "video3").string());
    EXPECT_FALSE(devices[2].accessible);
    EXPECT_TRUE(devices[0].accessible);
    // video10 can be captured from but its probe gave an empty name, so the path stands in for it.
    EXPECT_EQ(devices[3].name, (folder / "video10").string());
}

TEST(CameraDevicesTest, PlainFilesAndMissingFoldersAreNoCameras) {
    CameraTesting::TemporaryFolder folder;
    std::ofstream(folder / "video0") << "not a device";
    // The name fits the pattern of a camera node, so the rejection has to come from probing the
    // file itself.
    EXPECT_EQ(ProbeV4L2Device(folder / "video0").result, CameraProbe::Result::NotCapture);
    EXPECT_TRUE(ListCameraDevices(folder.Path()).empty());
    EXPECT_TRUE(ListCameraDevices(folder / "missing").empty());
    EXPECT_TRUE(ListCameraModes(folder / "video0").empty());
}

struct NearestCase {
    const char* what;
    int width, height;
    CameraMode expected;
};

TEST(CameraDevicesTest, NearestModeTable) {
    const std::vector<CameraMode> modes = {
        {320, 240, "yuyv422"}, {640, 480, "yuyv422"}, {640, 480, "mjpeg"},
        {1280, 720, "mjpeg"},  {800, 600, "yuyv422"}, {480, 360, "yuyv422"},
    };
    // Worked distances: 1200 x 700 is 80 and 20 away from 1280 x 720 but 400 and 100 away from 800
    // x 600. 400 x 300 is 80 and 60 away from both 320 x 240 and 480 x 360, which makes the tie.
    const NearestCase cases[] = {
        {"exact size prefers MJPEG", 640, 480, {640, 480, "mjpeg"}},
        {"between sizes takes the closer", 1200, 700, {1280, 720, "mjpeg"}},
        {"a tie goes to the larger mode", 400, 300, {480, 360, "yuyv422"}},
        {"below the smallest", 10, 10, {320, 240, "yuyv422"}},
        {"above the largest", 4000, 3000, {1280, 720, "mjpeg"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const auto chosen = NearestCameraMode(modes, entry.width, entry.height);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, entry.expected);
    }
    // With no modes to choose from the result is empty, not a default mode.
    EXPECT_FALSE(NearestCameraMode({}, 640, 480));
}

}  // namespace

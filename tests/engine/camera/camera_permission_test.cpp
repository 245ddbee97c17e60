/*
 * Checks the answers of CameraPermission for sources that exist, are missing or may not be read.
 * The status is shared by the whole process and changed by Request, so the fixture clears it
 * around each test. Files in a temporary folder take the place of cameras.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <unistd.h>

#include "support/camera_test_media.h"
#include "engine/camera/camera_permission.h"

using namespace Engine;
using Status = CameraPermissionStatus;

namespace {

class CameraPermissionTest : public testing::Test {
protected:
    // Without clearing first, an answer left by an earlier test would break the check for
    // NotDetermined.
    void SetUp() override { CameraPermission::Forget(); }
    void TearDown() override { CameraPermission::Forget(); }
    CameraTesting::TemporaryFolder folder;
};

TEST_F(CameraPermissionTest, NotDeterminedUntilTheFirstRequest) {
    EXPECT_EQ(CameraPermission::Status(), Status::NotDetermined);
    std::ofstream(folder / "clip.mp4") << "x";
    const auto answer = CameraPermission::Request(CameraSource::Parse("file:" + (folder / "clip.mp4").string()));
    EXPECT_EQ(answer.status, Status::Authorized);
    EXPECT_TRUE(answer.cameraFound);
    EXPECT_EQ(CameraPermission::Status(), Status::Authorized);
}

TEST_F(CameraPermissionTest, MissingCameraIsNoRefusal) {
    const std::string missing = (folder / "video7").string();
    // The folder is empty and is passed to Request as the place to search, so auto finds nothing
    // here even on a machine that has a camera.
    for (const std::string& text : std::vector<std::string>{"none", "auto", missing, "image:" + missing}) {
        SCOPED_TRACE(text);
        const auto answer = CameraPermission::Request(CameraSource::Parse(text), folder.Path());
        // Missing and refused are kept apart: the status stays Authorized and cameraFound carries
        // the bad news.
        EXPECT_EQ(answer.status, Status::Authorized);
        EXPECT_FALSE(answer.cameraFound);
        EXPECT_NE(answer.message.find("No camera was found"), std::string::npos) << answer.message;
    }
}

TEST_F(CameraPermissionTest, RefusedFileIsDeniedWithTheReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto path = folder / "locked.mp4";
    std::ofstream(path) << "x";
    // The permissions are removed after the content is written, since the file could not be opened
    // for writing afterwards.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto answer = CameraPermission::Request(CameraSource::Parse("file:" + path.string()));
    EXPECT_EQ(answer.status, Status::Denied);
    // The file is there but closed to the user, the reverse of the missing case.
    EXPECT_TRUE(answer.cameraFound);
    EXPECT_NE(answer.message.find("Permission denied"), std::string::npos) << answer.message;
    EXPECT_EQ(CameraPermission::Status(), Status::Denied);
}

}  // namespace

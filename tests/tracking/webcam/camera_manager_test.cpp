/*
 * Checks how CameraManager hands a picture to a callback, either a photo from the webcam or a file
 * picked from the gallery. A photo takes several frames and arrives while the world is stepped; a
 * refused photo and gallery answers arrive before the call returns. No handler may stay on
 * onImageLoaded after a request, or it would also get the next picture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/webcam_fixture.h"

using namespace WebcamTesting;
using Kinetra::Core::Camera::CameraManager;

namespace {

class CameraManagerTest : public WebcamFixture {
protected:
    void SetUp() override {
        WebcamFixture::SetUp();
        // The picker is static, so a scripted answer would stay for later tests if TearDown did
        // not put this one back.
        savedPicker = CameraManager::galleryPicker;
    }
    void TearDown() override {
        CameraManager::galleryPicker = savedPicker;
        WebcamFixture::TearDown();
    }
    CameraManager::TextureReceiver Receiver() {
        // A null image fills the optional too: received is then true and *received false, which
        // tells "called with no picture" from "not called".
        return [this](const Engine::SharedCameraFrame& image) { received.emplace(image); };
    }
    void PickerAnswers(std::string path) {
        CameraManager::galleryPicker = [path](auto chosen) { chosen(path); };
    }

    std::optional<Engine::SharedCameraFrame> received;  // empty: the receiver was not called
    CameraManager::GalleryPicker savedPicker;
};

TEST_F(CameraManagerTest, PhotoIsOneCopiedImageOfTheRunningWebcam) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    AddProvider();
    CameraManager::StartWebcam();
    Step(3);
    const auto live = WebcamTextureManager::activeTextures.at(1);
    ASSERT_TRUE(live);

    CameraManager::InvokeCamera(Receiver());
    // 100 ms are two of these frames; four leave room for the image to be taken.
    Step(4);  // 100 ms after the image exists, at 50 ms a frame
    // Two separate checks: first that the receiver was called, then that it got an image.
    ASSERT_TRUE(received);
    ASSERT_TRUE(*received);
    EXPECT_EQ((*received)->width, 160);
    EXPECT_EQ((*received)->height, 120);
    EXPECT_NE(*received, FrameOf(live)) << "a copy, not the live image";
    EXPECT_EQ(CameraManager::onImageLoaded.HandlerCount(), 0U);
    EXPECT_TRUE(IsLive(live)) << "the live camera keeps running";
}

TEST_F(CameraManagerTest, PhotoWithoutCameraStartsItAndStopsItAfterwards) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    AddProvider();
    CameraManager::InvokeCamera(Receiver());
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty()) << "a one-shot output is not the live one";
    Step(5);
    ASSERT_TRUE(received && *received);
    EXPECT_EQ((*received)->width, 160);
}

TEST_F(CameraManagerTest, PhotoThatCannotBeTakenHandsNoneAndClearsTheListeners) {
    AddProvider();  // permission not asked: no photo
    CameraManager::InvokeCamera(Receiver());
    ASSERT_TRUE(received);
    EXPECT_FALSE(*received);
    EXPECT_EQ(CameraManager::onImageLoaded.HandlerCount(), 0U);
}

struct GalleryCase {
    const char* what;
    std::string path;
    int width;  // 0: none handed over
    // A missing file hands over none quietly; only a file that is there but cannot be decoded logs
    // an error.
    bool logsError;
};

TEST_F(CameraManagerTest, GalleryPicturesDecodeOrHandNone) {
    const auto& media = Engine::CameraTesting::TestMedia();
    const GalleryCase cases[] = {
        {"PNG", media.greenPng.string(), 64, false},
        {"JPEG", media.greenJpeg.string(), 64, false},
        {"cancelled", "", 0, false},
        {"missing file", (media.folder / "gone.png").string(), 0, false},
        {"not an image", media.notAnImage.string(), 0, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Cleared for each row, so that an earlier picture or log line cannot satisfy the checks
        // of this one.
        received.reset();
        log.Clear();
        PickerAnswers(entry.path);
        CameraManager::InvokeGallery(Receiver());
        ASSERT_TRUE(received);
        EXPECT_EQ(*received ? (*received)->width : 0, entry.width);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Error, "Error loading image: "), entry.logsError);
        EXPECT_EQ(CameraManager::onImageLoaded.HandlerCount(), 0U);
    }
}

}  // namespace

// A world with the camera provider on its persistent scene, the camera source set to a test clip
// (stepped: one image per frame) and the camera state of the run reset around each test.
#pragma once

#include <gtest/gtest.h>

#include "support/camera_test_media.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/world.h"
#include "tracking/webcam/camera_manager.h"
#include "tracking/webcam/webcam_texture_data_provider.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace WebcamTesting {

using Kinetra::WebcamManagement::WebcamTextureDataProvider;
using Kinetra::WebcamManagement::WebcamTextureManager;
using TextureHandle = WebcamTextureManager::TextureHandle;

// The camera image the manager's sink last uploaded into a texture; null when the camera is not live.
inline Engine::SharedCameraFrame FrameOf(const TextureHandle& texture) {
    for (const auto& [index, sink] : WebcamTextureManager::activeSinks)
        if (sink && sink->Texture() == texture) return sink->Frame();
    return nullptr;
}
inline bool IsLive(const TextureHandle& texture) { return FrameOf(texture) != nullptr; }

class WebcamFixture : public testing::Test {
protected:
    void SetUp() override {
        WebcamTextureManager::Reset();
        UseSource("file:" + Engine::CameraTesting::TestMedia().counterClip.string());
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        WebcamTextureManager::deviceDirectory = folder.Path();
    }
    void TearDown() override {
        WebcamTextureManager::Reset();
        Kinetra::Core::Camera::CameraManager::onImageLoaded.Clear();
        Engine::CameraSettings::SetSource({});
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::RealTime);
        WebcamTextureManager::deviceDirectory = "/dev";
    }

    static void UseSource(const std::string& text) { Engine::CameraSettings::SetSource(Engine::CameraSource::Parse(text)); }

    WebcamTextureDataProvider& AddProvider() {
        Engine::Node& node = world.CreateNode("Camera", world.PersistentScene());
        return node.AddComponent<WebcamTextureDataProvider>();
    }

    void Step(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) world.Step(0.05);
    }

    Engine::CameraTesting::TemporaryFolder folder;  // an empty device folder: no V4L2 cameras
    Engine::LogCapture log;
    Engine::World world;
};

}  // namespace WebcamTesting

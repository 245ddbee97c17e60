#include "tracking/webcam/camera_image_mapping.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"

namespace Kinetra::WebcamManagement {
namespace {

struct MappingCase {
    const char* name;
    bool flipX;
    bool flipY;
    Engine::Rect uvRect;
    glm::vec2 normalised;
    glm::vec2 expected;
    bool mirroredTexture = false;  // the texture holds the camera image mirrored (done at upload)
};

// A 200 x 100 rectangle centred on its pivot: x -100..100, y -50 (bottom) .. 50 (top). Image rows run
// down, so y 0 is the top edge.
TEST(CameraImageMapping, PlacesImagePointsAsTheRawImageDrawsThem) {
    const Engine::Rect rect{-100, -50, 200, 100};
    const MappingCase cases[] = {
        {"top left", false, false, {0, 0, 1, 1}, {0, 0}, {-100, 50}},
        {"bottom right", false, false, {0, 0, 1, 1}, {1, 1}, {100, -50}},
        {"inside", false, false, {0, 0, 1, 1}, {0.25f, 0.75f}, {-50, -25}},
        {"mirrored", true, false, {0, 0, 1, 1}, {0.25f, 0.75f}, {50, -25}},
        {"upside down", false, true, {0, 0, 1, 1}, {0.25f, 0.75f}, {-50, 25}},
        {"both flips", true, true, {0, 0, 1, 1}, {0.25f, 0.75f}, {50, 25}},
        {"negative uv width mirrors", false, false, {0, 0, -1, 1}, {0.25f, 0.75f}, {50, -25}},
        {"negative width and flip cancel", true, false, {0, 0, -1, 1}, {0.25f, 0.75f}, {-50, -25}},
        {"negative uv height mirrors", false, false, {0, 0, 1, -1}, {0.25f, 0.75f}, {-50, 25}},
        // Left half of the image, its upper half (uv origin bottom-left: y 0.5..1 is the top).
        {"cropped region", false, false, {0, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f}, {0, 0}},
        {"outside the image", false, false, {0, 0, 1, 1}, {-0.5f, 1.5f}, {-200, -100}},
        {"mirrored at upload", false, false, {0, 0, 1, 1}, {0.25f, 0.75f}, {50, -25}, true},
        {"mirrored at upload and flipped back", true, false, {0, 0, 1, 1}, {0.25f, 0.75f}, {-50, -25}, true},
        {"mirrored at upload, cropped region", false, false, {0, 0.5f, 0.5f, 0.5f}, {0.75f, 0.25f}, {0, 0}, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Engine::RawImage image;
        image.flipX = testCase.flipX;
        image.flipY = testCase.flipY;
        image.uvRect = testCase.uvRect;
        auto texture = std::make_shared<Engine::Texture>(Engine::PixelImage(), true);
        const Engine::PixelImage pixels(4, 2, Engine::Color::White());
        texture->Update(pixels.rgba.data(), 4, 2, 16,
                        testCase.mirroredTexture ? Engine::TextureMirror::Horizontal : Engine::TextureMirror::None);
        image.SetTexture(texture);
        const CameraImageMapping mapping(rect, &image);
        const glm::vec2 local = mapping.ToLocal(testCase.normalised);
        EXPECT_NEAR(local.x, testCase.expected.x, 1e-3f);
        EXPECT_NEAR(local.y, testCase.expected.y, 1e-3f);
        // The dancers map screen points back to the image through the inverse.
        const glm::vec2 back = mapping.ToNormalised(testCase.expected);
        EXPECT_NEAR(back.x, testCase.normalised.x, 1e-4f);
        EXPECT_NEAR(back.y, testCase.normalised.y, 1e-4f);
    }
}

TEST(CameraImageMapping, WithoutAnImageShowsTheWholeImageUnmirrored) {
    const glm::vec2 local = CameraImageMapping({0, 0, 640, 480}, nullptr).ToLocal({0.5f, 0.25f});
    EXPECT_NEAR(local.x, 320, 1e-3f);
    EXPECT_NEAR(local.y, 360, 1e-3f);
}

}  // namespace
}  // namespace Kinetra::WebcamManagement

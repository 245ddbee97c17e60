// The camera in the rendering layer, checked on the pixels of a headless render: the sink's uploads,
// and the camera view scene (aspect-fit, mirrored) fed by a still.
#include <gtest/gtest.h>

#include <memory>

#include "support/camera_test_media.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "engine/camera/camera_source.h"
#include "engine/camera/camera_texture.h"
#include "engine/paths.h"
#include "engine/render/raw_image.h"
#include "support/render_fixture.h"
#include "tracking/webcam/camera_texture_sink.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "tracking/webcam/webcam_view.h"

namespace {

using Engine::Color;
using Kinetra::WebcamManagement::CameraTextureSink;
using Kinetra::WebcamManagement::WebcamTextureManager;
using RenderTest::ColorNear;
using RenderTest::PixelAt;

// A camera image whose left half is `left` and right half `right`.
Engine::SharedCameraFrame TwoColourFrame(int width, int height, Color left, Color right, std::uint64_t sequence = 1) {
    // Fills the whole image with left, then overwrites the columns from width / 2 on. A width of 4
    // gives columns 0 and 1 left and columns 2 and 3 right.
    auto frame = std::make_shared<Engine::CameraFrame>();
    frame->width = width;
    frame->height = height;
    frame->sequence = sequence;
    Engine::PixelImage image(width, height, left);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) {
            std::uint8_t* pixel = image.Pixel(x, y);
            // The cast cuts off fractions, which costs nothing for the colours used here: a
            // component of 0 becomes 0 and one of 1 becomes 255.
            pixel[0] = static_cast<std::uint8_t>(right.r * 255);
            pixel[1] = static_cast<std::uint8_t>(right.g * 255);
            pixel[2] = static_cast<std::uint8_t>(right.b * 255);
            pixel[3] = 255;
        }
    // Moving the buffer out avoids a copy; image must not be read after this.
    frame->pixels = std::move(image.rgba);
    return frame;
}

// Each colour uses a single full channel, so a swapped half or a wrong channel order shows up as a
// large difference in a pixel.
const Color red{1, 0, 0, 1};
const Color blue{0, 0, 1, 1};
const Color green{0, 1, 0, 1};

// The camera settings and the texture manager's state are static and outlive a test, so this
// fixture sets them up after the base fixture and puts them back before the base is torn down.
class CameraRenderTest : public RenderTest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        WebcamTextureManager::Reset();
        // Points the manager at the test's own folder instead of /dev, so cameras attached to the
        // machine do not influence the result.
        WebcamTextureManager::deviceDirectory = folder.Path();
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    }
    void TearDown() override {
        // The manager is reset while the test's source and pacing still apply; only then do the
        // settings go back to their defaults.
        WebcamTextureManager::Reset();
        Engine::CameraSettings::SetSource({});
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::RealTime);
        WebcamTextureManager::deviceDirectory = "/dev";
        UiFixture::TearDown();
    }

    // A raw image over the whole screen.
    Engine::RawImage& AddFullScreenImage() {
        // Anchors from {0, 0} to {1, 1} with zero offset and zero size stretch the rect to its
        // parent's edges.
        Engine::RectTransform& rect = AddRect("View", {0, 0}, {0, 0}, nullptr, {0, 0}, {1, 1});
        return rect.GetNode().AddComponent<Engine::RawImage>();
    }

    Engine::CameraTesting::TemporaryFolder folder;
};

TEST_F(CameraRenderTest, SinkUploadsEveryCameraImageAndBlanksWhenTheCameraStops) {
    auto camera = std::make_shared<Engine::CameraTexture>();
    // Published before the sink exists, so the sink has to pick up the current image when it is
    // constructed and not only later ones.
    const auto first = TwoColourFrame(4, 2, red, blue, 1);
    camera->Publish(first);
    auto sink = std::make_unique<CameraTextureSink>(camera);
    const auto texture = sink->Texture();
    ASSERT_TRUE(texture->IsStreaming());
    // Compares shared pointers, so it holds only if the sink keeps the very same frame object.
    EXPECT_EQ(sink->Frame(), first) << "the image already there is uploaded at once, not copied";

    Engine::RawImage& image = AddFullScreenImage();
    image.SetTexture(texture);
    Frame();
    // On the 200 pixel wide screen x = 20 lies in the left half and x = 180 in the right half.
    // lastFrame changes only with a render, so Frame() has to come before each group of pixel
    // checks.
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 180, 50), blue));

    image.flipX = true;  // as a mirror
    Frame();
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), blue));
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 180, 50), red));
    image.flipX = false;

    // A new image of another size reaches the screen through the same texture.
    const auto second = TwoColourFrame(8, 8, green, green, 2);
    camera->Publish(second);
    // The sink holds the new frame as soon as Publish returns; only the screen needs another
    // Frame().
    EXPECT_EQ(sink->Frame(), second);
    Frame();
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), green));
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 180, 50), green));
    // The texture fetched at the start has grown from 4 to 8 pixels wide, so the RawImage needs no
    // new SetTexture call.
    EXPECT_EQ(texture->Width(), 8);

    // Losing the camera clears the sink's frame at once, and the next render shows black in place
    // of the last green image.
    camera->MarkLost();
    EXPECT_FALSE(sink->Frame());
    Frame();
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), Color::Black())) << "no stale image shown as live";

    // A detached sink takes no more images.
    camera->Publish(TwoColourFrame(4, 2, red, red, 3));
    // Red here shows that the sink still listens after a loss, so the black at the end comes from
    // destroying the sink and not from the earlier MarkLost.
    Frame();
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), red));
    // The texture outlives the sink because the test and the RawImage still use it. Destroying the
    // sink must therefore blank it; a sink still attached would let the blue image through.
    sink.reset();
    camera->Publish(TwoColourFrame(4, 2, blue, blue, 4));
    Frame();
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), Color::Black()));
}

TEST_F(CameraRenderTest, AMirroringSinkMirrorsTheTextureOnlyAndItDrawsUnflipped) {
    auto camera = std::make_shared<Engine::CameraTexture>();
    const auto frame = TwoColourFrame(4, 2, red, blue, 1);
    camera->Publish(frame);
    CameraTextureSink sink(camera, Engine::TextureMirror::Horizontal);
    const auto texture = sink.Texture();
    EXPECT_TRUE(texture->IsMirroredX());
    // Column 0 of the texture comes from column 3 of the frame, which is blue, and column 3 from
    // column 0, which is red.
    EXPECT_TRUE(ColorNear(texture->Pixels().At(0, 0), blue)) << "the texture holds the mirror image";
    EXPECT_TRUE(ColorNear(texture->Pixels().At(3, 1), red));
    EXPECT_EQ(sink.Frame(), frame) << "the camera frame itself stays as captured";
    // The first captured pixel is still red (255 in red, 0 in blue), so mirroring did not rewrite
    // the shared frame that other readers may hold.
    EXPECT_EQ(frame->pixels[0], 255);
    EXPECT_EQ(frame->pixels[2], 0);

    Engine::RawImage& image = AddFullScreenImage();
    image.SetTexture(texture);
    Frame();
    // flipX stays false here: a flip while drawing would turn the already mirrored texture back.
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), blue)) << "shown as in a mirror without a flip";
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 180, 50), red));
}

TEST_F(CameraRenderTest, CameraViewSceneShowsTheLiveImageFittedAndMirrored) {
    // A 160 x 120 still, red left and blue right, shown on a 200 x 100 screen: 133 x 100 in the middle.
    const auto picture = folder / "picture.png";
    // The still starts all red, so the loop only has to clear red and set blue in the right half;
    // green and alpha keep their values.
    Engine::PixelImage still(160, 120, red);
    for (int y = 0; y < 120; ++y)
        for (int x = 80; x < 160; ++x) {
            std::uint8_t* pixel = still.Pixel(x, y);
            pixel[0] = 0;
            pixel[2] = 255;
        }
    ASSERT_TRUE(still.SavePng(picture));
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("image:" + picture.string()));
    Kinetra::Core::RegisterGameComponents();

    Kinetra::Core::CoreSystems::PlaceInPersistentScene(*world);
    auto load = world->LoadSceneAsync("CameraView");
    // The load is asynchronous, so a few frames run before its result and the camera image are
    // checked.
    for (int frame = 0; frame < 4; ++frame) Frame();
    ASSERT_TRUE(load->isDone && !load->failed) << load->error;

    auto* view = world->FindFirst<Kinetra::WebcamView>();
    ASSERT_TRUE(view && view->Get());
    // The still is 4:3, so at the full height of 100 it is 133.3 wide. It covers x from about 33.3
    // to 166.7: the samples at 20 and 180 hit the bars, those at 60 and 140 the two halves.
    EXPECT_NEAR(view->Get()->Size().x, 200.0f * 100.0f / 150.0f, 0.1f);
    EXPECT_NEAR(view->Get()->Size().y, 100.0f, 0.1f);
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 20, 50), Color::Black())) << "letterbox";
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 60, 50), blue)) << "the right of the picture on the left";
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 140, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(lastFrame, 180, 50), Color::Black()));
}

// One row: the space available, the image size in pixels and the size the image should be drawn
// at.
struct FitCase {
    glm::vec2 bounds;
    int width, height;
    glm::vec2 expected;
};

TEST(WebcamViewFit, FitsTheImageInsideItsBounds) {
    // The smaller of the two scales wins. For 200 x 100 they are 200 / 160 = 1.25 and 100 / 120 =
    // 0.833, giving 133.3 x 100; for 100 x 200 they are 0.625 and 1.667, giving 100 x 75. A zero
    // image width or zero bounds width must give a zero size in both directions.
    const FitCase cases[] = {
        {{200, 100}, 160, 120, {133.333f, 100}},  // narrower image: bars left and right
        {{100, 200}, 160, 120, {100, 75}},        // wider image: bars above and below
        {{320, 240}, 640, 480, {320, 240}},       // same aspect
        {{200, 100}, 0, 120, {0, 0}},             // no image yet
        {{0, 100}, 160, 120, {0, 0}},
    };
    for (const FitCase& fit : cases) {
        const glm::vec2 size = Kinetra::WebcamView::AspectFit(fit.bounds, fit.width, fit.height);
        EXPECT_NEAR(size.x, fit.expected.x, 0.01f) << fit.width << "x" << fit.height << " in " << fit.bounds.x << "x" << fit.bounds.y;
        EXPECT_NEAR(size.y, fit.expected.y, 0.01f) << fit.width << "x" << fit.height << " in " << fit.bounds.x << "x" << fit.bounds.y;
    }
}

}  // namespace

/*
 * Checks how a texture is shown on a raw image and how a video player's texture is published. The
 * first test binds TextureData under a key, reads the image back, then releases the key and
 * expects the earlier state. The second steps the world and counts what the provider sends to its
 * subscriber. Component types are registered in SetUp, before any node receives a component.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render/raw_image.h"
#include "engine/render/register.h"
#include "engine/render/texture.h"
#include "engine/render/video_player.h"
#include "engine/world.h"
#include "toolkit/rendering/texture_binding.h"

using namespace Orvo::CommonToolkit::Rendering;

namespace {

// Lets a test set the frame number by hand. At -1 the provider publishes nothing, while 0 already
// counts as a decoded frame.
class FakeVideoPlayer : public Engine::VideoPlayer {
public:
    std::int64_t frame = -1;
    std::shared_ptr<Engine::Texture> texture = std::make_shared<Engine::Texture>(Engine::PixelImage(4, 4));
    std::int64_t Frame() const override { return frame; }
    std::shared_ptr<Engine::Texture> GetTexture() const override { return texture; }
};

class TextureBindingTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterRenderComponents();
        RegisterRenderingComponents();
        Engine::Node& node = world.CreateNode("Screen");
        image = &node.AddComponent<Engine::RawImage>();
        image->SetTexture(own);
        // The size 0.5 by 0.5 differs from the 1 or -1 that a bind writes, so a rectangle that was
        // not restored would show.
        image->uvRect = {0.25f, 0.5f, 0.5f, 0.5f};
        binder = &node.AddComponent<RawImageTextureBinder>();
        binder->targetImage = image;
    }
    Engine::World world;
    std::shared_ptr<Engine::Texture> own = std::make_shared<Engine::Texture>(Engine::PixelImage(2, 2));
    std::shared_ptr<Engine::Texture> bound = std::make_shared<Engine::Texture>(Engine::PixelImage(8, 8));
    Engine::RawImage* image = nullptr;
    RawImageTextureBinder* binder = nullptr;
};

TEST_F(TextureBindingTest, BindShowsTheTextureFlippedAndReleaseRestores) {
    EXPECT_FALSE(binder->Bind(TextureData{}, std::string("camera"), false)) << "no texture, nothing bound";
    ASSERT_TRUE(binder->Bind(TextureData{bound, true, false}, std::string("camera"), false));
    EXPECT_EQ(image->GetTexture(), bound);
    // A bind keeps x and y but replaces the size: the first flag turns the width to -1, the second
    // the height, and an unset flag gives 1.
    EXPECT_EQ(image->uvRect, (Engine::Rect{0.25f, 0.5f, -1, 1}));
    EXPECT_EQ(binder->GetBoundObject(std::string("camera")), (TextureData{bound, true, false}));
    // This second bind comes without a release in between and must not replace the remembered
    // state that Release restores below.
    ASSERT_TRUE(binder->Bind(TextureData{bound, false, true}, std::string("camera"), false));
    EXPECT_EQ(image->uvRect, (Engine::Rect{0.25f, 0.5f, 1, -1}));
    binder->Release(std::string("camera"));
    EXPECT_EQ(image->GetTexture(), own) << "the image's own texture, remembered at the first bind";
    EXPECT_EQ(image->uvRect, (Engine::Rect{0.25f, 0.5f, 0.5f, 0.5f}));
    binder->targetImage.Reset();
    EXPECT_FALSE(binder->Bind(TextureData{bound, false, false}, std::string("camera"), false));
}

TEST_F(TextureBindingTest, VideoProviderPublishesOnlyDecodedFramesFlippedVertically) {
    Engine::Node& node = world.CreateNode("Video");
    auto& player = node.AddComponent<FakeVideoPlayer>();
    auto& provider = node.AddComponent<VideoPlayerTextureProvider>();
    provider.videoPlayer = &player;
    int published = 0;
    provider.OnValueUpdated.Subscribe([&](auto&, const TextureData&) { ++published; });
    world.Step(0.1);
    EXPECT_EQ(published, 0);
    player.frame = 0;
    world.Step(0.1);
    world.Step(0.1);
    // The frame number stays at 0 over both steps, so publishing happens on each step and does not
    // wait for a new number.
    EXPECT_EQ(published, 2);
    EXPECT_EQ(provider.Get(), (TextureData{player.texture, false, true}));
}

}  // namespace

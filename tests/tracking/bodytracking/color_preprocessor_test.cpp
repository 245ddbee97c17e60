// The colour preprocessing read-back: same-size copy through the filter, delivered on a later frame.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tracking/bodytracking/color_preprocessor.h"
#include "engine/world.h"

namespace {

using Kinetra::Core::Colors::ColorPreprocessor;
using Kinetra::Core::Colors::ColorReadbackRequest;

// Builds an image of one repeated colour, four bytes per pixel, so pixels.size() is width * height
// * 4: a 3 x 2 frame holds 24 bytes. Tests that need a mixed or broken image edit the result
// afterwards.
std::shared_ptr<Engine::CameraFrame> Frame(int width, int height, std::array<std::uint8_t, 4> rgba) {
    auto frame = std::make_shared<Engine::CameraFrame>();
    frame->width = width;
    frame->height = height;
    for (int pixel = 0; pixel < width * height; ++pixel) frame->pixels.insert(frame->pixels.end(), rgba.begin(), rgba.end());
    return frame;
}

// A read-back is requested with PreprocessColorsAsync and delivered inside world.Step, so each
// asynchronous test requests, steps and only then looks at what its callback stored.
class ColorPreprocessorTest : public testing::Test {
protected:
    // colorFilter is static and outlives the test. TearDown also runs after a failed ASSERT, so a
    // test that chose Identity cannot change the filter for the next one.
    void TearDown() override { ColorPreprocessor::colorFilter = ColorPreprocessor::Filter::WhiteBalance; }
    Engine::World world;
};

TEST_F(ColorPreprocessorTest, DeliversTheFilteredCopyOnTheNextFrameWithItsOwnFrameAndSize) {
    ColorPreprocessor::colorFilter = ColorPreprocessor::Filter::Identity;
    auto frame = Frame(3, 2, {10, 20, 30, 255});
    // Byte 4 is the red of the second pixel. With one odd byte in the image, a buffer merely
    // filled with the first colour would fail the comparison at the end.
    frame->pixels[4] = 99;
    auto buffer = std::make_shared<std::vector<std::uint8_t>>();
    std::optional<ColorReadbackRequest> done;
    ColorPreprocessor::PreprocessColorsAsync(frame, buffer, [&](const ColorReadbackRequest& request) { done = request; });
    EXPECT_FALSE(done);  // never synchronously
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->hasError);
    EXPECT_EQ(done->width, 3);
    EXPECT_EQ(done->height, 2);
    EXPECT_EQ(done->source, frame);
    EXPECT_EQ(done->pixels, buffer);
    EXPECT_EQ(*buffer, frame->pixels);
}

TEST_F(ColorPreprocessorTest, ACancelledOwnerHearsNothingAndOthersKeepTheirTagsAndOrder) {
    auto buffer = std::make_shared<std::vector<std::uint8_t>>();
    // Only the addresses of these two are used, as owners of the requests. Cancelling &gone drops
    // tags 1 and 3, on both sides of tag 2, which has to survive.
    const int gone = 0;
    const int staying = 0;
    std::vector<std::uint64_t> heard;
    const auto hear = [&](const ColorReadbackRequest& request) { heard.push_back(request.tag); };
    ColorPreprocessor::PreprocessColorsAsync(Frame(2, 2, {1, 2, 3, 255}), buffer, hear, 1, &gone);
    ColorPreprocessor::PreprocessColorsAsync(Frame(2, 2, {1, 2, 3, 255}), buffer, hear, 2, &staying);
    ColorPreprocessor::PreprocessColorsAsync(Frame(2, 2, {1, 2, 3, 255}), buffer, hear, 3, &gone);
    ColorPreprocessor::CancelReadbacks(&gone);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{2}));
    // A request made while read-backs are being delivered waits for the next frame.
    heard.clear();
    // The callback runs in a later step, so everything it captures by reference has to live until
    // then. The request with tag 5 is made in the middle of a delivery: the first step yields {4},
    // and 5 joins it one step later.
    ColorPreprocessor::PreprocessColorsAsync(Frame(2, 2, {1, 2, 3, 255}), buffer, [&](const ColorReadbackRequest& request) {
        heard.push_back(request.tag);
        ColorPreprocessor::PreprocessColorsAsync(Frame(2, 2, {1, 2, 3, 255}), buffer, hear, 5, &staying);
    }, 4, &staying);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{4}));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{4, 5}));
}

TEST_F(ColorPreprocessorTest, ReportsMissingOrMalformedFramesAsErrors) {
    auto malformed = Frame(4, 4, {1, 2, 3, 4});
    // A 4 x 4 image needs 64 bytes; ten are left.
    malformed->pixels.resize(10);
    auto huge = Frame(1, 1, {1, 2, 3, 4});
    // 2^20 * 2^20 pixels of four bytes make 2^42 bytes, more than 32-bit arithmetic can hold. The
    // size check has to calculate wider than int to notice that the four bytes present are too
    // few.
    huge->width = 1 << 20;
    huge->height = 1 << 20;
    const Engine::SharedCameraFrame frames[] = {nullptr, malformed, huge};
    for (const auto& frame : frames) {
        auto buffer = std::make_shared<std::vector<std::uint8_t>>(8, 7);
        std::optional<ColorReadbackRequest> done;
        ColorPreprocessor::PreprocessColorsAsync(frame, buffer, [&](const ColorReadbackRequest& request) { done = request; });
        world.Step(1.0 / 60.0);
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->hasError);
        EXPECT_FALSE(done->error.empty());
        EXPECT_EQ(buffer->size(), 8u);  // left alone
    }
}

TEST_F(ColorPreprocessorTest, WhiteBalanceTakesATintOffGreyAndLeavesGreyAndAlphaAlone) {
    struct Case {
        std::array<std::uint8_t, 4> input;
        std::array<int, 3> expected;
    };
    // In the first row the channels average 120, so red is scaled by 120/150 = 0.8 and blue by
    // 120/90 = 1.33. In the last row the limit applies both ways: red is divided by MaximumGain,
    // while green and blue rise from 40 to 64, a factor of 1.6.
    const Case cases[] = {
        {{150, 120, 90, 255}, {120, 120, 120}},  // warm light on grey
        {{90, 120, 150, 200}, {120, 120, 120}},  // cool light on grey
        {{100, 100, 100, 10}, {100, 100, 100}},  // grey stays
        // One strong colour filling the frame is only corrected up to the gain limit.
        {{200, 40, 40, 255}, {static_cast<int>(200 / ColorPreprocessor::MaximumGain + 0.5f), 64, 64}},
    };
    for (const Case& c : cases) {
        const auto frame = Frame(8, 8, c.input);
        std::vector<std::uint8_t> output(frame->pixels.size());
        ASSERT_TRUE(ColorPreprocessor::PreprocessColors(*frame, output, ColorPreprocessor::Filter::WhiteBalance));
        // The frame has a single colour, so its first pixel stands for the whole output. The
        // tolerance of 1 leaves room for rounding to bytes; alpha has to match exactly.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(output[static_cast<std::size_t>(channel)], c.expected[static_cast<std::size_t>(channel)], 1)
                << int(c.input[0]) << "," << int(c.input[1]) << "," << int(c.input[2]) << " channel " << channel;
        EXPECT_EQ(output[3], c.input[3]);
    }
}

TEST_F(ColorPreprocessorTest, ClippedAndBlackPixelsDoNotSteerTheBalance) {
    auto frame = Frame(4, 4, {255, 255, 255, 255});
    // Half the pixels clipped white, a quarter black, the rest a warm grey.
    for (std::size_t pixel = 8; pixel < 12; ++pixel) std::fill_n(frame->pixels.begin() + static_cast<std::ptrdiff_t>(pixel * 4), 3, 0);
    for (std::size_t pixel = 12; pixel < 16; ++pixel) {
        frame->pixels[pixel * 4] = 150;
        frame->pixels[pixel * 4 + 1] = 120;
        frame->pixels[pixel * 4 + 2] = 90;
    }
    // Pixels 0 to 7 are white, 8 to 11 black and 12 to 15 warm grey; only the last four may count.
    // Averaged over all sixteen, the channels would be 165, 157.5 and 150, giving red a gain of
    // about 0.95 instead of 0.8.
    const auto gains = ColorPreprocessor::WhiteBalanceGains(frame->pixels);
    EXPECT_NEAR(gains[0], 120.0f / 150.0f, 1e-3f);
    EXPECT_NEAR(gains[2], 120.0f / 90.0f, 1e-3f);
}

}  // namespace

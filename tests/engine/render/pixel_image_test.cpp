/*
 * Sends a small picture through EncodePng and PixelImage::DecodePng and expects the same pixels
 * back, then hands the decoder inputs it must refuse. Both directions report failure in one way:
 * an empty optional, with the reason in the caller's error string.
 */
#include "engine/render/pixel_image.h"

#include "engine/render/png_writer.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(PixelImagePng, DecodesWhatTheEncoderWroteWithoutLoss) {
    PixelImage image(5, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* pixel = image.Pixel(x, y);
            // Red follows x, green follows y and alpha falls with x, so swapped axes, reordered
            // channels or lost alpha would show. The largest values, 200, 160 and 255, still fit a
            // byte.
            pixel[0] = static_cast<std::uint8_t>(x * 50);
            pixel[1] = static_cast<std::uint8_t>(y * 80);
            pixel[2] = 7;
            pixel[3] = static_cast<std::uint8_t>(255 - x * 10);
        }
    std::string error;
    const auto encoded = EncodePng(image.width, image.height, image.rgba.data(), error);
    ASSERT_TRUE(encoded.has_value()) << error;
    const std::vector<std::uint8_t> bytes(encoded->begin(), encoded->end());
    const auto decoded = PixelImage::DecodePng(bytes, error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 3);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(PixelImagePng, RefusesWhatIsNoPngOrTooLarge) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    PixelImage image(4, 4, Color::White());
    std::string error;
    const auto encoded = EncodePng(image.width, image.height, image.rgba.data(), error);
    ASSERT_TRUE(encoded.has_value()) << error;
    const std::vector<std::uint8_t> truncated(encoded->begin(), encoded->begin() + static_cast<std::ptrdiff_t>(encoded->size() / 2));
    // One pixel past the limit and only one row high: the encoder accepts it, so the refusal below
    // has to come from the decoder.
    const PixelImage wide(PixelImage::MaxImageSide + 1, 1);
    const auto wideBytes = EncodePng(wide.width, wide.height, wide.rgba.data(), error);
    ASSERT_TRUE(wideBytes.has_value()) << error;
    const Case cases[] = {
        {"wider than the limit", std::vector<std::uint8_t>(wideBytes->begin(), wideBytes->end())},
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut in half", truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The string is shared by the cases; without clearing it, an earlier message would pass
        // for this one's.
        error.clear();
        EXPECT_FALSE(PixelImage::DecodePng(c.bytes, error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace Engine

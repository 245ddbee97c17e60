// Aspect-fit model input from RGBA images: uniform scale, centred, black padding, area averaging.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/pose/image_feature.h"

namespace Engine::Pose {
namespace {

std::vector<std::uint8_t> Uniform(const int width, const int height, const std::uint8_t red, const std::uint8_t green,
                                  const std::uint8_t blue) {
    std::vector<std::uint8_t> rgba;
    for (int pixel = 0; pixel < width * height; ++pixel) rgba.insert(rgba.end(), {red, green, blue, 255});
    return rgba;
}

// The red value of each row (first column) and each column (middle row) of the 8 x 8 input.
std::vector<int> RedDownColumn(const ImageFeature& feature, const int column) {
    std::vector<int> values;
    for (int row = 0; row < feature.InputSize(); ++row)
        values.push_back(feature.Input()[static_cast<std::size_t>((row * feature.InputSize() + column) * 3)]);
    return values;
}
std::vector<int> RedAlongRow(const ImageFeature& feature, const int row) {
    std::vector<int> values;
    for (int column = 0; column < feature.InputSize(); ++column)
        values.push_back(feature.Input()[static_cast<std::size_t>((row * feature.InputSize() + column) * 3)]);
    return values;
}

TEST(ImageFeatureTest, LandscapeIsPaddedAboveAndBelowPortraitLeftAndRight) {
    ImageFeature feature(8, InputNormalisation{});
    // 16 x 8 scales by 1/2 to 8 x 4, centred: rows 2..5.
    feature.Assign(Uniform(16, 8, 200, 100, 50), 16, 8);
    EXPECT_EQ(feature.Width(), 16);
    EXPECT_EQ(feature.Height(), 8);
    EXPECT_THAT(RedDownColumn(feature, 0), testing::ElementsAre(0, 0, 200, 200, 200, 200, 0, 0));
    EXPECT_THAT(RedAlongRow(feature, 3), testing::Each(200));
    EXPECT_THAT(std::vector<int>(feature.Input().begin() + (3 * 8) * 3, feature.Input().begin() + (3 * 8) * 3 + 3),
                testing::ElementsAre(200, 100, 50));
    // 3 x 6 (portrait) scales by 4/3 to 4 x 8: columns 2..5.
    feature.Assign(Uniform(3, 6, 90, 0, 0), 3, 6);
    EXPECT_THAT(RedAlongRow(feature, 4), testing::ElementsAre(0, 0, 90, 90, 90, 90, 0, 0));
    EXPECT_THAT(RedDownColumn(feature, 3), testing::Each(90));
}

TEST(ImageFeatureTest, DownscalingAveragesTheCoveredAreaAndBlendsPartialEdgesWithPadding) {
    ImageFeature feature(4, InputNormalisation{});
    // 8 x 2 stripes 0, 40, 80, ... scale by 1/2 into rows 1.5..2.5: half-covered rows 1 and 2.
    std::vector<std::uint8_t> rgba;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 8; ++column) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(column * 30), 0, 0, 255});
    feature.Assign(rgba, 8, 2);
    EXPECT_THAT(RedAlongRow(feature, 0), testing::Each(0));
    // Pairs average to 15, 75, 135, 195; half the area is image, half padding.
    EXPECT_THAT(RedAlongRow(feature, 1), testing::ElementsAre(8, 38, 68, 98));
    EXPECT_THAT(RedAlongRow(feature, 2), testing::ElementsAre(8, 38, 68, 98));
    EXPECT_THAT(RedAlongRow(feature, 3), testing::Each(0));
}

TEST(ImageFeatureTest, RejectsBuffersThatDoNotMatchTheSize) {
    ImageFeature feature(8, InputNormalisation{});
    EXPECT_THROW(feature.Assign(Uniform(4, 4, 0, 0, 0), 4, 5), std::invalid_argument);
    EXPECT_THROW(feature.Assign({}, 0, 0), std::invalid_argument);
}

}  // namespace
}  // namespace Engine::Pose

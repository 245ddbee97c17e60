// Does the colour preprocessing help the band search? Band images under warm, neutral and cool light
// go through each filter and then the band finder; white balance must find more bands under tinted
// light and no fewer under neutral light.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "support/band_image.h"
#include "bands/colors/color_band_finder.h"
#include "tracking/bodytracking/color_preprocessor.h"

namespace {

using Kinetra::Core::Calibration::ColorBandFinder;
using Kinetra::Core::Calibration::ColorBandMatches;
using Kinetra::Core::Colors::ColorPreprocessor;
namespace Bands = Kinetra::Testing::Bands;

constexpr int Width = 640;
constexpr int Height = 480;
using Bands::Player0Bands;
using Bands::Player1Bands;

// Light colour as a camera without white balance sees it.
struct Light {
    const char* name;
    std::array<float, 3> tint;
    bool tinted;
};
constexpr Light Warm{"warm", {1.18f, 1.0f, 0.74f}, true};
constexpr Light Neutral{"neutral", {1.0f, 1.0f, 1.0f}, false};
constexpr Light Cool{"cool", {0.72f, 0.96f, 1.3f}, true};

// Bands found on the right limb ends, over two players and a range of exposures.
int CorrectBands(const Light& light, ColorPreprocessor::Filter filter) {
    int correct = 0;
    for (const float brightness : {0.7f, 0.85f, 1.0f, 1.15f}) {
        const std::vector<Bands::PaintedPerson> people{{Bands::StandingSkeleton(0.3f), Player0Bands},
                                                       {Bands::StandingSkeleton(0.7f), Player1Bands}};
        Bands::BandImage image(Width, Height);
        image.Paint(people, {brightness, 2.0f, 11});
        Engine::CameraFrame frame;
        frame.width = Width;
        frame.height = Height;
        frame.pixels.assign(image.Pixels().begin(), image.Pixels().end());
        for (std::size_t offset = 0; offset < frame.pixels.size(); offset += 4)
            for (std::size_t channel = 0; channel < 3; ++channel)
                frame.pixels[offset + channel] = static_cast<std::uint8_t>(
                    std::min(255.0f, std::round(static_cast<float>(frame.pixels[offset + channel]) * light.tint[channel])));

        std::vector<std::uint8_t> filtered(frame.pixels.size());
        EXPECT_TRUE(ColorPreprocessor::PreprocessColors(frame, filtered, filter));
        Kinetra::Core::BodyTracking::SkeletonArray skeletons;
        for (const auto& person : people) skeletons.push_back(person.skeleton);
        ColorBandFinder finder;
        std::vector<ColorBandMatches> matches;
        EXPECT_TRUE(finder.FindColorBandMapping(&skeletons, filtered, Width, Height, {}, matches));
        for (std::size_t person = 0; person < people.size() && person < matches.size(); ++person)
            for (int bone = 0; bone < ColorBandMatches::BoneCount; ++bone)
                if (matches[person].GetColorIndexForBone(bone) == people[person].bands[static_cast<std::size_t>(bone)]) ++correct;
    }
    return correct;
}

TEST(ColorPreprocessingForBands, WhiteBalanceFindsMoreBandsUnderTintedLight) {
    for (const Light& light : {Warm, Neutral, Cool}) {
        const int identity = CorrectBands(light, ColorPreprocessor::Filter::Identity);
        const int balanced = CorrectBands(light, ColorPreprocessor::Filter::WhiteBalance);
        std::printf("%-8s identity %2d / 32, white balance %2d / 32\n", light.name, identity, balanced);
        if (light.tinted) EXPECT_GT(balanced, identity) << light.name;
        else EXPECT_GE(balanced, identity);
    }
}

}  // namespace

// The model input built from a camera image: 8-bit RGBA pixels scaled uniformly into the square input
// (aspect-fit), centred, padded with black, normalised per channel and rounded to the model's int32 values.
// Downscaling averages the covered source area; upscaling takes the covering pixel. Built on the caller's thread;
// rebuilding for the same sizes does not allocate.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/pose/pose_model.h"

namespace Engine::Pose {

enum class AspectMode { AspectFit };

class ImageFeature {
public:
    ImageFeature() = default;
    ImageFeature(int inputSize, InputNormalisation normalisation, AspectMode aspectMode = AspectMode::AspectFit);

    // rgba: width x height pixels, row-major, top row first. Throws std::invalid_argument when the sizes do not fit.
    void Assign(std::span<const std::uint8_t> rgba, int width, int height);

    int Width() const { return width; }    // of the source image
    int Height() const { return height; }  // of the source image
    int InputSize() const { return inputSize; }
    AspectMode Mode() const { return aspectMode; }
    // InputSize() x InputSize() x 3 values, RGB.
    std::span<const std::int32_t> Input() const { return input; }

private:
    // Source pixels feeding one output pixel along an axis, with their weights (summing to at most 1).
    struct Taps {
        int first = 0;
        int count = 0;
        int weightOffset = 0;
    };
    static void BuildTaps(int sourceSize, float scale, float offset, int outputSize, std::vector<Taps>& taps,
                          std::vector<float>& weights);

    int inputSize = 0;
    InputNormalisation normalisation;
    AspectMode aspectMode = AspectMode::AspectFit;
    int width = 0;
    int height = 0;
    std::vector<Taps> columnTaps;
    std::vector<float> columnWeights;
    std::vector<Taps> rowTaps;
    std::vector<float> rowWeights;
    std::vector<float> rowsScaled;  // height x inputSize x 3, after the horizontal pass
    std::vector<std::int32_t> input;
};

}  // namespace Engine::Pose

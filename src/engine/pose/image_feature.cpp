// Aspect-fit resampling of RGBA images into the square model input: a separable area filter.
#include "engine/pose/image_feature.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine::Pose {

// Resamples an RGBA image into a square of normalised integers in two passes, first along rows and
// then along columns. Assign works out through BuildTaps which source pixels feed each output
// position, and keeps these tables until the image size changes. The horizontal pass fills
// rowsScaled, which the vertical pass reads to write input. The input size is set at construction,
// so a default-constructed object cannot take an image, and each successful Assign overwrites the
// values Input() shows.
ImageFeature::ImageFeature(const int size, const InputNormalisation inputNormalisation, const AspectMode mode)
    : inputSize(size), normalisation(inputNormalisation), aspectMode(mode) {
    if (inputSize <= 0) throw std::invalid_argument("Image feature input size must be positive, not " + std::to_string(inputSize));
    input.assign(static_cast<std::size_t>(inputSize) * static_cast<std::size_t>(inputSize) * 3, 0);
}

// Maps output pixels back to source intervals. For 640 x 480 into 320 the scale is 0.5 and the
// vertical offset 40: output row 40 covers source rows 0 and 1 at weight 0.5 each, while row 39
// covers [-2, 0) and gets no taps, which makes it padding.
void ImageFeature::BuildTaps(const int sourceSize, const float scale, const float offset, const int outputSize,
                             std::vector<Taps>& taps, std::vector<float>& weights) {
    taps.assign(static_cast<std::size_t>(outputSize), Taps{});
    weights.clear();
    for (int output = 0; output < outputSize; ++output) {
        // The output pixel covers [begin, end) of the source; parts outside the image are padding.
        const double begin = (output - static_cast<double>(offset)) / scale;
        const double end = (output + 1 - static_cast<double>(offset)) / scale;
        const int first = std::max(static_cast<int>(std::floor(begin)), 0);
        const int last = std::min(static_cast<int>(std::ceil(end)), sourceSize);
        auto& tap = taps[static_cast<std::size_t>(output)];
        tap.first = first;
        // Weights of all output pixels lie in one flat vector. An index stays valid while that
        // vector grows, where a pointer would not.
        tap.weightOffset = static_cast<int>(weights.size());
        for (int source = first; source < last; ++source) {
            const double covered = std::min<double>(end, source + 1) - std::max<double>(begin, source);
            if (covered <= 0) continue;
            // Skipped pixels must not count, so first moves to the first one that contributes;
            // Assign reads count pixels in a row from there.
            if (tap.count == 0) tap.first = source;
            // An interval is 1 / scale long, so a fully covered pixel's weights sum to about 1. At
            // scale 2, output 3 covers [1.5, 2), half of source pixel 1, and 0.5 * 2 gives weight
            // 1.
            weights.push_back(static_cast<float>(covered * scale));
            ++tap.count;
        }
    }
}

void ImageFeature::Assign(const std::span<const std::uint8_t> rgba, const int imageWidth, const int imageHeight) {
    if (inputSize <= 0) throw std::invalid_argument("Image feature has no input size");
    // Both sizes are known to be positive before they are cast to size_t, where a negative one
    // would turn huge.
    if (imageWidth <= 0 || imageHeight <= 0 ||
        rgba.size() != static_cast<std::size_t>(imageWidth) * static_cast<std::size_t>(imageHeight) * 4)
        throw std::invalid_argument("Image feature needs width x height RGBA pixels, got " + std::to_string(rgba.size()) +
                                    " bytes for " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight));
    // The tables depend only on the image size, as the input size is fixed, so frames of equal
    // size reuse them.
    if (imageWidth != width || imageHeight != height) {
        width = imageWidth;
        height = imageHeight;
        // Scaling by the longer side makes that side fill the square; the offsets below split what
        // the shorter side leaves over equally.
        const float scale = static_cast<float>(inputSize) / static_cast<float>(std::max(width, height));
        BuildTaps(width, scale, (static_cast<float>(inputSize) - static_cast<float>(width) * scale) * 0.5f, inputSize, columnTaps,
                  columnWeights);
        BuildTaps(height, scale, (static_cast<float>(inputSize) - static_cast<float>(height) * scale) * 0.5f, inputSize, rowTaps,
                  rowWeights);
        rowsScaled.assign(static_cast<std::size_t>(height) * static_cast<std::size_t>(inputSize) * 3, 0.0f);
    }

    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
        float* target = rowsScaled.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(inputSize) * 3;
        for (int column = 0; column < inputSize; ++column) {
            const Taps& tap = columnTaps[static_cast<std::size_t>(column)];
            float red = 0, green = 0, blue = 0;
            // A padding column has no taps, so its sums stay 0, which is black. Alpha, the fourth
            // byte, is not read.
            for (int index = 0; index < tap.count; ++index) {
                const std::uint8_t* pixel = source + static_cast<std::size_t>(tap.first + index) * 4;
                const float weight = columnWeights[static_cast<std::size_t>(tap.weightOffset + index)];
                red += weight * pixel[0];
                green += weight * pixel[1];
                blue += weight * pixel[2];
            }
            target[column * 3] = red;
            target[column * 3 + 1] = green;
            target[column * 3 + 2] = blue;
        }
    }

    const std::size_t rowValues = static_cast<std::size_t>(inputSize) * 3;
    for (int row = 0; row < inputSize; ++row) {
        const Taps& tap = rowTaps[static_cast<std::size_t>(row)];
        std::int32_t* target = input.data() + static_cast<std::size_t>(row) * rowValues;
        for (std::size_t value = 0; value < rowValues; ++value) {
            float sum = 0;
            for (int index = 0; index < tap.count; ++index)
                sum += rowWeights[static_cast<std::size_t>(tap.weightOffset + index)] *
                       rowsScaled[static_cast<std::size_t>(tap.first + index) * rowValues + value];
            const auto channel = value % 3;
            // Normalising comes after both passes, so padding goes through it as a black pixel
            // does and need not end up as 0. lround rounds halves away from zero.
            const float normalised = (sum - normalisation.mean[channel]) / normalisation.standardDeviation[channel];
            target[value] = static_cast<std::int32_t>(std::lround(normalised));
        }
    }
}

}  // namespace Engine::Pose

#include "tracking/bodytracking/color_preprocessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/errors.h"
#include "engine/world.h"

namespace Kinetra::Core::Colors {

void ColorPreprocessor::PreprocessColorsAsync(Engine::SharedCameraFrame inputTexture,
                                              std::shared_ptr<std::vector<std::uint8_t>> pixelBuffer,
                                              Callback callback) {
    ColorReadbackRequest request;
    request.source = std::move(inputTexture);
    request.pixels = std::move(pixelBuffer);
    if (!request.source)
        request.error = "no camera frame";
    else if (!request.pixels)
        request.error = "no pixel buffer";
    else if (!IsWellFormed(*request.source))
        request.error = "malformed camera frame";
    else {
        request.width = request.source->width;
        request.height = request.source->height;
        request.pixels->resize(request.source->pixels.size());
        PreprocessColors(*request.source, *request.pixels, colorFilter);
    }
    request.hasError = !request.error.empty();
    if (!Engine::World::HasCurrent()) {
        request.hasError = true;
        request.error = "no world to deliver the read-back";
        callback(request);
        return;
    }
    Engine::World::Current().Post(
        [request = std::move(request), callback = std::move(callback)] { callback(request); });
}

bool ColorPreprocessor::PreprocessColors(const Engine::CameraFrame& input, std::span<std::uint8_t> output,
                                         Filter filter) {
    if (!IsWellFormed(input) || output.size() != input.pixels.size()) return false;
    switch (filter) {
        case Filter::Identity: std::copy(input.pixels.begin(), input.pixels.end(), output.begin()); return true;
        case Filter::WhiteBalance: ApplyGains(input.pixels, output, WhiteBalanceGains(input.pixels)); return true;
    }
    throw Engine::NotImplementedError::For(filter);
}

bool ColorPreprocessor::IsWellFormed(const Engine::CameraFrame& frame) {
    return frame.width > 0 && frame.height > 0 &&
           frame.pixels.size() / 4 / static_cast<std::size_t>(frame.width) == static_cast<std::size_t>(frame.height) &&
           frame.pixels.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
}

std::array<float, 3> ColorPreprocessor::WhiteBalanceGains(std::span<const std::uint8_t> rgba) {
    // Every fourth pixel is plenty for a mean; clipped and near-black pixels carry no tint.
    constexpr std::size_t Stride = 4 * 4;
    std::array<double, 3> sums{};
    std::size_t counted = 0;
    for (std::size_t offset = 0; offset + 3 < rgba.size(); offset += Stride) {
        const int red = rgba[offset], green = rgba[offset + 1], blue = rgba[offset + 2];
        if (std::max({red, green, blue}) >= 250 || red + green + blue < 24) continue;
        sums[0] += red;
        sums[1] += green;
        sums[2] += blue;
        ++counted;
    }
    std::array<float, 3> gains{1.0f, 1.0f, 1.0f};
    if (counted == 0 || sums[0] <= 0 || sums[1] <= 0 || sums[2] <= 0) return gains;
    const double grey = (sums[0] + sums[1] + sums[2]) / 3.0;
    for (std::size_t channel = 0; channel < 3; ++channel)
        gains[channel] = std::clamp(static_cast<float>(grey / sums[channel]), MinimumGain, MaximumGain);
    return gains;
}

void ColorPreprocessor::ApplyGains(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                   const std::array<float, 3>& gains) {
    std::array<std::array<std::uint8_t, 256>, 3> tables{};
    for (std::size_t channel = 0; channel < 3; ++channel)
        for (int level = 0; level < 256; ++level)
            tables[channel][static_cast<std::size_t>(level)] =
                static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(level) * gains[channel])));
    const std::size_t count = std::min(input.size(), output.size()) / 4 * 4;
    for (std::size_t offset = 0; offset < count; offset += 4) {
        output[offset] = tables[0][input[offset]];
        output[offset + 1] = tables[1][input[offset + 1]];
        output[offset + 2] = tables[2][input[offset + 2]];
        output[offset + 3] = input[offset + 3];
    }
}

}  // namespace Kinetra::Core::Colors

// The colour preprocessing camera frames go through before their pixels are read back for the band
// search: a same-size 8-bit RGBA copy of the frame through a colour filter, delivered on the main
// thread on a later frame (the next frame of the world, in its async phase). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/camera_frame.h"

namespace Engine {
class World;
}

namespace Kinetra::Core::Colors {

// One finished read-back: the frame it was made from, its size and the filtered pixels.
struct ColorReadbackRequest {
    bool hasError = false;
    std::string error;
    Engine::SharedCameraFrame source;
    int width = 0;
    int height = 0;
    // width x height RGBA pixels, row after row; the buffer the caller passed in.
    std::shared_ptr<std::vector<std::uint8_t>> pixels;
    // The caller's own mark, handed back as given (a generation, say).
    std::uint64_t tag = 0;

    std::span<const std::uint8_t> Data() const {
        return pixels ? std::span<const std::uint8_t>(*pixels) : std::span<const std::uint8_t>();
    }
};

class ColorPreprocessor {
public:
    enum class Filter {
        Identity,
        // Grey-world white balance: scales each channel so that the frame's mean is grey, which
        // takes most of a warm or cool light's tint off the bands.
        WhiteBalance,
    };
    using Callback = std::function<void(const ColorReadbackRequest&)>;

    // Largest correction per channel; a frame dominated by one colour (a red wall) must not be
    // pushed into its complement.
    static constexpr float MaximumGain = 1.6f;
    static constexpr float MinimumGain = 1.0f / MaximumGain;

    // Set once at start-up or by tests.
    static inline Filter colorFilter = Filter::WhiteBalance;

    // Filters `inputTexture` into `pixelBuffer` (resized to the frame when its size differs) and calls
    // `callback` on the main thread on the next frame (in its async phase), with hasError set when the
    // frame is missing or malformed; `tag` comes back in the request. Without a world the callback
    // runs at once, with an error. Once warmed up this allocates nothing, provided the callback fits
    // inside std::function (a captured pointer does). A caller that may go away before delivery
    // passes itself as `owner` and calls CancelReadbacks when it goes.
    // With Filtering::ByCaller the frame is only checked, the buffer sized and the delivery queued:
    // the caller filters into the buffer itself (on a thread of its own) and makes sure it is done
    // before its callback reads the pixels.
    enum class Filtering { Here, ByCaller };
    static void PreprocessColorsAsync(Engine::SharedCameraFrame inputTexture,
                                      std::shared_ptr<std::vector<std::uint8_t>> pixelBuffer, Callback callback,
                                      std::uint64_t tag = 0, const void* owner = nullptr,
                                      Filtering filtering = Filtering::Here);
    // Drops the read-backs `owner` requested that were not delivered yet.
    static void CancelReadbacks(const void* owner);

    // The filter on the calling thread; false (output untouched) when the frame's pixels do not
    // match its size or the output is not width x height x 4 bytes.
    static bool PreprocessColors(const Engine::CameraFrame& input, std::span<std::uint8_t> output, Filter filter);

    static bool IsWellFormed(const Engine::CameraFrame& frame);

    // Per-channel gains (red, green, blue) that make the mean of the well-exposed pixels grey.
    static std::array<float, 3> WhiteBalanceGains(std::span<const std::uint8_t> rgba);

    static void ApplyGains(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                           const std::array<float, 3>& gains);

private:
    struct ReadbackQueue;
    using QueueList = std::vector<std::pair<Engine::World*, std::weak_ptr<ReadbackQueue>>>;
    static QueueList& Queues();
    static ReadbackQueue& QueueFor(Engine::World& world);
};

}  // namespace Kinetra::Core::Colors

/*
 * Copies or white-balances camera pixels and hands the outcome to a callback on a later frame.
 * PreprocessColorsAsync checks its input and, if asked, filters within the call; only the delivery
 * is deferred. The request waits in a queue tied to the current world, whose Async hook calls
 * Deliver. Failures take the same path, marked by hasError, except that without a world the
 * callback runs at once. CancelReadbacks lets an owner withdraw its pending callbacks before it
 * goes away.
 */
#include "tracking/bodytracking/color_preprocessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/errors.h"
#include "engine/world.h"

namespace Kinetra::Core::Colors {

// One world's read-backs on their way, delivered by a hook of that world: the queue lives in the
// hook and goes with its world. Two lists trade places and keep their capacity.
struct ColorPreprocessor::ReadbackQueue {
    struct Pending {
        ColorReadbackRequest request;
        Callback callback;
        const void* owner = nullptr;
        std::uint64_t requestedInFrame = 0;
    };
    std::vector<Pending> waiting;
    std::vector<Pending> delivering;

    void Deliver(std::uint64_t frame) {
        // Clears what a throwing handler may have left from an earlier frame.
        delivering.clear();
        // Only what was asked for on an earlier frame; the rest waits for the next one.
        for (auto& pending : waiting)
            if (pending.requestedInFrame < frame) delivering.push_back(std::move(pending));
        // Same test as above, so it removes exactly the entries just moved from and keeps the
        // others in order.
        std::erase_if(waiting, [frame](const Pending& pending) { return pending.requestedInFrame < frame; });
        // Handlers may request or cancel read-backs: new requests go to waiting and cancelling
        // only blanks callbacks here, so this list keeps its size, and each callback is tested
        // just before its call.
        for (std::size_t index = 0; index < delivering.size(); ++index)
            if (delivering[index].callback) delivering[index].callback(delivering[index].request);
        delivering.clear();
    }
};

ColorPreprocessor::QueueList& ColorPreprocessor::Queues() {
    static QueueList queues;
    return queues;
}

ColorPreprocessor::ReadbackQueue& ColorPreprocessor::QueueFor(Engine::World& world) {
    QueueList& queues = Queues();
    // The address alone is not enough: a new world may sit where a destroyed one was, so the queue
    // must still be alive.
    for (auto& [owner, queue] : queues)
        if (const auto alive = queue.lock(); alive && owner == &world) return *alive;
    std::erase_if(queues, [](const auto& entry) { return entry.second.expired(); });
    auto queue = std::make_shared<ReadbackQueue>();
    Engine::World* target = &world;
    // The hook holds the lasting shared pointer and the list only a weak one, so the returned
    // reference stays valid as long as the hook exists.
    world.AddHook(Engine::FramePhase::Async, [queue, target] { queue->Deliver(target->Time().frameCount); });
    queues.emplace_back(&world, queue);
    return *queue;
}

void ColorPreprocessor::CancelReadbacks(const void* owner) {
    for (auto& [world, queue] : Queues()) {
        const auto alive = queue.lock();
        if (!alive) continue;
        // A null owner matches every request made without one.
        std::erase_if(alive->waiting, [owner](const ReadbackQueue::Pending& pending) { return pending.owner == owner; });
        // Being delivered right now: an earlier handler of this frame let the owner go.
        for (auto& pending : alive->delivering)
            if (pending.owner == owner) pending.callback = nullptr;
    }
}

void ColorPreprocessor::PreprocessColorsAsync(Engine::SharedCameraFrame inputTexture,
                                              std::shared_ptr<std::vector<std::uint8_t>> pixelBuffer,
                                              Callback callback, std::uint64_t tag, const void* owner,
                                              Filtering filtering) {
    ColorReadbackRequest request;
    request.tag = tag;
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
        // Sized first, because PreprocessColors refuses an output of another length. When the
        // filtering is not done here, the buffer is sized but not filled.
        request.pixels->resize(request.source->pixels.size());
        if (filtering == Filtering::Here) PreprocessColors(*request.source, *request.pixels, colorFilter);
    }
    request.hasError = !request.error.empty();
    // Nothing could deliver later, so the callback runs before this method returns, with an error
    // even if the pixels were prepared.
    if (!Engine::World::HasCurrent()) {
        request.hasError = true;
        request.error = "no world to deliver the read-back";
        callback(request);
        return;
    }
    Engine::World& world = Engine::World::Current();
    // A request stamped in frame 10 is passed over by Deliver in frame 10 and goes out in frame 11
    // at the earliest.
    QueueFor(world).waiting.push_back({std::move(request), std::move(callback), owner, world.Time().frameCount});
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
    // Divides before multiplying: once the quotient equals the height, the product below cannot
    // overflow. The product then rejects stray bytes: 17 bytes for a 2 x 2 frame pass the division
    // but are not equal to 16.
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
    // Without a usable pixel, or with a channel that sums to zero, neutral gains avoid a division
    // by zero.
    if (counted == 0 || sums[0] <= 0 || sums[1] <= 0 || sums[2] <= 0) return gains;
    // The channels share one pixel count, so sums serve as means: 200, 100 and 150 give a grey of
    // 150 and gains of 0.75, 1.5 and 1 before clamping.
    const double grey = (sums[0] + sums[1] + sums[2]) / 3.0;
    for (std::size_t channel = 0; channel < 3; ++channel)
        gains[channel] = std::clamp(static_cast<float>(grey / sums[channel]), MinimumGain, MaximumGain);
    return gains;
}

void ColorPreprocessor::ApplyGains(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                   const std::array<float, 3>& gains) {
    // One table per channel replaces float work on each pixel. The cap comes before the narrowing,
    // so level 200 with gain 1.5 gives 255 rather than a wrapped 300.
    std::array<std::array<std::uint8_t, 256>, 3> tables{};
    for (std::size_t channel = 0; channel < 3; ++channel)
        for (int level = 0; level < 256; ++level)
            tables[channel][static_cast<std::size_t>(level)] =
                static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(level) * gains[channel])));
    // Rounds down to whole pixels that fit the shorter span.
    const std::size_t count = std::min(input.size(), output.size()) / 4 * 4;
    for (std::size_t offset = 0; offset < count; offset += 4) {
        output[offset] = tables[0][input[offset]];
        output[offset + 1] = tables[1][input[offset + 1]];
        output[offset + 2] = tables[2][input[offset + 2]];
        output[offset + 3] = input[offset + 3];
    }
}

}  // namespace Kinetra::Core::Colors

// One event of a choreography track: a span of song samples with an optional text payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Engine::Audio {

class TrackEvent {
public:
    TrackEvent() = default;
    TrackEvent(std::int32_t startSample, std::int32_t endSample, std::optional<std::string> text = std::nullopt)
        : startSample_(startSample), endSample_(endSample), text_(std::move(text)) {}

    std::int32_t StartSample() const { return startSample_; }
    std::int32_t EndSample() const { return endSample_; }
    bool HasText() const { return text_.has_value(); }
    // The payload; empty when the event has none.
    const std::string& Text() const { return text_ ? *text_ : Empty(); }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }

    std::int32_t startSample_ = 0;
    std::int32_t endSample_ = 0;
    std::optional<std::string> text_;
};

}  // namespace Engine::Audio

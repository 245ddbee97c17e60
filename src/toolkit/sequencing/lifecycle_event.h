// The moments of a component's life, as a flag set, so a helper can be told to act at several of them.
#pragma once

namespace Orvo::CommonToolkit::Sequencing {

enum class LifecycleEvent : int {
    None = 0,
    Create = 1,
    Enable = 2,
    Reset = 4,
    // 8 is unused; the values match scene files written before.
    Validate = 16,
    Start = 32,
    FixedUpdate = 64,
    Update = 128,
    LateUpdate = 256,
    ApplicationPause = 512,
    ApplicationQuit = 1024,
    Disable = 2048,
    Destroy = 4096,
};

constexpr LifecycleEvent operator|(LifecycleEvent left, LifecycleEvent right) {
    return static_cast<LifecycleEvent>(static_cast<int>(left) | static_cast<int>(right));
}

constexpr LifecycleEvent operator&(LifecycleEvent left, LifecycleEvent right) {
    return static_cast<LifecycleEvent>(static_cast<int>(left) & static_cast<int>(right));
}

// True when `events` contains any moment of `moment`.
constexpr bool HasAny(LifecycleEvent events, LifecycleEvent moment) { return (events & moment) != LifecycleEvent::None; }

}  // namespace Orvo::CommonToolkit::Sequencing

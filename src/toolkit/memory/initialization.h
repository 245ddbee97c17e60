// Contracts of objects that start up asynchronously and of objects that can be shut down.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "engine/event.h"

namespace Orvo::CommonToolkit::MemoryManagement {

// Error is the only negative value, and the others rise in the order of startup.
enum class InitializationState : std::int32_t {
    Error = -1,
    Uninitialized = 0,
    Configured = 1,
    Initializing = 2,
    Initialized = 3,
};

// Holds no state of its own, so each implementation must keep its flags, its InitializationState
// and its events in agreement.
class IInitializable {
public:
    using InitializedCallback = std::function<void()>;
    using FailureCallback = std::function<void(const std::exception_ptr& error)>;

    virtual ~IInitializable() = default;

    virtual Engine::Event<>& OnInitialized() = 0;
    virtual Engine::Event<const std::exception_ptr&>& OnInitializationFailed() = 0;
    virtual bool IsInitializing() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual InitializationState GetInitializationState() const = 0;
    // Both callbacks come by value, so an implementation can keep them until an asynchronous start
    // ends.
    virtual void Initialize(InitializedCallback onInitialized, FailureCallback onFailure) = 0;
};

// Initialisation that takes a configuration record first.
template <typename T>
class IInitializableWith : public IInitializable {
public:
    using IInitializable::Initialize;
    // This overload would hide the two-argument Initialize without the using declaration above.
    // The configuration comes by reference, so an implementation that reads it after returning
    // needs its own copy.
    virtual void Initialize(const T& configData, InitializedCallback onInitialized, FailureCallback onFailure) = 0;
};

class IShutdown {
public:
    virtual ~IShutdown() = default;
    virtual Engine::Event<bool>& OnShutdown() = 0;
    virtual void Shutdown() = 0;
};

}  // namespace Orvo::CommonToolkit::MemoryManagement

// The error-state contract of initialisable components: an error is held (and announced) until the
// component recovers. Handlers may be added and removed from any thread (the event swaps its list
// with compare-and-swap).
#pragma once

#include <exception>
#include <functional>

#include "engine/event.h"

namespace Orvo::CommonToolkit::ErrorHandling {

class IErrorProne {
public:
    virtual ~IErrorProne() = default;
    virtual Engine::Event<std::exception_ptr>& OnError() = 0;
    virtual bool HasErrored() const = 0;
    virtual std::exception_ptr Exception() const = 0;
    virtual void TryRecoverFromError(std::function<void()> onSuccess, std::function<void()> onFailure) = 0;
};

class BaseErrorProne : public IErrorProne {
public:
    Engine::Event<std::exception_ptr>& OnError() override { return onError_; }
    bool HasErrored() const override { return exception_ != nullptr; }
    std::exception_ptr Exception() const override { return exception_; }
    // Holds the error and raises OnError with it (a null pointer clears without raising).
    void SetException(std::exception_ptr exception);
    void MarkRecovered() { exception_ = nullptr; }
    // Subclasses that can recover override this; the base succeeds only when nothing is held.
    void TryRecoverFromError(std::function<void()> onSuccess, std::function<void()> onFailure) override;

private:
    Engine::Event<std::exception_ptr> onError_;
    std::exception_ptr exception_;
};

}  // namespace Orvo::CommonToolkit::ErrorHandling

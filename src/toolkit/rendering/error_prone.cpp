/*
 * Holds one error at a time, announces each non-null one, and reports recovery by calling back
 * success or failure.
 */
#include "toolkit/rendering/error_prone.h"

namespace Orvo::CommonToolkit::ErrorHandling {

void BaseErrorProne::SetException(std::exception_ptr exception) {
    exception_ = exception;
    // Stored before raising, so handlers can already read it through Exception().
    if (exception_) onError_.Raise(exception_);
}

void BaseErrorProne::TryRecoverFromError(std::function<void()> onSuccess, std::function<void()> onFailure) {
    // Nothing held is nothing to recover from.
    if (!HasErrored()) {
        if (onSuccess) onSuccess();
        return;
    }
    if (onFailure) onFailure();
}

}  // namespace Orvo::CommonToolkit::ErrorHandling

// A thread-safe queue that keeps only the newest `Size` items: enqueuing past the size drops the oldest.
// Trimming holds `syncObject`, so two threads enqueuing at once never trim below the size together.
#pragma once

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "toolkit/collections/concurrent_queue.h"

namespace Orvo::CommonToolkit::CollectionManagement {

template <typename T>
class FixedSizeQueue {
public:
    // Throws std::invalid_argument for a negative size.
    explicit FixedSizeQueue(int size) : size_(size) {
        if (size < 0) throw std::invalid_argument("A fixed-size queue cannot have a negative size");
    }

    int Size() const { return size_; }

    void Enqueue(T item) {
        queue_.Enqueue(std::move(item));
        const std::lock_guard lock(syncObject);
        T dropped{};
        while (queue_.Count() > size_ && queue_.TryDequeue(dropped)) {
        }
    }

    bool TryDequeue(T& item) { return queue_.TryDequeue(item); }
    bool TryPeek(T& item) const { return queue_.TryPeek(item); }
    int Count() const { return queue_.Count(); }
    bool IsEmpty() const { return queue_.IsEmpty(); }
    std::vector<T> ToArray() const { return queue_.ToArray(); }
    void Clear() { queue_.Clear(); }

private:
    const int size_;
    std::mutex syncObject;
    ConcurrentQueue<T> queue_;
};

}  // namespace Orvo::CommonToolkit::CollectionManagement

// The game's bounded queue: thread-safe, keeps at most `Limit` items (0 until set, so it keeps nothing
// until told otherwise). Trimming takes no extra lock, so while another thread enqueues the count can
// briefly exceed the limit; the next enqueue trims it back.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "toolkit/collections/concurrent_queue.h"

namespace Kinetra::Utility {

template <typename T>
class FixedSizedQueue {
public:
    int Limit() const { return limit_.load(std::memory_order_relaxed); }
    void SetLimit(int limit) { limit_.store(limit, std::memory_order_relaxed); }

    void Enqueue(T item) {
        queue_.Enqueue(std::move(item));
        T dropped{};
        while (queue_.Count() > Limit() && queue_.TryDequeue(dropped)) {
        }
    }

    bool TryDequeue(T& item) { return queue_.TryDequeue(item); }
    bool TryPeek(T& item) const { return queue_.TryPeek(item); }
    int Count() const { return queue_.Count(); }
    bool IsEmpty() const { return queue_.IsEmpty(); }
    std::vector<T> ToArray() const { return queue_.ToArray(); }
    void Clear() { queue_.Clear(); }

private:
    std::atomic<int> limit_{0};
    Orvo::CommonToolkit::CollectionManagement::ConcurrentQueue<T> queue_;
};

}  // namespace Kinetra::Utility

// A first-in-first-out queue that any thread may use: every operation holds the queue's lock for its
// own duration only, so a count read is already a snapshot.
#pragma once

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace Orvo::CommonToolkit::CollectionManagement {

template <typename T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        const std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }

    // The front item, removed; false when the queue is empty.
    bool TryDequeue(T& item) {
        const std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        return true;
    }

    bool TryPeek(T& item) const {
        const std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        item = items_.front();
        return true;
    }

    int Count() const {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(items_.size());
    }

    bool IsEmpty() const { return Count() == 0; }

    // The items front first.
    std::vector<T> ToArray() const {
        const std::lock_guard lock(mutex_);
        return std::vector<T>(items_.begin(), items_.end());
    }

    void Clear() {
        const std::lock_guard lock(mutex_);
        items_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
};

}  // namespace Orvo::CommonToolkit::CollectionManagement

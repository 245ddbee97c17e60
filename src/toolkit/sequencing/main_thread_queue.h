// Work that any thread hands to the main thread, run there in one visible place. Enqueue is
// lock-free (a compare-and-swap push); RunQueued takes everything queued so far in one atomic
// exchange and runs it in queue order, so nothing queued meanwhile is lost: it waits for the next run.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace Orvo::CommonToolkit::Sequencing {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread.
    void Enqueue(std::function<void()> action);
    // Main thread. Runs what was taken; an action that throws is logged and the rest still run.
    // Returns how many actions ran.
    std::size_t RunQueued();
    bool IsEmpty() const { return head_.load(std::memory_order_acquire) == nullptr; }

private:
    struct Item {
        std::function<void()> action;
        Item* next = nullptr;
    };
    std::atomic<Item*> head_{nullptr};
};

}  // namespace Orvo::CommonToolkit::Sequencing

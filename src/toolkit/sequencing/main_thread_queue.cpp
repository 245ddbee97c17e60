/*
 * Producers push onto a linked stack, and the consumer detaches the whole chain in one exchange,
 * so no item is ever popped singly. The chain owns its items until RunQueued or the destructor
 * takes and deletes them.
 */
#include "toolkit/sequencing/main_thread_queue.h"

#include <exception>
#include <utility>

#include "engine/log.h"

namespace Orvo::CommonToolkit::Sequencing {

MainThreadQueue::~MainThreadQueue() {
    Item* item = head_.exchange(nullptr, std::memory_order_acquire);
    while (item) delete std::exchange(item, item->next);
}

void MainThreadQueue::Enqueue(std::function<void()> action) {
    auto* item = new Item{std::move(action), head_.load(std::memory_order_relaxed)};
    // A failed exchange stores the current head in item->next, so the retry needs no body. Release
    // makes the action visible to the acquiring exchange in RunQueued.
    while (!head_.compare_exchange_weak(item->next, item, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

std::size_t MainThreadQueue::RunQueued() {
    Item* taken = head_.exchange(nullptr, std::memory_order_acquire);
    // The stack holds the newest first; reverse it into queue order.
    Item* ordered = nullptr;
    while (taken) {
        Item* next = taken->next;
        taken->next = ordered;
        ordered = taken;
        taken = next;
    }
    std::size_t count = 0;
    while (ordered) {
        Item* item = ordered;
        ordered = item->next;
        try {
            item->action();
        } catch (const std::exception& error) {
            Engine::Log::Error("Work queued for the routine runner failed: ", error.what());
        }
        delete item;
        // Actions that threw are counted too.
        ++count;
    }
    return count;
}

}  // namespace Orvo::CommonToolkit::Sequencing

// Multicast events: handlers run synchronously, in subscription order, on the raising thread.
// Subscribing and unsubscribing are safe from any thread: the handler list is copied on write and the
// new list swapped in, so a raise iterates one immutable snapshot. The lock only guards the pointer swap
// and copy (never a handler call), so a handler may subscribe or unsubscribe freely.
// A handler that throws stops the handlers after it; the exception reaches the raiser.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {

// Identifies one subscription; 0 is never handed out.
using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Subscribe(Handler handler) {
        const EventToken token = nextToken_.fetch_add(1, std::memory_order_relaxed);
        auto entry = std::make_shared<const Entry>(Entry{token, std::move(handler)});
        Update([&](List& list) { list.push_back(entry); });
        return token;
    }

    // Removes one subscription; an unknown or already removed token is ignored.
    void Unsubscribe(EventToken token) {
        Update([&](List& list) {
            std::erase_if(list, [token](const auto& entry) { return entry->token == token; });
        });
    }

    void Clear() {
        Update([](List& list) { list.clear(); });
    }

    void Raise(Args... args) const {
        const auto snapshot = Snapshot();
        if (!snapshot) return;
        for (const auto& entry : *snapshot) entry->handler(args...);
    }

    std::size_t HandlerCount() const {
        const auto snapshot = Snapshot();
        return snapshot ? snapshot->size() : 0;
    }

private:
    struct Entry {
        EventToken token;
        Handler handler;
    };
    using List = std::vector<std::shared_ptr<const Entry>>;

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(swapMutex_);
        return handlers_;
    }

    template <typename Change>
    void Update(Change&& change) {
        std::lock_guard lock(swapMutex_);
        auto next = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
        change(*next);
        handlers_ = std::move(next);
    }

    mutable std::mutex swapMutex_;
    std::shared_ptr<const List> handlers_;
    std::atomic<EventToken> nextToken_{1};
};

// Unsubscribes when it goes out of scope; for handlers whose owner may die first.
template <typename... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : event_(&event), token_(event.Subscribe(std::move(handler))) {}
    ~ScopedSubscription() { Reset(); }
    ScopedSubscription(ScopedSubscription&& other) noexcept
        : event_(std::exchange(other.event_, nullptr)), token_(std::exchange(other.token_, 0)) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            event_ = std::exchange(other.event_, nullptr);
            token_ = std::exchange(other.token_, 0);
        }
        return *this;
    }
    void Reset() {
        if (event_) event_->Unsubscribe(token_);
        event_ = nullptr;
        token_ = 0;
    }

private:
    Event<Args...>* event_ = nullptr;
    EventToken token_ = 0;
};

}  // namespace Engine

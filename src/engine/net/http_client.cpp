/*
 * Runs one HTTP request at a time on a worker thread. Send claims busy_ and leaves the job in
 * pending_, Work performs it, and the completion goes to the world's Post. busy_ is released only
 * when that posted function runs.
 */
#include "engine/net/http_client.h"

#include "engine/world.h"

namespace Engine::Net {

HttpClient::HttpClient(World& world) : world_(world), worker_([this] { Work(); }) {}

HttpClient::~HttpClient() {
    // Posted completions share this flag, so one that runs later returns before touching busy_ of
    // a destroyed client.
    alive_->store(false);
    stop_ = true;
    {
        std::lock_guard guard(lock_);
        // Set under the lock so the worker cannot miss it between testing and waiting.
        quitting_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool HttpClient::Send(HttpRequest request, Completion onDone) {
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true)) return false;
    {
        std::lock_guard guard(lock_);
        pending_.emplace(std::move(request), std::move(onDone));
    }
    wake_.notify_all();
    return true;
}

void HttpClient::Work() {
    HttpSession session;
    for (;;) {
        std::pair<HttpRequest, Completion> job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return quitting_ || pending_.has_value(); });
            if (quitting_) return;
            job = std::move(*pending_);
            pending_.reset();
        }
        HttpResponse response = session.Perform(job.first, [this] { return stop_.load(); });
        if (stop_) return;
        // busy_ stays set until the completion ran, so a check started from inside it may send again.
        world_.Post([alive = alive_, busy = &busy_, done = std::move(job.second), answer = std::move(response)]() mutable {
            if (!alive->load()) return;
            // Cleared before done is called, so done may call Send again.
            busy->store(false);
            if (done) done(std::move(answer));
        });
    }
}

}  // namespace Engine::Net

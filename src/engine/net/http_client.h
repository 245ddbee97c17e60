// Requests in the background for the main thread: one worker thread, one request at a time. `Send`
// returns at once; the answer is handed to the main thread with `World::Post` and the completion runs
// there, in the asynchronous phase of a later frame. A `Send` while a request runs does nothing.
// Destroying the client stops a transfer in progress (within about 50 ms) and drops its completion:
// quitting never waits for the network.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/net/http_session.h"

namespace Engine {
class World;
}

namespace Engine::Net {

class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    // Answers go to `world`, which must outlive the client.
    explicit HttpClient(World& world);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. False (nothing sent, `onDone` never called) while another request is in flight:
    // from its Send until its completion has run.
    bool Send(HttpRequest request, Completion onDone);
    bool Busy() const { return busy_.load(); }

private:
    void Work();

    World& world_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<std::pair<HttpRequest, Completion>> pending_;  // under lock_
    bool quitting_ = false;                                       // under lock_
    std::atomic<bool> stop_{false};
    std::atomic<bool> busy_{false};
    // Cleared by the destructor so that an answer already posted does not run a completion late.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::thread worker_;
};

}  // namespace Engine::Net

// One HTTP transfer at a time on the calling thread, through libcurl: https only (redirects too, at most
// `maxRedirects`), the peer's certificate and host name verified, connect and total time limits, a cap
// on the answer's size, and a stop check that ends a transfer within about 50 ms. An answer is a success
// only with a 2xx status: curl reports a 404 as a finished transfer, this does not.
//
// Header values (keys, tokens) are never part of an error text; callers log `error` as it is.
// A session keeps its connection for the next request; use it from one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Net {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    // "Name: value" lines; with Post, also the body.
    std::vector<std::string> headers;
    std::string body;
    // A PEM file of trusted certificates instead of the system's (tests, private services).
    std::string caFile;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    std::size_t maxAnswerBytes = 64 * 1024;
    long maxRedirects = 3;
};

struct HttpResponse {
    enum class Outcome {
        Ok,             // a 2xx answer; `body` holds it
        HttpError,      // an answer with another status
        TooLarge,       // the answer passed maxAnswerBytes
        Refused,        // an address or redirect that is not https, or a malformed address
        Stopped,        // the stop check said so
        TransportError  // no connection, TLS, time limit, a broken transfer
    };
    Outcome outcome = Outcome::TransportError;
    long status = 0;
    std::string body;
    // Empty on Ok; otherwise a sentence for the log ("HTTP 404", curl's own text, ...).
    std::string error;

    bool Ok() const { return outcome == Outcome::Ok; }
};

class HttpSession {
public:
    using StopCheck = std::function<bool()>;

    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // False when libcurl could not start; every Perform then fails with a TransportError.
    bool Usable() const { return easy_ != nullptr; }

    // Runs the request to its end, its time limit or `stopRequested()` (checked between socket waits of
    // at most 50 ms; may be empty). Never throws.
    HttpResponse Perform(const HttpRequest& request, const StopCheck& stopRequested = {});

private:
    void* easy_ = nullptr;
    void* multi_ = nullptr;
};

}  // namespace Engine::Net

// The HTTP client's own rules, against a local socket that accepts connections and never answers (no
// TLS handshake, no HTTP): one request at a time, a quit that does not wait, and the address check.
#include "engine/net/http_client.h"
#include "engine/net/web_address.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/world.h"

namespace {

using namespace Engine::Net;

// The class listens but never calls accept. The kernel completes the TCP connection from the
// listen backlog, so a client connects at once and then waits for a TLS reply that does not come.
class SilentServer {
public:
    // The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname
    // then reads back the port it chose. If a step fails, port_ stays 0 and Ready() reports it.
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/catalogue"; }
    bool Ready() const { return port_ != 0; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// The server and the world are declared before the client, so both outlive it. The client sits in
// a unique_ptr so that the test can destroy it in mid-request and time that.
TEST(HttpClient, OneRequestAtATimeAndAQuitThatDoesNotWait) {
    SilentServer server;
    ASSERT_TRUE(server.Ready());
    Engine::World world;
    int completions = 0;
    auto client = std::make_unique<HttpClient>(world);
    HttpRequest request;
    request.url = server.Url();
    // Far longer than the test runs, so the time limit cannot be what ends the request.
    request.totalTimeout = std::chrono::seconds(30);
    ASSERT_TRUE(client->Send(request, [&](HttpResponse) { ++completions; }));
    EXPECT_TRUE(client->Busy());
    EXPECT_FALSE(client->Send(request, [&](HttpResponse) { ++completions; })) << "a second request while one runs does nothing";
    // Ten sleeps of 10 ms give the request at least 100 ms to get under way before the quit.
    for (int frame = 0; frame < 10; ++frame) {
        world.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto started = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    // One more step after the client is gone: an answer still queued in the world would be
    // delivered here and raise the count.
    world.Step(1.0 / 60);
    EXPECT_EQ(completions, 0) << "a stopped request's answer is dropped";
}

TEST(HttpClient, TheTimeLimitEndsASilentServerAndTheAnswerComesOnTheMainThread) {
    SilentServer server;
    ASSERT_TRUE(server.Ready());
    Engine::World world;
    HttpClient client(world);
    HttpRequest request;
    request.url = server.Url();
    request.totalTimeout = std::chrono::milliseconds(300);
    std::optional<HttpResponse> answer;
    std::thread::id answeredOn;
    ASSERT_TRUE(client.Send(request, [&](HttpResponse response) {
        answer = std::move(response);
        answeredOn = std::this_thread::get_id();
    }));
    // Stops at the first answer; otherwise 300 sleeps of 10 ms allow at least 3 s, ten times the
    // request's 300 ms limit.
    for (int frame = 0; frame < 300 && !answer; ++frame) {
        world.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(answer->outcome, HttpResponse::Outcome::TransportError);
    EXPECT_NE(answer->error.find("timed out"), std::string::npos) << answer->error;
    EXPECT_FALSE(client.Busy());
}

// Perform is called directly, without a client or a world. The outcome must be Refused; a
// TransportError, which a failed connection gives, would not pass.
TEST(HttpSession, OnlyHttpsIsRequested) {
    HttpSession session;
    for (const char* url : {"http://127.0.0.1:9/x", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        const HttpResponse response = session.Perform(request);
        EXPECT_EQ(response.outcome, HttpResponse::Outcome::Refused) << response.error;
    }
}

TEST(WebAddress, OnlyHttpsWithAHostAndNoUserPasses) {
    struct Row {
        const char* name;
        const char* url;
        const char* host;  // null: refused
    };
    const Row rows[] = {
        {"plain", "https://store.example/app", "store.example"},
        {"kept verbatim", "https://h/a;b&c$(id)", "h"},
        {"upper-case scheme and host", "HTTPS://Store.Example/x", "store.example"},
        {"http", "http://store.example/app", nullptr},
        {"javascript", "javascript:alert(1)", nullptr},
        {"user", "https://user@store.example/", nullptr},
        {"user and password", "https://user:pw@store.example/", nullptr},
        {"a space", "https://store.example/a b", nullptr},
        {"a tab", "https://store.example/a\tb", nullptr},
        {"delete", "https://store.example/a\x7f", nullptr},
        {"empty host", "https:///", nullptr},
        {"empty", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AddressCheck check = CheckHttpsAddress(row.url);
        if (!row.host) {
            // A refusal has two parts: no address, and a reason that is not empty.
            EXPECT_FALSE(check.address);
            EXPECT_FALSE(check.reason.empty());
            continue;
        }
        ASSERT_TRUE(check.address) << check.reason;
        EXPECT_EQ(check.address->url, row.url);
        EXPECT_EQ(check.address->host, row.host);
    }
}

}  // namespace

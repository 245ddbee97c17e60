// Opens web addresses in the system browser. Only http and https addresses with a host and without
// user info or control characters are opened, through `xdg-open` started from an argument vector
// (never a shell), so an address cannot become a command. Headless runs only log what they would
// open. The launcher is reaped on a thread of its own; its exit status arrives through the returned
// future, which the main thread may poll. Call from the main thread; the reaper only logs.
#pragma once

#include <future>
#include <string>
#include <string_view>

namespace Kinetra::Core {

enum class UrlProblem { None, Empty, NotWeb, NoHost, UserInfo, ControlCharacter };

struct CheckedUrl {
    UrlProblem problem = UrlProblem::None;
    // The address as it will be opened (spaces written as "%20"); empty when refused.
    std::string url;
};

enum class UrlOpenOutcome { Launched, Logged, Refused, SpawnFailed };

struct UrlOpenResult {
    UrlOpenOutcome outcome = UrlOpenOutcome::Refused;
    std::string url;
    // Why it was refused or could not start; empty otherwise.
    std::string error;
    // The launcher's exit status once it has ended (only for Launched).
    std::shared_future<int> exitStatus;
};

class UrlOpener {
public:
    // The program asked to open addresses; tests put a stand-in first on PATH.
    static constexpr const char* Launcher = "xdg-open";

    static CheckedUrl Check(std::string_view url);
    static std::string_view Describe(UrlProblem problem);

    // Checks, then launches the browser, or only logs when no window is open (headless).
    static UrlOpenResult Open(std::string_view url);
    // Checks, then launches whether or not a window is open.
    static UrlOpenResult Launch(std::string_view url);
};

}  // namespace Kinetra::Core

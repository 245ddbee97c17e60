/*
 * Turns a raw address into a started browser launcher or a log line. Open chooses by whether a
 * display with a window exists, and both ways run Check first, so the caller gets either the
 * cleaned address or a refusal worded by Describe. Launch starts the child process and hands it to
 * a detached thread, which waits for it and fulfils the promise behind exitStatus.
 */
#include "core/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/render/display.h"

extern char** environ;

namespace Kinetra::Core {
namespace {
// The prefix must be given in lower case, since only the text is lowered. The cast is needed
// because tolower is undefined for negative char values.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t index = 0; index < prefix.size(); ++index)
        if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index]) return false;
    return true;
}
}  // namespace

std::string_view UrlOpener::Describe(UrlProblem problem) {
    switch (problem) {
    case UrlProblem::None: return "";
    case UrlProblem::Empty: return "the address is empty";
    case UrlProblem::NotWeb: return "only http and https addresses are opened";
    case UrlProblem::NoHost: return "the address has no host";
    case UrlProblem::UserInfo: return "addresses with a user name or password are not opened";
    case UrlProblem::ControlCharacter: return "the address holds control characters";
    }
    return "the address cannot be opened";
}

// The first failed test decides the problem, in the order empty, scheme, control characters, user
// info, host. Only spaces are trimmed at the ends: a trailing tab stays and is refused as a
// control character.
CheckedUrl UrlOpener::Check(std::string_view url) {
    CheckedUrl checked;
    while (!url.empty() && url.front() == ' ') url.remove_prefix(1);
    while (!url.empty() && url.back() == ' ') url.remove_suffix(1);
    if (url.empty()) {
        checked.problem = UrlProblem::Empty;
        return checked;
    }
    std::size_t schemeLength = 0;
    if (StartsWithIgnoringCase(url, "https://")) schemeLength = 8;
    else if (StartsWithIgnoringCase(url, "http://")) schemeLength = 7;
    else {
        checked.problem = UrlProblem::NotWeb;
        return checked;
    }
    for (const char character : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7f) {
            checked.problem = UrlProblem::ControlCharacter;
            return checked;
        }
    }
    const std::string_view rest = url.substr(schemeLength);
    // The authority ends at the first "/", "?" or "#", or at the end of the text. An "@" later on
    // is therefore allowed: "user@host/path" is refused, "host/user@x" is not.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        checked.problem = UrlProblem::UserInfo;
        return checked;
    }
    // Cuts the port at the last colon: "host:80" gives "host", and ":80" gives an empty host,
    // which is refused. A bracketed IPv6 address is kept whole because its own colons are not port
    // separators. The npos test must come first, as front() on an empty authority is undefined.
    const std::string_view host = authority.substr(0, authority.rfind(':') == std::string_view::npos || authority.front() == '['
                                                           ? authority.size()
                                                           : authority.rfind(':'));
    if (host.empty() || host.find(' ') != std::string_view::npos) {
        checked.problem = UrlProblem::NoHost;
        return checked;
    }
    checked.url.reserve(url.size());
    // Only spaces are rewritten, so "/a b" becomes "/a%20b" while escapes already present pass
    // unchanged.
    for (const char character : url) {
        if (character == ' ') checked.url += "%20";
        else checked.url += character;
    }
    return checked;
}

UrlOpenResult UrlOpener::Open(std::string_view url) {
    const Engine::Display* display = Engine::Display::Current();
    // Without a display, or with a headless one, control falls through to the logging path below.
    if (display && !display->IsHeadless()) return Launch(url);
    UrlOpenResult result;
    CheckedUrl checked = Check(url);
    if (checked.problem != UrlProblem::None) {
        result.error = std::string(Describe(checked.problem));
        Engine::Log::Warning("Not opening \"", url, "\": ", result.error);
        return result;
    }
    result.outcome = UrlOpenOutcome::Logged;
    result.url = std::move(checked.url);
    Engine::Log::Info("Would open ", result.url, " in the browser (no window: headless)");
    return result;
}

UrlOpenResult UrlOpener::Launch(std::string_view url) {
    UrlOpenResult result;
    CheckedUrl checked = Check(url);
    if (checked.problem != UrlProblem::None) {
        result.error = std::string(Describe(checked.problem));
        Engine::Log::Warning("Not opening \"", url, "\": ", result.error);
        return result;
    }
    result.url = std::move(checked.url);
    // The address is one argument of its own; no shell ever sees it.
    std::string program = Launcher;
    // The array points into program and result.url, so both must stay alive and unchanged until
    // the spawn call returns. The null entry ends the list.
    std::vector<char*> arguments{program.data(), result.url.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno, which is why strerror gets status.
    const int status = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ);
    if (status != 0) {
        result.outcome = UrlOpenOutcome::SpawnFailed;
        result.error = std::string("cannot start ") + Launcher + ": " + std::strerror(status);
        Engine::Log::Error("Cannot open ", result.url, ": ", result.error);
        return result;
    }
    result.outcome = UrlOpenOutcome::Launched;
    Engine::Log::Info("Opening ", result.url, " in the browser");
    std::promise<int> exited;
    // The future has to be taken before the promise moves into the thread. The thread also gets
    // its own copy of the address, because result goes back to the caller.
    result.exitStatus = exited.get_future().share();
    // The launcher returns at once once the browser has the address; reaping it must not block a frame.
    std::thread([child, address = result.url, exited = std::move(exited)]() mutable {
        int waitStatus = 0;
        pid_t reaped = -1;
        // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
        do reaped = waitpid(child, &waitStatus, 0);
        while (reaped < 0 && errno == EINTR);
        // A child killed by a signal is reported as 128 plus the signal number, as shells do:
        // signal 9 gives 137. A failed wait gives -1.
        const int code = reaped < 0 ? -1 : WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
        if (code != 0) Engine::Log::Warning(Launcher, " could not open ", address, " (status ", code, ")");
        exited.set_value(code);
    }).detach();
    return result;
}

}  // namespace Kinetra::Core

/*
 * Forks a child for one piece of work, watches it from the parent and turns the way it ended into
 * an Outcome. The child sends its output to the log, sets its own limits and reports escaping
 * exceptions through its exit status. The parent polls until the child ends or the deadline
 * passes, then reads the log for sanitizer output. The log and the wait status are the only
 * channels back, so changes the work makes in memory are lost to the caller.
 */
#include "child_runner.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Kinetra::Fuzz {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif

constexpr int ExitHandled = 0;
constexpr int ExitOutOfMemory = 71;
constexpr int ExitUnexpected = 72;
constexpr int ExitEscaped = 73;

// Gives the first matching line, cut to 400 characters, or an empty string when nothing matches or
// the log cannot be opened.
std::string FirstLineWith(const std::filesystem::path& logFile, std::string_view fragment) {
    std::ifstream stream(logFile);
    std::string line;
    while (std::getline(stream, line))
        if (line.find(fragment) != std::string::npos) return line.substr(0, 400);
    return {};
}

// Keeps the line that starts a report and those after it, up to 12 in all. A later starting line
// is still added beyond that count, so a second error is not lost.
std::string SanitizerLines(const std::filesystem::path& logFile) {
    std::ifstream stream(logFile);
    std::string line;
    std::string found;
    int kept = 0;
    while (std::getline(stream, line)) {
        const bool start = line.find("ERROR: AddressSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos ||
                           line.find("ERROR: LeakSanitizer") != std::string::npos;
        if (start || (kept > 0 && kept < 12)) {
            found += line + "\n";
            ++kept;
        }
    }
    return found;
}

}  // namespace

const char* NameOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Handled: return "handled";
    case Outcome::Crashed: return "crash";
    case Outcome::SanitizerReport: return "sanitizer";
    case Outcome::TimedOut: return "timeout";
    case Outcome::OutOfMemory: return "memory";
    case Outcome::ExitedBadly: return "exit";
    }
    return "?";
}

ChildResult RunInChild(const std::function<void()>& work, const ChildLimits& limits, const std::filesystem::path& logFile) {
    ChildResult result;
    // Text still buffered at the fork would be copied into the child and written a second time by
    // its own flush.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        result.outcome = Outcome::ExitedBadly;
        result.report = std::string("fork failed: ") + std::strerror(errno);
        return result;
    }
    if (child == 0) {
        // Truncating matters because callers may reuse one log: an old sanitizer report would be
        // blamed on this case.
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        // AddressSanitizer reserves a huge range of address space at start, so a cap on address
        // space would break every run under it.
        if (!AddressSanitized && limits.memoryMegabytes > 0) {
            const rlim_t bytes = static_cast<rlim_t>(limits.memoryMegabytes) * 1024 * 1024;
            const rlimit memory{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        // CPU time gets 2 s more than the wall clock, 12 s for a limit of 10, so the parent's
        // deadline normally comes first.
        const auto cpu = static_cast<rlim_t>(limits.seconds) + 2;
        const rlimit time{cpu, cpu};
        ::setrlimit(RLIMIT_CPU, &time);
        int status = ExitHandled;
        try {
            work();
        } catch (const std::bad_alloc&) {
            status = ExitOutOfMemory;
        } catch (const std::exception& error) {
            // Each target catches its loader's own error type; anything else would reach the game.
            std::fprintf(stderr, "escaped exception: %s\n", error.what());
            status = ExitEscaped;
        } catch (...) {
            status = ExitUnexpected;
        }
        // _exit skips the exit handlers and static destructors inherited from the parent, and also
        // the stdio flush, so that is done by hand.
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    rusage usage{};
    bool finished = false;
    const auto deadline = start + std::chrono::duration<double>(limits.seconds);
    // The pause doubles from 200 µs until it passes 20 ms, ending at 25.6 ms. Short cases are
    // noticed quickly and long ones cost little polling.
    auto pause = std::chrono::microseconds(200);
    while (!finished) {
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child) {
            finished = true;
            break;
        }
        // The blocking wait after the kill reaps the child and fills in its usage, so no zombie is
        // left behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            result.outcome = Outcome::TimedOut;
            result.report = "no answer within " + std::to_string(limits.seconds) + " s";
            break;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    // Must come before the status is read, or the parent's own SIGKILL would count as a crash.
    if (result.outcome == Outcome::TimedOut) return result;
    const std::string sanitizer = SanitizerLines(logFile);
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.outcome = result.signal == SIGXCPU ? Outcome::TimedOut : Outcome::Crashed;
        result.report = sanitizer.empty() ? std::string("signal ") + strsignal(result.signal) : sanitizer;
        return result;
    }
    result.exitCode = WEXITSTATUS(status);
    // Checked before the exit status, because a "runtime error" report can leave the program
    // running to a normal exit with status 0.
    if (!sanitizer.empty()) {
        result.outcome = Outcome::SanitizerReport;
        result.report = sanitizer;
    } else if (result.exitCode == ExitOutOfMemory) {
        result.outcome = Outcome::OutOfMemory;
        result.report = "std::bad_alloc under the memory limit";
    } else if (result.exitCode == ExitEscaped) {
        result.outcome = Outcome::ExitedBadly;
        result.report = FirstLineWith(logFile, "escaped exception");
    } else if (result.exitCode != ExitHandled) {
        result.outcome = Outcome::ExitedBadly;
        result.report = "exit status " + std::to_string(result.exitCode);
    }
    return result;
}

}  // namespace Kinetra::Fuzz

// Runs one fuzz case in a child process under a time and memory limit (setrlimit), so a crash,
// hang or blow-up is observed from outside and the fuzzer goes on.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Kinetra::Fuzz {

enum class Outcome { Handled, Crashed, SanitizerReport, TimedOut, OutOfMemory, ExitedBadly };
const char* NameOf(Outcome outcome);

struct ChildLimits {
    double seconds = 10;
    long memoryMegabytes = 2048;  // address space; not applied under AddressSanitizer
};

struct ChildResult {
    Outcome outcome = Outcome::Handled;
    int signal = 0;
    int exitCode = 0;
    long peakKilobytes = 0;
    double seconds = 0;
    std::string report;  // the first lines of a sanitizer report, or the signal's name
};

// Runs work in a forked child with its output in logFile. Work returns normally when the loader
// handled the input (a clear error counts); an escaping std::bad_alloc is reported as out of
// memory, any other escaping exception as ExitedBadly with its message.
ChildResult RunInChild(const std::function<void()>& work, const ChildLimits& limits, const std::filesystem::path& logFile);

}  // namespace Kinetra::Fuzz

/*
 * Sends log lines to stderr, a file and registered callbacks, and keeps captured lines for later
 * queries. The level helpers end in Write, which does the whole delivery under one mutex held in a
 * single shared LogState. The setters take that same mutex, so a change never lands in the middle
 * of a line. LogCapture is itself a sink, with its own lock around the lines it stores.
 */
#include "engine/log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Information;
    std::map<Log::SinkId, Log::Sink> sinks;
    // Counts up and is not reused, so ids stay distinct and the map calls sinks in the order they
    // were added.
    Log::SinkId nextSinkId = 1;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Information: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Information, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    const LogLine line{level, std::string(text)};
    std::lock_guard lock(state.mutex);
    if (state.stderrEnabled && level >= state.stderrLevel) {
        std::cerr << "[" << ToString(level) << "] " << line.text << '\n';
    }
    if (state.file.is_open()) {
        // The file outlives runs: stamp each line with the wall-clock time.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        state.file << stamp << " [" << ToString(level) << "] " << line.text << '\n';
        // Flushed per line, so a later crash of the process does not lose lines still in the
        // stream's buffer.
        state.file.flush();
    }
    // Sinks run with the mutex held: one that logs, or adds or removes a sink, would lock it
    // twice.
    for (const auto& [id, sink] : state.sinks) sink(line);
}

void Log::SetFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Opening a stream that is already open fails, so the old file is closed first.
    if (state.file.is_open()) state.file.close();
    if (!path.empty()) state.file.open(path, std::ios::app);
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

void Log::SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}

Log::SinkId Log::AddSink(Sink sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    const SinkId id = state.nextSinkId++;
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(SinkId id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}

LogCapture::LogCapture() {
    sinkId_ = Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

// RemoveSink waits for a Write in progress, so the callback cannot run on a destroyed object
// afterwards.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, as other threads may append once the lock is released.
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const LogLine& line : lines_)
        if (line.level == level) texts.push_back(line.text);
    return texts;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const LogLine& line : lines_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const LogLine& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace Engine

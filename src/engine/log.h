// Engine log: levels information, warning and error, to stderr, to a log file in the data folder,
// and to any number of extra sinks (tests capture lines through LogCapture).
// Thread-safe: workers may log; lines are written whole and in order.
#pragma once

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Information, Warning, Error };

std::string_view ToString(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Information;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;
    using SinkId = int;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Variadic forms stream every argument: Log::Warning("Requesting ", w, " x ", h).
    template <typename... Parts> static void Info(const Parts&... parts) { Info(std::string_view(Concat(parts...))); }
    template <typename... Parts> static void Warning(const Parts&... parts) { Warning(std::string_view(Concat(parts...))); }
    template <typename... Parts> static void Error(const Parts&... parts) { Error(std::string_view(Concat(parts...))); }

    // Opens (appending) the log file; an empty path closes it.
    static void SetFile(const std::string& path);
    static void SetStderrEnabled(bool enabled);
    // The lowest level that reaches stderr (the file and sinks get everything).
    static void SetStderrLevel(LogLevel level);

    static SinkId AddSink(Sink sink);
    static void RemoveSink(SinkId id);

    template <typename... Parts>
    static std::string Concat(const Parts&... parts) {
        std::ostringstream stream;
        (stream << ... << parts);
        return stream.str();
    }
};

// Collects every line logged while it lives; used by tests to check messages.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    Log::SinkId sinkId_ = -1;
};

}  // namespace Engine

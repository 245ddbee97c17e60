/*
 * Appends each batch of events to a log file as lines of JSON, moving full files aside first.
 * Deliver builds the whole text in memory, calls Rotate if it would push the file over the limit,
 * then writes it. File errors never leave the class as exceptions: they are logged once per run of
 * failures, and the failed batch is not tried again.
 */
#include "services/analytics/event_log_sink.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/log.h"

namespace Kinetra::Analytics {

namespace fs = std::filesystem;

EventLogSink::EventLogSink(fs::path folder, std::size_t rotateAtBytes) : folder_(std::move(folder)), rotateAtBytes_(rotateAtBytes) {}

fs::path EventLogSink::FilePath(const fs::path& folder, int generation) {
    if (generation == 0) return folder / FileName;
    return folder / ("events." + std::to_string(generation) + ".jsonl");
}

// Works from the oldest file down, so no rename overwrites a file that has yet to move: with
// KeptFiles at 4, file 4 is deleted, then 3 becomes 4, 2 becomes 3, 1 becomes 2 and the current
// file becomes 1. Gaps in the series are skipped.
void EventLogSink::Rotate() {
    std::error_code code;
    fs::remove(FilePath(folder_, KeptFiles), code);
    for (int generation = KeptFiles - 1; generation >= 0; --generation) {
        const fs::path from = FilePath(folder_, generation);
        if (fs::exists(from, code)) fs::rename(from, FilePath(folder_, generation + 1), code);
    }
}

void EventLogSink::Deliver(const std::vector<AnalyticsEvent>& batch, const DeliveryDeadline&) {
    std::error_code code;
    fs::create_directories(folder_, code);
    std::string lines;
    for (const auto& event : batch) {
        lines += event.ToJson();
        lines += '\n';
    }
    const fs::path path = FilePath(folder_);
    const auto size = fs::file_size(path, code);
    // A missing file sets the error code and an empty one has size 0, so neither rotates, even for
    // a batch above the limit. With 1048000 bytes present, 576 more just fit in 1048576; 577
    // rotate.
    if (!code && size > 0 && size + lines.size() > rotateAtBytes_) Rotate();
    // One write per batch with O_APPEND: lines are never interleaved; a crash can at worst cut the last.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    bool written = file >= 0;
    std::size_t offset = 0;
    while (written && offset < lines.size()) {
        // A write may take only part of the text, so the loop goes on from the offset reached.
        const ssize_t count = ::write(file, lines.data() + offset, lines.size() - offset);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) written = false;
        else offset += static_cast<std::size_t>(count);
    }
    // Taken before close, which may change errno.
    const std::string reason = std::strerror(errno);
    if (file >= 0) ::close(file);
    if (!written && !reportedFailure_) {
        reportedFailure_ = true;
        Engine::Log::Error("Cannot write analytics events to ", path.string(), ": ", reason);
    }
    // A success rearms the message, so the next failure is logged again.
    if (written) reportedFailure_ = false;
}

}  // namespace Kinetra::Analytics

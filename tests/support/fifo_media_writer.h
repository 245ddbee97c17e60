// A named pipe fed with the bytes of a media file from a thread of its own: a camera stream that ends
// while the game reads it (a camera unplugged mid-run). The writer blocks until a reader opens the pipe;
// Finish (or the destructor) unblocks and drains a writer nobody read, so a test that failed early
// still ends.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KinetraTesting {

class FifoMediaWriter {
public:
    // Replaces whatever is at `pipe` with a new pipe and starts writing `media` into it.
    FifoMediaWriter(std::filesystem::path pipe, const std::filesystem::path& media) : pipe_(std::move(pipe)) {
        // A reader that closes early must end the write with an error, not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
        std::ifstream in(media, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(pipe_);
        created_ = ::mkfifo(pipe_.c_str(), 0600) == 0;
        if (created_) writer_ = std::thread([this] { Write(); });
    }
    ~FifoMediaWriter() { Finish(); }
    FifoMediaWriter(const FifoMediaWriter&) = delete;
    FifoMediaWriter& operator=(const FifoMediaWriter&) = delete;

    // False when the pipe could not be made; nothing is written then.
    bool Created() const { return created_; }
    bool HasMedia() const { return !bytes_.empty(); }

    // Waits for the writer, reading off whatever nobody read.
    void Finish() {
        if (!writer_.joinable()) return;
        const int drain = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK);
        char buffer[4096];
        while (!done_) {
            if (drain < 0 || ::read(drain, buffer, sizeof buffer) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        writer_.join();
        if (drain >= 0) ::close(drain);
    }

private:
    void Write() {
        const int fd = ::open(pipe_.c_str(), O_WRONLY);
        for (std::size_t written = 0; fd >= 0 && written < bytes_.size();) {
            const auto result = ::write(fd, bytes_.data() + written, bytes_.size() - written);
            if (result <= 0) break;
            written += static_cast<std::size_t>(result);
        }
        if (fd >= 0) ::close(fd);
        done_ = true;
    }

    std::filesystem::path pipe_;
    std::vector<char> bytes_;
    bool created_ = false;
    std::atomic<bool> done_{false};
    std::thread writer_;
};

}  // namespace KinetraTesting

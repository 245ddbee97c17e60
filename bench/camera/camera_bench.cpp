// Camera pipeline costs: decode + convert to RGBA + hand to a texture sink per frame, for 640 × 480 and
// 1280 × 720 files (MPEG-4, and MJPEG as webcams send it), and the age of the newest frame when the
// main thread takes it from a real-time output. The clips are made with ffmpeg at start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/camera/camera_output.h"
#include "engine/camera/video_reader.h"

namespace {

using namespace Engine;

// The directory is made on the first call, and later calls return the same path. The process id in
// its name keeps two runs at the same time from writing over each other's clips.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kinetra-camera-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return folder;
}

// Finished clips are kept by size and codec, for example "640x480mpeg4", so ffmpeg runs once per
// clip even when the library calls a benchmark again to settle its iteration count.
std::filesystem::path Clip(int width, int height, const std::string& codec) {
    static std::map<std::string, std::filesystem::path> made;
    const std::string key = std::to_string(width) + "x" + std::to_string(height) + codec;
    if (const auto found = made.find(key); found != made.end()) return found->second;
    const auto path = Folder() / (key + (codec == "mjpeg" ? ".avi" : ".mp4"));
    // 30 frames per second for 4 seconds makes 120 frames. The quotes keep paths with spaces in
    // one piece, and -nostdin stops ffmpeg from reading the terminal.
    const std::string command = std::string("\"") + KINETRA_FFMPEG_EXECUTABLE + "\" -nostdin -v error -y -f lavfi -i testsrc2=size=" +
                                std::to_string(width) + "x" + std::to_string(height) + ":rate=30 -t 4 -c:v " + codec +
                                " -q:v 4 \"" + path.string() + "\"";
    // A failure gives an empty path, which callers must check. It is not stored, so the next call
    // tries again.
    if (std::system(command.c_str()) != 0) return {};
    return made[key] = path;
}

// Counts the calling thread only: work done on other threads is not in it. 2 s and 500,000,000 ns
// give 2.5.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Stands in for a streaming texture: copies the image into its own buffer, as an upload does.
struct CopySink : CameraFrameSink {
    std::vector<std::uint8_t> texels;
    void UploadCameraFrame(const SharedCameraFrame& frame) override {
        // Once the buffer has grown to the image size, resize allocates nothing and only the copy
        // is left. The element count serves as the byte count, so pixels must hold one-byte
        // elements.
        texels.resize(frame->pixels.size());
        std::memcpy(texels.data(), frame->pixels.data(), frame->pixels.size());
    }
};

void DecodeConvertUpload(benchmark::State& state, const std::string& codec) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto clip = Clip(width, height, codec);
    if (clip.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    VideoReader reader(clip.string());
    CameraFrame frame;
    CopySink sink;
    // The frame lives on the stack, so the deleter does nothing. ReadFrame refills that same
    // object, so one pointer shows the sink every new image.
    const auto shared = std::shared_ptr<const CameraFrame>(&frame, [](const CameraFrame*) {});
    const double cpuStart = ThreadCpuSeconds();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // A run can outlast the clip. At its end the reader starts over and reads at once, so this
        // iteration has a frame to upload too.
        if (reader.ReadFrame(frame) == VideoReader::ReadResult::EndOfStream) {
            reader.Rewind();
            reader.ReadFrame(frame);
        }
        sink.UploadCameraFrame(shared);
        benchmark::DoNotOptimize(sink.texels.data());
        ++frames;
    }
    state.counters["cpu_ms_per_frame"] = (ThreadCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(frames);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeConvertUpload_Mpeg4(benchmark::State& state) { DecodeConvertUpload(state, "mpeg4"); }
void BM_DecodeConvertUpload_Mjpeg(benchmark::State& state) { DecodeConvertUpload(state, "mjpeg"); }
BENCHMARK(BM_DecodeConvertUpload_Mpeg4)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeConvertUpload_Mjpeg)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// A 60 Hz main thread taking frames from a 30 fps real-time output: the age of each frame taken,
// against the 33 ms capture interval.
void BM_NewestFrameAge(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto clip = Clip(width, height, "mpeg4");
    if (clip.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    CameraOutput output(CameraDevice(CameraSource{CameraSource::Kind::File, clip.string()}, "bench"), CameraPacing::RealTime);
    double ageSum = 0, ageMax = 0;
    std::int64_t taken = 0;
    for (auto _ : state) {
        // Two passes fit in one 33 ms capture interval, so about every second pass finds a new
        // frame.
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        // Only passes that took a new frame count, so a frame still showing is not measured twice.
        if (output.Update()) {
            const double age = std::chrono::duration<double, std::milli>(CameraClock::now() - output.Texture()->CaptureTime()).count();
            ageSum += age;
            ageMax = std::max(ageMax, age);
            ++taken;
        }
    }
    state.counters["frames_taken"] = static_cast<double>(taken);
    state.counters["mean_age_ms"] = taken ? ageSum / static_cast<double>(taken) : 0;
    state.counters["max_age_ms"] = ageMax;
}
// The count is fixed because a sleeping thread uses little CPU time for the library to judge by.
// 120 passes of 16.667 ms take about 2 s, well inside the 4 s clip.
BENCHMARK(BM_NewestFrameAge)->Args({640, 480})->Args({1280, 720})->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

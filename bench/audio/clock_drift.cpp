// Plays a song through the real output path (SDL device, mixer, streamed decoding, event player)
// in real time with a 60 Hz frame loop and reports how the player's sample time follows the audio
// handed to the device: the gap at every frame and at the end, the frame-to-frame steps, and the
// output latency. Without a sound card (or with --dummy) it runs on SDL's dummy driver.
//
//   audio_clock_drift [--dummy] [--seconds N] [--song FILE]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"

using namespace Engine::Audio;

namespace {

// A 16-bit stereo WAV of a ticking tone, written in blocks so that a long song stays cheap.
void WriteSong(const std::filesystem::path& file, int seconds) {
    std::ofstream out(file, std::ios::binary);
    const auto frames = static_cast<std::uint32_t>(seconds * SampleRate);
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int byte = 0; byte < bytes; ++byte) out.put(static_cast<char>((value >> (8 * byte)) & 0xFF));
    };
    out.write("RIFF", 4);
    put(36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(2, 2), put(SampleRate, 4), put(SampleRate * 4, 4), put(4, 2), put(16, 2);
    out.write("data", 4);
    put(frames * 4, 4);
    std::vector<std::int16_t> block;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const double beat = std::fmod(static_cast<double>(frame) / SampleRate, 0.5);
        const double value = beat < 0.05 ? 0.3 * std::sin(2.0 * M_PI * 880.0 * frame / SampleRate) * (1.0 - beat / 0.05) : 0.0;
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
        block.push_back(sample);
        block.push_back(sample);
        if (block.size() >= 8192 || frame + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * sizeof(std::int16_t)));
            block.clear();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 120;
    std::filesystem::path song;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--dummy") setenv("SDL_AUDIODRIVER", "dummy", 1);
        else if (argument == "--seconds" && index + 1 < argc) seconds = std::max(1, std::atoi(argv[++index]));
        else if (argument == "--song" && index + 1 < argc) song = argv[++index];
        else {
            std::fprintf(stderr, "usage: audio_clock_drift [--dummy] [--seconds N] [--song FILE]\n");
            return 2;
        }
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kinetra-clock-drift";
    if (song.empty()) {
        std::filesystem::create_directories(folder);
        song = folder / "ticks.wav";
        WriteSong(song, seconds);
    }

    Mixer mixer;
    AudioDevice device(mixer);
    MusicEventPlayer player(mixer);
    player.Load(std::make_shared<const Choreography>(std::vector<EventTrack>{}, SampleRate, song));
    player.WaitUntilBuffered();

    const FrameCount latency = device.LatencyFrames();
    std::int64_t worstGap = 0;
    struct Step {
        std::int64_t samples = 0;
        double wallSeconds = 0.0;
    };
    std::vector<Step> steps;
    std::int64_t frames = 0;
    std::int64_t previous = 0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    auto previousWall = start;
    player.Play();
    while (player.IsPlaying()) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        player.Update();
        const auto now = std::chrono::steady_clock::now();
        const std::int64_t time = player.SampleTime();
        // What the device has been handed, less the latency the clock assumes.
        const std::int64_t handed = mixer.Music().renderedFrame - latency;
        worstGap = std::max(worstGap, std::abs(time - std::max<std::int64_t>(handed, 0)));
        if (frames > 0 && player.IsPlaying()) steps.push_back({time - previous, std::chrono::duration<double>(now - previousWall).count()});
        previous = time;
        previousWall = now;
        ++frames;
    }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The device's real pace (the dummy driver runs a few percent fast); steps are judged against
    // the wall time each display frame really took at that pace.
    const double pace = player.LengthSeconds() * SampleRate / wallSeconds;
    double largestStepError = 0.0;
    double sumSquares = 0.0;
    for (const Step& step : steps) {
        const double error = static_cast<double>(step.samples) - pace * step.wallSeconds;
        largestStepError = std::max(largestStepError, std::abs(error));
        sumSquares += error * error;
    }
    const double rmsStepError = steps.empty() ? 0.0 : std::sqrt(sumSquares / static_cast<double>(steps.size()));
    const MusicStatus status = mixer.Music();
    const auto toMs = [](std::int64_t samples) { return 1000.0 * static_cast<double>(samples) / SampleRate; };
    std::printf("driver %s, %lld frames per buffer, assumed latency %.2f ms\n", device.DriverName().c_str(),
                static_cast<long long>(device.BufferFrames()), toMs(latency));
    std::printf("song %.1f s played in %.1f s of wall time (%lld display frames)\n", player.LengthSeconds(), wallSeconds,
                static_cast<long long>(frames));
    std::printf("end: sample time %lld, rendered %lld, drift %.2f ms\n", static_cast<long long>(player.SampleTime()),
                static_cast<long long>(status.renderedFrame), toMs(status.renderedFrame - player.SampleTime()));
    std::printf("largest gap between sample time and rendered audio during play: %.2f ms\n", toMs(worstGap));
    std::printf("device pace %.0f frames/s; sample time step error per display frame: rms %.2f ms, largest %.2f ms\n", pace,
                1000.0 * rmsStepError / SampleRate, 1000.0 * largestStepError / SampleRate);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

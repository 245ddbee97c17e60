// A real clip from a stepped headless run: a scene flashes white for one frame at 1.0 s and starts a
// 1 kHz beep then; 3 s are recorded with a half-second pause inside. ffprobe must read h264 + aac at
// 1280x720, 30/1, 48 kHz stereo, the recorded time without the pause, and the flash and the beep's
// onset no more than one frame apart.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/paths.h"
#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "media/recording/video_recording.h"
#include "support/temporary_folder.h"

namespace Kinetra::VideoRecording {
namespace {

// Returns only what the command writes to standard output. A pipe that cannot be opened gives an
// empty string, and the exit status is dropped, so callers have to judge the text itself.
std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// (time, value) pairs of one frame tag, as ffprobe prints "time|value" lines.
std::vector<std::pair<double, double>> Series(const std::string& text) {
    std::vector<std::pair<double, double>> series;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // On a last line without a newline, end is npos and the length is huge; substr cuts it to
        // what is left, and the loop stops below.
        const std::string line = text.substr(start, end - start);
        const auto bar = line.find('|');
        if (bar != std::string::npos) {
            try {
                // "0.5|16" becomes the pair (0.5, 16). A value that stod rejects is stored as
                // -1000, far below the level the beep search looks for.
                series.emplace_back(std::stod(line.substr(0, bar)), std::stod(line.substr(bar + 1)));
            } catch (const std::exception&) {
                // "-inf" for silent windows
                series.emplace_back(std::stod(line.substr(0, bar)), -1000.0);
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return series;
}

TEST(RealClipTest, FlashAndBeepLineUpAndThePauseLeavesNoGap) {
    KinetraTesting::TemporaryFolder data("real-clip");
    Engine::Paths::SetPersistentDataPath(data.Path());
    VideoRecording::ResetVideoDimensionsForTesting();
    // At 1280x720 the computed clip size equals the display size, which is what the ffprobe check
    // below expects.
    auto display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720});
    Engine::World world;
    Engine::Audio::AudioSystem audio(world, Engine::Audio::AudioClock::Stepped);
    Engine::RenderLoop loop(world, *display);
    Engine::Node& canvasNode = world.CreateNode("Canvas", world.ActiveScene());
    canvasNode.AddComponent<Engine::Canvas>();
    Engine::Node& flashNode = world.CreateNode("Flash", &canvasNode);
    auto& rect = flashNode.AddComponent<Engine::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the image over the whole canvas, so
    // the flash changes the average brightness of the full picture.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    auto& flash = flashNode.AddComponent<Engine::Image>();
    flash.color = Engine::Color::Black();
    auto* recorder = &world.CreateNode("Recorder", world.ActiveScene()).AddComponent<VideoRecording>();

    // Holds 0.3 s of interleaved stereo, two floats per sample frame; at 48000 Hz that is about
    // 28800 floats. The loop below therefore runs over half the size and writes both channels
    // alike.
    std::vector<float> beep(static_cast<std::size_t>(0.3 * Engine::Audio::SampleRate) * 2);
    for (std::size_t i = 0; i < beep.size() / 2; ++i)
        beep[i * 2] = beep[i * 2 + 1] = 0.5F * std::sin(2.0F * 3.14159265F * 1000.0F * static_cast<float>(i) / Engine::Audio::SampleRate);
    const auto clip = Engine::Audio::AudioClip::FromSamples(std::move(beep));

    constexpr double Step = 1.0 / 60;
    world.Step(Step);
    recorder->StartRecording();
    std::optional<std::filesystem::path> path;
    bool ended = false;
    // Each step is 1/60 s, so the end at frame 210 is 3.5 s in, and the pause from 120 to 150
    // takes out 0.5 s. White lasts two steps because one video frame at 30 Hz spans two of them.
    for (int frame = 1; frame <= 60 * 4 && !ended; ++frame) {
        // Frame 60 of the recording is its 1.0 s: flash and beep start there.
        flash.color = frame == 60 || frame == 61 ? Engine::Color::White() : Engine::Color::Black();
        if (frame == 60) audio.GetMixer().Play(clip);
        if (frame == 120) recorder->PauseRecording();
        // StartRecording on a paused recorder resumes the same clip.
        if (frame == 150) recorder->StartRecording();
        if (frame == 210)
            recorder->EndRecording([&](std::optional<std::filesystem::path> result) {
                path = std::move(result);
                ended = true;
            });
        world.Step(Step);
    }
    // Finishing the file takes real time, so this loop sleeps as well as steps, for about 5 s at
    // most. The steps are still needed for the result to be delivered.
    for (int wait = 0; wait < 500 && !ended; ++wait) {
        world.Step(Step);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Tells a callback that never came from one that came without a path, which the next check
    // catches.
    ASSERT_TRUE(ended);
    ASSERT_TRUE(path);
    const std::string probe = std::string(KINETRA_FFPROBE_EXECUTABLE) + " -v error ";
    const std::string streams = Shell(probe + "-show_entries stream=codec_name,width,height,r_frame_rate,sample_rate,channels -of compact '" + path->string() + "'");
    EXPECT_NE(streams.find("codec_name=h264|width=1280|height=720|r_frame_rate=30/1"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac|sample_rate=48000|channels=2"), std::string::npos) << streams;
    const std::string duration = Shell(probe + "-select_streams v -show_entries stream=duration -of csv=p=0 '" + path->string() + "'");
    // The tolerance is two video frames, far less than the half second an uncut pause would add.
    EXPECT_NEAR(std::stod(duration), 3.0, 2.0 / 30) << "3.5 s less the 0.5 s pause";

    // signalstats gives the average luma of each frame. In limited-range video black is 16 and
    // white 235, so the threshold of 128 lies well between them.
    const auto luma = Series(Shell(probe + "-f lavfi -show_entries frame=pts_time:frame_tags=lavfi.signalstats.YAVG -of 'csv=p=0:s=|' \"movie='" +
                                 path->string() + "',signalstats\""));
    // Blocks of 480 samples last 10 ms at 48 kHz, finer than a video frame, and reset=1 measures
    // each block by itself so that earlier silence does not pull the level down.
    const auto rms = Series(Shell(probe + "-f lavfi -show_entries frame=pts_time:frame_tags=lavfi.astats.Overall.RMS_level -of 'csv=p=0:s=|' \"amovie='" +
                                path->string() + "',asetnsamples=480,astats=metadata=1:reset=1\""));
    ASSERT_FALSE(luma.empty());
    ASSERT_FALSE(rms.empty());
    // Stays -1 if no frame is bright enough, which then fails the comparison with 1.0.
    double flashAt = -1;
    for (const auto& [time, value] : luma)
        if (value > 128) {
            flashAt = time;
            break;
        }
    double beepAt = -1;
    // A sine of amplitude 0.5 has an RMS of about 0.35, or -9 dB, so -30 is crossed soon after the
    // onset while silence stays below it.
    for (const auto& [time, value] : rms)
        if (value > -30) {
            beepAt = time;
            break;
        }
    EXPECT_NEAR(flashAt, 1.0, 1.0 / 30);
    // Measured against the flash found in the file and not against 1.0, because the offset between
    // picture and sound is what matters here.
    EXPECT_NEAR(beepAt, flashAt, 1.0 / 30) << "flash " << flashAt << " s, beep " << beepAt << " s";
}

}  // namespace
}  // namespace Kinetra::VideoRecording

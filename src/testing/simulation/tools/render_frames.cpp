// Renders a simulation script, to look at what the pose model will see or to make test clips:
//   kinetra_simulation_render SCRIPT.json OUTPUT_FOLDER [FRAME...]   PNG files (no frames: every 10th)
//   kinetra_simulation_render SCRIPT.json --mp4 OUT.mp4               every frame as H.264 (about
//       1.5 Mbit/s, the recorder's encoder), with the ground truth beside it as OUT.mp4.truth.json
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "engine/camera/video_reader.h"
#include "engine/recording/video_encoder.h"
#include "testing/simulation/png_export.h"
#include "testing/simulation/simulation.h"
#include "testing/simulation/truth_sidecar.h"

namespace {

using namespace Kinetra::Testing::Simulation;

constexpr std::int64_t ClipBitRate = 1'500'000;

// Writes one PNG per index and returns the process exit code. It stops at the first file that
// cannot be saved, leaving the earlier ones in place.
int RenderPngs(Simulation& simulation, const std::filesystem::path& folder, const std::vector<int>& asked) {
    std::filesystem::create_directories(folder);
    std::vector<int> frames = asked;
    if (frames.empty()) {
        // A script of 25 frames gives 0, 10 and 20.
        for (int index = 0; index < simulation.FrameCount(); index += 10) frames.push_back(index);
    }
    // Kept outside the loop so that its buffers are reused from one frame to the next.
    SimulatedFrame frame;
    for (const int index : frames) {
        simulation.RenderFrame(index, frame);
        const std::filesystem::path file = folder / ("frame-" + std::to_string(index) + ".png");
        if (!SavePng(frame.image, file)) return 1;
        std::cout << file.string() << "\n";
    }
    return 0;
}

// Encodes every frame while collecting its ground truth, waits for the encoder to finish, then
// decodes the clip to learn how many frames it really yields. The sidecar is written last, cut to
// that count, so frame i of the truth belongs to decoded frame i.
int RenderClip(Simulation& simulation, const std::filesystem::path& clip) {
    const Script& script = simulation.GetScript();
    if (script.HasDancers()) {
        std::cerr << "a script with dancers has no end: it cannot be rendered as a clip\n";
        return 1;
    }
    Engine::Recording::EncoderSettings settings;
    settings.width = script.width;
    settings.height = script.height;
    settings.framerate = static_cast<int>(script.frameRate);
    settings.videoBitRate = ClipBitRate;
    settings.preset = "medium";
    settings.waitForFreeFrame = true;
    Engine::Recording::VideoEncoder encoder(clip, settings);
    // Holds the size, rate and people so far; the loop adds one entry to `frames` per rendered
    // frame.
    ClipTruth truth = TruthOfScript(script);
    SimulatedFrame frame;
    for (int index = 0; index < simulation.FrameCount(); ++index) {
        simulation.RenderFrame(index, frame);
        truth.frames.push_back(frame.people);
        Engine::Recording::FrameBuffer* buffer = encoder.AcquireFrame();
        if (!buffer) continue;
        // RGBA to the encoder's BGRA.
        const auto& pixels = frame.image.pixels;
        // Swaps red and blue, leaves green in place and sets alpha to opaque. Checking both sizes
        // keeps the copy within the smaller buffer.
        for (std::size_t pixel = 0; pixel + 3 < pixels.size() && pixel + 3 < buffer->pixels.size(); pixel += 4) {
            buffer->pixels[pixel] = pixels[pixel + 2];
            buffer->pixels[pixel + 1] = pixels[pixel + 1];
            buffer->pixels[pixel + 2] = pixels[pixel];
            buffer->pixels[pixel + 3] = 255;
        }
        encoder.SubmitFrame(buffer, index);
    }
    std::promise<Engine::Recording::EncoderResult> finished;
    // The result arrives through a callback, and the promise turns that into something this
    // function can wait for. The callback refers to the local `finished`, so the wait below must
    // happen before the function returns.
    encoder.Finish([&finished](Engine::Recording::EncoderResult result) { finished.set_value(std::move(result)); });
    const Engine::Recording::EncoderResult result = finished.get_future().get();
    if (!result.ok) {
        std::cerr << result.error << "\n";
        return 1;
    }
    // The muxer may mark the last frame to be dropped on playback (its edit list ends at the last
    // timestamp); the sidecar describes the frames a decoder gives.
    int decoded = 0;
    {
        // The clip can be read back only after the encoder has finished it. The inner scope closes
        // the reader before the sidecar is written.
        Engine::VideoReader reader(clip.string());
        Engine::CameraFrame image;
        while (reader.ReadFrame(image) == Engine::CameraFrameReader::ReadResult::Frame) ++decoded;
    }
    // Only ever shortens the truth: with 100 frames rendered and 99 decoded, the last entry goes.
    if (decoded < static_cast<int>(truth.frames.size())) truth.frames.resize(static_cast<std::size_t>(decoded));
    const std::filesystem::path sidecar = TruthSidecarPath(clip);
    SaveTruthSidecar(truth, sidecar);
    std::cout << clip.string() << " (" << decoded << " frames)\n" << sidecar.string() << "\n";
    return 0;
}

}  // namespace

// Exit codes are 2 for wrong usage, 1 for a failure while loading or rendering, and 0 on success.
int main(const int argumentCount, char** arguments) {
    if (argumentCount < 3) {
        std::cerr << "usage: kinetra_simulation_render SCRIPT.json OUTPUT_FOLDER [FRAME...]\n"
                     "       kinetra_simulation_render SCRIPT.json --mp4 OUT.mp4\n";
        return 2;
    }
    try {
        Simulation simulation(LoadScript(arguments[1]));
        if (std::string(arguments[2]) == "--mp4") {
            // Exactly four: the program, the script, the option and the output file.
            if (argumentCount != 4) {
                std::cerr << "--mp4 needs one output file\n";
                return 2;
            }
            return RenderClip(simulation, arguments[3]);
        }
        std::vector<int> frames;
        // All numbers are parsed before anything is rendered, so text that is not a number throws
        // and ends the run before a file is written.
        for (int argument = 3; argument < argumentCount; ++argument) frames.push_back(std::stoi(arguments[argument]));
        return RenderPngs(simulation, arguments[2], frames);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}

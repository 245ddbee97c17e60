/*
 * Plays a script as a camera. Opening a reader loads the script into a simulation and announces
 * its dancers; each read then renders the next frame, copies the pixels out and advances a
 * counter, while the ground truth stays in the reader. Rewinding only resets that counter. The
 * "sim" scheme has to be registered before a path with that prefix can be opened.
 */
#include "testing/simulation/simulated_camera.h"

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/camera/camera_source_schemes.h"
#include "engine/paths.h"

namespace Kinetra::Testing::Simulation {

SimulatedCameraReader::SimulatedCameraReader(Script script) : simulation_(std::move(script)) {
    // The parameter has been moved from by now, so the script is read back from the simulation.
    const Script& opened = simulation_.GetScript();
    std::vector<AnnouncedDancer> dancers;
    for (std::size_t index = 0; index < opened.people.size(); ++index)
        if (opened.people[index].dancer)
        {
            const Placement start = opened.people[index].timeline.At(0.0).placement;
            // The index counts all people, not just dancers, because Simulation::Render looks up
            // targets by that same index.
            dancers.push_back({static_cast<int>(index), *opened.people[index].dancer, start.stature, start.floor.x, start.floor.y});
        }
    DancerBoard::Announce(std::move(dancers), opened.width, opened.height);
}

int SimulatedCameraReader::Width() const { return simulation_.GetScript().width; }
int SimulatedCameraReader::Height() const { return simulation_.GetScript().height; }
double SimulatedCameraReader::FrameInterval() const { return 1.0 / simulation_.GetScript().frameRate; }

Engine::CameraFrameReader::ReadResult SimulatedCameraReader::ReadFrame(Engine::CameraFrame& frame) {
    // With dancers the counter runs on past FrameCount: the timeline pose holds there, while
    // dancer targets can still move the figure.
    if (nextFrame_ >= simulation_.FrameCount() && !simulation_.GetScript().HasDancers()) return ReadResult::EndOfStream;
    simulation_.RenderFrame(nextFrame_, rendered_);
    const RgbaImage& image = rendered_.image;
    frame.width = image.width;
    frame.height = image.height;
    // Same layout (RGBA8, rows top to bottom, no padding); assign keeps a big enough buffer.
    frame.pixels.assign(image.pixels.begin(), image.pixels.end());
    frame.streamSeconds = simulation_.GetScript().TimeOfFrame(nextFrame_);
    ++nextFrame_;
    return ReadResult::Frame;
}

bool SimulatedCameraReader::Rewind() {
    nextFrame_ = 0;
    return true;
}

Script LoadCameraScript(const std::filesystem::path& path) {
    std::error_code error;
    // The overload with an error code reports a failed lookup as "not there" instead of throwing.
    if (path.is_relative() && !std::filesystem::exists(path, error)) {
        const std::filesystem::path asset = Engine::Paths::Asset(path);
        if (std::filesystem::exists(asset, error)) return LoadScript(asset);
    }
    // Also reached when neither place has the file, so the error concerns the path as it was
    // given.
    return LoadScript(path);
}

void RegisterSimulatedCamera() {
    Engine::CameraSourceSchemes::Register("sim", [](const std::string& path, const std::atomic<bool>&) {
        return std::make_unique<SimulatedCameraReader>(LoadCameraScript(path));
    });
}

}  // namespace Kinetra::Testing::Simulation

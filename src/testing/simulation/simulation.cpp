// Playing a script: poses from the timelines, then one rendered frame with its ground truth.
#include "testing/simulation/simulation.h"

#include <cmath>

#include "testing/simulation/dancer.h"

namespace Kinetra::Testing::Simulation {

// Look and bands are copied once, as they stay the same for the whole script; Render then replaces
// only the pose. Entry i belongs to person i throughout.
Simulation::Simulation(Script script) : script_(std::move(script)) {
    appearances_.resize(script_.people.size());
    for (std::size_t index = 0; index < script_.people.size(); ++index) {
        appearances_[index].look = script_.people[index].look;
        appearances_[index].bands = script_.people[index].bands;
    }
}

void Simulation::RenderFrame(const int frameIndex, SimulatedFrame& frame) { Render(script_.TimeOfFrame(frameIndex), frameIndex, frame); }

void Simulation::RenderAt(const double seconds, SimulatedFrame& frame) {
    // Rounds to the nearest frame index for the noise: 0.11 s at 30 frames per second is 3.3, so
    // index 3.
    Render(seconds, static_cast<int>(std::lround(seconds * script_.frameRate)), frame);
}

// Reads the timelines alone. Dancer targets are applied in Render, so a dancer's drawn pose can
// differ from the one given here.
void Simulation::PosesAt(const double seconds, std::vector<Pose>& poses) const {
    poses.resize(script_.people.size());
    for (std::size_t index = 0; index < script_.people.size(); ++index) poses[index] = script_.people[index].timeline.At(seconds);
}

void Simulation::Render(const double seconds, const int frameIndex, SimulatedFrame& frame) {
    frame.index = frameIndex;
    frame.time = seconds;
    frame.people.resize(script_.people.size());
    for (std::size_t index = 0; index < script_.people.size(); ++index) {
        appearances_[index].pose = script_.people[index].timeline.At(seconds);
        if (script_.people[index].dancer) {
            // Without targets for this person the timeline pose stands. This has to come before
            // the ground truth is copied, so that the joints reported are the joints drawn.
            if (const auto targets = DancerBoard::Targets(static_cast<int>(index))) ApplyDancerTargets(appearances_[index].pose, *targets, seconds);
        }
        PersonGroundTruth& truth = frame.people[index];
        truth.joints = appearances_[index].pose.joints;
        truth.inPicture = false;
        truth.stature = appearances_[index].pose.placement.stature;
        for (const glm::vec2 joint : truth.joints) {
            // The far borders are exclusive: in a picture 640 wide, x = 639.9 is inside and x =
            // 640 is not.
            const bool inside = joint.x >= 0.0f && joint.y >= 0.0f && joint.x < static_cast<float>(script_.width)
                && joint.y < static_cast<float>(script_.height);
            truth.inPicture = truth.inPicture || inside;
        }
    }
    renderer_.Render(appearances_, script_.effects, static_cast<std::uint64_t>(frameIndex), frame.image, script_.width, script_.height);
}

}  // namespace Kinetra::Testing::Simulation

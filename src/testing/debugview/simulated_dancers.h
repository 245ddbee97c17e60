// The game side of the simulated dancers (testing/simulation/dancer.h): once per frame, in the late
// phase on the main thread, it reads the live moves of each dancer's player, maps every move's
// on-screen centre back to camera-image pixels through the inverse of the mapping the camera view
// draws with (mirroring, aspect fit), and publishes the dancer's limb targets for the capture thread.
// Touch spots: the named limb end onto the spot, held until the move ends. Swipes: onto the handle,
// then, once the swipe is alive, along its chevrons to the end. Claps: both hands onto the spot once
// it is alive (hands resting there before do not count). Poses: every limb onto its sub-spot. When
// its player's grid moves (switch sides, the twisted phase) the figure walks to stand under it. On the
// calibration screen it walks into its player's outline (sideways, and nearer or farther until it
// fits) and holds every target of the outline with the limb the target names until the screen moves
// on; it stays where it calibrated, across scenes, as a person would.
//
// Skills: perfect (every move), sloppy (seeded: leaves out missRate of the moves, late by up to
// lateSeconds), idle (no targets), wrong-limb (the other hand or foot). Does nothing while no camera
// script announced a dancer.
//
// Scene fields: "cameraView" (the WebcamView the moves are drawn over; optional, else the first one).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "engine/camera/camera_frame.h"
#include "engine/component.h"
#include "engine/object.h"
#include "gameplay/moves/base_move.h"
#include "testing/simulation/dancer.h"
#include "toolkit/memory/provider_reference.h"
#include "tracking/webcam/webcam_view.h"

namespace Kinetra::Testing::DebugView {

class SimulatedDancers : public Engine::Component {
public:
    // An ended move's target is kept this long, so the limb's way back to rest is drawn.
    static constexpr double KeepEndedSeconds = 2.0;
    // A swipe's stroke takes this long at least (the speed cap may ask for longer).
    static constexpr double StrokeSeconds = 0.9;

    Engine::Live<Kinetra::WebcamView> cameraView;

    void OnLateUpdate() override;
    void OnDisable() override;

    // Moves followed, ended ones still on their way back included.
    std::size_t FollowedMoves() const { return followed_.size(); }

    template <typename Builder> static void Reflect(Builder& type) { type.Field("cameraView", &SimulatedDancers::cameraView); }

private:
    struct Followed {
        Engine::Live<Gameplay::BaseMove<>> move;
        int personIndex = 0;
        bool skipped = false;
        bool ended = false;
        bool aliveSeen = false;
        double late = 0.0;
        // A curved swipe: its circle's centre in camera-image pixels (the figure steps to stand with
        // the swiping arm's shoulder under it, so the arm sweeps round its own side).
        std::optional<glm::vec2> arcCentre;
        // One per limb the move asks for (a pose's sub-spots, a clap's two hands), and whether that
        // limb has taken it up yet: each limb serves its moves one at a time, in the order they came.
        std::vector<Simulation::DancerTarget> targets;
        std::vector<bool> assigned;
    };

    Kinetra::WebcamView* CameraView();
    // Gives each free limb of the person the oldest move still waiting for it.
    void AssignLimbs(int personIndex, double now);
    void Follow(Gameplay::BaseMove<>& move, const Simulation::AnnouncedDancer& dancer);
    // Points the followed move's targets at where its parts are now (grids move).
    template <typename ToImage> void Aim(Followed& entry, Gameplay::BaseMove<>& move, double now, const ToImage& toImage) const;

    Orvo::CommonToolkit::MemoryManagement::ProviderReference<Engine::SharedCameraFrame> frames_{"WebcamFrames"};
    std::vector<Followed> followed_;
    std::map<int, std::mt19937_64> random_;
    std::vector<int> published_;
    // Per person: its walks so far.
    struct Walk {
        std::vector<Simulation::DancerStep> steps;
    };
    std::map<int, Walk> walks_;
    // Per person, on the calibration screen: one target per limb its outline asks for, held from when
    // the walk into the outline ends until the screen moves on.
    struct Outline {
        std::vector<Simulation::DancerTarget> targets;
        bool done = false;
    };
    std::map<int, Outline> outlines_;
    // Per person: where it stood before stepping aside for a curved swipe, to step back to.
    std::map<int, float> stepBackTo_;
    // Walks into the outlines and holds their targets; fills the stance each dancer wants.
    template <typename ToImage>
    void HoldOutlines(const std::vector<Simulation::AnnouncedDancer>& dancers, double now, const ToImage& toImage,
                      std::map<int, Simulation::DancerStance>& wanted);
    Simulation::DancerStance StanceNow(const Simulation::AnnouncedDancer& dancer, double now) const;
};

}  // namespace Kinetra::Testing::DebugView

// The game side of the simulated dancers (testing/simulation/dancer.h): once per frame, in the late
// phase on the main thread, it reads the live moves of each dancer's player, maps every move's
// on-screen centre back to camera-image pixels through the inverse of the mapping the camera view
// draws with (mirroring, aspect fit), and publishes the dancer's limb targets for the capture thread.
// Touch spots only so far: the named limb end onto the spot, held until the move ends.
//
// Skills: perfect (every move), sloppy (seeded: leaves out missRate of the moves, late by up to
// lateSeconds), idle (no targets), wrong-limb (the other hand or foot). Does nothing while no camera
// script announced a dancer.
//
// Scene fields: "cameraView" (the WebcamView the moves are drawn over; optional, else the first one).
#pragma once

#include <cstdint>
#include <map>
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
        Simulation::DancerTarget target;
    };

    Kinetra::WebcamView* CameraView();
    void Follow(Gameplay::BaseMove<>& move, const Simulation::AnnouncedDancer& dancer, double now);

    Orvo::CommonToolkit::MemoryManagement::ProviderReference<Engine::SharedCameraFrame> frames_{"WebcamFrames"};
    std::vector<Followed> followed_;
    std::map<int, std::mt19937_64> random_;
    std::vector<int> published_;
};

}  // namespace Kinetra::Testing::DebugView

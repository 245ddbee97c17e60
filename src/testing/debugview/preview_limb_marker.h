// A plain limb marker for the moves preview: follows one limb end of one player over the camera view
// (through the mapping the view draws the camera image with), shows a dot in the band colour the
// player wears there, and runs the hands-free hit test once per frame, so a simulated or real hand can
// make the moves. Hidden while the limb has no tracking. The game's own limb markers (tracked-player
// rendering) take this place in the real screens.
//
// Scene fields: "playerIndex", "limb" (0 LeftHand, 1 RightHand, 2 LeftFoot, 3 RightFoot), "cameraView"
// (the raw image showing the camera; the marker is a child of its node), "dot" (the Image taking the
// band colour; every graphic under the marker shows only while the limb is tracked).
#pragma once

#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/render/raw_image.h"
#include "ui/pointtracking/tracked_point_marker.h"

namespace Kinetra::Testing::DebugView {

class PreviewLimbMarker : public UI::PointTracking::TrackedPointMarker {
public:
    int playerIndex = 0;
    int limb = 0;
    Engine::Live<Engine::RawImage> cameraView;
    Engine::Live<Engine::Image> dot;

    glm::vec2 NormalizedPosition() const override;
    Core::BodyTracking::UIPointType PointType() const override { return static_cast<Core::BodyTracking::UIPointType>(limb); }
    Core::Colors::ColorName ColorName() const override;
    int PlayerIndex() const override { return playerIndex; }
    bool HasTracking() const override;
    bool HasColorAssignment() const override;

    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("playerIndex", &PreviewLimbMarker::playerIndex)
            .Field("limb", &PreviewLimbMarker::limb)
            .Field("cameraView", &PreviewLimbMarker::cameraView)
            .Field("dot", &PreviewLimbMarker::dot);
    }
};

}  // namespace Kinetra::Testing::DebugView

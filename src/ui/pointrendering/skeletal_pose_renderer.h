// A raw-skeleton view for tuning: a marker on the first limb ends of the first skeletons of every
// tracking result, straight from the skeleton array (no players). A point below the confidence
// threshold stays at its last place for up to maxDroppedFrames frames, then hides.
//
// Scene fields: "rectProvider" (the WebcamView; none: the first one found), "markerTemplate" (default
// "LimbMarker"), "confidenceDisplayThreshold" (0.4), "maxDroppedFrames" (30), "playersToTrack" (2),
// "bonesToTrack" (limb ends per skeleton in UIPointType order, 2: the hands). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "tracking/bodytracking/skeleton_array.h"
#include "tracking/webcam/webcam_view.h"
#include "ui/pointrendering/mono_ui_tracked_point.h"

namespace Kinetra::UI::PointRendering {

// A limb end read straight off a skeleton: what a raw-view marker is configured with.
class RawTrackedPoint : public Core::Player::ITrackedPoint {
public:
    RawTrackedPoint(Core::BodyTracking::UIPointType type, int player) : pointType(type), playerIndex(player) {}
    glm::vec2 NormalizedPosition() const override { return position; }
    Core::BodyTracking::UIPointType PointType() const override { return pointType; }
    Core::Colors::ColorName ColorName() const override { return Core::Colors::ColorName::White; }
    int PlayerIndex() const override { return playerIndex; }
    bool HasTracking() const override { return shown; }
    bool HasColorAssignment() const override { return false; }

    glm::vec2 position{0.5f};
    bool shown = false;

private:
    Core::BodyTracking::UIPointType pointType;
    int playerIndex;
};

class SkeletalPoseRenderer : public Engine::Component {
public:
    Engine::Live<WebcamView> rectProvider;
    std::string markerTemplate = "LimbMarker";
    float confidenceDisplayThreshold = 0.4f;
    int maxDroppedFrames = 30;
    int playersToTrack = 2;
    int bonesToTrack = 2;

    // Shows the markers for one skeleton array (what every frame does with the newest one).
    void Show(const Core::BodyTracking::SkeletonArray* skeletons);
    MonoUITrackedPoint* Marker(int body, int point) const;

    void OnStart() override;
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("rectProvider", &SkeletalPoseRenderer::rectProvider)
            .Field("markerTemplate", &SkeletalPoseRenderer::markerTemplate)
            .Field("confidenceDisplayThreshold", &SkeletalPoseRenderer::confidenceDisplayThreshold)
            .Field("maxDroppedFrames", &SkeletalPoseRenderer::maxDroppedFrames)
            .Field("playersToTrack", &SkeletalPoseRenderer::playersToTrack)
            .Field("bonesToTrack", &SkeletalPoseRenderer::bonesToTrack);
    }

private:
    struct BodyPoint {
        Engine::Live<MonoUITrackedPoint> marker;
        std::unique_ptr<RawTrackedPoint> point;
    };
    std::vector<std::vector<BodyPoint>> bodies;
};

}  // namespace Kinetra::UI::PointRendering

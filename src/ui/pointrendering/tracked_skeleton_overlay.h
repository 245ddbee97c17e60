// The skeleton overlay of the debug options: every tracked skeleton drawn as bars over the camera
// image, shown or hidden for all at once.
//
// TrackedSkeletonManager scene fields: "rectProvider" (the WebcamView; none: the first one found),
// "skeletonTemplate" (default "TrackedSkeleton"). TrackedSkeletonRenderer scene fields: "skeletonID"
// (the label text), "boneTemplate" (default "SkeletonBone"). Bars: the shared skeleton bones, the spine
// (hips' midpoint to shoulders' midpoint) and the neck (shoulders' midpoint to the head); the label sits
// at the head. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "tracking/bodytracking/skeleton_array.h"
#include "tracking/bodytracking/tracked_skeletal_points.h"
#include "tracking/webcam/webcam_view.h"

namespace Kinetra::UI::PointRendering {

class TrackedSkeletonRenderer : public Engine::Component {
public:
    Engine::Live<Engine::Text> skeletonID;
    std::string boneTemplate = "SkeletonBone";
    Engine::Live<Engine::RectTransform> renderingRect;
    Engine::Live<Engine::RawImage> cameraImage;

    // Bars for one skeleton; bars are made from the template on first use.
    void Draw(const Core::BodyTracking::TrackedSkeletalPoints& skeleton);
    const std::vector<Engine::Live<Engine::RectTransform>>& Bones() const { return bones; }
    // Places `bar` from p1 to p2 (points of the rendering rectangle): anchored at p1, as long as the
    // distance with its height kept, rolled by the angle of p2 - p1.
    static void PlaceBar(Engine::RectTransform& bar, glm::vec2 from, glm::vec2 to);

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("skeletonID", &TrackedSkeletonRenderer::skeletonID).Field("boneTemplate", &TrackedSkeletonRenderer::boneTemplate);
    }

private:
    glm::vec2 ToRect(glm::vec2 normalised) const;
    std::vector<Engine::Live<Engine::RectTransform>> bones;
};

class TrackedSkeletonManager : public Engine::Component {
public:
    static inline bool skeletonsVisible = false;
    static inline Engine::Event<bool> skeletonStateChangeRequested;

    Engine::Live<WebcamView> rectProvider;
    std::string skeletonTemplate = "TrackedSkeleton";

    static void SetSkeletonVisibility(bool visible);
    void Show(const Core::BodyTracking::SkeletonArray* skeletons);
    const std::vector<Engine::Live<TrackedSkeletonRenderer>>& Skeletons() const { return skeletons; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("rectProvider", &TrackedSkeletonManager::rectProvider)
            .Field("skeletonTemplate", &TrackedSkeletonManager::skeletonTemplate);
    }

private:
    void SetVisible(bool visible);

    std::vector<Engine::Live<TrackedSkeletonRenderer>> skeletons;
    bool visible = false;
    Engine::EventToken visibilityToken = 0;
    Engine::EventToken pointsToken = 0;
};

}  // namespace Kinetra::UI::PointRendering

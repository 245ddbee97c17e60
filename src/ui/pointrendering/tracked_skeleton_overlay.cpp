/*
 * Draws tracked skeletons as bars over the camera image. While enabled, the manager listens for
 * skeleton arrays, grows a pool of renderers to match, and has each visible one redraw from its
 * entry in the array. A renderer maps normalised points into the camera rectangle and stretches
 * one bar between each pair of joints. Visibility is both stored and raised as an event, so a
 * manager created after a request still starts in the requested state.
 */
#include "ui/pointrendering/tracked_skeleton_overlay.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/node.h"
#include "engine/world.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/bodytracking/skeleton_bones.h"
#include "tracking/webcam/camera_image_mapping.h"

namespace Kinetra::UI::PointRendering {

using Core::BodyTracking::BodyPointType;

namespace {
// Must equal the number of PlaceBar calls in Draw, which steps through the bars without a bounds
// check.
constexpr std::size_t BarCount = Core::BodyTracking::SkeletonBones.size() + 2;  // and the spine and neck
}

// The result is in the rectangle's own space, not relative to its centre; Draw subtracts the
// centre. Without a rectangle it is the origin.
glm::vec2 TrackedSkeletonRenderer::ToRect(glm::vec2 normalised) const {
    const Engine::RectTransform* area = renderingRect.Get();
    if (!area) return glm::vec2(0.0f);
    return WebcamManagement::CameraImageMapping(area->GetRect(), cameraImage.Get()).ToLocal(normalised);
}

// The pivot sits at the middle of the bar's left edge, so the bar starts at from and turns about
// that point. From (0, 0) to (3, 4) the length is 5 and the angle about 53 degrees. Only the x
// size is written, so the thickness stays the template's.
void TrackedSkeletonRenderer::PlaceBar(Engine::RectTransform& bar, glm::vec2 from, glm::vec2 to) {
    const glm::vec2 along = to - from;
    bar.anchorMin = bar.anchorMax = glm::vec2(0.5f);
    bar.pivot = {0.0f, 0.5f};
    bar.anchoredPosition = from;
    bar.sizeDelta.x = glm::length(along);
    bar.GetNode().SetLocalRotation(glm::angleAxis(std::atan2(along.y, along.x), glm::vec3(0, 0, 1)));
}

void TrackedSkeletonRenderer::Draw(const Core::BodyTracking::TrackedSkeletalPoints& skeleton) {
    Engine::RectTransform* area = renderingRect.Get();
    if (!area) return;
    // Bars are made on the first draw and reused afterwards.
    while (bones.size() < BarCount) {
        const Engine::Node* original = GetWorld().Template(boneTemplate);
        if (!original) return;
        Engine::Node& copy = GetWorld().Instantiate(*original, &GetNode());
        auto* rect = copy.GetComponent<Engine::RectTransform>();
        if (!rect) return;
        bones.emplace_back(rect);
    }
    // The bars hang in this node's space, which is stretched over the rendering rectangle with a centred
    // pivot: the rectangle's own space moved to its centre.
    const glm::vec2 centre = area->GetRect().Center();
    // With the centre at (100, 50), a point mapped to (150, 50) becomes (50, 0).
    const auto at = [&](BodyPointType type) { return ToRect(glm::vec2(skeleton.GetPoint(type))) - centre; };
    std::size_t index = 0;
    for (const auto& [from, to] : Core::BodyTracking::SkeletonBones) PlaceBar(*bones[index++], at(from), at(to));
    // The spine and neck have no joint pair of their own, so they run between midpoints: hips at x
    // -20 and 40 give a lower spine end at x 10.
    const glm::vec2 hips = (at(BodyPointType::LeftHip) + at(BodyPointType::RightHip)) * 0.5f;
    const glm::vec2 shoulders = (at(BodyPointType::LeftShoulder) + at(BodyPointType::RightShoulder)) * 0.5f;
    PlaceBar(*bones[index++], hips, shoulders);
    PlaceBar(*bones[index++], shoulders, at(BodyPointType::Head));
    if (Engine::Text* label = skeletonID.Get())
        if (auto* rect = label->GetRectTransform()) rect->anchoredPosition = at(BodyPointType::Head);
}

void TrackedSkeletonManager::SetSkeletonVisibility(bool visible) {
    // Stored before the event is raised, so a handler that reads the flag sees the new value.
    skeletonsVisible = visible;
    skeletonStateChangeRequested.Raise(visible);
}

void TrackedSkeletonManager::OnCreate() {
    // Held from creation to teardown rather than per enable, so a disabled manager still follows
    // visibility requests.
    visibilityToken = skeletonStateChangeRequested.Subscribe([this](bool shown) { SetVisible(shown); });
    SetVisible(skeletonsVisible);
}

void TrackedSkeletonManager::OnEnable() {
    // A token of 0 stands for not subscribed; the test keeps a repeated enable from adding a
    // second handler.
    if (pointsToken == 0)
        pointsToken = Core::BodyTracking::SkeletalPointManager::OnTrackedPointsUpdated.Subscribe(
            [this](const Core::BodyTracking::SharedSkeletonArray& array) { Show(array.get()); });
}

void TrackedSkeletonManager::OnDisable() {
    if (pointsToken != 0) Core::BodyTracking::SkeletalPointManager::OnTrackedPointsUpdated.Unsubscribe(pointsToken);
    pointsToken = 0;
}

void TrackedSkeletonManager::OnTeardown() { skeletonStateChangeRequested.Unsubscribe(visibilityToken); }

void TrackedSkeletonManager::SetVisible(bool shown) {
    visible = shown;
    // Hiding acts at once. Showing waits for the next array, because Show then has points to draw.
    if (!visible)
        for (const auto& skeleton : skeletons)
            if (skeleton) skeleton->GetNode().SetActive(false);
}

void TrackedSkeletonManager::Show(const Core::BodyTracking::SkeletonArray* array) {
    const std::size_t count = array ? array->size() : 0;
    if (!rectProvider) rectProvider = GetWorld().FindFirst<WebcamView>();
    WebcamView* view = rectProvider.Get();
    // The pool only grows, and the label takes the size before the append, so the first renderer
    // is S0 and the second S1.
    while (skeletons.size() < count) {
        const Engine::Node* original = GetWorld().Template(skeletonTemplate);
        if (!original || !view) return;
        Engine::Node& copy = GetWorld().Instantiate(*original, &GetNode());
        auto* renderer = copy.GetComponent<TrackedSkeletonRenderer>();
        if (!renderer) return;
        renderer->renderingRect = view->Get();
        renderer->cameraImage = view->rawImage.Get();
        if (Engine::Text* label = renderer->skeletonID.Get()) label->text = "S" + std::to_string(skeletons.size());
        skeletons.emplace_back(renderer);
    }
    for (std::size_t index = 0; index < skeletons.size(); ++index) {
        TrackedSkeletonRenderer* renderer = skeletons[index].Get();
        if (!renderer) continue;
        // The count is 0 for a null array, so shown is then false and the array is not
        // dereferenced below.
        const bool shown = visible && index < count;
        // Compared first, so that SetActive is called only on a change and not for every array.
        if (renderer->GetNode().ActiveSelf() != shown) renderer->GetNode().SetActive(shown);
        if (shown) renderer->Draw((*array)[index]);
    }
}

}  // namespace Kinetra::UI::PointRendering

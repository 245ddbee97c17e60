/*
 * Draws raw skeleton samples as markers, without going through players. OnStart builds a grid of
 * markers, one row per body, each paired with a point object of its own. OnUpdate passes the
 * newest skeleton array to Show, which writes every sample into its point and then configures the
 * marker with that point. The points are held by unique_ptr, so their addresses stay the same
 * while the rows grow.
 */
#include "ui/pointrendering/skeletal_pose_renderer.h"

#include <algorithm>
#include <array>

#include "engine/node.h"
#include "engine/world.h"
#include "tracking/bodytracking/skeletal_point_manager.h"

namespace Kinetra::UI::PointRendering {

using Core::BodyTracking::UIPointType;

namespace {
// Indexed by the number that OnStart casts to UIPointType, so the order has to follow that enum.
constexpr std::array<const char*, 4> PointNames{"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
}

MonoUITrackedPoint* SkeletalPoseRenderer::Marker(int body, int point) const {
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
    if (body < 0 || body >= static_cast<int>(bodies.size())) return nullptr;
    const auto& points = bodies[static_cast<std::size_t>(body)];
    if (point < 0 || point >= static_cast<int>(points.size())) return nullptr;
    return points[static_cast<std::size_t>(point)].marker.Get();
}

void SkeletalPoseRenderer::OnStart() {
    if (!rectProvider) rectProvider = GetWorld().FindFirst<WebcamView>();
    WebcamView* view = rectProvider.Get();
    Engine::RectTransform* area = view ? view->Get() : nullptr;
    const Engine::Node* original = GetWorld().Template(markerTemplate);
    // Leaves bodies empty, so Show has nothing to loop over and Marker returns null.
    if (!area || !original) return;
    // The upper limit is the length of PointNames: a setting of 6 gives 4 points, and -1 gives
    // none.
    const int points = std::clamp(bonesToTrack, 0, 4);
    for (int body = 0; body < playersToTrack; ++body) {
        auto& entries = bodies.emplace_back();
        for (int index = 0; index < points; ++index) {
            Engine::Node& copy = GetWorld().Instantiate(*original, &area->GetNode());
            copy.SetName("Player" + std::to_string(body + 1) + " " + PointNames[static_cast<std::size_t>(index)]);
            auto* marker = copy.GetComponent<MonoUITrackedPoint>();
            if (!marker) {
                GetWorld().Destroy(copy);
                continue;
            }
            if (auto* rect = marker->RectTrans()) rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
            marker->SetRenderingRect(area, view->rawImage.Get());
            auto point = std::make_unique<RawTrackedPoint>(static_cast<UIPointType>(index), body);
            marker->Configure(point.get());  // no tracking yet: hidden
            entries.push_back({marker, std::move(point)});
        }
    }
}

void SkeletalPoseRenderer::OnUpdate() {
    const auto skeletons = Core::BodyTracking::SkeletalPointManager::LastestSkeletalPoints;
    if (!skeletons || skeletons->empty()) return;
    Show(skeletons.get());
}

void SkeletalPoseRenderer::Show(const Core::BodyTracking::SkeletonArray* skeletons) {
    for (std::size_t body = 0; body < bodies.size(); ++body) {
        for (BodyPoint& entry : bodies[body]) {
            MonoUITrackedPoint* marker = entry.marker.Get();
            if (!marker) continue;
            RawTrackedPoint& point = *entry.point;
            // A body that is not in the array hides at once, without the grace period of a weak
            // sample. With one skeleton tracked, this applies to the whole second row.
            if (!skeletons || body >= skeletons->size()) {
                point.shown = false;
            } else {
                const glm::vec3 sample = (*skeletons)[body].GetPoint(point.PointType());
                // The z component is the confidence and the test is strict, so at a threshold of
                // 0.4 a sample of exactly 0.4 counts as dropped.
                if (sample.z > confidenceDisplayThreshold) {
                    marker->DroppedFrames = 0;
                    point.position = glm::vec2(sample);
                    point.shown = true;
                } else {
                    ++marker->DroppedFrames;
                    // The position is left alone, so a point seen before stays where it was. With
                    // a limit of 30, the 30th miss in a row still shows it and the 31st hides it;
                    // one good sample sets the count back to zero.
                    point.shown = marker->DroppedFrames <= maxDroppedFrames;
                }
            }
            marker->Configure(&point);
        }
    }
}

}  // namespace Kinetra::UI::PointRendering

// Draws what tracking sees over the camera image: the bones of every published skeleton, a dot at
// each limb end in the band colour its player learned (grey while none is learned, or for a skeleton
// no player follows), and a status line with the people count and how far band learning got.
//
// Put it on a node that covers the camera image exactly (a child stretched over the raw image, or
// the raw image's own node); it builds one child per person, each with its bones (line renderers)
// and dots, and reuses them from frame to frame. Main thread only.
//
// Scene fields: "cameraImage" (the raw image showing the camera: its flips and UV region are
// followed; none: the image is taken as shown unmirrored), "statusText" (a Text for the status line;
// none: no status), "boneWidth", "dotSize", "minConfidence" (bones and dots of points the model is
// less sure of are hidden).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "tracking/bodytracking/skeleton_array.h"
#include "tracking/bodytracking/skeleton_bones.h"
#include "players/player.h"

namespace Kinetra::Testing::DebugView {

class SkeletonOverlay : public Engine::Component {
public:
    using BodyPointType = Core::BodyTracking::BodyPointType;
    static constexpr int BoneCount = static_cast<int>(Core::BodyTracking::SkeletonBones.size());
    static constexpr const auto& Bones = Core::BodyTracking::SkeletonBones;
    // Limb ends in UIPointType order, then the head.
    static constexpr int DotCount = 5;
    static constexpr std::array<BodyPointType, DotCount> DotPoints{
        BodyPointType::LeftHand, BodyPointType::RightHand, BodyPointType::LeftFoot, BodyPointType::RightFoot,
        BodyPointType::Head};
    static constexpr Engine::Color NoBandColor{0.6f, 0.6f, 0.6f, 1.0f};
    static constexpr Engine::Color UnassignedBoneColor{0.75f, 0.75f, 0.75f, 0.8f};
    // Bone colours of players 1 and 2 (and on, repeating).
    static constexpr std::array<Engine::Color, 2> PlayerBoneColors{{{1.0f, 0.55f, 0.1f, 0.9f}, {0.2f, 0.8f, 1.0f, 0.9f}}};

    Engine::Live<Engine::RawImage> cameraImage;
    Engine::Live<Engine::Text> statusText;
    float boneWidth = 6;
    float dotSize = 20;
    float minConfidence = 0.1f;

    void OnCreate() override;
    void OnTeardown() override;
    void OnLateUpdate() override;

    // Lays the overlay out for these skeletons and the current players now (OnLateUpdate does this
    // every frame with the newest published skeletons).
    void Refresh(const Core::BodyTracking::SharedSkeletonArray& skeletons);

    // What is drawn, for tests and tools: person nodes made so far (shown or not), and their parts.
    struct PersonView {
        Engine::Node* node = nullptr;
        std::array<Engine::LineRenderer*, BoneCount> bones{};
        std::array<Engine::Image*, DotCount> dots{};
    };
    const std::vector<PersonView>& People() const { return people_; }
    int ShownPeople() const { return shown_; }
    const std::string& Status() const { return status_; }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("cameraImage", &SkeletonOverlay::cameraImage)
            .Field("statusText", &SkeletonOverlay::statusText)
            .Field("boneWidth", &SkeletonOverlay::boneWidth)
            .Field("dotSize", &SkeletonOverlay::dotSize)
            .Field("minConfidence", &SkeletonOverlay::minConfidence);
    }

private:
    PersonView& PersonAt(int index);
    void UpdateStatus(int people);

    Core::BodyTracking::SharedSkeletonArray latest_;
    Engine::ScopedSubscription<const Core::BodyTracking::SharedSkeletonArray&> subscription_;
    std::vector<PersonView> people_;
    // The player following each skeleton, null for none; reused.
    std::vector<const Core::Player::Player*> playerOfSkeleton_;
    int shown_ = 0;
    std::string status_;
    std::array<int, 6> statusKey_{-1, -1, -1, -1, -1, -1};
};

}  // namespace Kinetra::Testing::DebugView

/*
 * Lays the newest published skeletons over the camera image as lines and dots, once per late
 * update. The subscription only stores the latest array; the late update hands it to the refresh
 * step, which matches players to skeletons, converts camera points to local positions and updates
 * pooled nodes. The pool grows when more people appear and hides its surplus instead of destroying
 * it. The status line is refreshed at the end of the same pass, from player and game state as well
 * as the people count.
 */
#include "testing/debugview/skeleton_overlay.h"

#include <algorithm>
#include <string>

#include "bands/colors/band_colors.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/world.h"
#include "players/player_manager.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/webcam/camera_image_mapping.h"

namespace Kinetra::Testing::DebugView {

namespace {

using Core::BodyTracking::SkeletalPointManager;
using Core::BodyTracking::TrackedSkeletalPoints;
using Core::Player::PlayerManager;

// Anchors at the parent's corners with no extra size make the rectangle follow its parent. Every
// bone therefore shares the coordinate space of its person node, which the mapping in Refresh is
// built for.
Engine::RectTransform& StretchedRect(Engine::Node& node) {
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.anchorMin = glm::vec2(0.0f);
    rect.anchorMax = glm::vec2(1.0f);
    rect.sizeDelta = glm::vec2(0.0f);
    return rect;
}

Engine::Color ToColor(const glm::vec4& color) { return {color.r, color.g, color.b, color.a}; }

}  // namespace

void SkeletonOverlay::OnCreate() {
    // The callback draws nothing. If several arrays arrive between two late updates, only the last
    // is laid out.
    subscription_ = Engine::ScopedSubscription<const Core::BodyTracking::SharedSkeletonArray&>(
        SkeletalPointManager::OnTrackedPointsUpdated,
        [this](const Core::BodyTracking::SharedSkeletonArray& skeletons) { latest_ = skeletons; });
    // Takes up what was published before this component subscribed, so it need not wait for the
    // next update.
    latest_ = SkeletalPointManager::LastestSkeletalPoints;
}

void SkeletonOverlay::OnTeardown() {
    // The subscription goes first: its callback captures this component and could otherwise refill
    // latest_ after the reset.
    subscription_.Reset();
    latest_.reset();
}

void SkeletonOverlay::OnLateUpdate() { Refresh(latest_); }

// Grows the pool until the index exists: with one person made, index 2 creates two more. The
// returned reference points into people_, so a later call that grows the vector can invalidate it.
SkeletonOverlay::PersonView& SkeletonOverlay::PersonAt(int index) {
    while (static_cast<int>(people_.size()) <= index) {
        Engine::World& world = GetWorld();
        PersonView view;
        view.node = &world.CreateNode("Person " + std::to_string(people_.size() + 1), &GetNode());
        StretchedRect(*view.node);
        for (int bone = 0; bone < BoneCount; ++bone) {
            Engine::Node& node = world.CreateNode("Bone " + std::to_string(bone + 1), view.node);
            StretchedRect(node);
            auto& line = node.AddComponent<Engine::LineRenderer>();
            line.raycastTarget = false;
            // Refresh writes points 0 and 1 directly, so both must exist from the start.
            line.points.assign(2, glm::vec2(0.0f));
            view.bones[static_cast<std::size_t>(bone)] = &line;
        }
        for (int dot = 0; dot < DotCount; ++dot) {
            Engine::Node& node = world.CreateNode("Dot " + std::to_string(dot + 1), view.node);
            auto& rect = node.AddComponent<Engine::RectTransform>();
            // With both anchors at the parent's centre, anchoredPosition is an offset from that
            // centre, the same space the bone points use.
            rect.anchorMin = rect.anchorMax = glm::vec2(0.5f);
            auto& image = node.AddComponent<Engine::Image>();
            image.shape = Engine::ImageShape::Circle;
            image.raycastTarget = false;
            view.dots[static_cast<std::size_t>(dot)] = &image;
        }
        people_.push_back(view);
    }
    return people_[static_cast<std::size_t>(index)];
}

void SkeletonOverlay::Refresh(const Core::BodyTracking::SharedSkeletonArray& skeletons) {
    const int count = skeletons ? static_cast<int>(skeletons->size()) : 0;
    // Clears last frame's matches while keeping the vector's storage. Entries that stay null are
    // drawn in the unassigned colours.
    playerOfSkeleton_.assign(static_cast<std::size_t>(count), nullptr);
    for (const auto& player : PlayerManager::players) {
        // A player's index may not fit this array, so it is checked at both ends before use. A
        // hidden player's skeleton is still drawn, but as one without a player. If two players
        // hold the same index, the later one in the list wins.
        if (player && player->currentSkeletonIndex >= 0 && player->currentSkeletonIndex < count && !player->ShouldHide())
            playerOfSkeleton_[static_cast<std::size_t>(player->currentSkeletonIndex)] = player.get();
    }
    const auto* rect = GetNode().GetComponent<Engine::RectTransform>();
    const Engine::Rect bounds = rect ? rect->GetRect() : Engine::Rect{};
    // Person nodes are stretched over this node with a centred pivot, so their space is this rectangle moved to its centre.
    const WebcamManagement::CameraImageMapping mapping({-bounds.width * 0.5f, -bounds.height * 0.5f, bounds.width, bounds.height},
                                     cameraImage.Get());
    const auto& bandColors = Core::Colors::BandColors::Instance();

    for (int index = 0; index < count; ++index) {
        const TrackedSkeletalPoints& skeleton = (*skeletons)[static_cast<std::size_t>(index)];
        const Core::Player::Player* player = playerOfSkeleton_[static_cast<std::size_t>(index)];
        PersonView& view = PersonAt(index);
        if (!view.node->ActiveSelf()) view.node->SetActive(true);

        // Player indexes wrap round the colour table: with two colours, index 2 takes entry 0
        // again.
        const Engine::Color boneColor =
            player ? PlayerBoneColors[static_cast<std::size_t>(player->PlayerIndex()) % PlayerBoneColors.size()] : UnassignedBoneColor;
        for (int bone = 0; bone < BoneCount; ++bone) {
            const auto [from, to] = Bones[static_cast<std::size_t>(bone)];
            Engine::LineRenderer& line = *view.bones[static_cast<std::size_t>(bone)];
            const glm::vec3& start = skeleton.GetPoint(from);
            const glm::vec3& end = skeleton.GetPoint(to);
            line.points[0] = mapping.ToLocal(glm::vec2(start));
            line.points[1] = mapping.ToLocal(glm::vec2(end));
            line.width = boneWidth;
            line.color = boneColor;
            // The z component holds the point's confidence, not depth. One weak end hides the
            // whole bone: with the default limit of 0.1, confidences of 0.9 and 0.05 leave it
            // undrawn.
            const bool visible = start.z >= minConfidence && end.z >= minConfidence;
            if (line.Enabled() != visible) line.SetEnabled(visible);
        }
        for (int dot = 0; dot < DotCount; ++dot) {
            Engine::Image& image = *view.dots[static_cast<std::size_t>(dot)];
            const glm::vec3& point = skeleton.GetPoint(DotPoints[static_cast<std::size_t>(dot)]);
            auto* dotRect = image.GetRectTransform();
            dotRect->anchoredPosition = mapping.ToLocal(glm::vec2(point));
            // The head is the last dot and has no band. It stays white and smaller, 12 instead of
            // 20 at the default size.
            const bool isHead = dot == DotCount - 1;
            dotRect->sizeDelta = glm::vec2(isHead ? dotSize * 0.6f : dotSize);
            Engine::Color color = isHead ? Engine::Color::White() : NoBandColor;
            // Leaving out the head keeps the dot number within the limb entries, 0 to 3. A
            // negative band means none is learned yet, so the dot keeps the grey colour.
            if (player && !isHead) {
                const int band = player->calibratedColorIndexes[static_cast<std::size_t>(dot)];
                if (band >= 0) color = ToColor(bandColors.GetUIColorFromCombinedIndex(band));
            }
            image.color = color;
            const bool visible = point.z >= minConfidence;
            if (image.Enabled() != visible) image.SetEnabled(visible);
        }
    }
    // After a drop from three people to one, nodes 1 and 2 are switched off here and wait for
    // reuse.
    for (int index = count; index < static_cast<int>(people_.size()); ++index) {
        Engine::Node& node = *people_[static_cast<std::size_t>(index)].node;
        if (node.ActiveSelf()) node.SetActive(false);
    }
    shown_ = count;
    UpdateStatus(count);
}

void SkeletonOverlay::UpdateStatus(int people) {
    int learned = 0;
    for (const auto& player : PlayerManager::players)
        if (player) learned += static_cast<int>(std::count_if(player->calibratedColorIndexes.begin(),
                                                              player->calibratedColorIndexes.end(),
                                                              [](int band) { return band >= 0; }));
    // Two players need eight bands with arms and legs, or four with arms only.
    const int needed = PlayerManager::PlayerCount() * (Core::GameManager::IsArmsOnly() ? 2 : 4);
    const auto state = Core::GameManager::CurrentGameState();
    // With no players the status must not read as learned, whatever the calibration check returns
    // for an empty list.
    const bool calibrated = PlayerManager::PlayerCount() > 0 && PlayerManager::AreAllPlayersCalibrated();
    // Everything the status text shows has to be in this key, otherwise a change to it would not
    // reach the screen. The stored key starts at -1 throughout, so the first call always builds
    // the text.
    const std::array<int, 6> key{people, PlayerManager::PlayerCount(), learned, needed, static_cast<int>(state), calibrated};
    // Only a change rebuilds the string and the text.
    if (key == statusKey_) return;
    statusKey_ = key;
    status_ = "People: " + std::to_string(people) + "   Players: " + std::to_string(PlayerManager::PlayerCount()) +
              "   Bands: " + std::to_string(learned) + "/" + std::to_string(needed) + (calibrated ? " (learned)" : "") +
              "   State: " + std::string(Core::ToString(state));
    if (Engine::Text* text = statusText.Get()) text->text = status_;
}

}  // namespace Kinetra::Testing::DebugView

/*
 * Keeps a marker on one limb end of one player over the camera view. The getters look the player
 * up in the shared list on each call, so a player who joins or leaves needs no notice here.
 * OnUpdate first settles visibility and colour, then position, then the hit test.
 */
#include "testing/debugview/preview_limb_marker.h"

#include "bands/colors/band_colors.h"
#include "engine/node.h"
#include "engine/render/graphic.h"
#include "engine/render/rect_transform.h"
#include "players/player.h"
#include "players/player_manager.h"
#include "tracking/webcam/camera_image_mapping.h"

namespace Kinetra::Testing::DebugView {
namespace {

// Null for an index outside the list; the entry itself may also be null, so callers test the
// pointer.
const Core::Player::Player* PlayerOf(int index) {
    const auto& players = Core::Player::PlayerManager::players;
    if (index < 0 || static_cast<std::size_t>(index) >= players.size()) return nullptr;
    return players[static_cast<std::size_t>(index)].get();
}

}  // namespace

// Without a player this is the middle of the image, (0.5, 0.5).
glm::vec2 PreviewLimbMarker::NormalizedPosition() const {
    const auto* player = PlayerOf(playerIndex);
    return player ? player->GetCurrentPositionForBone(PointType()) : glm::vec2(0.5f);
}

// White stands for no player. `limb` indexes the player's colours directly, so it must be one of
// the four limb numbers.
Core::Colors::ColorName PreviewLimbMarker::ColorName() const {
    const auto* player = PlayerOf(playerIndex);
    if (!player) return Core::Colors::ColorName::White;
    return static_cast<Core::Colors::ColorName>(player->calibratedColorIndexes[static_cast<std::size_t>(limb)]);
}

bool PreviewLimbMarker::HasTracking() const {
    const auto* player = PlayerOf(playerIndex);
    return player && !player->ShouldHide() && player->HasTracking(PointType());
}

bool PreviewLimbMarker::HasColorAssignment() const {
    const auto* player = PlayerOf(playerIndex);
    return player && player->HasColorIndex(PointType());
}

void PreviewLimbMarker::OnUpdate() {
    // A missing camera view counts as untracked, since there is nothing to place the marker on.
    const bool tracked = HasTracking() && cameraView;
    // Every graphic of the marker, not only the dot: an untracked marker shows nothing.
    for (auto* graphic : GetNode().GetComponentsInChildren<Engine::Graphic>(Engine::IncludeInactive::Yes))
        graphic->SetEnabled(tracked);
    if (auto* image = dot.Get()) {
        // With no colour assigned the dot keeps its last colour.
        const int colorIndex = HasColorAssignment() ? static_cast<int>(ColorName()) : -1;
        if (colorIndex >= 0) {
            const glm::vec4 color = Core::Colors::BandColors::Instance().GetUIColorFromCombinedIndex(colorIndex);
            image->color = {color.r, color.g, color.b, 1.0f};
        }
    }
    // Hidden markers stop here, so they are neither moved nor hit-tested.
    if (!tracked) return;
    auto* view = cameraView->GetNode().GetComponent<Engine::RectTransform>();
    auto* own = RectTrans();
    if (!view || !own) return;
    const WebcamManagement::CameraImageMapping mapping(view->GetRect(), cameraView.Get());
    own->anchoredPosition = mapping.ToLocal(NormalizedPosition());
    // Position and layout come before the hit test, so it works with this frame's place.
    own->ApplyLayoutUpwards();
    CheckForCollisionsOncePerFrame();
}

}  // namespace Kinetra::Testing::DebugView

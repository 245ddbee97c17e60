/*
 * Runs one player's outline as a per-frame check. Each Tick colours the targets of the current
 * body mode, counts those held with the right colour, lets a timer grow while all are held, and
 * raises its events only when the count or the completion state changes. SetBodyMode points
 * `currentBodyTargets` at one of the two target sets, and the counting, the hints, the tint and
 * the reject button follow that pointer. OnCreate gathers the sets, and Init gives them their
 * player and moves player 2's pieces to the mirrored side.
 */
#include "calibration_ui/player_calibration_display.h"

#include <stdexcept>
#include <string>

#include "bands/calibration/color_band_detection_manager.h"
#include "bands/colors/band_colors.h"
#include "engine/frame_time.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "engine/render/rect_transform.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/player_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Core::Calibration {

namespace {

// Targets are kept in limb order: the first two are hands and whatever follows is feet.
constexpr int HandCount = 2;

Engine::Color BandUIColor(int colorIndex) {
    if (colorIndex < 0) return Engine::Color::White();
    const auto color = Colors::BandColors::Instance().GetUIColorFromCombinedIndex(colorIndex);
    return {color.r, color.g, color.b, color.a};
}

const Player::Player* PlayerAt(int index) {
    const auto& players = Player::PlayerManager::players;
    if (index < 0 || index >= static_cast<int>(players.size())) return nullptr;
    return players[static_cast<std::size_t>(index)].get();
}

void PlayCountSound(int count) {
    using SFX::UiSoundType;
    UiSoundType sound = UiSoundType::None;
    switch (count) {
        case 1: sound = UiSoundType::CalibrateColorCapture1; break;
        case 2: sound = UiSoundType::CalibrateColorCapture2; break;
        case 3: sound = UiSoundType::CalibrateColorCapture3; break;
        case 4: sound = UiSoundType::CalibrateColorCapture4; break;
        default: return;
    }
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->PlayUiSound(sound);
}

}  // namespace

void PlayerCalibrationTargetSet::Gather(const Engine::Node* root) {
    // Clearing first keeps a second call from listing targets twice. Child order matters, since
    // positions in this list are used as limb indexes.
    allTargetPoints.clear();
    if (!root) return;
    for (Engine::Node* child : root->Children())
        if (auto* point = child->GetComponent<CalibrationTouchPoint>()) allTargetPoints.push_back(point);
}

void PlayerCalibrationTargetSet::Init(int playerIndex) {
    for (auto* point : allTargetPoints) point->playerIndex = playerIndex;
}

void PlayerCalibrationTargetSet::Reset() {
    for (auto* point : allTargetPoints)
        if (auto* holder = point->CurrentPoint()) point->ClearCollisions(*holder);
}

int PlayerCalibrationTargetSet::NumberOfPointsHeld() const {
    int held = 0;
    for (const auto* point : allTargetPoints) held += point->IsComplete() ? 1 : 0;
    return held;
}

int PlayerCalibrationTargetSet::NumberOfCorrectPointsHeld() const {
    int held = 0;
    for (const auto* point : allTargetPoints) held += point->IsComplete() && point->IsCorrectColor() ? 1 : 0;
    return held;
}

bool PlayerCalibrationTargetSet::HandsHeld() const {
    if (static_cast<int>(allTargetPoints.size()) < HandCount) return false;
    for (int i = 0; i < HandCount; ++i)
        if (!allTargetPoints[static_cast<std::size_t>(i)]->IsComplete()) return false;
    return true;
}

bool PlayerCalibrationTargetSet::FeetHeld() const {
    // The two-target arms-only set has no feet, so this is false for it and not true by default.
    if (static_cast<int>(allTargetPoints.size()) <= HandCount) return false;
    for (std::size_t i = HandCount; i < allTargetPoints.size(); ++i)
        if (!allTargetPoints[i]->IsComplete()) return false;
    return true;
}

bool PlayerCalibrationTargetSet::AllHeld() const {
    // An empty set does not count as held, otherwise a display without targets would complete by
    // itself. The loop asks for finished holds only; the colour check belongs to
    // NumberOfCorrectPointsHeld.
    if (allTargetPoints.empty()) return false;
    for (const auto* point : allTargetPoints)
        if (!point->IsComplete()) return false;
    return true;
}

void PlayerCalibrationTargetSet::SetTouchPointColors(int playerIndex, bool mirrored) {
    const Player::Player* player = PlayerAt(playerIndex);
    for (std::size_t i = 0; i < allTargetPoints.size(); ++i) {
        const int expected = player ? player->calibratedColorIndexes[i] : -1;
        // The outline is laid out as a mirror shows the person (their left on the screen's left). In a
        // picture as captured their left limb shows on the other side: its partner target expects it.
        const std::size_t receiver = mirrored ? i : (i % 2 == 1 ? i - 1 : i + 1);
        // Unmirrored, neighbours swap: 0 with 1 and 2 with 3, so target 3 takes the type and
        // colour of limb 2. In a set with an odd number of targets the last partner falls outside
        // and is skipped.
        if (receiver >= allTargetPoints.size()) continue;
        CalibrationTouchPoint& target = *allTargetPoints[receiver];
        target.pointType = static_cast<BodyTracking::UIPointType>(i);
        target.SetDotColor(BandUIColor(expected));
        const auto* holder = target.CurrentPoint();
        // The outline shows the colour of the limb on the target, looked up by the holder's own
        // type, so a wrong limb lights in its own colour and not in the expected one.
        const int holderColor = holder && player ? player->calibratedColorIndexes[static_cast<std::size_t>(holder->PointType())] : -1;
        target.SetOutlineColor(holder ? BandUIColor(holderColor) : Engine::Color::White());
    }
}

void PlayerCalibrationDisplay::OnCreate() {
    fullBody.Gather(fullBodyTargets.Get());
    upperBody.Gather(upperBodyTargets.Get());
    const auto missing = [this](const char* field) {
        Engine::Log::Error("PlayerCalibrationDisplay on '", GetNode().Name(), "': ", field, " is missing");
    };
    if (fullBody.allTargetPoints.size() != 4) missing("fullBodyTargets (four CalibrationTouchPoint children)");
    if (upperBody.allTargetPoints.size() != 2) missing("upperBodyTargets (two CalibrationTouchPoint children)");
    if (!outlineImage) missing("outlineImage");
    if (!upperBodyOutlineImage) missing("upperBodyOutlineImage");
    SetProgress(0);
    if (progressVisual) progressVisual->SetActive(false);
    // The handler takes player and limb from the marker, not from this display, so the colour
    // rejected is that of whoever held the button.
    if (calibDiscardButton)
        discardToken = calibDiscardButton->OnTargetedHoldComplete.AddListener(
            [](UI::PointTracking::TrackedPointMarker& point) { RejectColor(point.PlayerIndex(), point.PointType()); });
    // The event reports later changes only, so the mode in force now is applied by hand first.
    SetBodyMode(GameManager::CurrentBodyMode());
    bodyModeChanged = {GameManager::OnBodyModeChanged, [this](GameManager::BodyMode mode) { SetBodyMode(mode); }};
}

void PlayerCalibrationDisplay::OnEnable() { UpdateHelperAnimations(); }

void PlayerCalibrationDisplay::OnTeardown() {
    bodyModeChanged.Reset();
    if (calibDiscardButton) calibDiscardButton->OnTargetedHoldComplete.RemoveListener(discardToken);
}

void PlayerCalibrationDisplay::RejectColor(const int player, const BodyTracking::UIPointType limb) {
    Engine::Log::Info("Calibration: player ", player + 1, " rejected the colour of limb ", static_cast<int>(limb));
    ColorBandDetectionManager::BlockCurrentColorForPlayerOnLimb(player, limb);
}

namespace {

// Mirrors a rectangle about its parent's vertical middle line.
void MirrorAcrossMiddle(Engine::RectTransform& rect) {
    // Kept aside because the next line overwrites it. Anchors 0.1 to 0.3 become 0.7 to 0.9, a
    // pivot of 0 becomes 1 and an offset of 20 becomes -20.
    const float anchorMin = rect.anchorMin.x;
    rect.anchorMin.x = 1.0f - rect.anchorMax.x;
    rect.anchorMax.x = 1.0f - anchorMin;
    rect.pivot.x = 1.0f - rect.pivot.x;
    rect.anchoredPosition.x = -rect.anchoredPosition.x;
}

void UseFramesOfPlayer(UI::Utilities::SpritePlayer* hint, const int playerIndex) {
    if (!hint) return;
    const std::string from = "/p1-", to = "/p" + std::to_string(playerIndex + 1) + "-";
    // For player index 1 the last "/p1-" in a path becomes "/p2-"; a path without it is left
    // alone, and index 0 changes nothing.
    for (std::string& sprite : hint->sprites)
        if (const auto at = sprite.rfind(from); at != std::string::npos) sprite.replace(at, from.size(), to);
}

}  // namespace

void PlayerCalibrationDisplay::Init(int targetPlayerIndex) {
    // Set first, because PlaceDiscardButton reads it to choose the side.
    playerIndex = targetPlayerIndex;
    fullBody.Init(targetPlayerIndex);
    upperBody.Init(targetPlayerIndex);
    PlaceDiscardButton();
    if (targetPlayerIndex == 1) {
        for (auto* hint : {fullBodyHelperAnimation.Get(), armsOnlyHelperAnimation.Get()})
            if (hint)
                if (auto* rect = hint->GetNode().GetComponent<Engine::RectTransform>()) MirrorAcrossMiddle(*rect);
    }
    UseFramesOfPlayer(fullBodyHelperAnimation.Get(), targetPlayerIndex);
    UseFramesOfPlayer(armsOnlyHelperAnimation.Get(), targetPlayerIndex);
    // Frames of the other player may already show: start again with this player's.
    for (auto* hint : {fullBodyHelperAnimation.Get(), armsOnlyHelperAnimation.Get()})
        if (hint && hint->IsPlaying()) hint->Stop(false);
    UpdateHelperAnimations();
}

void PlayerCalibrationDisplay::PlaceDiscardButton() {
    auto* rect = calibDiscardButton ? calibDiscardButton->GetNode().GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect) return;
    glm::vec2 anchor = currentBodyTargets == &upperBody ? discardButtonArmsOnlyAnchor : discardButtonFullBodyAnchor;
    // For player 2, 0.15 becomes 0.85. Working from the stored anchor and not from the button's
    // present place lets this run again on each mode change without flipping back.
    if (playerIndex == 1) anchor.x = 1.0f - anchor.x;
    rect->anchorMin = rect->anchorMax = anchor;
    rect->anchoredPosition = {0, 0};
}

void PlayerCalibrationDisplay::UpdateHelperAnimations() {
    const bool armsOnly = currentBodyTargets == &upperBody;
    const bool showFull = !armsOnly && numberOfHeldPoints < 3;
    const bool showArms = armsOnly && numberOfHeldPoints == 0;
    // Both hints are visited so that the other mode's hint is switched off; one already playing is
    // left to run on and does not restart at each call.
    for (const auto& [hint, shown] : {std::pair{fullBodyHelperAnimation.Get(), showFull}, std::pair{armsOnlyHelperAnimation.Get(), showArms}}) {
        if (!hint) continue;
        hint->GetNode().SetActive(shown);
        if (shown && !hint->IsPlaying()) hint->Play();
    }
}

void PlayerCalibrationDisplay::Reset() {
    fullBody.Reset();
    upperBody.Reset();
    heldTime = 0;
    // completeLastFrame is left as it was, so the next Tick that still finds the player incomplete
    // resets the tint and raises playerIsReady with false.
    complete = false;
}

void PlayerCalibrationDisplay::SetBodyMode(GameManager::BodyMode mode) {
    const bool armsOnly = mode == GameManager::BodyMode::ArmsOnly;
    if (mode != GameManager::BodyMode::ArmsOnly && mode != GameManager::BodyMode::FullBody)
        throw std::logic_error("Player Calibration Display has no implementation for Body mode " +
                               std::to_string(static_cast<int>(mode)));
    // Must come before the two calls at the end, which choose by this pointer.
    currentBodyTargets = armsOnly ? &upperBody : &fullBody;
    if (fullBodyTargets) fullBodyTargets->SetActive(!armsOnly);
    if (upperBodyTargets) upperBodyTargets->SetActive(armsOnly);
    if (outlineImage) outlineImage->GetNode().SetActive(!armsOnly);
    if (upperBodyOutlineImage) upperBodyOutlineImage->GetNode().SetActive(armsOnly);
    PlaceDiscardButton();
    UpdateHelperAnimations();
}

Engine::Image* PlayerCalibrationDisplay::CurrentOutline() const {
    return currentBodyTargets == &upperBody ? upperBodyOutlineImage.Get() : outlineImage.Get();
}

void PlayerCalibrationDisplay::TintOutline(const Engine::Color& color) {
    Engine::Image* outline = CurrentOutline();
    if (!outline) return;
    outline->color = {color.r, color.g, color.b, outline->color.a};
    // The drawn edges carry the tint; their fills keep their own colour.
    for (auto* part : outline->GetNode().GetComponentsInChildren<Engine::Image>(Engine::IncludeInactive::Yes)) {
        const std::string& name = part->GetNode().Name();
        // The length test comes first because for a shorter name the unsigned subtraction would
        // wrap and compare would throw. "ArmEdge" matches, "EdgeGlow" does not.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, "Edge") == 0) part->color = {color.r, color.g, color.b, part->color.a};
    }
}

void PlayerCalibrationDisplay::SetProgress(float value) {
    if (progressFill) progressFill->fillAmount = value;
}

void PlayerCalibrationDisplay::OnUpdate() { Tick(static_cast<float>(GetWorld().Time().deltaTime)); }

void PlayerCalibrationDisplay::Tick(float deltaTime) {
    currentBodyTargets->SetTouchPointColors(playerIndex, WebcamManagement::WebcamTextureManager::ShouldFlipHorizontally());
    const int count = currentBodyTargets->NumberOfCorrectPointsHeld();
    if (count != numberOfHeldPoints) {
        PlayCountSound(count);
        Engine::Log::Info("Calibration: player ", playerIndex + 1, " holds ", count, " of ", currentBodyTargets->allTargetPoints.size(), " targets");
        // Stored before the hints are updated, since UpdateHelperAnimations decides by it.
        numberOfHeldPoints = count;
        UpdateHelperAnimations();
        onNumberOfHeldPointsChanged.Raise();
    }
    if (colorBandsAssigned && currentBodyTargets->AllHeld()) {
        if (progressVisual) progressVisual->SetActive(true);
        // With completionTime 1 and steps of 0.25, four ticks fill the bar to 0.25, 0.5, 0.75 and
        // 1, and the fifth sets `complete`. A completionTime of 0 completes on the first tick.
        if (heldTime < completionTime) {
            heldTime += deltaTime;
            SetProgress(completionTime > 0 ? std::min(1.0f, heldTime / completionTime) : 1.0f);
        } else {
            SetProgress(1);
            complete = true;
        }
    } else {
        // A break throws away the whole wait: losing one hold at 0.9 seconds starts it again from
        // 0.
        if (progressVisual) progressVisual->SetActive(false);
        SetProgress(0);
        heldTime = 0;
        complete = false;
    }
    // Listeners hear of each change once, both when the player becomes ready and when that is
    // lost. The new state is stored before the event is raised.
    if (complete != completeLastFrame) {
        TintOutline(complete ? Engine::Color{0, 1, 0, 1} : Engine::Color::White());
        completeLastFrame = complete;
        playerIsReady.Raise(complete);
    }
}

}  // namespace Kinetra::Core::Calibration

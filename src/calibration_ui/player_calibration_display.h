// One player's calibration outline: the full-body and upper-body target sets, the outline pictures,
// the progress bar and the finishing wait. A player is complete once every target of the current body
// mode has been held (each hold's fill done) for `completionTime` without a break while the player's
// band colours are assigned.
//
// Scene fields: "fullBodyTargets", "upperBodyTargets" (nodes whose CalibrationTouchPoint children, in
// order, stand for LeftHand, RightHand, LeftFoot, RightFoot as the camera captures), "outlineImage",
// "upperBodyOutlineImage", "progressFill" (a filled image), "progressVisual" (its panel), "fullBodyAspectRatio", "upperBodyAspectRatio"
// (width / height of the two outlines),
// "completionTime" (1), "bloomDuration" (1), "postBloomDelay" (0.5), "calibDiscardButton" (a hold button:
// a limb held on it rejects the colour found for that limb), "fullBodyHelperAnimation",
// "armsOnlyHelperAnimation" (flip-books of how to stand, their frames named per player: ".../p1-..."),
// "discardButtonFullBodyAnchor", "discardButtonArmsOnlyAnchor" (the reject button's place in each outline).
// Player 2's reject button and hints sit mirrored about the display's middle. Main thread only.
#pragma once

#include <vector>

#include "calibration_ui/calibration_touch_point.h"
#include "core/game_manager.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/widgets/sprite_player.h"

namespace Kinetra::Core::Calibration {

// A set of targets for one body mode, gathered from a node's children in order.
class PlayerCalibrationTargetSet {
public:
    std::vector<CalibrationTouchPoint*> allTargetPoints;

    void Gather(const Engine::Node* root);
    void Init(int playerIndex);
    // Sends every target an exit for its holder.
    void Reset();
    int NumberOfPointsHeld() const;
    int NumberOfCorrectPointsHeld() const;
    bool HandsHeld() const;
    bool FeetHeld() const;
    // Hands in arms-only play, everything in full-body play.
    bool AllHeld() const;
    // Which band each target expects (mirrored when the image is) and which band lights its outline.
    void SetTouchPointColors(int playerIndex, bool mirrored);
};

class PlayerCalibrationDisplay : public Engine::Component {
public:
    Engine::Live<Engine::Node> fullBodyTargets;
    Engine::Live<Engine::Node> upperBodyTargets;
    Engine::Live<Engine::Image> outlineImage;
    Engine::Live<Engine::Image> upperBodyOutlineImage;
    Engine::Live<Engine::Image> progressFill;
    Engine::Live<Engine::Node> progressVisual;
    float fullBodyAspectRatio = 0.7f;
    float upperBodyAspectRatio = 1.2f;
    // Head to the hips' middle of someone filling the outline, as a share of the outline's height.
    float fullBodyHeadToHip = 0.35f;
    float upperBodyHeadToHip = 0.585f;
    float completionTime = 1.0f;
    float bloomDuration = 1.0f;
    float postBloomDelay = 0.5f;
    Engine::Live<UI::PointTracking::UITrackedPointHoldInteractable> calibDiscardButton;
    // Where the reject button sits in each outline (anchor fractions, player 1's side).
    glm::vec2 discardButtonFullBodyAnchor{0.15f, 0.42f};
    glm::vec2 discardButtonArmsOnlyAnchor{0.15f, 0.06f};
    Engine::Live<UI::Utilities::SpritePlayer> fullBodyHelperAnimation;
    Engine::Live<UI::Utilities::SpritePlayer> armsOnlyHelperAnimation;

    int playerIndex = 0;
    bool colorBandsAssigned = false;
    bool complete = false;
    float heldTime = 0;
    int numberOfHeldPoints = 0;

    Engine::Event<bool> playerIsReady;
    Engine::Event<> onNumberOfHeldPointsChanged;

    PlayerCalibrationTargetSet fullBody;
    PlayerCalibrationTargetSet upperBody;
    PlayerCalibrationTargetSet* currentBodyTargets = &fullBody;

    void Init(int targetPlayerIndex);
    void Reset();
    bool AllHeld() const { return currentBodyTargets->AllHeld(); }
    bool FeetHeld() const { return currentBodyTargets->FeetHeld(); }
    // The finishing wait in seconds.
    float PlayFinishingAnimation() const { return bloomDuration + postBloomDelay; }
    // Width / height of the outline pictures' rectangles.
    float FullBodyAspectRatio() const { return fullBodyAspectRatio; }
    float UpperBodyAspectRatio() const { return upperBodyAspectRatio; }
    float HeadToHipShare(bool armsOnly) const { return armsOnly ? upperBodyHeadToHip : fullBodyHeadToHip; }
    void SetBodyMode(GameManager::BodyMode mode);
    // One frame of the display's rules with `deltaTime` seconds.
    void Tick(float deltaTime);

    // Blocks the colour found for `limb` of `player` (a completed hold on the reject button).
    static void RejectColor(int player, BodyTracking::UIPointType limb);
    // The current mode's hint: arms only while no target is held with the right colour, full body
    // while fewer than three are; a hint shown and not playing starts.
    void UpdateHelperAnimations();

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("fullBodyTargets", &PlayerCalibrationDisplay::fullBodyTargets)
            .Field("upperBodyTargets", &PlayerCalibrationDisplay::upperBodyTargets)
            .Field("outlineImage", &PlayerCalibrationDisplay::outlineImage)
            .Field("upperBodyOutlineImage", &PlayerCalibrationDisplay::upperBodyOutlineImage)
            .Field("progressFill", &PlayerCalibrationDisplay::progressFill)
            .Field("progressVisual", &PlayerCalibrationDisplay::progressVisual)
            .Field("fullBodyAspectRatio", &PlayerCalibrationDisplay::fullBodyAspectRatio)
            .Field("upperBodyAspectRatio", &PlayerCalibrationDisplay::upperBodyAspectRatio)
            .Field("fullBodyHeadToHip", &PlayerCalibrationDisplay::fullBodyHeadToHip)
            .Field("upperBodyHeadToHip", &PlayerCalibrationDisplay::upperBodyHeadToHip)
            .Field("completionTime", &PlayerCalibrationDisplay::completionTime)
            .Field("bloomDuration", &PlayerCalibrationDisplay::bloomDuration)
            .Field("postBloomDelay", &PlayerCalibrationDisplay::postBloomDelay)
            .Field("calibDiscardButton", &PlayerCalibrationDisplay::calibDiscardButton)
            .Field("discardButtonFullBodyAnchor", &PlayerCalibrationDisplay::discardButtonFullBodyAnchor)
            .Field("discardButtonArmsOnlyAnchor", &PlayerCalibrationDisplay::discardButtonArmsOnlyAnchor)
            .Field("fullBodyHelperAnimation", &PlayerCalibrationDisplay::fullBodyHelperAnimation)
            .Field("armsOnlyHelperAnimation", &PlayerCalibrationDisplay::armsOnlyHelperAnimation);
    }

private:
    void SetProgress(float value);
    void PlaceDiscardButton();
    Engine::Image* CurrentOutline() const;
    void TintOutline(const Engine::Color& color);
    bool completeLastFrame = false;
    Engine::ScopedSubscription<GameManager::BodyMode> bodyModeChanged;
    Engine::EventToken discardToken = 0;
};

}  // namespace Kinetra::Core::Calibration

// One person in front of the camera as the game sees them over time: a short history of the four
// limb ends, head and hips (newest first), the band colour learned for each limb end, and the four
// point accessors through which gameplay, calibration and the hands-free interface read the limbs.
// Main thread only.
#pragma once

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/event.h"
#include "tracking/bodytracking/tracked_point.h"
#include "tracking/bodytracking/tracked_skeletal_points.h"

namespace Kinetra::Core::Player {

class Player;

// A limb end of a player; reads the player live on every access.
class PointAccessor : public ITrackedPoint {
public:
    PointAccessor(BodyTracking::UIPointType point, const Player& player) : pointIndex(point), localPlayer(&player) {}

    glm::vec2 NormalizedPosition() const override;
    BodyTracking::UIPointType PointType() const override { return pointIndex; }
    Colors::ColorName ColorName() const override;
    int PlayerIndex() const override;
    bool HasTracking() const override;
    bool HasColorAssignment() const override;

private:
    BodyTracking::UIPointType pointIndex;
    const Player* localPlayer;
};

class Player {
public:
    static constexpr int HistoryDepth = 30;
    static constexpr int DiscontinuousFrameSkipMax = 0;
    static constexpr int AllowedFramesWithNoIndex = 15;
    static constexpr float ConfidenceDisplayThreshold = 0.25f;
    static constexpr float DiscontinuityThreshold = 0.7f;
    static constexpr int LimbCount = BodyTracking::TrackedSkeletalPoints::NumberOfUIPoints;

    using History = std::array<glm::vec3, HistoryDepth>;
    using LimbPoints = BodyTracking::TrackedSkeletalPoints::UIPointArray;

    explicit Player(int index);
    // Accessors point back at their player, so a player stays where it was made.
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Raised after each accepted update with the new limb ends.
    Engine::Event<const LimbPoints&> onCurrentPositionUpdated;

    // Index of this player's skeleton in the latest skeleton array, -1 for none (set by the player manager).
    int currentSkeletonIndex = -1;
    // Band colour per limb end (a ColorName value), -1 for none.
    std::array<int, LimbCount> calibratedColorIndexes{-1, -1, -1, -1};
    float calibratedScale = 1.0f;

    const std::array<PointAccessor, LimbCount>& AllPoints() const { return pointAccessors; }
    const PointAccessor& Point(BodyTracking::UIPointType type) const;
    int PlayerIndex() const { return playerIndex; }
    // Hidden once AllowedFramesWithNoIndex frames passed without a fresh skeleton.
    bool ShouldHide() const { return framesSinceLastUpdate >= AllowedFramesWithNoIndex; }
    int FramesSinceLastUpdate() const { return framesSinceLastUpdate; }
    // A frame without a fresh skeleton for this player (the player manager counts them: none in the
    // newest array, or the camera gave no image); an accepted position starts the count again.
    void CountFrameWithoutSkeleton() { ++framesSinceLastUpdate; }

    bool HasTracking(BodyTracking::UIPointType pointType) const;
    bool HasColorIndex(BodyTracking::UIPointType pointType) const;
    // Both hands in arms-only play, all four limb ends in full-body play.
    bool HasColorIndexes(bool armsOnly) const;
    // For the current body mode.
    bool HasColorIndexes() const;

    glm::vec2 GetCurrentPositionForBone(BodyTracking::UIPointType bone) const;
    // Ages are clamped to 0..29.
    glm::vec2 GetPositionForBoneInHistory(BodyTracking::UIPointType bone, int framesInThePast) const;
    glm::vec2 GetExponentialSmoothedPositionForBone(BodyTracking::UIPointType boneIndex, int smoothingWindow) const;
    // 0.5 h0 + 0.25 h1 + 0.125 h2 + 0.125 h3.
    glm::vec2 GetCurrentFilteredPositionForBone(BodyTracking::UIPointType boneIndex) const;
    float GetCurrentPositionConfidence(BodyTracking::UIPointType bone) const;
    float GetPositionConfidenceInHistory(BodyTracking::UIPointType bone, int framesInThePast) const;
    glm::vec3 GetCurrentHeadData() const;
    glm::vec3 GetHeadDataInHistory(int framesInThePast) const;
    glm::vec3 GetCurrentHipData(bool isLeftHip) const;
    glm::vec3 GetHipDataInHistory(int framesInThePast, bool isLeftHip) const;
    float GetCurrentPositionTimestamp() const;
    float GetTimestampInHistory(int framesInThePast) const;
    glm::vec2 GetLatestPositionDeltaForBone(BodyTracking::UIPointType bone) const;
    glm::vec2 GetPositionDeltaForBoneAcrossNFrames(BodyTracking::UIPointType bone, int numberOfFrames) const;
    glm::vec2 GetPositionDeltaForBoneBetweenFrames(BodyTracking::UIPointType bone, int firstFrame) const;
    glm::vec2 GetVelocityVectorForBoneAtFrame(BodyTracking::UIPointType bone, int firstFrame) const;
    float GetInstantaneousSpeedForBoneAtFrame(BodyTracking::UIPointType bone, int firstFrame) const;
    float GetDistanceBetweenBones(BodyTracking::UIPointType bone1, BodyTracking::UIPointType bone2) const;
    float GetHeadHipsFeetRatio() const;

    // Records a skeleton at the current scaled game time (0 without a running world).
    void SetPosition(const BodyTracking::TrackedSkeletalPoints& skeletalPoints);
    // Records a skeleton at the given time stamp; an unchanged skeleton is ignored.
    void SetPosition(const BodyTracking::TrackedSkeletalPoints& skeletalPoints, float timestamp);
    // Zeroes the limb-end and head histories and the time stamps; the hip history stays.
    void ClearPositionData();
    void ClearColorCalibrationIndexes() { calibratedColorIndexes.fill(-1); }
    void ResetAllData();
    void DebugPrintHistories() const;

private:
    const History& Row(BodyTracking::UIPointType bone) const;

    int playerIndex;
    std::array<History, LimbCount> positionHistory{};
    History headPositionHistory{};
    std::array<History, 2> hipPositionHistory{};
    std::array<float, HistoryDepth> timestampHistory{};
    std::array<PointAccessor, LimbCount> pointAccessors;
    int discontinuousFramesSkipped = 0;
    int framesSinceLastUpdate = 0;
};

}  // namespace Kinetra::Core::Player

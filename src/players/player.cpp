/*
 * Turns accepted skeletons into fixed-length histories, newest sample in slot 0, and derives
 * smoothed positions, deltas, speeds and confidence from them. SetPosition is where new samples
 * enter: it compares the limb ends with the last ones, shifts every history by one slot, writes
 * slot 0 and raises the event. Limb queries go through Row, which rejects an invalid bone, and
 * requested ages are clamped rather than rejected. Confidence travels as the z of each stored
 * point, so tracking state comes from the same rows as the positions.
 */
#include "players/player.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "core/game_manager.h"
#include "engine/errors.h"
#include "engine/log.h"
#include "engine/world.h"

namespace Kinetra::Core::Player {
namespace {

using BodyTracking::BodyPointType;
using BodyTracking::TrackedSkeletalPoints;
using BodyTracking::UIPointType;

// A negative age reads the newest sample and one past the end the oldest, so 40 becomes 29.
std::size_t Age(int framesInThePast) {
    return static_cast<std::size_t>(std::clamp(framesInThePast, 0, Player::HistoryDepth - 1));
}

// Ages f and f + 1 of the frame-pair queries: f clamped to 0..28.
std::size_t PairAge(int firstFrame) {
    // The upper bound is one lower than in Age because callers also read the slot after this one.
    return static_cast<std::size_t>(std::clamp(firstFrame, 0, Player::HistoryDepth - 2));
}

template <typename Value>
void Shift(std::array<Value, Player::HistoryDepth>& history) {
    // Copies from the back because source and destination overlap; front to back would spread slot
    // 0 over the whole row. The oldest value drops out, and slot 0 keeps its old value until the
    // caller overwrites it.
    std::copy_backward(history.begin(), history.end() - 1, history.end());
}

}  // namespace

// Gives the smoothed position, not the raw newest one, so it trails a fast movement slightly.
glm::vec2 PointAccessor::NormalizedPosition() const { return localPlayer->GetCurrentFilteredPositionForBone(pointIndex); }
Colors::ColorName PointAccessor::ColorName() const {
    return Colors::ColorNameFromIndex(localPlayer->calibratedColorIndexes[static_cast<std::size_t>(BodyTracking::ToIndex(pointIndex))]);
}
int PointAccessor::PlayerIndex() const { return localPlayer->PlayerIndex(); }
bool PointAccessor::HasTracking() const { return localPlayer->HasTracking(pointIndex); }
bool PointAccessor::HasColorAssignment() const { return localPlayer->HasColorIndex(pointIndex); }

// The accessors must stand in ToIndex order, because Point picks them by that index.
Player::Player(int index)
    : playerIndex(index),
      pointAccessors{PointAccessor(UIPointType::LeftHand, *this), PointAccessor(UIPointType::RightHand, *this),
                     PointAccessor(UIPointType::LeftFoot, *this), PointAccessor(UIPointType::RightFoot, *this)} {}

const Player::History& Player::Row(UIPointType bone) const {
    // The check comes before the cast, since an invalid type would otherwise index outside the
    // four rows.
    if (!BodyTracking::IsValid(bone)) throw Engine::NotImplementedError::For(bone);
    return positionHistory[static_cast<std::size_t>(BodyTracking::ToIndex(bone))];
}

const PointAccessor& Player::Point(UIPointType type) const {
    if (!BodyTracking::IsValid(type)) throw Engine::NotImplementedError::For(type);
    return pointAccessors[static_cast<std::size_t>(BodyTracking::ToIndex(type))];
}

// Averages confidence over all 30 slots, the still empty ones counting as 0. At full confidence
// 1.0 a new player needs 8 accepted updates: 7/30 is 0.233, 8/30 is 0.267 and passes 0.25. The
// average moves only with accepted updates, so it doesn't fall while skeletons are absent.
bool Player::HasTracking(UIPointType pointType) const {
    float sum = 0.0f;
    for (const auto& entry : Row(pointType)) sum += entry.z;
    return sum / static_cast<float>(HistoryDepth) > ConfidenceDisplayThreshold;
}

bool Player::HasColorIndex(UIPointType pointType) const {
    // Called only for its throw on an invalid type; the row itself isn't needed.
    Row(pointType);
    return calibratedColorIndexes[static_cast<std::size_t>(BodyTracking::ToIndex(pointType))] != -1;
}

bool Player::HasColorIndexes(bool armsOnly) const {
    // The index of the first foot doubles as the number of hands, which holds as long as hands
    // come before feet.
    const int needed = armsOnly ? TrackedSkeletalPoints::FirstUIFootIndex : LimbCount;
    for (int limb = 0; limb < needed; ++limb)
        if (calibratedColorIndexes[static_cast<std::size_t>(limb)] == -1) return false;
    return true;
}

bool Player::HasColorIndexes() const { return HasColorIndexes(GameManager::IsArmsOnly()); }

glm::vec2 Player::GetCurrentPositionForBone(UIPointType bone) const { return glm::vec2(Row(bone)[0]); }

glm::vec2 Player::GetPositionForBoneInHistory(UIPointType bone, int framesInThePast) const {
    return glm::vec2(Row(bone)[Age(framesInThePast)]);
}

glm::vec2 Player::GetExponentialSmoothedPositionForBone(UIPointType boneIndex, int smoothingWindow) const {
    const auto& row = Row(boneIndex);
    const int window = std::clamp(smoothingWindow, 0, HistoryDepth - 1);
    // Walks from the oldest sample in the window to the newest, each step blending in alpha of the
    // newer one. With window 3 alpha is 0.5, so x values 0.8, 0.4, 0.4, 0.0 from newest to oldest
    // give 0.0, 0.2, 0.3, then 0.55. For a window of 0 or less the loop doesn't run and the newest
    // sample comes back unchanged.
    const float alpha = 2.0f / (static_cast<float>(smoothingWindow) + 1.0f);
    glm::vec2 value(row[static_cast<std::size_t>(window)]);
    for (int age = window - 1; age >= 0; --age)
        value = (1.0f - alpha) * value + alpha * glm::vec2(row[static_cast<std::size_t>(age)]);
    return value;
}

glm::vec2 Player::GetCurrentFilteredPositionForBone(UIPointType boneIndex) const {
    return GetExponentialSmoothedPositionForBone(boneIndex, 3);
}

float Player::GetCurrentPositionConfidence(UIPointType bone) const { return Row(bone)[0].z; }
float Player::GetPositionConfidenceInHistory(UIPointType bone, int framesInThePast) const {
    return Row(bone)[Age(framesInThePast)].z;
}
glm::vec3 Player::GetCurrentHeadData() const { return headPositionHistory[0]; }
glm::vec3 Player::GetHeadDataInHistory(int framesInThePast) const { return headPositionHistory[Age(framesInThePast)]; }
glm::vec3 Player::GetCurrentHipData(bool isLeftHip) const { return GetHipDataInHistory(0, isLeftHip); }
glm::vec3 Player::GetHipDataInHistory(int framesInThePast, bool isLeftHip) const {
    // Row 0 is the left hip and row 1 the right, as SetPosition writes them.
    return hipPositionHistory[isLeftHip ? 0 : 1][Age(framesInThePast)];
}
float Player::GetCurrentPositionTimestamp() const { return timestampHistory[0]; }
float Player::GetTimestampInHistory(int framesInThePast) const { return timestampHistory[Age(framesInThePast)]; }

glm::vec2 Player::GetLatestPositionDeltaForBone(UIPointType bone) const {
    return GetPositionDeltaForBoneAcrossNFrames(bone, 1);
}

glm::vec2 Player::GetPositionDeltaForBoneAcrossNFrames(UIPointType bone, int numberOfFrames) const {
    const auto& row = Row(bone);
    // At least 1, so the newest sample is never subtracted from itself; 0 becomes 1 and 50 becomes
    // 29.
    const auto age = static_cast<std::size_t>(std::max(1, std::min(numberOfFrames, HistoryDepth - 1)));
    return glm::vec2(row[0]) - glm::vec2(row[age]);
}

glm::vec2 Player::GetPositionDeltaForBoneBetweenFrames(UIPointType bone, int firstFrame) const {
    const auto& row = Row(bone);
    const std::size_t age = PairAge(firstFrame);
    // Older minus newer, the opposite sign to GetPositionDeltaForBoneAcrossNFrames: x of 0.6 at
    // age 0 and 0.5 at age 1 gives -0.1 here and 0.1 there.
    return glm::vec2(row[age + 1]) - glm::vec2(row[age]);
}

glm::vec2 Player::GetVelocityVectorForBoneAtFrame(UIPointType bone, int firstFrame) const {
    const auto& row = Row(bone);
    const std::size_t age = PairAge(firstFrame);
    // Newer minus older, so the vector points along the movement: x going from 0.5 to 0.6 while
    // the time stamp goes from 1.5 to 2.0 gives 0.2.
    return (glm::vec2(row[age]) - glm::vec2(row[age + 1])) / (timestampHistory[age] - timestampHistory[age + 1]);
}

float Player::GetInstantaneousSpeedForBoneAtFrame(UIPointType bone, int firstFrame) const {
    return glm::length(GetVelocityVectorForBoneAtFrame(bone, firstFrame));
}

float Player::GetDistanceBetweenBones(UIPointType bone1, UIPointType bone2) const {
    return glm::distance(GetCurrentPositionForBone(bone1), GetCurrentPositionForBone(bone2));
}

// Uses the midpoints of both feet and both hips in the newest samples. With head, hips and feet in
// line at y 0.2, 0.5 and 0.9 it is 0.7 / 0.3, about 2.33.
float Player::GetHeadHipsFeetRatio() const {
    const glm::vec2 head(headPositionHistory[0]);
    const glm::vec2 feet = (GetCurrentPositionForBone(UIPointType::LeftFoot) + GetCurrentPositionForBone(UIPointType::RightFoot)) * 0.5f;
    const glm::vec2 hips = (glm::vec2(hipPositionHistory[0][0]) + glm::vec2(hipPositionHistory[1][0])) * 0.5f;
    return glm::distance(head, feet) / glm::distance(head, hips);
}

void Player::SetPosition(const TrackedSkeletalPoints& skeletalPoints) {
    const double now = Engine::World::HasCurrent() ? Engine::World::Current().Time().time : 0.0;
    SetPosition(skeletalPoints, static_cast<float>(now));
}

void Player::SetPosition(const TrackedSkeletalPoints& skeletalPoints, float timestamp) {
    const LimbPoints limbs = skeletalPoints.GetUIPoints();
    if (positionHistory.size() != limbs.size()) {
        Engine::Log::Error("Player positions array length (", positionHistory.size(),
                           ") does not align to tracked points input (", limbs.size(), ")!");
        return;
    }
    // Only the x and y of the limb ends count: a skeleton that differs just in confidence, head or
    // hips sums to 0 and is dropped as unchanged.
    float sum = 0.0f;
    for (std::size_t limb = 0; limb < limbs.size(); ++limb)
        sum += glm::distance(glm::vec2(limbs[limb]), glm::vec2(positionHistory[limb][0]));
    // The same array is delivered twice per prediction (published, then with its pixels).
    if (sum == 0.0f) return;
    // Compares the average movement per limb end with the threshold. DiscontinuousFrameSkipMax
    // limits how many jumps in a row are dropped; at 0 none are, so even a large jump is recorded
    // at once.
    if (sum / static_cast<float>(LimbCount) > DiscontinuityThreshold && discontinuousFramesSkipped < DiscontinuousFrameSkipMax) {
        ++discontinuousFramesSkipped;
        return;
    }
    discontinuousFramesSkipped = 0;
    framesSinceLastUpdate = 0;
    // All histories shift in the same update so that one age means the same skeleton in each; the
    // velocity queries rely on this when they pair positions with time stamps.
    for (auto& row : positionHistory) Shift(row);
    Shift(headPositionHistory);
    for (auto& row : hipPositionHistory) Shift(row);
    Shift(timestampHistory);
    for (std::size_t limb = 0; limb < limbs.size(); ++limb) positionHistory[limb][0] = limbs[limb];
    headPositionHistory[0] = skeletalPoints.GetPoint(BodyPointType::Head);
    hipPositionHistory[0][0] = skeletalPoints.GetPoint(BodyPointType::LeftHip);
    hipPositionHistory[1][0] = skeletalPoints.GetPoint(BodyPointType::RightHip);
    timestampHistory[0] = timestamp;
    // Raised last, so that handlers reading the player already see the new sample in every
    // history.
    onCurrentPositionUpdated.Raise(limbs);
}

// Zeroed confidence makes HasTracking false at once, until enough new samples arrive. The count
// behind ShouldHide isn't touched.
void Player::ClearPositionData() {
    for (auto& row : positionHistory) row.fill(glm::vec3(0.0f));
    headPositionHistory.fill(glm::vec3(0.0f));
    timestampHistory.fill(0.0f);
}

void Player::ResetAllData() {
    ClearPositionData();
    ClearColorCalibrationIndexes();
}

void Player::DebugPrintHistories() const {
    Engine::Log::Warning(" --- Position History ---");
    for (std::size_t age = 0; age < HistoryDepth; ++age) {
        std::ostringstream line;
        line << "Points ::";
        for (const auto& row : positionHistory)
            line << ": (" << row[age].x << ", " << row[age].y << ", " << row[age].z << ") ";
        line << "::: " << timestampHistory[age];
        Engine::Log::Warning(line.str());
    }
}

}  // namespace Kinetra::Core::Player

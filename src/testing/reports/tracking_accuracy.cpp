/*
 * Scores one run's logged skeletons against an optional clip truth and turns the result into CSV
 * and summary text. Measure goes through the logged frames once, building one row per skeleton
 * and, where truth covers the frame, one row per drawn person left without a skeleton, while
 * adding to per-person sums. The means, the CSV and the summary only read those rows and sums, so
 * they describe nothing until Measure has filled them. Joint distances are in image pixels, which
 * is why normalised skeleton points are scaled by the truth's picture size first.
 */
#include "testing/reports/tracking_accuracy.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <glm/geometric.hpp>

#include "testing/simulation/model_reading.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"

namespace Kinetra::Testing::SkeletalTracking {

using Core::BodyTracking::BodyPointType;
using Core::BodyTracking::PoseSkeletonConversion;
using Core::BodyTracking::TrackedSkeletalPoints;

namespace {

// With a torso of 100 px, a point counts as correct up to and including 20 px from its expected
// place.
constexpr float PckShare = 0.2f;
// A skeleton further than this share of the person's stature (mean over the points) from every drawn
// person is none of them.
constexpr float PairingReach = 0.5f;

// Distance between the midpoint of the shoulders and the midpoint of the hips, so a tilted torso
// is measured along its own axis and not by height alone.
float TorsoLength(const std::array<glm::vec2, 13>& points) {
    const auto at = [&](BodyPointType type) { return points[static_cast<std::size_t>(type)]; };
    const glm::vec2 shoulders = 0.5f * (at(BodyPointType::LeftShoulder) + at(BodyPointType::RightShoulder));
    const glm::vec2 hips = 0.5f * (at(BodyPointType::LeftHip) + at(BodyPointType::RightHip));
    return glm::length(shoulders - hips);
}

// Skeleton points are fractions of the picture: x 0.5 in a 640 px wide picture becomes 320. The z
// component holds the confidence and is dropped here, so callers that need it go back to the
// skeleton.
std::array<glm::vec2, 13> SkeletonPixels(const TrackedSkeletalPoints& skeleton, const float width, const float height) {
    std::array<glm::vec2, 13> points{};
    for (std::size_t index = 0; index < points.size(); ++index) {
        const glm::vec3& point = skeleton.Points()[index];
        points[index] = {point.x * width, point.y * height};
    }
    return points;
}

// All 13 points weigh the same and confidence plays no part, so a badly placed point raises the
// distance even when it is below the tracking threshold.
float MeanDistance(const std::array<glm::vec2, 13>& first, const std::array<glm::vec2, 13>& second) {
    float sum = 0;
    for (std::size_t index = 0; index < first.size(); ++index) sum += glm::length(first[index] - second[index]);
    return sum / static_cast<float>(first.size());
}

// The number of decimals is passed through the asterisk in the format: 1.239 with 2 decimals gives
// "1.24". Text longer than the buffer is cut off, not written past its end.
std::string Fixed(const double value, const int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

std::string MeanText(const std::optional<double>& fraction) { return fraction ? PercentText(*fraction) : "no samples"; }

std::array<glm::vec2, 13> ExpectedSkeletonPixels(const Simulation::PersonGroundTruth& person) {
    const Simulation::JointPositions joints = Simulation::ModelReadJoints(person.joints, person.stature);
    std::array<glm::vec2, 13> points{};
    // The simulation's joints are in the same order as the body points.
    for (std::size_t index = 0; index < points.size(); ++index) points[index] = joints[index];
    // Moves the wrist further along the line from the elbow by the same factor the pose conversion
    // uses, so both sides of the comparison place the hand alike. It reads the wrist and
    // overwrites it, so a second call for the same arm would extend it twice.
    const auto extend = [&](BodyPointType hand, BodyPointType elbow) {
        glm::vec2& point = points[static_cast<std::size_t>(hand)];
        point += PoseSkeletonConversion::HandExtension * (point - points[static_cast<std::size_t>(elbow)]);
    };
    extend(BodyPointType::LeftHand, BodyPointType::LeftElbow);
    extend(BodyPointType::RightHand, BodyPointType::RightElbow);
    return points;
}

// The truth pointer may be null: then the rows carry only confidence figures and there are no
// people. Otherwise people gets one entry per truth person in the same order, so a person index is
// valid in the truth's people, in a frame's drawn list and in the summaries.
TrackingAccuracy TrackingAccuracy::Measure(const SkeletalTrackingMetricLogger& logger, const Simulation::ClipTruth* truth,
                                           const float confidenceThreshold) {
    TrackingAccuracy accuracy;
    accuracy.hasTruth = truth != nullptr;
    accuracy.frames = static_cast<int>(logger.trackedPoints.size());
    if (truth)
        for (const Simulation::TruthPerson& person : truth->people) accuracy.people.push_back({.name = person.name});
    for (std::size_t frameIndex = 0; frameIndex < logger.trackedPoints.size(); ++frameIndex) {
        const auto& points = logger.trackedPoints[frameIndex];
        // The logger's two lists run in parallel, so frameDetails needs an entry for each logged
        // prediction.
        const LoggedFrameDetails& details = logger.frameDetails[frameIndex];
        // A frame without a prediction counts as zero skeletons; it still reaches the truth
        // comparison, where the people in the picture become "missed".
        const std::size_t skeletons = points ? points->size() : 0;
        accuracy.players = std::max(accuracy.players, static_cast<int>(skeletons));
        // A negative source frame means none was recorded, and the position in the log stands in
        // for it. The difference matters when frames are skipped: the third prediction may belong
        // to source frame 7, and truth must be looked up at 7, not at 2.
        const int sourceFrame = details.sourceFrame >= 0 ? details.sourceFrame : static_cast<int>(frameIndex);
        const std::vector<Simulation::PersonGroundTruth>* drawn = nullptr;
        // Beyond the last truth frame drawn stays null: nothing is paired, no "missed" rows are
        // made, and the skeletons keep the status "extra".
        if (truth && sourceFrame < static_cast<int>(truth->frames.size())) drawn = &truth->frames[static_cast<std::size_t>(sourceFrame)];
        const float width = truth ? static_cast<float>(truth->width) : 1.0f;
        const float height = truth ? static_cast<float>(truth->height) : 1.0f;

        // Row i belongs to skeleton i until the frame is finished; the pairing below relies on
        // this to find a skeleton's row.
        std::vector<SkeletonRow> rows(skeletons);
        for (std::size_t skeleton = 0; skeleton < skeletons; ++skeleton) {
            SkeletonRow& row = rows[skeleton];
            row.frame = sourceFrame;
            row.time = details.arrivalTime;
            row.player = static_cast<int>(skeleton);
            int tracked = 0;
            double confidence = 0;
            for (const glm::vec3& point : (*points)[skeleton].Points()) {
                // Strictly above the threshold, here and in the PCK count below, so a point
                // exactly at it is untracked in both.
                if (point.z > confidenceThreshold) ++tracked;
                confidence += point.z;
            }
            row.trackedFraction = static_cast<float>(tracked) / 13.0f;
            row.averageConfidence = static_cast<float>(confidence / 13.0);
            // A starting value that pairing overwrites with "tracked"; what keeps it had no drawn
            // person within reach or lost that person to a closer skeleton.
            if (truth) row.status = "extra";
        }
        std::vector<SkeletonRow> unpaired;
        if (drawn) {
            // Every (skeleton, person in picture) pair, closest first; each side is taken once.
            struct Pair {
                float distance;
                std::size_t skeleton;
                std::size_t person;
            };
            std::vector<Pair> pairs;
            std::vector<std::array<glm::vec2, 13>> expected(drawn->size());
            // Computed once per person and reused for both the pairing distances and the
            // point-by-point score. The index stays that of the drawn list, including people
            // outside the picture.
            for (std::size_t person = 0; person < drawn->size(); ++person) expected[person] = ExpectedSkeletonPixels((*drawn)[person]);
            for (std::size_t skeleton = 0; skeleton < skeletons; ++skeleton) {
                const auto found = SkeletonPixels((*points)[skeleton], width, height);
                for (std::size_t person = 0; person < drawn->size(); ++person) {
                    if (!(*drawn)[person].inPicture) continue;
                    const float distance = MeanDistance(found, expected[person]);
                    // For a stature of 330 px the mean distance may be up to 165 px. Without this
                    // limit a stray skeleton would be paired with whoever is left over.
                    if (distance <= PairingReach * (*drawn)[person].stature) pairs.push_back({distance, skeleton, person});
                }
            }
            // Equal distances keep the order of insertion, lower skeleton first and then lower
            // person, so the same log gives the same pairing each time.
            std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
            std::vector<bool> skeletonTaken(skeletons, false);
            std::vector<bool> personTaken(drawn->size(), false);
            // For example, with distances s0-p0 10, s1-p0 12, s0-p1 14 and s1-p1 40, the first
            // pair is taken, the next two are skipped because one side is used, and s1 gets p1.
            for (const Pair& pair : pairs) {
                if (skeletonTaken[pair.skeleton] || personTaken[pair.person]) continue;
                skeletonTaken[pair.skeleton] = personTaken[pair.person] = true;
                SkeletonRow& row = rows[pair.skeleton];
                row.person = static_cast<int>(pair.person);
                row.status = "tracked";
                row.meanJointDistance = pair.distance;
                const auto found = SkeletonPixels((*points)[pair.skeleton], width, height);
                const float reach = PckShare * TorsoLength(expected[pair.person]);
                int correct = 0;
                for (std::size_t point = 0; point < found.size(); ++point) {
                    const bool trackedPoint = (*points)[pair.skeleton].Points()[point].z > confidenceThreshold;
                    // A point must be both tracked and close, so a well-placed point with low
                    // confidence lowers the score. The divisor stays 13: 10 correct points give
                    // about 0.77.
                    if (trackedPoint && glm::length(found[point] - expected[pair.person][point]) <= reach) ++correct;
                }
                row.pck = static_cast<float>(correct) / 13.0f;
                row.wornBands = truth->people[pair.person].bands;
                PersonSummary& summary = accuracy.people[pair.person];
                ++summary.framesPaired;
                summary.pckSum += row.pck;
                summary.distanceSum += row.meanJointDistance;
                // Band figures are added only when this frame's bands were examined and a result
                // exists for this skeleton. Otherwise bandsCorrect stays -1 and the limbs stay out
                // of the accuracy's divisor.
                if (details.bandsExamined && pair.skeleton < details.foundColors.size()) {
                    row.foundBands = details.foundColors[pair.skeleton];
                    row.bandsCorrect = 0;
                    // An unbanded limb on which none was found also matches, as both sides are -1.
                    // Worn {2,-1,-1,3} against found {2,-1,1,3} gives 3 of 4.
                    for (std::size_t limb = 0; limb < 4; ++limb)
                        if (row.foundBands[limb] == row.wornBands[limb]) ++row.bandsCorrect;
                    summary.bandLimbs += 4;
                    summary.bandLimbsCorrect += row.bandsCorrect;
                }
            }
            for (std::size_t person = 0; person < drawn->size(); ++person) {
                // Counted before the check for a pairing, so framesInPicture includes tracked and
                // missed frames alike.
                if ((*drawn)[person].inPicture) ++accuracy.people[person].framesInPicture;
                if (personTaken[person]) continue;
                SkeletonRow row;
                row.frame = sourceFrame;
                row.time = details.arrivalTime;
                row.person = static_cast<int>(person);
                row.status = (*drawn)[person].inPicture ? "missed" : "not in picture";
                row.wornBands = truth->people[person].bands;
                unpaired.push_back(row);
            }
        }
        // Appended only now, because the row numbers within the frame had to match the skeleton
        // indices until pairing was done.
        accuracy.rows.insert(accuracy.rows.end(), rows.begin(), rows.end());
        accuracy.rows.insert(accuracy.rows.end(), unpaired.begin(), unpaired.end());
    }
    return accuracy;
}

// Weighted by paired frames: sums of 9 over 10 frames and 15 over 30 frames give 24 / 40 = 0.6,
// not the 0.7 of averaging the two people. Missed frames do not lower it.
std::optional<double> TrackingAccuracy::MeanPck() const {
    double sum = 0;
    int count = 0;
    for (const PersonSummary& person : people) {
        sum += person.pckSum;
        count += person.framesPaired;
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

std::optional<double> TrackingAccuracy::BandAccuracy() const {
    int limbs = 0;
    int correct = 0;
    for (const PersonSummary& person : people) {
        limbs += person.bandLimbs;
        correct += person.bandLimbsCorrect;
    }
    if (limbs == 0) return std::nullopt;
    return static_cast<double>(correct) / limbs;
}

std::optional<double> TrackingAccuracy::MeanTrackedFraction() const {
    double sum = 0;
    int count = 0;
    for (const SkeletonRow& row : rows) {
        // Rows for unpaired people have no skeleton; their default fraction of 0 would pull the
        // mean down.
        if (row.player < 0) continue;
        sum += row.trackedFraction;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

std::string TrackingAccuracy::ToCsv() const {
    std::string csv = "frame,time,player,tracked_fraction,average_confidence";
    // These 13 columns must stay in step with the fields written per row below; without truth both
    // stop after the first five.
    if (hasTruth)
        csv += ",person,status,mean_joint_distance_px,pck,found_LeftHand,found_RightHand,found_LeftFoot,found_RightFoot,"
               "worn_LeftHand,worn_RightHand,worn_LeftFoot,worn_RightFoot,bands_correct";
    csv += "\n";
    for (const SkeletonRow& row : rows) {
        // Fields that do not apply are left empty so that the -1 and 0 defaults are not read as
        // measurements, while their commas keep the columns aligned.
        const bool skeleton = row.player >= 0;
        csv += std::to_string(row.frame) + "," + Fixed(row.time, 4) + "," + (skeleton ? std::to_string(row.player) : "") + "," +
               (skeleton ? ShortestText(row.trackedFraction) : "") + "," + (skeleton ? ShortestText(row.averageConfidence) : "");
        if (hasTruth) {
            const bool paired = row.status == "tracked";
            csv += "," + (row.person >= 0 ? std::to_string(row.person) : "") + "," + row.status + "," +
                   (paired ? Fixed(row.meanJointDistance, 2) : "") + "," + (paired ? ShortestText(row.pck) : "");
            const bool examined = row.bandsCorrect >= 0;
            for (const int colour : row.foundBands) csv += "," + (examined ? std::to_string(colour) : "");
            for (const int colour : row.wornBands) csv += "," + (row.person >= 0 ? std::to_string(colour) : "");
            csv += "," + (examined ? std::to_string(row.bandsCorrect) : "");
        }
        csv += "\n";
    }
    return csv;
}

std::string TrackingAccuracy::SummaryText(const std::string& runName, const std::string& providerLabel, const int decodedFrames) const {
    std::string text = "Tracking summary: " + runName + " (" + providerLabel + ")\n";
    text += "Frames decoded: " + std::to_string(decodedFrames) + ", predictions logged: " + std::to_string(frames) + "\n";
    text += "Players (array positions): " + std::to_string(players) + "\n";
    text += "Mean tracked fraction: " + MeanText(MeanTrackedFraction()) + "\n";
    if (!hasTruth) {
        text += "Ground truth: none (no sidecar)\n";
        return text;
    }
    text += "Mean PCK@0.2 (torso): " + MeanText(MeanPck()) + "\n";
    text += "Band accuracy: " + MeanText(BandAccuracy()) + "\n";
    for (std::size_t index = 0; index < people.size(); ++index) {
        const PersonSummary& person = people[index];
        text += "[Person " + std::to_string(index) + (person.name.empty() ? "" : " \"" + person.name + "\"") + "]\n";
        text += "\tIn picture: " + std::to_string(person.framesInPicture) + " frames, tracked: " + std::to_string(person.framesPaired) + "\n";
        // People who are never in the picture cannot have been paired either, so their scores are
        // skipped.
        if (person.framesInPicture == 0) {
            text += "\tnot in picture\n";
            continue;
        }
        const std::optional<double> pck = person.framesPaired ? std::optional<double>(person.pckSum / person.framesPaired) : std::nullopt;
        text += "\tPCK@0.2: " + MeanText(pck) + "\n";
        text += "\tMean joint distance: " +
                (person.framesPaired ? Fixed(person.distanceSum / person.framesPaired, 2) + " px" : std::string("no samples")) + "\n";
        const std::optional<double> bands =
            person.bandLimbs ? std::optional<double>(static_cast<double>(person.bandLimbsCorrect) / person.bandLimbs) : std::nullopt;
        text += "\tBand accuracy: " + MeanText(bands) + "\n";
    }
    return text;
}

}  // namespace Kinetra::Testing::SkeletalTracking

// How well one run's published skeletons fit the ground truth of a simulated clip, frame by frame:
// each skeleton is paired with the drawn person it lies closest to (mean distance over the 13 points,
// greedy, closest pair first), scored by PCK@0.2 of the torso (the share of the 13 points tracked and
// within 0.2 torso lengths of where the model reads them) and, per limb end, by whether the band found
// there is the band the person wears (-1: none).
//
// Without truth only the tracked fraction per frame and array position is known. The per-frame CSV,
// the summary text and the plot are built from this.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "testing/reports/skeletal_tracking_metric_logger.h"
#include "testing/simulation/truth_sidecar.h"

namespace Kinetra::Testing::SkeletalTracking {

// The drawn person as the provider should publish them: pixels in BodyPointType order, ankles where the
// model reads them, hands reaching past the wrists.
std::array<glm::vec2, 13> ExpectedSkeletonPixels(const Simulation::PersonGroundTruth& person);

struct SkeletonRow {
    int frame = 0;
    double time = 0.0;
    int player = -1;  // array position; -1 for a drawn person no skeleton was paired with
    float trackedFraction = 0;  // of the 13 points, confidence above the threshold
    float averageConfidence = 0;
    // With truth:
    int person = -1;  // the paired drawn person, -1 for none
    std::string status;  // "tracked", "extra" (no drawn person), "missed" (in picture, no skeleton), "not in picture"
    float meanJointDistance = -1;  // pixels
    float pck = -1;
    std::array<int, 4> foundBands{-1, -1, -1, -1};
    std::array<int, 4> wornBands{-1, -1, -1, -1};
    int bandsCorrect = -1;  // of 4; -1 when the frame's bands were not examined
};

struct PersonSummary {
    std::string name;
    int framesInPicture = 0;
    int framesPaired = 0;
    double pckSum = 0;
    double distanceSum = 0;
    int bandLimbs = 0;
    int bandLimbsCorrect = 0;
};

struct TrackingAccuracy {
    bool hasTruth = false;
    int frames = 0;
    int players = 0;
    std::vector<SkeletonRow> rows;  // frame by frame; within a frame players first, then unpaired people
    std::vector<PersonSummary> people;

    static TrackingAccuracy Measure(const SkeletalTrackingMetricLogger& logger, const Simulation::ClipTruth* truth, float confidenceThreshold);

    std::string ToCsv() const;
    std::string SummaryText(const std::string& runName, const std::string& providerLabel, int decodedFrames) const;
    // Mean over the paired frames of every person, or nothing without samples.
    std::optional<double> MeanPck() const;
    std::optional<double> BandAccuracy() const;
    std::optional<double> MeanTrackedFraction() const;
};

// "0.75 -> 75.00 %", or "no samples".
std::string MeanText(const std::optional<double>& fraction);

}  // namespace Kinetra::Testing::SkeletalTracking

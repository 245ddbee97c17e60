// The skeletal tracking report of one run: per array position of the published skeleton arrays, how
// often each limb end and its supporting joint scored above the confidence threshold, and the mean
// confidence. Built from the logged arrays; written as the report text and as JSON (fields in the
// order below).
//
// Array position, not player identity: player report i is built from the frames whose array had more
// than i skeletons, taking skeleton i of each.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracking/bodytracking/point_types.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Testing::SkeletalTracking {

struct SkeletalTrackingPointReport {
    std::string pointName;  // the UIPointType name for a limb end, the SupportingPointType name for a joint
    int pointIndex = 0;     // 0..3 within its kind
    bool isSupportingPoint = false;
    float confidenceThreshold = 0.3f;
    int totalFrames = 0;
    int trackedFrames = 0;    // confidence strictly above the threshold
    float trackedPercent = 0;  // trackedFrames / totalFrames, a fraction
    float averageConfidence = 0;
};

struct SkeletalTrackingPlayerReport {
    int playerIndex = 0;
    SkeletalTrackingPointReport leftHand, rightHand, leftFoot, rightFoot;
    SkeletalTrackingPointReport leftElbow, rightElbow, leftKnee, rightKnee;

    // The eight points in field order.
    std::vector<const SkeletalTrackingPointReport*> Points() const;
};

struct SkeletalTrackingSessionReport {
    std::vector<SkeletalTrackingPlayerReport> playerReports;
    std::string sourceContentLabel;
    std::string sourceTrackingProviderName;
    float confidenceThreshold = 0.3f;

    static SkeletalTrackingSessionReport Build(std::span<const Core::BodyTracking::SharedSkeletonArray> frames, float confidenceThreshold,
                                               std::string sourceContentLabel, std::string sourceTrackingProviderName);

    // The report text ("Tracking Report Data\nSource Content: ...").
    std::string ToText() const;
    nlohmann::ordered_json ToJson() const;
};

// A float in its shortest form that reads back as the same float ("0.3", not "0.30000001").
std::string ShortestText(float value);
// A fraction as a percentage with two decimals: 0.75 -> "75.00 %".
std::string PercentText(double fraction);

}  // namespace Kinetra::Testing::SkeletalTracking

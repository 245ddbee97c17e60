// Collects the skeleton arrays a provider publishes during one test run and writes the run's tracking
// report: "<run>_<label>_TrackingReportLog.txt" (the report text) and "..._TrackingReportData.json"
// (the report as JSON) in the report folder.
//
// Scene fields: "runName", "trackingProviderLabel", "confidenceThreshold".
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/component.h"
#include "testing/reports/skeletal_tracking_reports.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Testing::SkeletalTracking {

// What the log knows of one published array besides the array itself.
struct LoggedFrameDetails {
    double arrivalTime = 0.0;  // game seconds when it was published
    int sourceFrame = -1;      // index of the input image it was predicted from, -1 when unknown
    // The band found on each limb end (UIPointType order, -1 for none) of each skeleton, once the
    // frame's pixels were examined.
    std::vector<std::array<int, 4>> foundColors;
    bool bandsExamined = false;
};

class SkeletalTrackingMetricLogger : public Engine::Component {
public:
    std::string runName = "Tracking Test";
    std::string trackingProviderLabel = "Default Tracking Provider";
    float confidenceThreshold = 0.3f;
    std::vector<Core::BodyTracking::SharedSkeletonArray> trackedPoints;
    std::vector<LoggedFrameDetails> frameDetails;  // parallel to trackedPoints

    void SetLabels(std::string sourceContent, std::string providerLabel);
    void Append(Core::BodyTracking::SharedSkeletonArray points, double arrivalTime, int sourceFrame);
    // The logged frame holding exactly this array (searching from the newest); null when none.
    LoggedFrameDetails* DetailsOf(const Core::BodyTracking::SkeletonArray* points);

    SkeletalTrackingSessionReport BuildReport() const;
    // The two report files; the folder is created. Returns the paths written; throws
    // std::runtime_error naming the file when one cannot be written.
    std::array<std::filesystem::path, 2> GenerateReport(const std::filesystem::path& folder) const;
    // "<run>_<label>_" + suffix: the name every file of this run starts with.
    std::string FileName(const std::string& suffix) const;
    void Clear();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("runName", &SkeletalTrackingMetricLogger::runName)
            .Field("trackingProviderLabel", &SkeletalTrackingMetricLogger::trackingProviderLabel)
            .Field("confidenceThreshold", &SkeletalTrackingMetricLogger::confidenceThreshold);
    }
};

}  // namespace Kinetra::Testing::SkeletalTracking

/*
 * Keeps a run's skeleton arrays and their per-frame details in two vectors that grow and empty
 * together, so one index serves both. Append fills them, DetailsOf finds a frame again by the
 * address of its array, and GenerateReport condenses the arrays into one report written in two
 * formats. The labels given to SetLabels go into the report as well as the file names, so set them
 * before GenerateReport.
 */
#include "testing/reports/skeletal_tracking_metric_logger.h"

#include <stdexcept>

#include "engine/file_writer.h"

namespace Kinetra::Testing::SkeletalTracking {

void SkeletalTrackingMetricLogger::SetLabels(std::string sourceContent, std::string providerLabel) {
    runName = std::move(sourceContent);
    trackingProviderLabel = std::move(providerLabel);
}

void SkeletalTrackingMetricLogger::Append(Core::BodyTracking::SharedSkeletonArray points, const double arrivalTime, const int sourceFrame) {
    trackedPoints.push_back(std::move(points));
    LoggedFrameDetails details;
    details.arrivalTime = arrivalTime;
    details.sourceFrame = sourceFrame;
    frameDetails.push_back(std::move(details));
}

// The result points into frameDetails, so use it before the next Append or Clear, which may move
// or destroy the entry.
LoggedFrameDetails* SkeletalTrackingMetricLogger::DetailsOf(const Core::BodyTracking::SkeletonArray* points) {
    for (std::size_t index = trackedPoints.size(); index-- > 0;)
        if (trackedPoints[index].get() == points) return &frameDetails[index];
    return nullptr;
}

SkeletalTrackingSessionReport SkeletalTrackingMetricLogger::BuildReport() const {
    return SkeletalTrackingSessionReport::Build(trackedPoints, confidenceThreshold, runName, trackingProviderLabel);
}

std::string SkeletalTrackingMetricLogger::FileName(const std::string& suffix) const { return runName + "_" + trackingProviderLabel + "_" + suffix; }

std::array<std::filesystem::path, 2> SkeletalTrackingMetricLogger::GenerateReport(const std::filesystem::path& folder) const {
    const SkeletalTrackingSessionReport report = BuildReport();
    const std::array<std::filesystem::path, 2> files{folder / FileName("TrackingReportLog.txt"), folder / FileName("TrackingReportData.json")};
    const std::array<std::string, 2> contents{report.ToText(), report.ToJson().dump()};
    // The text file goes first, so a throw for the JSON leaves the new text file on disk.
    for (std::size_t index = 0; index < files.size(); ++index) {
        const Engine::FileWriteResult written = Engine::WriteFileAtomically(files[index], contents[index]);
        if (!written) throw std::runtime_error(written.error);
    }
    return files;
}

void SkeletalTrackingMetricLogger::Clear() {
    trackedPoints.clear();
    frameDetails.clear();
}

}  // namespace Kinetra::Testing::SkeletalTracking

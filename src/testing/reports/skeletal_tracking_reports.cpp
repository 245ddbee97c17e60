/*
 * Turns a run's logged skeleton arrays into per-player tracking statistics and renders them as
 * text or JSON. One table, pointSpecs, ties each report field to its printed name, its index and
 * the body point it is measured from; building, listing and JSON output all loop over it, which
 * keeps their order the same. Build does all the counting, and ToText and ToJson only format what
 * it stored. Floats pass through ShortestText on the way out, so both outputs show the same short
 * digits.
 */
#include "testing/reports/skeletal_tracking_reports.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace Kinetra::Testing::SkeletalTracking {

using Core::BodyTracking::BodyPointType;
using Core::BodyTracking::SharedSkeletonArray;

namespace {

constexpr int RuleLength = 93;

// One row of the table: the pointer to member lets a single loop reach a different field of the
// player report on each pass.
struct PointSpec {
    SkeletalTrackingPointReport SkeletalTrackingPlayerReport::*field;
    const char* name;
    int index;
    bool supporting;
    BodyPointType bodyPoint;
};

// The row order sets the order of points in the text and the JSON. The index restarts at 0 for the
// supporting joints, so index 2 is LeftFoot or LeftKnee depending on the supporting flag.
constexpr PointSpec pointSpecs[] = {
    {&SkeletalTrackingPlayerReport::leftHand, "LeftHand", 0, false, BodyPointType::LeftHand},
    {&SkeletalTrackingPlayerReport::rightHand, "RightHand", 1, false, BodyPointType::RightHand},
    {&SkeletalTrackingPlayerReport::leftFoot, "LeftFoot", 2, false, BodyPointType::LeftFoot},
    {&SkeletalTrackingPlayerReport::rightFoot, "RightFoot", 3, false, BodyPointType::RightFoot},
    {&SkeletalTrackingPlayerReport::leftElbow, "LeftElbow", 0, true, BodyPointType::LeftElbow},
    {&SkeletalTrackingPlayerReport::rightElbow, "RightElbow", 1, true, BodyPointType::RightElbow},
    {&SkeletalTrackingPlayerReport::leftKnee, "LeftKnee", 2, true, BodyPointType::LeftKnee},
    {&SkeletalTrackingPlayerReport::rightKnee, "RightKnee", 3, true, BodyPointType::RightKnee},
};

// JSON numbers of floats in their shortest form: the double that prints as the float does.
double AsJsonNumber(const float value) { return std::stod(ShortestText(value)); }

}  // namespace

std::string ShortestText(const float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string's end comes from result.ptr.
    return std::string(buffer, result.ptr);
}

std::string PercentText(const double fraction) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f %%", fraction * 100.0);
    return buffer;
}

// The pointers refer to fields inside this report, so they are good only while this very object
// lives; a copy has its own points.
std::vector<const SkeletalTrackingPointReport*> SkeletalTrackingPlayerReport::Points() const {
    std::vector<const SkeletalTrackingPointReport*> points;
    for (const PointSpec& spec : pointSpecs) points.push_back(&(this->*spec.field));
    return points;
}

SkeletalTrackingSessionReport SkeletalTrackingSessionReport::Build(const std::span<const SharedSkeletonArray> frames, const float confidenceThreshold,
                                                                   std::string sourceContentLabel, std::string sourceTrackingProviderName) {
    SkeletalTrackingSessionReport session;
    session.sourceContentLabel = std::move(sourceContentLabel);
    session.sourceTrackingProviderName = std::move(sourceTrackingProviderName);
    session.confidenceThreshold = confidenceThreshold;
    // The largest array decides how many players are reported. Arrays of 1, 2 and 0 skeletons give
    // two reports: player 0 with totalFrames 2, player 1 with totalFrames 1. Null frames count for
    // nobody, and with no skeletons at all the report list stays empty.
    std::size_t players = 0;
    for (const SharedSkeletonArray& frame : frames)
        if (frame) players = std::max(players, frame->size());
    for (std::size_t player = 0; player < players; ++player) {
        SkeletalTrackingPlayerReport report;
        report.playerIndex = static_cast<int>(player);
        for (const PointSpec& spec : pointSpecs) {
            SkeletalTrackingPointReport& point = report.*spec.field;
            point.pointName = spec.name;
            point.pointIndex = spec.index;
            point.isSupportingPoint = spec.supporting;
            point.confidenceThreshold = confidenceThreshold;
            double confidenceSum = 0.0;
            for (const SharedSkeletonArray& frame : frames) {
                // Frames without this player are left out of the total instead of counting as
                // untracked, so the percentage covers only frames where the array reached this
                // position.
                if (!frame || frame->size() <= player) continue;
                // The z component of a point carries its confidence, not a depth.
                const float confidence = (*frame)[player].GetPoint(spec.bodyPoint).z;
                ++point.totalFrames;
                if (confidence > confidenceThreshold) ++point.trackedFrames;
                confidenceSum += confidence;
            }
            // totalFrames is at least 1 here, because the player count came from a frame that has
            // this position. With threshold 0.3 and confidences 0.3, 0.5 and 0.9, two of three
            // frames count: 0.6666667, printed as "66.67 %".
            point.trackedPercent = static_cast<float>(point.trackedFrames) / static_cast<float>(point.totalFrames);
            point.averageConfidence = static_cast<float>(confidenceSum / point.totalFrames);
        }
        session.playerReports.push_back(std::move(report));
    }
    return session;
}

std::string SkeletalTrackingSessionReport::ToText() const {
    std::string text = "Tracking Report Data\nSource Content: " + sourceContentLabel + "\nTracking Provider: " + sourceTrackingProviderName +
                       "\n" + "Confidence Threshold: " + ShortestText(confidenceThreshold) + "\n" + std::string(RuleLength, '-') + "\n\n";
    for (const SkeletalTrackingPlayerReport& player : playerReports) {
        text += "[Player " + std::to_string(player.playerIndex) + "]:\n";
        for (const SkeletalTrackingPointReport* point : player.Points()) {
            text += "\t[" + point->pointName + "]\n";
            text += "\t\tTracked Frames " + std::to_string(point->trackedFrames) + " / " + std::to_string(point->totalFrames) + " (" +
                    PercentText(point->trackedPercent) + ")\n";
            text += "\t\tAverage Confidence: " + ShortestText(point->averageConfidence) + "\n\n";
        }
    }
    return text;
}

// ordered_json keeps insertion order, so the keys appear in the order they are added here; a plain
// json object would sort them.
nlohmann::ordered_json SkeletalTrackingSessionReport::ToJson() const {
    nlohmann::ordered_json players = nlohmann::ordered_json::array();
    for (const SkeletalTrackingPlayerReport& player : playerReports) {
        nlohmann::ordered_json entry;
        entry["playerIndex"] = player.playerIndex;
        for (const PointSpec& spec : pointSpecs) {
            const SkeletalTrackingPointReport& point = player.*spec.field;
            std::string key = spec.name;
            // Lowers the first letter to get the field name: "LeftHand" becomes "leftHand". The
            // arithmetic relies on each name in the table starting with an ASCII capital.
            key[0] = static_cast<char>(key[0] - 'A' + 'a');
            // Floats go through AsJsonNumber because widening 0.3f directly to double would print
            // as 0.30000001192092896 instead of 0.3.
            entry[key] = nlohmann::ordered_json{{"pointName", point.pointName},
                                                {"pointIndex", point.pointIndex},
                                                {"isSupportingPoint", point.isSupportingPoint},
                                                {"confidenceThreshold", AsJsonNumber(point.confidenceThreshold)},
                                                {"totalFrames", point.totalFrames},
                                                {"trackedFrames", point.trackedFrames},
                                                {"trackedPercent", AsJsonNumber(point.trackedPercent)},
                                                {"averageConfidence", AsJsonNumber(point.averageConfidence)}};
        }
        players.push_back(std::move(entry));
    }
    return nlohmann::ordered_json{{"playerReports", std::move(players)},
                                  {"sourceContentLabel", sourceContentLabel},
                                  {"sourceTrackingProviderName", sourceTrackingProviderName},
                                  {"confidenceThreshold", AsJsonNumber(confidenceThreshold)}};
}

}  // namespace Kinetra::Testing::SkeletalTracking

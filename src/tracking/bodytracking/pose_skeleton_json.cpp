/*
 * Writes skeletons as JSON by walking the body points in index order and naming each through
 * BodyPointName. The ordered JSON type keeps insertion order, so the keys come out in that same
 * order for each person.
 */
#include "tracking/bodytracking/pose_skeleton_json.h"

#include "tracking/bodytracking/point_type_error.h"

namespace Kinetra::Core::BodyTracking {

std::string_view BodyPointName(const BodyPointType pointType) {
    switch (pointType) {
        case BodyPointType::Head: return "Head";
        case BodyPointType::LeftShoulder: return "LeftShoulder";
        case BodyPointType::LeftElbow: return "LeftElbow";
        case BodyPointType::LeftHand: return "LeftHand";
        case BodyPointType::RightShoulder: return "RightShoulder";
        case BodyPointType::RightElbow: return "RightElbow";
        case BodyPointType::RightHand: return "RightHand";
        case BodyPointType::LeftHip: return "LeftHip";
        case BodyPointType::LeftKnee: return "LeftKnee";
        case BodyPointType::LeftFoot: return "LeftFoot";
        case BodyPointType::RightHip: return "RightHip";
        case BodyPointType::RightKnee: return "RightKnee";
        case BodyPointType::RightFoot: return "RightFoot";
    }
    throw UnhandledValueError("No name defined for ", static_cast<long long>(pointType));
}

nlohmann::ordered_json SkeletonsToJson(const SkeletonArray& skeletons, const std::span<const float> scores, const int imageWidth,
                               const int imageHeight) {
    // Created explicitly as an array so that an image without people prints an empty list instead
    // of null.
    nlohmann::ordered_json people = nlohmann::ordered_json::array();
    for (std::size_t person = 0; person < skeletons.size(); ++person) {
        nlohmann::ordered_json points = nlohmann::ordered_json::object();
        for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index) {
            const auto type = static_cast<BodyPointType>(index);
            const glm::vec3& point = skeletons[person].GetPoint(type);
            // Three bare numbers in braces become a JSON array, whereas the braced pairs starting
            // with a string further down become objects.
            points[std::string(BodyPointName(type))] = {point.x, point.y, point.z};
        }
        // Scores are paired by position, so after Track has reordered the skeletons they must be
        // put in the same order first. A short span gives 0 for the rest, and surplus scores are
        // ignored.
        people.push_back({{"score", person < scores.size() ? scores[person] : 0.0f}, {"points", std::move(points)}});
    }
    return {{"width", imageWidth}, {"height", imageHeight}, {"people", std::move(people)}};
}

}  // namespace Kinetra::Core::BodyTracking

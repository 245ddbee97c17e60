// Conveniences on a node's transform: resets, single-coordinate changes, placement relative to
// another node, child destruction with exclusions, change notification, setting the world scale,
// and stepping towards a target at a bounded speed (by the world's frame time).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {
class Node;
class RectTransform;
}  // namespace Engine

namespace Orvo::CommonToolkit::Transformation {

class TransformExtensions {
public:
    static Engine::RectTransform* AsRectTransform(const Engine::Node& node);
    static std::vector<Engine::Node*> GetAllChildren(const Engine::Node& node);
    static void ResetTransform(Engine::Node& node);
    static void SetParentAndReset(Engine::Node& node, Engine::Node* parent);
    static void SetX(Engine::Node& node, float value);
    static void SetY(Engine::Node& node, float value);
    static void SetZ(Engine::Node& node, float value);
    static void SetLocalX(Engine::Node& node, float value);
    static void SetLocalY(Engine::Node& node, float value);
    static void SetLocalZ(Engine::Node& node, float value);
    // Position = the reference's position + its rotation applied to the offset.
    static void PositionRelative(Engine::Node& node, const Engine::Node& reference, glm::vec3 offset);
    // Rotation = the reference's rotation, then the Euler offset (degrees) in local space.
    static void RotateRelative(Engine::Node& node, const Engine::Node& reference, glm::vec3 angularOffset);
    static void TransformRelative(Engine::Node& node, const Engine::Node& reference, glm::vec3 offset, glm::vec3 angularOffset);
    // Destroys (at the end of the frame) every child not excluded by name or by node.
    static void DestroyAllChildren(Engine::Node& node);
    static void DestroyAllChildren(Engine::Node& node, const std::vector<std::string>& excludedNames);
    static void DestroyAllChildren(Engine::Node& node, const std::vector<const Engine::Node*>& excludedNodes);
    // Registers an action for a node (added to those already registered); notifying runs them.
    static void OnNotifiedUpdate(const Engine::Node& node, std::function<void()> action);
    static void NotifyTransformUpdate(const Engine::Node& node);
    // Sets the local scale that gives `scale` in world space (exact under unrotated parents).
    static void SetLossyScale(Engine::Node& node, glm::vec3 scale);
    // Steps towards the target by at most speed × frame time; snaps when closer. True once there.
    static bool MoveToTargetAtSpeed(Engine::Node& node, glm::vec3 target, float maxSpeed);
    static bool RotateToTargetAtSpeed(Engine::Node& node, glm::quat target, float maxDegreesPerSecond);
    static bool LossyScaleToTargetAtRate(Engine::Node& node, glm::vec3 target, float maxRate);
};

}  // namespace Orvo::CommonToolkit::Transformation

/*
 * Reads and writes node transforms, and keeps one piece of shared state: a static list of actions
 * per node, filled by OnNotifiedUpdate and run by NotifyTransformUpdate. The three stepping
 * methods share a pattern: measure what remains, return true if it is negligible, snap to the
 * target if one step covers it, otherwise advance by that step and return false. They remember
 * nothing between calls, so the caller repeats the call each frame until it returns true.
 */
#include "toolkit/transformation/transform_extensions.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"

namespace Orvo::CommonToolkit::Transformation {
namespace {

constexpr float reachedDistance = 1e-5f;

// Without a current world the time is 0, so the stepping methods make no progress towards a
// distant target and return false.
float FrameTime() { return Engine::World::HasCurrent() ? Engine::World::Current().Time().deltaTime : 0.0f; }

struct Notified {
    Engine::Live<Engine::Node> node;
    std::vector<std::function<void()>> actions;
};

std::vector<Notified>& NotifiedNodes() {
    static std::vector<Notified> nodes;
    return nodes;
}

}  // namespace

Engine::RectTransform* TransformExtensions::AsRectTransform(const Engine::Node& node) { return node.GetComponent<Engine::RectTransform>(); }

std::vector<Engine::Node*> TransformExtensions::GetAllChildren(const Engine::Node& node) { return node.Children(); }

void TransformExtensions::ResetTransform(Engine::Node& node) {
    node.SetLocalPosition(glm::vec3(0.0f));
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(glm::vec3(1.0f));
}

void TransformExtensions::SetParentAndReset(Engine::Node& node, Engine::Node* parent) {
    // Parent first: re-parenting keeps the world position and rotation, so a reset done beforehand
    // would leave the node away from the parent's origin.
    node.SetParent(parent);
    ResetTransform(node);
}

namespace {

// One coordinate of the world (or local) position replaced, the others kept.
void SetWorldAxis(Engine::Node& node, int axis, float value) {
    glm::vec3 position = node.Position();
    position[axis] = value;
    node.SetPosition(position);
}

void SetLocalAxis(Engine::Node& node, int axis, float value) {
    glm::vec3 position = node.LocalPosition();
    position[axis] = value;
    node.SetLocalPosition(position);
}

}  // namespace

void TransformExtensions::SetX(Engine::Node& node, float value) { SetWorldAxis(node, 0, value); }
void TransformExtensions::SetY(Engine::Node& node, float value) { SetWorldAxis(node, 1, value); }
void TransformExtensions::SetZ(Engine::Node& node, float value) { SetWorldAxis(node, 2, value); }
void TransformExtensions::SetLocalX(Engine::Node& node, float value) { SetLocalAxis(node, 0, value); }
void TransformExtensions::SetLocalY(Engine::Node& node, float value) { SetLocalAxis(node, 1, value); }
void TransformExtensions::SetLocalZ(Engine::Node& node, float value) { SetLocalAxis(node, 2, value); }

void TransformExtensions::PositionRelative(Engine::Node& node, const Engine::Node& reference, glm::vec3 offset) {
    node.SetPosition(reference.Position() + reference.Rotation() * offset);
}

void TransformExtensions::RotateRelative(Engine::Node& node, const Engine::Node& reference, glm::vec3 angularOffset) {
    // glm expects radians. The offset multiplies on the right, so it turns about the reference's
    // own axes rather than the world's.
    node.SetRotation(reference.Rotation() * glm::quat(glm::radians(angularOffset)));
}

void TransformExtensions::TransformRelative(Engine::Node& node, const Engine::Node& reference, glm::vec3 offset, glm::vec3 angularOffset) {
    // Rotation goes first, which matters when the reference is the node itself: the offset then
    // follows the new rotation.
    RotateRelative(node, reference, angularOffset);
    PositionRelative(node, reference, offset);
}

// The typed empty list selects the overload by node; a bare {} would fit both overloads.
void TransformExtensions::DestroyAllChildren(Engine::Node& node) { DestroyAllChildren(node, std::vector<const Engine::Node*>{}); }

void TransformExtensions::DestroyAllChildren(Engine::Node& node, const std::vector<std::string>& excludedNames) {
    for (Engine::Node* child : node.Children())
        if (std::find(excludedNames.begin(), excludedNames.end(), child->Name()) == excludedNames.end()) node.GetWorld().Destroy(*child);
}

void TransformExtensions::DestroyAllChildren(Engine::Node& node, const std::vector<const Engine::Node*>& excludedNodes) {
    for (Engine::Node* child : node.Children())
        if (std::find(excludedNodes.begin(), excludedNodes.end(), child) == excludedNodes.end()) node.GetWorld().Destroy(*child);
}

void TransformExtensions::OnNotifiedUpdate(const Engine::Node& node, std::function<void()> action) {
    auto& nodes = NotifiedNodes();
    // Entries of destroyed nodes go, so a new node at the same address starts empty.
    std::erase_if(nodes, [](const Notified& entry) { return !entry.node; });
    for (Notified& entry : nodes)
        if (entry.node.Get() == &node) {
            entry.actions.push_back(std::move(action));
            return;
        }
    nodes.push_back({Engine::Live<Engine::Node>(const_cast<Engine::Node*>(&node)), {std::move(action)}});
}

void TransformExtensions::NotifyTransformUpdate(const Engine::Node& node) {
    // Runs a copy, because an action may itself call OnNotifiedUpdate and reallocate the list.
    // What it adds runs from the next notification on.
    std::vector<std::function<void()>> actions;
    for (const Notified& entry : NotifiedNodes())
        if (entry.node.Get() == &node) actions = entry.actions;
    for (const auto& action : actions) action();
}

void TransformExtensions::SetLossyScale(Engine::Node& node, glm::vec3 scale) {
    // The engine's re-parenting keeps position and rotation but not scale, so a helper node parented
    // "keeping world values" would not carry the scale over: divide by the parent's world scale instead.
    const glm::vec3 parentScale = node.Parent() ? node.Parent()->LossyScale() : glm::vec3(1.0f);
    // Starts from the present local scale, so an axis where the parent's scale is 0 keeps its
    // value instead of being divided by zero. Elsewhere, a wanted 3 under a parent of 2 gives 1.5.
    glm::vec3 local = node.LocalScale();
    for (int axis = 0; axis < 3; ++axis)
        if (parentScale[axis] != 0) local[axis] = scale[axis] / parentScale[axis];
    node.SetLocalScale(local);
}

bool TransformExtensions::MoveToTargetAtSpeed(Engine::Node& node, glm::vec3 target, float maxSpeed) {
    const glm::vec3 remaining = target - node.Position();
    const float distance = glm::length(remaining);
    // Also keeps the division by distance further down away from zero.
    if (distance <= reachedDistance) return true;
    // At speed 10 and a 0.1 s frame the step is 1: a node 5 away covers a fifth of the path, one
    // 0.8 away lands on the target.
    const float step = maxSpeed * FrameTime();
    if (distance <= step) {
        node.SetPosition(target);
        return true;
    }
    node.SetPosition(node.Position() + remaining / distance * step);
    return false;
}

bool TransformExtensions::RotateToTargetAtSpeed(Engine::Node& node, glm::quat target, float maxDegreesPerSecond) {
    const glm::quat current = node.Rotation();
    // A quaternion and its negative are the same rotation; the absolute value measures the shorter
    // way round. Both must have unit length for this to be a cosine.
    const float cosine = std::abs(glm::dot(current, target));
    // About 0.16 degrees or less counts as reached, which also keeps the divisor of the slerp
    // fraction above zero.
    if (cosine > 1.0f - 1e-6f) return true;
    const float angle = glm::degrees(2.0f * std::acos(std::min(cosine, 1.0f)));
    const float step = maxDegreesPerSecond * FrameTime();
    if (angle <= step) {
        node.SetRotation(target);
        return true;
    }
    node.SetRotation(glm::slerp(current, target, step / angle));
    return false;
}

bool TransformExtensions::LossyScaleToTargetAtRate(Engine::Node& node, glm::vec3 target, float maxRate) {
    const glm::vec3 current = node.LossyScale();
    const glm::vec3 remaining = target - current;
    const float distance = glm::length(remaining);
    if (distance <= reachedDistance) return true;
    const float step = maxRate * FrameTime();
    if (distance <= step) {
        SetLossyScale(node, target);
        return true;
    }
    // The rate bounds the change over the three axes together: from (1, 1, 1) towards (1, 1, 3) at
    // rate 4, a 0.1 s frame gives (1, 1, 1.4).
    SetLossyScale(node, current + remaining / distance * step);
    return false;
}

}  // namespace Orvo::CommonToolkit::Transformation

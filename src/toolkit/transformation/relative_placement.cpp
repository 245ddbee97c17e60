/*
 * Turns lifecycle moments into placements: the create, enable and update callbacks go through
 * ActAt, which checks the reference and the event mask, then calls the subclass's Place. Place
 * computes the pose from the reference's current one through TransformExtensions, with the offsets
 * scaled by the given factor. KeepWorldPosition needs no reference and writes its recorded
 * position back in both update callbacks.
 */
#include "toolkit/transformation/relative_placement.h"

#include "engine/node.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "toolkit/transformation/transform_extensions.h"
#include "toolkit/transformation/ui_tools.h"

namespace Orvo::CommonToolkit::Transformation {

void RelativePlacement::ActAt(Sequencing::LifecycleEvent moment, float factor) {
    const Engine::Node* referenceNode = reference.Get();
    // The mask may name several moments; one match is enough. A reference that is unset or already
    // destroyed ends the call before the node is touched.
    if (!referenceNode || !Sequencing::HasAny(lifecycleEvents, moment)) return;
    Place(*referenceNode, factor);
}

void RelativePlacement::OnUpdate() { ActAt(Sequencing::LifecycleEvent::Update, GetWorld().Time().deltaTime); }

void PositionRelative::Place(const Engine::Node& referenceNode, float factor) {
    TransformExtensions::PositionRelative(GetNode(), referenceNode, offset * factor);
}

void RotateRelative::Place(const Engine::Node& referenceNode, float factor) {
    TransformExtensions::RotateRelative(GetNode(), referenceNode, angularOffset * factor);
}

void RelativeTransform::Place(const Engine::Node& referenceNode, float factor) {
    TransformExtensions::TransformRelative(GetNode(), referenceNode, offset * factor, angularOffset * factor);
}

void KeepWorldPosition::LockToCurrentPosition() { lockedWorldPos = GetNode().Position(); }

void KeepWorldPosition::SetLockedWorldPos(glm::vec3 position) {
    // Recorded as well as applied, since the next OnUpdate would otherwise put the node back at
    // the old position.
    lockedWorldPos = position;
    GetNode().SetPosition(position);
}

void KeepWorldPosition::OnUpdate() { GetNode().SetPosition(lockedWorldPos); }
// Repeated late in the frame to undo moves made by other components since OnUpdate.
void KeepWorldPosition::OnLateUpdate() { GetNode().SetPosition(lockedWorldPos); }

void RegisterTransformationComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PositionRelative>("PositionRelative");
    registry.Register<RotateRelative>("RotateRelative");
    registry.Register<RelativeTransform>("RelativeTransform");
    registry.Register<KeepWorldPosition>("KeepWorldPosition");
    registry.Register<UITools::SafeArea>("SafeArea");
    registry.Register<UITools::FPS>("FPS");
    registry.Register<UITools::ContentSizeFitterWithMax>("ContentSizeFitterWithMax");
}

}  // namespace Orvo::CommonToolkit::Transformation

// Components that keep a node placed relative to another, or fixed in the world:
//   PositionRelative   position = reference + reference rotation × offset
//   RotateRelative     rotation = reference rotation, then angularOffset (Euler degrees)
//   RelativeTransform  both
// They act with the full offset on creation and on enable, and with offset × frame time every
// frame, at the moments their lifecycleEvents name (enable by default); without a reference, never.
//   KeepWorldPosition  holds the node at the world position recorded on creation, enable and start.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/json_types.h"
#include "toolkit/sequencing/lifecycle_event.h"

namespace Engine {
class Node;
}

namespace Orvo::CommonToolkit::Transformation {

class RelativePlacement : public Engine::Component {
public:
    Engine::Live<Engine::Node> reference;
    Sequencing::LifecycleEvent lifecycleEvents = Sequencing::LifecycleEvent::Enable;

    void OnCreate() override { ActAt(Sequencing::LifecycleEvent::Create, 1.0f); }
    void OnEnable() override { ActAt(Sequencing::LifecycleEvent::Enable, 1.0f); }
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("reference", &RelativePlacement::reference).Field("lifecycleEvents", &RelativePlacement::lifecycleEvents);
    }

protected:
    virtual void Place(const Engine::Node& referenceNode, float factor) = 0;

private:
    void ActAt(Sequencing::LifecycleEvent moment, float factor);
};

class PositionRelative : public RelativePlacement {
public:
    glm::vec3 offset{0.0f};

    template <typename Builder> static void Reflect(Builder& type) {
        RelativePlacement::Reflect(type);
        type.Field("offset", &PositionRelative::offset);
    }

protected:
    void Place(const Engine::Node& referenceNode, float factor) override;
};

class RotateRelative : public RelativePlacement {
public:
    glm::vec3 angularOffset{0.0f};

    template <typename Builder> static void Reflect(Builder& type) {
        RelativePlacement::Reflect(type);
        type.Field("angularOffset", &RotateRelative::angularOffset);
    }

protected:
    void Place(const Engine::Node& referenceNode, float factor) override;
};

class RelativeTransform : public RelativePlacement {
public:
    glm::vec3 offset{0.0f};
    glm::vec3 angularOffset{0.0f};

    template <typename Builder> static void Reflect(Builder& type) {
        RelativePlacement::Reflect(type);
        type.Field("offset", &RelativeTransform::offset).Field("angularOffset", &RelativeTransform::angularOffset);
    }

protected:
    void Place(const Engine::Node& referenceNode, float factor) override;
};

class KeepWorldPosition : public Engine::Component {
public:
    glm::vec3 lockedWorldPos{0.0f};

    void LockToCurrentPosition();
    // Records and applies.
    void SetLockedWorldPos(glm::vec3 position);

    void OnCreate() override { LockToCurrentPosition(); }
    void OnEnable() override { LockToCurrentPosition(); }
    void OnStart() override { LockToCurrentPosition(); }
    void OnUpdate() override;
    void OnLateUpdate() override;
};

// Registers the components of the transformation and UI tools with the engine's reflection.
void RegisterTransformationComponents();

}  // namespace Orvo::CommonToolkit::Transformation

// Components: behaviour attached to a node. The world calls their moments:
//   OnCreate     once, when the node is first active in the hierarchy (fields are already loaded)
//   OnEnable     each time the component becomes enabled on an active node (right after OnCreate at first)
//   OnStart      once, before the component's first OnUpdate, after every component of its scene was created
//   OnUpdate     every frame while enabled and active
//   OnLateUpdate every frame after the routines, while enabled and active
//   OnDisable    each time it stops being enabled and active (also before teardown)
//   OnTeardown   once, when the component or its node is destroyed (only if OnCreate ran)
// Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace Engine {

class Node;
class TypeInfo;
class World;

class Component : public Object {
public:
    ~Component() override = default;

    Node& GetNode() const { return *node_; }
    World& GetWorld() const;
    const std::string& NodeName() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in the hierarchy, and past OnCreate.
    bool IsActiveAndEnabled() const { return enableCalled_; }

    // The registered type, or null for a component type that was never registered.
    const TypeInfo* Type() const { return type_; }
    std::string TypeName() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnTeardown() {}

protected:
    Component() = default;

private:
    friend class Node;
    friend class World;
    friend class ComponentRegistry;
    friend class SceneBuilder;
    Node* node_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool startQueued_ = false;
    static constexpr std::size_t noSlot = static_cast<std::size_t>(-1);
    std::size_t updateSlot_ = noSlot;
};

}  // namespace Engine

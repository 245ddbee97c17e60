/*
 * Links a component to its world through node_, which must be set before the world, the node name,
 * enabling or routines are used.
 */
#include "engine/component.h"

#include "engine/node.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace Engine {

World& Component::GetWorld() const { return node_->GetWorld(); }

const std::string& Component::NodeName() const { return node_->Name(); }

std::string Component::TypeName() const { return type_ ? type_->Name() : std::string("(unregistered)"); }

void Component::SetEnabled(bool enabled) {
    // Setting the same value again does not notify the world. Otherwise the flag changes first, so
    // the world already sees the new value.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    node_->GetWorld().OnComponentEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!IsActiveAndEnabled()) {
        // Like a stopped owner: the routine would be stopped at once, so it never runs.
        return RoutineHandle();
    }
    return GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) { GetWorld().Routines().Stop(handle); }

void Component::StopAllRoutines() { GetWorld().Routines().StopAllOwnedBy(this); }

}  // namespace Engine

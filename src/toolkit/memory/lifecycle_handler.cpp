/*
 * Forwards each component callback to its wired event. For enable and disable the general event
 * runs first, and ActiveSelf, read after its handlers, decides whether the Self event follows.
 */
#include "toolkit/memory/lifecycle_handler.h"

#include "engine/node.h"

namespace Orvo::CommonToolkit::MemoryManagement {

void LifecycleHandler::OnCreate() { onCreate.Invoke(); }

void LifecycleHandler::OnEnable() {
    onEnable.Invoke();
    if (GetNode().ActiveSelf()) onEnableSelf.Invoke();
}

void LifecycleHandler::OnStart() { onStart.Invoke(); }

void LifecycleHandler::OnDisable() {
    onDisable.Invoke();
    if (!GetNode().ActiveSelf()) onDisableSelf.Invoke();
}

void LifecycleHandler::OnTeardown() { onDestroy.Invoke(); }

}  // namespace Orvo::CommonToolkit::MemoryManagement

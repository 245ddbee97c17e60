// Relays its own component moments to events wired in the scene, so designers can hang calls on an
// object being created, shown, hidden or destroyed. The "Self" variants fire only when the node itself
// was switched (not one of its parents).
//
// Scene fields: "onCreate", "onEnable", "onEnableSelf", "onStart", "onDisable", "onDisableSelf", "onDestroy".
#pragma once

#include "engine/component.h"
#include "engine/wired_event.h"

namespace Orvo::CommonToolkit::MemoryManagement {

class LifecycleHandler : public Engine::Component {
public:
    Engine::WiredEvent<> onCreate;
    Engine::WiredEvent<> onEnable;
    Engine::WiredEvent<> onEnableSelf;
    Engine::WiredEvent<> onStart;
    Engine::WiredEvent<> onDisable;
    Engine::WiredEvent<> onDisableSelf;
    Engine::WiredEvent<> onDestroy;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("onCreate", &LifecycleHandler::onCreate)
            .Field("onEnable", &LifecycleHandler::onEnable)
            .Field("onEnableSelf", &LifecycleHandler::onEnableSelf)
            .Field("onStart", &LifecycleHandler::onStart)
            .Field("onDisable", &LifecycleHandler::onDisable)
            .Field("onDisableSelf", &LifecycleHandler::onDisableSelf)
            .Field("onDestroy", &LifecycleHandler::onDestroy);
    }
};

}  // namespace Orvo::CommonToolkit::MemoryManagement

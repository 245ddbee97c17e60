// A component that receives a configuration record. With `configureOnStart`, the record set in the
// scene is applied at the end of the first frame, after every component of the scene has started.
//
// Scene fields: "config" (T as JSON), "configureOnStart" (bool).
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace Orvo::CommonToolkit::Configuration {

template <typename T>
class IConfigurable {
public:
    virtual ~IConfigurable() = default;
    virtual void Configure(const T& configData) = 0;
};

template <typename T>
class BaseMonoConfigurable : public Engine::Component, public IConfigurable<T> {
public:
    T config{};
    bool configureOnStart = false;

    // Stores the record; subclasses extend it to apply the record and call the base.
    void Configure(const T& configData) override { config = configData; }

    void OnStart() override { StartRoutine(ConfigureAtEndOfFrame()); }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("config", &BaseMonoConfigurable::config)
            .Field("configureOnStart", &BaseMonoConfigurable::configureOnStart);
    }

private:
    // Owned by this component, so it never outlives it.
    Engine::Routine ConfigureAtEndOfFrame() {
        co_await Engine::Wait::EndOfFrame();
        if (configureOnStart) Configure(config);
    }
};

}  // namespace Orvo::CommonToolkit::Configuration

// Components that switch objects or calls by the platform the game was built for.
#pragma once
#include <vector>
#include "core/application_information.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/wired_event.h"

namespace Kinetra::Utility {

// Shows its Android objects only on Android and its iOS objects only on iOS.
class EnableForPlatform : public Engine::Component {
public:
    std::vector<Engine::Live<Engine::Node>> android;
    std::vector<Engine::Live<Engine::Node>> ios;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("android", &EnableForPlatform::android).Field("ios", &EnableForPlatform::ios);
    }

protected:
    void OnEnable() override;
};

}  // namespace Kinetra::Utility

namespace Kinetra::UI::Utilities {

class PlatformDependentToggleAction : public Engine::Component {
public:
    Engine::WiredEvent<> onActivatedIOS;
    Engine::WiredEvent<> onActivatedAndroid;
    Engine::WiredEvent<> onDeactivatedIOS;
    Engine::WiredEvent<> onDeactivatedAndroid;

    static bool IsAndroid();
    void Activate();
    void Deactivate();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("onActivatedIOS", &PlatformDependentToggleAction::onActivatedIOS)
            .Field("onActivatedAndroid", &PlatformDependentToggleAction::onActivatedAndroid)
            .Field("onDeactivatedIOS", &PlatformDependentToggleAction::onDeactivatedIOS)
            .Field("onDeactivatedAndroid", &PlatformDependentToggleAction::onDeactivatedAndroid)
            .Method("Activate", &PlatformDependentToggleAction::Activate)
            .Method("Deactivate", &PlatformDependentToggleAction::Deactivate);
    }
};

}  // namespace Kinetra::UI::Utilities

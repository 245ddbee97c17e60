// Shows the vignette made for the screen's shape: the phone picture or the tablet picture, whichever
// has the aspect ratio (long side over short side) closer to the screen's, and hides the other; on
// creation. Scene fields: "phoneVignette", "tabletVignette", "phoneAspect", "tabletAspect".
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace Kinetra::UI::Utilities {

class VignetteSelector : public Engine::Component {
public:
    Engine::Live<Engine::Node> phoneVignette;
    Engine::Live<Engine::Node> tabletVignette;
    float phoneAspect = 19.5f / 9.0f;
    float tabletAspect = 4.0f / 3.0f;

    // True when the phone picture fits a screen of this size better (ties go to the tablet).
    bool PrefersPhone(int width, int height) const;
    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("phoneVignette", &VignetteSelector::phoneVignette)
            .Field("tabletVignette", &VignetteSelector::tabletVignette)
            .Field("phoneAspect", &VignetteSelector::phoneAspect)
            .Field("tabletAspect", &VignetteSelector::tabletAspect);
    }
};

}  // namespace Kinetra::UI::Utilities

// An image that fills as a hold progresses: empty when the hold starts, then the progress.
//
// Scene fields: "eventSource" (a hold interactable), "spriteImage" (a filled image). Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra::UI::PointTracking {

class UIHoldSpriteFiller : public Engine::Component {
public:
    Engine::Live<UITrackedPointHoldInteractable> eventSource;
    Engine::Live<Engine::Image> spriteImage;

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("eventSource", &UIHoldSpriteFiller::eventSource).Field("spriteImage", &UIHoldSpriteFiller::spriteImage);
    }

private:
    Engine::Live<UITrackedPointHoldInteractable> subscribed;
    Engine::EventToken started = 0;
    Engine::EventToken progress = 0;
};

}  // namespace Kinetra::UI::PointTracking

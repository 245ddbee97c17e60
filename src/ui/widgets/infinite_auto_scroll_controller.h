// An endless ticker: a row (or column) of items under a viewport that moves at a constant speed to
// the right (or down), putting the item that leaves one end back at the other, so it never shows a
// gap as long as the items are at least a viewport plus two items long. Step runs in the late update
// (after everything else has moved); the clip recorder calls it once per recorded frame instead.
// Scene fields: see Reflect. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::UI::Utilities {

class InfiniteAutoScrollController : public Engine::Component {
public:
    bool isHorizontal = true;
    Engine::Live<Engine::RectTransform> content;
    Engine::Live<Engine::RectTransform> viewport;
    // Units of the content's parent per second.
    float scrollSpeed = 100;

    // One frame's movement and wrap. Does nothing without content, viewport or items.
    void Step(float deltaTime);

    void OnStart() override;
    void OnLateUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("isHorizontal", &InfiniteAutoScrollController::isHorizontal)
            .Field("content", &InfiniteAutoScrollController::content)
            .Field("viewport", &InfiniteAutoScrollController::viewport)
            .Field("scrollSpeed", &InfiniteAutoScrollController::scrollSpeed);
    }
};

}  // namespace Kinetra::UI::Utilities

// Keeps a rectangle laid out exactly like another one under the same parent (anchors, position,
// size), every frame after the other has moved: a layer drawn later that must cover the same area.
// Scene fields: "target". Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::Utility {

class MirrorRectTransform : public Engine::Component {
public:
    Engine::Live<Engine::RectTransform> target;

    void Apply();
    void OnUpdate() override { Apply(); }
    void OnLateUpdate() override { Apply(); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("target", &MirrorRectTransform::target);
    }
};

}  // namespace Kinetra::Utility

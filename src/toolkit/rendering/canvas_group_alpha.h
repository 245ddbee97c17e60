// Lets fades drive a canvas group: the alpha target the fade routines know, over the rendering layer's group.
#pragma once
#include "engine/object.h"
#include "engine/render/canvas.h"
#include "toolkit/sequencing/alpha_target.h"

namespace Orvo::CommonToolkit::Rendering {

class CanvasGroupAlpha : public Sequencing::AlphaTarget {
public:
    // The group to fade; when unset, the canvas group on this node.
    Engine::Live<Engine::CanvasGroup> group;

    float Alpha() const override;
    void SetAlpha(float alpha) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("group", &CanvasGroupAlpha::group);
    }

private:
    Engine::CanvasGroup* Target() const;
};

}  // namespace Orvo::CommonToolkit::Rendering

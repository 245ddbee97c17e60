/*
 * Walks each root canvas depth first and draws a node's graphics before its children, so children
 * appear on top. Layout groups run over a whole canvas before its walk, and each rectangle is
 * applied as the walk reaches it. One DrawContext travels through the recursion; every node that
 * changes its alpha or the display's clip stack undoes that before returning, so siblings start
 * from their parent's state.
 */
#include "engine/render/ui_renderer.h"


#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/graphic.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"
#include "engine/render/root_canvases.h"
#include "engine/world.h"

namespace Engine {
namespace {

void DrawNode(const Node& node, DrawContext& context) {
    if (!node.ActiveSelf()) return;
    const float savedAlpha = context.alpha;
    // Group alphas multiply on the way down: 0.5 inside 0.5 draws at 0.25, or at 0.5 when the
    // inner group ignores its parents.
    if (const CanvasGroup* group = node.GetComponent<CanvasGroup>(); group && group->Enabled())
        context.alpha = group->ignoreParentGroups ? group->alpha : context.alpha * group->alpha;
    // A fully transparent node ends the walk for its whole subtree.
    if (context.alpha <= 0) {
        context.alpha = savedAlpha;
        return;
    }
    const RectTransform* rect = node.GetComponent<RectTransform>();
    // Must precede both uses of WorldRect below, which would otherwise clip and cull with an old
    // rectangle.
    if (rect) rect->ApplyLayout();
    const RectMask2D* mask = node.GetComponent<RectMask2D>();
    const bool masking = mask && mask->Enabled() && rect;
    if (masking) context.display.PushClip(rect->WorldRect());
    // A graphic a mask hides entirely is not drawn: a scrolled list draws only its rows in view.
    const bool hidden = rect && context.display.ClipsAway(rect->WorldRect());
    // Only this node's own graphics are skipped; the children are still visited, since they may
    // lie outside its rectangle.
    if (!hidden)
        node.ForEachComponent([&context](Component& component) {
            if (auto* graphic = dynamic_cast<Graphic*>(&component); graphic && graphic->IsActiveAndEnabled()) graphic->Draw(context);
        });
    for (std::size_t index = 0; index < node.ChildCount(); ++index) DrawNode(node.Child(index), context);
    if (masking) context.display.PopClip();
    context.alpha = savedAlpha;
}

}  // namespace

void LayoutCanvases(World& world) {
    for (Canvas* canvas : RootCanvases(world)) {
        canvas->FitToScreen();
        ApplyLayoutGroups(canvas->GetNode());
    }
}

void RenderCanvases(World& world, Display& display) {
    DrawContext context{display, 1.0f, world.Time().time};
    for (Canvas* canvas : RootCanvases(world)) {
        canvas->FitToScreen();
        ApplyLayoutGroups(canvas->GetNode());
        context.alpha = 1.0f;
        DrawNode(canvas->GetNode(), context);
    }
}

}  // namespace Engine

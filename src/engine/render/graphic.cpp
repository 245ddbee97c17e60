/*
 * Gives widgets a material, a tint and a way to draw in their node's rectangle space. A subclass
 * either hands one rectangle to SubmitQuad, or fills mesh_ and indices_ and ends with SubmitMesh.
 * Canvas alpha is applied on submission, so colours put in mesh_ must not contain it yet. The
 * first GetMaterial call that finds an object in materialProperties makes the widget's own copy,
 * which then replaces the shared material.
 */
#include "engine/render/graphic.h"

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/rect_transform.h"

namespace Engine {

RectTransform* Graphic::GetRectTransform() const { return GetNode().GetComponent<RectTransform>(); }

void Graphic::OnCreate() {
    if (!GetRectTransform()) GetNode().AddComponent<RectTransform>();
}

std::shared_ptr<Material> Graphic::GetMaterial() const {
    if (!propertiesApplied_ && materialProperties.is_object()) {
        // Set before the merge, so properties that throw are logged once rather than on each call;
        // the copy made below stays in use either way.
        propertiesApplied_ = true;
        const auto shared = Material::Find(material);
        instance_ = shared ? shared->Clone() : std::make_shared<Material>();
        try {
            instance_->Merge(materialProperties);
        } catch (const std::exception& error) {
            Log::Error("Material properties on ", GetNode().Path(), ": ", error.what());
        }
    }
    return instance_ ? instance_ : Material::Find(material);
}

Material& Graphic::MaterialInstance() {
    // Called for its side effect: if the plain copy were made first, a later GetMaterial would
    // replace it with a fresh one to merge materialProperties into, and edits made here would be
    // lost.
    GetMaterial();
    if (!instance_) {
        const auto shared = Material::Find(material);
        instance_ = shared ? shared->Clone() : std::make_shared<Material>();
    }
    return *instance_;
}

Color Graphic::EffectiveColor() const {
    const auto shared = GetMaterial();
    return (shared ? color * shared->GetColor("_Color") * shared->GetColor("_BaseColor") : color) * stateTint;
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    const RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

float Graphic::WorldScale() const {
    const glm::vec3 scale = GetNode().LossyScale();
    // The larger axis wins, so a texture sized by it has enough pixels for both; mirrored axes
    // count by magnitude, and a scale of (-2, 1) gives 2.
    return std::max(std::abs(scale.x), std::abs(scale.y));
}

void Graphic::SubmitQuad(DrawContext& context, const Texture* texture, Rect localRect, Rect uvRect, Color tint,
                         bool flipX, bool flipY) {
    tint.a *= context.alpha;
    if (tint.a <= 0) return;
    const glm::mat4 toWorld = GetNode().LocalToWorld();
    // Without rotation or mirroring the display can copy the rectangle directly (much faster in software).
    if (toWorld[0][1] == 0 && toWorld[1][0] == 0 && toWorld[0][0] > 0 && toWorld[1][1] > 0) {
        const glm::vec2 min = glm::vec2(toWorld * glm::vec4(localRect.x, localRect.y, 0, 1));
        const glm::vec2 max = glm::vec2(toWorld * glm::vec4(localRect.x + localRect.width, localRect.y + localRect.height, 0, 1));
        context.display.DrawRect(texture, Rect::FromMinMax(min, max), uvRect, tint, flipX, flipY);
        return;
    }
    mesh_.clear();
    indices_.clear();
    Rect uv = uvRect;
    if (flipX) {
        // Starting at the far edge with a negative size mirrors the region: x 0.25, width 0.5
        // becomes x 0.75, width -0.5.
        uv.x += uv.width;
        uv.width = -uv.width;
    }
    if (flipY) {
        uv.y += uv.height;
        uv.height = -uv.height;
    }
    // SubmitMesh multiplies by the canvas alpha again, so it is divided out here: tint 0.8 under
    // alpha 0.5 became 0.4 and goes back to 0.8. The early return above rules out a zero divisor.
    AppendQuad(localRect, uv, tint.WithAlpha(tint.a / context.alpha));
    SubmitMesh(context, texture);
}

void Graphic::AppendQuad(Rect localRect, Rect uvRect, Color tint) {
    // Indices count from the vertices already present, so several quads can share one mesh.
    const int first = static_cast<int>(mesh_.size());
    // uv v runs down the texture while local y runs up: the top edge takes uvRect.y.
    mesh_.push_back({{localRect.x, localRect.y}, tint, {uvRect.x, uvRect.y + uvRect.height}});
    mesh_.push_back({{localRect.x, localRect.y + localRect.height}, tint, {uvRect.x, uvRect.y}});
    mesh_.push_back({{localRect.x + localRect.width, localRect.y + localRect.height}, tint, {uvRect.x + uvRect.width, uvRect.y}});
    mesh_.push_back({{localRect.x + localRect.width, localRect.y}, tint, {uvRect.x + uvRect.width, uvRect.y + uvRect.height}});
    for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + offset);
}

void Graphic::SubmitMesh(DrawContext& context, const Texture* texture) {
    if (mesh_.empty() || indices_.empty()) return;
    const glm::mat4 toWorld = GetNode().LocalToWorld();
    worldMesh_.resize(mesh_.size());
    for (std::size_t index = 0; index < mesh_.size(); ++index) {
        Vertex vertex = mesh_[index];
        vertex.position = glm::vec2(toWorld * glm::vec4(vertex.position, 0.0f, 1.0f));
        vertex.color.a *= context.alpha;
        worldMesh_[index] = vertex;
    }
    context.display.DrawTriangles(texture, worldMesh_.data(), static_cast<int>(worldMesh_.size()), indices_.data(),
                                  static_cast<int>(indices_.size()));
}

}  // namespace Engine

// Graphic: the base of everything drawn on a canvas. A graphic owns no geometry between frames; it
// builds its mesh in the node's rectangle space when drawn and submits it through the display.
// Its tint is its colour × the material's "_Color" and "_BaseColor" × the alpha of the canvas groups
// above it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/render/color.h"
#include "engine/render/display.h"
#include "engine/render/json_types.h"
#include "engine/render/screen.h"

namespace Engine {

class Material;
class RectTransform;
class Texture;

struct DrawContext {
    Display& display;
    float alpha = 1;   // product of the canvas groups above
    double time = 0;   // scaled seconds, for animated materials
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // A shared material by name (assets/materials/<name>.json); empty: none.
    std::string material;
    // Properties set on this widget's own copy of the material, in the material file format
    // ({ "effect": "Pulse", "colors": {...}, "floats": {...} }); null: none.
    nlohmann::json materialProperties;
    // Set by the button, toggle or slider that uses this graphic to show its state; not saved.
    Color stateTint = Color::White();

    RectTransform* GetRectTransform() const;
    // The widget's own material copy if it made one, else the shared one; may be null.
    std::shared_ptr<Material> GetMaterial() const;
    // This widget's own copy, made from the shared material (or empty) on first use.
    Material& MaterialInstance();

    // The colour the widget draws with before canvas-group alpha.
    Color EffectiveColor() const;
    virtual void Draw(DrawContext& context) = 0;
    // Whether a screen point hits the widget (its rectangle by default).
    virtual bool Raycast(glm::vec2 screenPoint) const;
    // The size the content asks for in layouts (negative: no opinion).
    virtual glm::vec2 PreferredSize() const { return glm::vec2(-1.0f); }

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("color", &Graphic::color)
            .Field("raycastTarget", &Graphic::raycastTarget)
            .Field("material", &Graphic::material)
            .Field("materialProperties", &Graphic::materialProperties);
    }

protected:
    // Draws a rectangle of the node's space with a texture region (uv: v down) or a solid colour.
    void SubmitQuad(DrawContext& context, const Texture* texture, Rect localRect, Rect uvRect, Color tint,
                    bool flipX = false, bool flipY = false);
    // Draws mesh_/indices_ (node space) with the texture.
    void SubmitMesh(DrawContext& context, const Texture* texture);
    // Appends a quad to mesh_/indices_.
    void AppendQuad(Rect localRect, Rect uvRect, Color tint);
    // The world size of one unit of the node's space (for picking texture resolutions).
    float WorldScale() const;

    std::vector<Vertex> mesh_;
    std::vector<int> indices_;

private:
    mutable std::shared_ptr<Material> instance_;
    mutable bool propertiesApplied_ = false;
    std::vector<Vertex> worldMesh_;
};

}  // namespace Engine

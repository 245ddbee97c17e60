// Image: a solid colour, a sprite, or a procedural shape (filled circle, ring, rounded rectangle),
// drawn simple, nine-sliced or filled (horizontal, vertical, radial for progress rings).
// Material effects it understands: "Pulse" (size breathes with _Amplitude, _Speed since _StartTime)
// and "GlowRing" (a soft halo of _Color_B around the shape, _GlowSize of its size); "_Color_A" and
// "_Color_B" blended by "_Blend" tint it, or with the effect "LinearGradient" shade it from _Color_A to
// _Color_B along gradientAngle. A linear two-colour gradient (gradientFrom to gradientTo
// across the rectangle, along gradientAngle) multiplies whatever it draws, fills and rings included.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/graphic.h"

namespace Engine {

enum class ImageShape { None, Circle, Ring, RoundedRectangle };
enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Radial fill origins: Bottom, Right, Top, Left; horizontal: Left, Right; vertical: Bottom, Top.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

NLOHMANN_JSON_SERIALIZE_ENUM(ImageShape, {{ImageShape::None, "None"}, {ImageShape::Circle, "Circle"},
                                          {ImageShape::Ring, "Ring"}, {ImageShape::RoundedRectangle, "RoundedRectangle"}})
NLOHMANN_JSON_SERIALIZE_ENUM(ImageType, {{ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}})
NLOHMANN_JSON_SERIALIZE_ENUM(FillMethod, {{FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"},
                                          {FillMethod::Radial360, "Radial360"}})
NLOHMANN_JSON_SERIALIZE_ENUM(FillOrigin, {{FillOrigin::Bottom, "Bottom"}, {FillOrigin::Right, "Right"},
                                          {FillOrigin::Top, "Top"}, {FillOrigin::Left, "Left"}})

class Image : public Graphic {
public:
    // No image is drawn larger than this many display pixels a side, or four times the display's
    // larger side when that is more: SDL's software renderer crashed on shapes of ~60,000 px.
    static constexpr float MinDrawLimit = 4096;

    // Asset path of the sprite texture ("textures/Star.png"); empty: none.
    std::string sprite;
    // The part of the sprite texture used (0..1, v down); sprite sheets step through it.
    Rect spriteRect{0, 0, 1, 1};
    ImageShape shape = ImageShape::None;
    ImageType type = ImageType::Simple;
    // Ring width as a fraction of the outer radius.
    float ringThickness = 0.2f;
    // Corner radius of rounded rectangles, in the node's units.
    float cornerRadius = 16;
    // Sliced borders in texture pixels: left, bottom, right, top.
    glm::vec4 spriteBorder{0.0f};
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Top;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Linear gradient over the rectangle: gradientFrom at the side the angle points away from,
    // gradientTo at the side it points to (degrees, 0: left to right, 90: bottom to top). White and
    // white: none.
    Color gradientFrom = Color::White();
    Color gradientTo = Color::White();
    float gradientAngle = 0;

    bool HasGradient() const { return drawFrom_ != drawTo_ || drawFrom_ != Color::White(); }
    // The gradient's colour at a point of the node's space inside `rect`.
    Color GradientAt(Rect rect, glm::vec2 point) const;

    void SetSprite(std::shared_ptr<Texture> texture, Rect region = {0, 0, 1, 1});
    const Texture* SpriteTexture() const;
    // The sprite's pixel size (its region), or no opinion without a sprite.
    glm::vec2 PreferredSize() const override;

    void Draw(DrawContext& context) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("sprite", &Image::sprite)
            .Field("spriteRect", &Image::spriteRect)
            .Field("shape", &Image::shape)
            .Field("type", &Image::type)
            .Field("ringThickness", &Image::ringThickness)
            .Field("cornerRadius", &Image::cornerRadius)
            .Field("spriteBorder", &Image::spriteBorder)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillClockwise", &Image::fillClockwise)
            .Field("preserveAspect", &Image::preserveAspect)
            .Field("gradientFrom", &Image::gradientFrom)
            .Field("gradientTo", &Image::gradientTo)
            .Field("gradientAngle", &Image::gradientAngle);
    }

private:
    void DrawShape(DrawContext& context, Rect localRect, Color tint, float ringWidth);
    // Multiplies the colours of mesh_ from `first` on by the gradient over `rect`.
    void ShadeMesh(Rect rect, std::size_t first);
    void AppendRadialFill(Rect localRect, Rect uvRect, Color tint);
    void AppendSliced(Rect localRect, glm::vec4 localBorder, glm::vec4 uvBorder, Rect uvRect, Color tint);

    // The gradient of the draw under way: the fields times the material's gradient, if any.
    Color drawFrom_ = Color::White();
    Color drawTo_ = Color::White();
    std::shared_ptr<Texture> spriteTexture_;
    std::string loadedSprite_;
    bool warnedSize_ = false;
};

}  // namespace Engine

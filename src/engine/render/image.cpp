/*
 * Draws a widget as a sprite, plain colour or generated shape, with material effects on top. Draw
 * settles the gradient, tint and final rectangle for the frame, then calls DrawShape, which picks
 * a texture and one of the fill, slice, gradient or plain quad routes. Every route but the plain
 * quad rebuilds mesh_ in node space, shades it if there is a gradient and submits it. DrawShape
 * reads shape, type and the drawFrom_/drawTo_ pair from the object, so Draw must set them before
 * calling it.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/errors.h"
#include "engine/log.h"
#include "engine/render/display.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/rect_transform.h"
#include "engine/render/shapes.h"
#include "engine/render/texture.h"

namespace Engine {
namespace {
constexpr float pi = 3.14159265358979f;

// Angles run counter-clockwise from the right, with y up. A value outside the enum, such as a bad
// cast, throws.
float OriginAngle(FillOrigin origin) {
    switch (origin) {
    case FillOrigin::Bottom: return -pi / 2;
    case FillOrigin::Right: return 0;
    case FillOrigin::Top: return pi / 2;
    case FillOrigin::Left: return pi;
    }
    throw NotImplementedError::For(origin);
}

// The point where a ray from the centre of the unit square leaves it.
glm::vec2 SquareEdgePoint(float angle) {
    const glm::vec2 direction(std::cos(angle), std::sin(angle));
    // Scaling by the larger component puts that component exactly 0.5 from the centre: angle 0
    // gives (1, 0.5), and 45 degrees gives a reach of about 0.707 and the corner (1, 1).
    const float reach = 0.5f / std::max(std::abs(direction.x), std::abs(direction.y));
    return glm::vec2(0.5f) + direction * reach;
}
}  // namespace

void Image::SetSprite(std::shared_ptr<Texture> texture, Rect region) {
    spriteTexture_ = std::move(texture);
    spriteRect = region;
    // With both names empty, SpriteTexture sees no change and keeps the texture given here instead
    // of loading over it.
    sprite.clear();
    loadedSprite_.clear();
}

const Texture* Image::SpriteTexture() const {
    if (sprite != loadedSprite_) {
        auto& self = const_cast<Image&>(*this);
        self.spriteTexture_ = sprite.empty() ? nullptr : Texture::FromAsset(sprite);
        // Recorded even when the load gave null, so the same name is not tried again on the next
        // call; assigning another path to sprite triggers the next load.
        self.loadedSprite_ = sprite;
    }
    if (spriteTexture_) return spriteTexture_.get();
    const auto shared = GetMaterial();
    return shared ? shared->GetTexture("_BaseMap").get() : nullptr;
}

glm::vec2 Image::PreferredSize() const {
    const Texture* texture = SpriteTexture();
    if (!texture) return glm::vec2(-1.0f);
    // A quarter-wide region of a 256 px texture asks for 64 px, so a sprite sheet reports the size
    // of one frame.
    return {texture->Width() * spriteRect.width, texture->Height() * spriteRect.height};
}

void Image::Draw(DrawContext& context) {
    const RectTransform* rectTransform = GetRectTransform();
    if (!rectTransform) return;
    Rect rect = rectTransform->GetRect();
    Color tint = EffectiveColor();
    const auto shared = GetMaterial();
    // Restarted from the fields on each draw; multiplying the material's colours into the previous
    // result would darken the gradient frame by frame.
    drawFrom_ = gradientFrom;
    drawTo_ = gradientTo;
    if (shared && shared->effect == "LinearGradient") {
        drawFrom_ = drawFrom_ * shared->GetColor("_Color_A");
        drawTo_ = drawTo_ * shared->GetColor("_Color_B");
    } else if (shared && shared->HasColor("_Color_A") && shared->HasColor("_Color_B")) {
        tint = tint * Lerp(shared->GetColor("_Color_A"), shared->GetColor("_Color_B"), shared->GetFloat("_Blend"));
    }
    // Swings between 0 and 1, at 0.5 when time equals _StartTime; _Speed is in cycles per second,
    // so speed 1 peaks a quarter second later. The time difference is taken in double, which keeps
    // the motion smooth after long runs.
    const float wave = shared ? 0.5f + 0.5f * static_cast<float>(std::sin(2 * pi * shared->GetFloat("_Speed", 1) *
                                                                          (context.time - shared->GetFloat("_StartTime"))))
                              : 0.0f;
    if (shared && shared->effect == "Pulse") {
        // With the default amplitude the size runs from 1 to 1.15 times the rectangle, about its
        // centre.
        const float grow = 1.0f + shared->GetFloat("_Amplitude", 0.15f) * wave;
        const glm::vec2 center = rect.Center();
        rect = {center.x - rect.width * grow / 2, center.y - rect.height * grow / 2, rect.width * grow, rect.height * grow};
    }
    if (shared && shared->effect == "GlowRing") {
        // The halo is drawn first so the shape covers its middle. A glow of 0.25 turns a 100-unit
        // width into 125, showing 12.5 units on each side.
        const float glow = shared->GetFloat("_GlowSize", 0.25f);
        const glm::vec2 center = rect.Center();
        const Rect halo{center.x - rect.width * (1 + glow) / 2, center.y - rect.height * (1 + glow) / 2,
                        rect.width * (1 + glow), rect.height * (1 + glow)};
        Color haloColor = shared->GetColor("_Color_B", tint);
        // With the default _GlowAlpha the halo's alpha factor moves between 0.3 and 0.5.
        haloColor.a *= shared->GetFloat("_GlowAlpha", 0.5f) * (0.6f + 0.4f * wave);
        // DrawShape takes the shape from the field, so it is swapped for this one call and must be
        // put back before the main draw. The fill settings are left alone and apply to the halo
        // too.
        const ImageShape saved = shape;
        shape = ImageShape::Ring;
        DrawShape(context, halo, haloColor, 0.5f);
        shape = saved;
    }
    if (preserveAspect) {
        const glm::vec2 natural = PreferredSize();
        if (natural.x > 0 && natural.y > 0) {
            // The smaller ratio fits the whole sprite inside: a 50 x 50 sprite in 200 x 100 gets
            // scale 2 and becomes 100 x 100, centred.
            const float scale = std::min(rect.width / natural.x, rect.height / natural.y);
            const glm::vec2 size = natural * scale;
            const glm::vec2 center = rect.Center();
            rect = {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
        }
    }
    DrawShape(context, rect, tint, ringThickness);
}

Color Image::GradientAt(Rect rect, glm::vec2 point) const {
    const float angle = gradientAngle * pi / 180.0f;
    const glm::vec2 direction(std::cos(angle), std::sin(angle));
    // The rectangle's extent along the direction: its corners project to -reach..reach about the centre.
    const float reach = 0.5f * (std::abs(direction.x) * rect.width + std::abs(direction.y) * rect.height);
    if (reach <= 0) return drawFrom_;
    // Signed distance from the centre along the gradient. At angle 0 a 100-wide rectangle has
    // reach 50, so its left edge gives -50 and position 0, its centre 0.5 and its right edge 1.
    const float along = glm::dot(point - rect.Center(), direction);
    return Lerp(drawFrom_, drawTo_, std::clamp(0.5f + along / (2 * reach), 0.0f, 1.0f));
}

void Image::ShadeMesh(Rect rect, std::size_t first) {
    // Multiplies rather than replaces, so the tint and its alpha survive. Positions must still be
    // in node space, as rect is.
    for (std::size_t index = first; index < mesh_.size(); ++index)
        mesh_[index].color = mesh_[index].color * GradientAt(rect, mesh_[index].position);
}

void Image::DrawShape(DrawContext& context, Rect rect, Color tint, float ringWidth) {
    // Written as a negated test so that NaN sizes are turned away as well.
    if (!(rect.width > 0 && rect.height > 0)) return;
    const float worldScale = WorldScale();
    // A 1920 x 1080 display allows 7680 px; a small one falls back to MinDrawLimit.
    const float limit = std::max(MinDrawLimit, 4.0f * static_cast<float>(std::max(context.display.Width(), context.display.Height())));
    const float drawn = std::max(rect.width, rect.height) * worldScale;
    // An infinite size would shrink by a factor of 0 into NaN coordinates, and could not be
    // converted to an integer for the warning.
    if (!std::isfinite(drawn)) return;
    if (drawn > limit) {
        if (!warnedSize_) {
            Log::Warning("Image on '", NodeName(), "': drawn ", static_cast<long long>(drawn), " px across (\"sizeDelta\" or scale); clamped to ",
                         static_cast<long long>(limit));
            warnedSize_ = true;
        }
        // Shrunk about its centre, keeping its proportions.
        const float shrink = limit / drawn;
        const glm::vec2 center = rect.Center();
        rect = {center.x - rect.width * shrink / 2, center.y - rect.height * shrink / 2, rect.width * shrink, rect.height * shrink};
    }
    const Texture* texture = nullptr;
    std::shared_ptr<Texture> shapeTexture;
    Rect uv = spriteRect;
    switch (shape) {
    case ImageShape::None: texture = SpriteTexture(); break;
    case ImageShape::Circle:
    case ImageShape::Ring:
        // Sized in drawn pixels, not node units, so scaled widgets keep a crisp edge. shapeTexture
        // holds the reference that keeps the raw pointer valid until the draw.
        shapeTexture = ShapeTexture(shape == ImageShape::Ring ? ShapeKind::Ring : ShapeKind::Circle,
                                    std::max(rect.width, rect.height) * worldScale, ringWidth);
        texture = shapeTexture.get();
        uv = {0, 0, 1, 1};
        break;
    case ImageShape::RoundedRectangle: {
        // At most half the shorter side, where the ends become half circles: radius 30 on 100 x 40
        // is cut to 20.
        const float radius = std::clamp(cornerRadius, 0.0f, std::min(rect.width, rect.height) / 2);
        if (radius <= 0) break;
        shapeTexture = ShapeTexture(ShapeKind::Circle, 2 * radius * worldScale);
        mesh_.clear();
        indices_.clear();
        // Borders of half the circle put a quarter of it in each corner, while the edges and
        // middle stretch its centre lines. This branch returns, so type and fillAmount do not
        // affect rounded corners; a zero radius leaves the switch and draws as a plain rectangle.
        AppendSliced(rect, glm::vec4(radius), glm::vec4(0.5f), {0, 0, 1, 1}, tint);
        if (HasGradient()) ShadeMesh(rect, 0);
        SubmitMesh(context, shapeTexture.get());
        return;
    }
    }
    if (type == ImageType::Filled && fillAmount < 1) {
        if (fillAmount <= 0) return;
        mesh_.clear();
        indices_.clear();
        switch (fillMethod) {
        case FillMethod::Horizontal: {
            const bool fromRight = fillOrigin == FillOrigin::Right;
            Rect part = rect;
            Rect partUv = uv;
            part.width *= fillAmount;
            // The texture region is cut by the same fraction, so the picture is uncovered rather
            // than squeezed. A quarter fill from the right of a 200-wide rectangle covers x 150 to
            // 200 and u 0.75 to 1. Origins other than Right fill from the left.
            partUv.width *= fillAmount;
            if (fromRight) {
                part.x = rect.x + rect.width - part.width;
                partUv.x = uv.x + uv.width - partUv.width;
            }
            AppendQuad(part, partUv, tint);
            break;
        }
        case FillMethod::Vertical: {
            const bool fromTop = fillOrigin == FillOrigin::Top;
            Rect part = rect;
            Rect partUv = uv;
            part.height *= fillAmount;
            partUv.height *= fillAmount;
            // v runs down, so the two origins move opposite things: from the top the quad moves up
            // and v stays, from the bottom the quad stays and v starts lower, at 0.75 for a
            // quarter fill.
            if (fromTop) part.y = rect.y + rect.height - part.height;
            else partUv.y = uv.y + uv.height - partUv.height;
            AppendQuad(part, partUv, tint);
            break;
        }
        case FillMethod::Radial360: AppendRadialFill(rect, uv, tint); break;
        }
        // Shaded over the full rectangle, not the filled part, so colours stay in place as the
        // fill grows.
        if (HasGradient()) ShadeMesh(rect, 0);
        SubmitMesh(context, texture);
        return;
    }
    if (type == ImageType::Sliced && texture && spriteBorder != glm::vec4(0.0f)) {
        const glm::vec4 uvBorder = spriteBorder / glm::vec4(texture->Width(), texture->Height(), texture->Width(), texture->Height());
        mesh_.clear();
        indices_.clear();
        // spriteBorder doubles as the size in node units, so one border pixel takes one unit
        // however large the rectangle is.
        AppendSliced(rect, spriteBorder, uvBorder, uv, tint);
        if (HasGradient()) ShadeMesh(rect, 0);
        SubmitMesh(context, texture);
        return;
    }
    if (HasGradient()) {
        // Per-vertex colours: a linear gradient is exact over the quad's two triangles.
        mesh_.clear();
        indices_.clear();
        AppendQuad(rect, uv, tint);
        ShadeMesh(rect, 0);
        SubmitMesh(context, texture);
        return;
    }
    SubmitQuad(context, texture, rect, uv, tint);
}

void Image::AppendRadialFill(Rect rect, Rect uv, Color tint) {
    const float start = OriginAngle(fillOrigin);
    // Negative is clockwise, because angles grow counter-clockwise.
    const float sweep = (fillClockwise ? -2 : 2) * pi * std::min(fillAmount, 1.0f);
    // Boundary points: the start, every square corner the sweep passes, the end.
    std::array<float, 7> angles{};
    std::size_t count = 0;
    angles[count++] = start;
    const float direction = sweep < 0 ? -1.0f : 1.0f;
    // The nearest diagonal at or before the start. From Top (90 degrees) it is 45; clockwise
    // begins there, counter-clockwise moves on to 135. A clockwise fill of 0.75 then passes 45,
    // -45 and -135 and ends at -180: five boundary points, four triangles.
    float corner = pi / 4 + std::floor((start - pi / 4) / (pi / 2)) * (pi / 2);
    if (direction > 0) corner += pi / 2;
    // The count limit keeps a slot free for the end point, which is added after the loop.
    while ((corner - start) * direction < std::abs(sweep) && count < angles.size() - 1) {
        if (corner != start) angles[count++] = corner;
        corner += direction * pi / 2;
    }
    angles[count++] = start + sweep;
    // Maps the unit square onto the rectangle, so in a wide rectangle the 45-degree points still
    // land on its corners.
    const auto toVertex = [&](glm::vec2 unit) {
        return Vertex{{rect.x + unit.x * rect.width, rect.y + unit.y * rect.height},
                      tint,
                      {uv.x + unit.x * uv.width, uv.y + (1.0f - unit.y) * uv.height}};
    };
    const int center = static_cast<int>(mesh_.size());
    mesh_.push_back(toVertex(glm::vec2(0.5f)));
    for (std::size_t index = 0; index < count; ++index) mesh_.push_back(toVertex(SquareEdgePoint(angles[index])));
    // A fan around the centre: boundary points start at center + 1, and each neighbouring pair
    // closes one triangle.
    for (std::size_t index = 1; index < count; ++index) {
        indices_.push_back(center);
        indices_.push_back(center + static_cast<int>(index));
        indices_.push_back(center + static_cast<int>(index) + 1);
    }
}

void Image::AppendSliced(Rect rect, glm::vec4 border, glm::vec4 uvBorder, Rect uv, Color tint) {
    // Borders: left, bottom, right, top. Shrink them when the rectangle is smaller than both together.
    const float shrinkX = border.x + border.z > rect.width ? rect.width / (border.x + border.z) : 1.0f;
    // Borders of 30 and 30 on a height of 40 scale by 2/3 to 20 each. The texture borders are not
    // scaled, so corners are squashed, not cropped. With no borders the test fails before any
    // division by zero.
    const float shrinkY = border.y + border.w > rect.height ? rect.height / (border.y + border.w) : 1.0f;
    const float xs[4] = {rect.x, rect.x + border.x * shrinkX, rect.x + rect.width - border.z * shrinkX, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + border.y * shrinkY, rect.y + rect.height - border.w * shrinkY, rect.y + rect.height};
    const float us[4] = {uv.x, uv.x + uvBorder.x * uv.width, uv.x + uv.width - uvBorder.z * uv.width, uv.x + uv.width};
    // v runs down: the bottom row of the rectangle takes the bottom of the region.
    const float vs[4] = {uv.y + uv.height, uv.y + uv.height - uvBorder.y * uv.height, uv.y + uvBorder.w * uv.height, uv.y};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Cells without area are skipped, such as the middle row when the borders meet.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) continue;
            const int first = static_cast<int>(mesh_.size());
            mesh_.push_back({{xs[column], ys[row]}, tint, {us[column], vs[row]}});
            mesh_.push_back({{xs[column], ys[row + 1]}, tint, {us[column], vs[row + 1]}});
            mesh_.push_back({{xs[column + 1], ys[row + 1]}, tint, {us[column + 1], vs[row + 1]}});
            mesh_.push_back({{xs[column + 1], ys[row]}, tint, {us[column + 1], vs[row]}});
            for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + offset);
        }
}

}  // namespace Engine

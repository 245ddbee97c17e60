/*
 * Lays out a text, renders it to a texture and draws that as one quad. Drawing and the layout
 * queries first go through Refresh, which rebuilds only when its key of settings, fit limits and
 * box size differs from the last one. PreferredSize keeps a separate cache, because it measures at
 * the requested font size rather than the fitted one. Both fill reusable scratch keys through
 * FillSettings, which also enforces the length and size limits.
 */
#include "engine/render/text.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/render/rect_transform.h"
#include "engine/render/texture.h"

namespace Engine {
namespace {
HorizontalAlignment HorizontalOf(TextAnchor anchor) {
    const float fraction = AnchorFraction(anchor).x;
    return fraction == 0 ? HorizontalAlignment::Left : fraction == 1 ? HorizontalAlignment::Right : HorizontalAlignment::Center;
}

// The byte length of the first `count` code points of UTF-8 text (all of it when shorter).
std::size_t PrefixBytes(const std::string& utf8, std::size_t count) {
    std::size_t points = 0;
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        if ((static_cast<unsigned char>(utf8[index]) & 0xC0) == 0x80) continue;
        if (points++ == count) return index;
    }
    return utf8.size();
}
}  // namespace

std::string Text::LimitedText(std::size_t limit) const {
    // Warns once per component, since this runs again on each refresh of an overlong text.
    if (!warnedLength_) {
        Log::Warning("Text on '", NodeName(), "': \"text\" is longer than ", limit, " characters",
                     limit == MaxSingleLineCharacters ? " on one line" : "", "; cut with an ellipsis");
        warnedLength_ = true;
    }
    // One code point is given up for the ellipsis, so the result has exactly `limit` of them.
    return text.substr(0, PrefixBytes(text, limit - 1)) + "\u2026";
}

TextSettings Text::SettingsFor(int size, float width) const {
    TextSettings settings;
    FillSettings(settings, size, width);
    return settings;
}

void Text::FillSettings(TextSettings& settings, int size, float width) const {
    const bool singleLine = horizontalOverflow != HorizontalWrapMode::Wrap;
    const std::size_t limit = singleLine ? MaxSingleLineCharacters : MaxTextCharacters;
    // A character takes at least a byte, so a short text needs no counting; a text within the limit is
    // assigned in place (no allocation once warmed up).
    if (text.size() <= limit || PrefixBytes(text, limit) == text.size()) settings.text = text;
    else settings.text = LimitedText(limit);
    if ((size < 1 || size > MaxFontSize) && !warnedSize_) {
        Log::Warning("Text on '", NodeName(), "': \"fontSize\" ", size, " is out of range; clamped to 1..", MaxFontSize);
        warnedSize_ = true;
    }
    settings.fontSize = std::clamp(size, 1, MaxFontSize);
    settings.bold = fontStyle == FontStyle::Bold;
    settings.language = language;
    settings.alignment = HorizontalOf(alignment);
    settings.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    settings.wrapWidth = width;
    settings.lineSpacing = lineSpacing;
    settings.characterSpacing = characterSpacing;
    settings.direction = baseDirection;
}

void Text::Refresh() {
    const RectTransform* rect = GetRectTransform();
    const glm::vec2 box = rect ? rect->Size() : glm::vec2(0.0f);
    // Filled in place: once its strings have their capacity, an unchanged text costs no allocation.
    CacheKey& key = scratchKey_;
    FillSettings(key.settings, fontSize, box.x);
    key.bestFit = resizeTextForBestFit;
    key.minSize = resizeTextMinSize;
    key.maxSize = resizeTextMaxSize;
    key.boxWidth = box.x;
    key.boxHeight = box.y;
    // The colour is not in the key; Draw applies it, so a new tint needs no rebuild.
    if (cached_ && key == cachedKey_) return;
    cachedKey_ = key;
    cached_ = true;
    ++rebuilds_;
    int size = std::clamp(fontSize, 1, MaxFontSize);
    if (resizeTextForBestFit) {
        // The largest size whose layout fits the box; the minimum when none does.
        int low = std::max(1, resizeTextMinSize);
        // Raising the upper bound to at least the lower one guarantees one trial even when the
        // limits are swapped.
        int high = std::max(low, resizeTextMaxSize);
        size = low;
        while (low <= high) {
            // Binary search, relying on larger sizes taking more room. For 10 to 40 it tries 25;
            // if that fits it tries 33, and if that does not, 29. `size` holds the last one that
            // fitted.
            const int middle = (low + high) / 2;
            const TextLayout trial = LayoutText(SettingsFor(middle, box.x));
            // Half a pixel of tolerance: a layout 50.4 high still fits a box of 50.
            const bool fits = trial.height <= box.y + 0.5f && trial.widestLine <= box.x + 0.5f;
            if (fits) {
                size = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
    }
    appliedSize_ = size;
    const TextSettings settings = SettingsFor(size, box.x);
    layout_ = LayoutText(settings);
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        // Whole lines only: drop the ones that end below the box.
        std::size_t keep = 0;
        while (keep < layout_.lines.size() && layout_.lines[keep].top + layout_.lines[keep].height <= box.y + 0.5f) ++keep;
        if (keep < layout_.lines.size()) {
            layout_.lines.resize(keep);
            // Runs refer to lines by index, so those of dropped lines must go too before
            // rendering.
            std::erase_if(layout_.runs, [&](const TextRun& run) { return static_cast<std::size_t>(run.line) >= keep; });
            layout_.height = keep == 0 ? 0 : layout_.lines.back().top + layout_.lines.back().height;
        }
    }
    if (layout_.runs.empty()) {
        // Without a texture Draw submits nothing, so the old text does not linger.
        texture_.reset();
        return;
    }
    PixelImage pixels = RenderText(layout_, settings);
    // Updating in place keeps the same Texture object across rebuilds.
    if (texture_) texture_->Update(std::move(pixels));
    else texture_ = std::make_shared<Texture>(std::move(pixels));
}

int Text::AppliedFontSize() {
    Refresh();
    return appliedSize_;
}

const TextLayout& Text::CurrentLayout() {
    Refresh();
    return layout_;
}

glm::vec2 Text::PreferredSize() const {
    const RectTransform* rect = GetRectTransform();
    const float width = rect ? rect->Size().x : 0.0f;
    TextSettings& key = preferredScratch_;
    FillSettings(key, fontSize, width);
    if (preferredCached_ && key == preferredKey_) return preferred_;
    TextSettings unwrapped = key;
    unwrapped.wrap = false;
    const TextLayout natural = LayoutText(unwrapped);
    float height = natural.height;
    // Wrapping is laid out only when the widest line exceeds the current width. A width of 0
    // counts as unknown and keeps the natural height.
    if (key.wrap && width > 0 && natural.widestLine > width) height = LayoutText(key).height;
    preferredKey_ = key;
    preferredCached_ = true;
    // The width is the unwrapped one even when the height is wrapped. Rounding up keeps a line of
    // 120.2 from being given only 120.
    preferred_ = {std::ceil(natural.widestLine), std::ceil(height)};
    return preferred_;
}

void Text::Draw(DrawContext& context) {
    const RectTransform* rect = GetRectTransform();
    if (!rect || text.empty()) return;
    Refresh();
    if (!texture_) return;
    const Rect box = rect->GetRect();
    const glm::vec2 fraction = AnchorFraction(alignment);
    const float width = static_cast<float>(texture_->Width());
    const float height = static_cast<float>(texture_->Height());
    // Whole pixels keep glyph edges crisp.
    const float left = std::round(box.x + (box.width - width) * fraction.x);
    // The spare height is shared out by the anchor: 100 minus 30 at 0.5 leaves 35 below. A texture
    // of 130 at fraction 1 starts at -30, so the upper edges line up and the excess hangs below.
    const float bottom = std::round(box.y + (box.height - height) * fraction.y);
    SubmitQuad(context, texture_.get(), {left, bottom, width, height}, {0, 0, 1, 1}, EffectiveColor());
}

}  // namespace Engine

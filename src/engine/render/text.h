// Text: a string in any of the game's scripts, laid out in the node's rectangle (alignment, wrapping,
// best fit between a minimum and a maximum size, line and character spacing). The shaped and drawn
// image is kept until something that changes it changes, so unchanged text costs one textured quad.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/graphic.h"
#include "engine/render/layout.h"
#include "engine/render/text_layout.h"

namespace Engine {

enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
NLOHMANN_JSON_SERIALIZE_ENUM(FontStyle, {{FontStyle::Normal, "Normal"}, {FontStyle::Bold, "Bold"}})
NLOHMANN_JSON_SERIALIZE_ENUM(HorizontalWrapMode, {{HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"}})
NLOHMANN_JSON_SERIALIZE_ENUM(VerticalWrapMode, {{VerticalWrapMode::Truncate, "Truncate"}, {VerticalWrapMode::Overflow, "Overflow"}})
NLOHMANN_JSON_SERIALIZE_ENUM(TextDirection, {{TextDirection::Auto, "Auto"}, {TextDirection::RightToLeft, "RightToLeft"},
                                             {TextDirection::LeftToRight, "LeftToRight"}})

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    // Picks the Chinese, Japanese or Korean forms of shared characters ("ja", "ko", "zh-Hans", "zh-Hant").
    std::string language;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1;
    // Pixels added after each character.
    float characterSpacing = 0;
    // Each paragraph's base direction: its first strong letter's, unless forced (a right-to-left
    // language's texts that start with Latin letters or digits).
    TextDirection baseDirection = TextDirection::Auto;

    // The size used in the last layout (the best fit when enabled).
    int AppliedFontSize();
    // The laid-out text as last drawn (or laid out now for the current rectangle).
    const TextLayout& CurrentLayout();
    // Unwrapped width; height wrapped to the current width.
    glm::vec2 PreferredSize() const override;
    // Times the text was shaped and drawn anew (the cache's effect shows in tests and the benchmark).
    int RebuildCount() const { return rebuilds_; }

    void Draw(DrawContext& context) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("fontStyle", &Text::fontStyle)
            .Field("language", &Text::language)
            .Field("alignment", &Text::alignment)
            .Field("horizontalOverflow", &Text::horizontalOverflow)
            .Field("verticalOverflow", &Text::verticalOverflow)
            .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
            .Field("resizeTextMinSize", &Text::resizeTextMinSize)
            .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
            .Field("lineSpacing", &Text::lineSpacing)
            .Field("characterSpacing", &Text::characterSpacing)
            .Field("baseDirection", &Text::baseDirection);
    }

private:
    TextSettings SettingsFor(int size, float width) const;
    void FillSettings(TextSettings& settings, int size, float width) const;
    // The text cut to the length limit with an ellipsis (only for texts longer than it); warns once.
    std::string LimitedText(std::size_t limit) const;
    void Refresh();

    struct CacheKey {
        TextSettings settings;
        bool bestFit = false;
        int minSize = 0;
        int maxSize = 0;
        float boxWidth = 0;
        float boxHeight = 0;
        friend bool operator==(const CacheKey&, const CacheKey&) = default;
    };
    CacheKey cachedKey_;
    CacheKey scratchKey_;  // this frame's key, compared with the cached one
    // Layout groups ask for the preferred size every frame: keep the answer while nothing changes.
    mutable TextSettings preferredKey_;
    mutable TextSettings preferredScratch_;
    mutable bool preferredCached_ = false;
    mutable glm::vec2 preferred_{0.0f};
    bool cached_ = false;
    TextLayout layout_;
    std::shared_ptr<Texture> texture_;
    int appliedSize_ = 0;
    int rebuilds_ = 0;
    mutable bool warnedSize_ = false;
    mutable bool warnedLength_ = false;
};

}  // namespace Engine

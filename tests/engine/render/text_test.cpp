/*
 * Follows text from settings to layout to pixels. The first tests call LayoutText and RenderText
 * directly to check bidirectional order, wrapping, alignment and spacing; the later ones put a
 * Text component on the fixture's canvas and check best fit, clamping, rebuilds and where the ink
 * lands. Widths are mostly compared with other measured widths rather than fixed numbers, so the
 * checks depend little on the font's exact metrics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/text.h"
#include "engine/render/text_layout.h"
#include "support/render_fixture.h"

using namespace Engine;
using RenderTest::UiFixture;

namespace {

// Returns a reference into the layout's own runs, so the layout must live as long as the result is
// used. A missing fragment throws, which fails the test with the fragment's name instead of
// reading past the end.
const TextRun& RunContaining(const TextLayout& layout, const std::string& fragment) {
    const auto found = std::find_if(layout.runs.begin(), layout.runs.end(),
                                    [&](const TextRun& run) { return run.utf8.find(fragment) != std::string::npos; });
    if (found == layout.runs.end()) throw std::runtime_error("no run holds " + fragment);
    return *found;
}

TextSettings Settings(std::string text, int size = 32) {
    TextSettings settings;
    settings.text = std::move(text);
    settings.fontSize = size;
    return settings;
}

// Sum of coverage differences between `part` placed at column `left` of `whole` and `whole` there.
double Mismatch(const PixelImage& whole, const PixelImage& part, int left) {
    double total = 0;
    // Only rows that both images have are compared; what the taller one holds below them does not
    // count.
    const int height = std::min(whole.height, part.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < part.width; ++x) {
            const int column = left + x;
            // Columns outside the whole image are skipped, so left may be negative when the part
            // is wider than the whole.
            if (column < 0 || column >= whole.width) continue;
            total += std::abs(static_cast<int>(whole.Pixel(column, y)[3]) - static_cast<int>(part.Pixel(x, y)[3]));
        }
    return total;
}

// Adds up the alpha bytes; zero means that nothing was drawn.
double Ink(const PixelImage& image) {
    double total = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) total += image.Pixel(x, y)[3];
    return total;
}

TEST(TextLayoutTest, MixedDirectionLinesAreOrderedVisually) {
    struct Case {
        const char* text;
        // Fragments expected from left to right on screen.
        std::vector<std::string> visualOrder;
        TextDirection direction = TextDirection::Auto;
    };
    // In the Auto rows the first letter with a direction sets the base: "abc ..." runs left to
    // right, while a line that starts in Hebrew puts its first word at the far right. "Score 120"
    // is looked up as one fragment because digits after Latin letters belong to their run.
    const Case cases[] = {
        {"abc אבג def", {"abc", "אבג", "def"}},
        {"אבג abc דהו", {"דהו", "abc", "אבג"}},
        {"مرحبا abc سلام", {"سلام", "abc", "مرحبا"}},
        {"Score 120 نقطة", {"Score 120", "نقطة"}},
        // Digits inside right-to-left text keep their left-to-right order and sit where the logic puts them.
        {"שלום 42 עולם", {"עולם", "42", "שלום"}},
        // A forced base direction orders the runs right to left even when the text starts in Latin.
        {"abc אבג def", {"def", "אבג", "abc"}, TextDirection::RightToLeft},
        {"Score 120 نقطة", {"نقطة", "Score 120"}, TextDirection::RightToLeft},
        {"אבג abc דהו", {"אבג", "abc", "דהו"}, TextDirection::LeftToRight},
        // Arabic-Indic digits around a slash stay one number in reading order (10 of 14).
        {"١٠/١٤", {"١٠", "١٤"}},
    };
    for (const Case& c : cases) {
        TextSettings settings = Settings(c.text);
        settings.direction = c.direction;
        const TextLayout layout = LayoutText(settings);
        // Positions are compared along x alone, which only means something when the runs share one
        // line.
        ASSERT_EQ(layout.lines.size(), 1u) << c.text;
        // Starts below zero so that a first run at x 0 still counts as further right. As each x
        // must be strictly greater, two neighbouring fragments must also lie in different runs.
        float previous = -1;
        for (const std::string& fragment : c.visualOrder) {
            const TextRun& run = RunContaining(layout, fragment);
            EXPECT_GT(run.x, previous) << c.text << ": " << fragment;
            previous = run.x;
        }
    }
    EXPECT_TRUE(RunContaining(LayoutText(Settings("abc אבג")), "אבג").rightToLeft);
    EXPECT_EQ(RunContaining(LayoutText(Settings("abc אבג")), "אבג").script, FontScript::Hebrew);
    EXPECT_EQ(RunContaining(LayoutText(Settings("abc مرحبا")), "مرحبا").script, FontScript::Arabic);
}

TEST(TextLayoutTest, HebrewAndArabicLettersAppearRightToLeftInPixels) {
    // Pairs of letters that never join, so each looks as it does alone: the first (logical) letter
    // must be drawn at the right.
    struct Case {
        const char* first;
        const char* second;
    };
    const Case cases[] = {{"א", "ב"}, {"ש", "ל"}, {"ا", "د"}};
    for (const Case& c : cases) {
        const TextSettings pairSettings = Settings(std::string(c.first) + c.second, 48);
        const PixelImage pair = RenderText(LayoutText(pairSettings), pairSettings);
        const TextSettings firstSettings = Settings(c.first, 48);
        const TextSettings secondSettings = Settings(c.second, 48);
        const PixelImage first = RenderText(LayoutText(firstSettings), firstSettings);
        const PixelImage second = RenderText(LayoutText(secondSettings), secondSettings);
        // Without ink the differences below would say nothing about the order of the letters.
        ASSERT_GT(Ink(first), 0) << c.first;
        // Tries both orders against the rendered pair. For right to left the second letter is laid
        // at the left edge and the first flush with the right edge; the other sum swaps them.
        const double rightToLeft = Mismatch(pair, second, 0) + Mismatch(pair, first, pair.width - first.width);
        const double leftToRight = Mismatch(pair, first, 0) + Mismatch(pair, second, pair.width - second.width);
        // The right order has to win by a factor of two, not by a hair, which leaves room for
        // small shifts in spacing and edge smoothing.
        EXPECT_LT(rightToLeft * 2, leftToRight) << c.first << c.second;
    }
}

TEST(TextLayoutTest, WrapsAtSpacesAndBetweenCjkCharacters) {
    TextSettings settings = Settings("one two three four five six", 24);
    const float singleLine = LayoutText(settings).widestLine;
    settings.wrap = true;
    // Two lines of this width hold at most 2 / 2.5 = 80 % of the text, so at least three are
    // needed.
    settings.wrapWidth = singleLine / 2.5f;
    const TextLayout wrapped = LayoutText(settings);
    EXPECT_GE(wrapped.lines.size(), 3u);
    // Half a pixel of slack covers rounding in the measured widths.
    for (const TextLine& line : wrapped.lines) EXPECT_LE(line.width, settings.wrapWidth + 0.5f);
    EXPECT_EQ(wrapped.lines.front().top, 0);

    TextSettings cjk = Settings("遊ぶ準備はいい遊ぶ準備はいい", 24);
    cjk.language = "ja";
    const float cjkWidth = LayoutText(cjk).widestLine;
    cjk.wrap = true;
    // The string is the same seven characters twice, so half the width holds one copy; the extra
    // pixel keeps rounding from pushing its last character to a third line.
    cjk.wrapWidth = cjkWidth / 2 + 1;
    EXPECT_EQ(LayoutText(cjk).lines.size(), 2u) << "no spaces needed between CJK characters";

    // The empty line between the two line breaks counts as a line of its own: first, second,
    // empty, fourth.
    TextSettings paragraphs = Settings("first\nsecond\n\nfourth", 24);
    EXPECT_EQ(LayoutText(paragraphs).lines.size(), 4u);
}

TEST(TextLayoutTest, AlignmentAndCharacterSpacingMoveLines) {
    TextSettings settings = Settings("short\nmuch longer line", 24);
    settings.alignment = HorizontalAlignment::Right;
    const TextLayout right = LayoutText(settings);
    // The short line must end at the block's right edge, while the longest line fills the block
    // and so starts at 0.
    EXPECT_NEAR(right.lines[0].x + right.lines[0].width, right.width, 1.0f);
    EXPECT_NEAR(right.lines[1].x, 0, 1.0f);
    settings.alignment = HorizontalAlignment::Center;
    const TextLayout centred = LayoutText(settings);
    EXPECT_NEAR(centred.lines[0].x, (centred.width - centred.lines[0].width) / 2, 1.0f);

    TextSettings spaced = Settings("abcdef", 24);
    const float plain = LayoutText(spaced).widestLine;
    spaced.characterSpacing = 5;
    // The spacing is added after each of the six letters, the last one included, so the line grows
    // by 30. Spacing only between letters would add 25 and miss the tolerance of 2.
    EXPECT_NEAR(LayoutText(spaced).widestLine, plain + 6 * 5, 2.0f);
}

TEST_F(UiFixture, BestFitPicksTheLargestSizeThatFits) {
    RectTransform& rect = AddRect("Label", {0, 0}, {180, 40});
    auto& text = rect.GetNode().AddComponent<Text>();
    text.text = "A fairly long sentence that must shrink to fit";
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = 6;
    text.resizeTextMaxSize = 60;
    // Read without drawing a frame: the size has to be worked out on demand from the current
    // fields.
    const int small = text.AppliedFontSize();
    EXPECT_LT(small, 60);
    EXPECT_GE(small, 6);
    EXPECT_LE(text.CurrentLayout().height, 40.5f);
    // Only the rectangle changes here, not the text, yet the fit must be made again. The larger
    // result shows that the size found for 40 pixels was not kept.
    rect.sizeDelta = {180, 200};
    const int large = text.AppliedFontSize();
    EXPECT_GT(large, small);
    EXPECT_LE(text.CurrentLayout().height, 200.5f);
    text.resizeTextForBestFit = false;
    text.fontSize = 20;
    EXPECT_EQ(text.AppliedFontSize(), 20);
}

// What data asks of text is clamped or cut, with one warning naming the object and field, and drawing goes on.
TEST_F(UiFixture, HostileTextIsClampedOrCutWithOneWarning) {
    std::string japanese;
    // Three UTF-8 bytes for each character, so 300 characters are 900 bytes. A limit counted in
    // bytes would keep far too few, and a cut at an arbitrary byte could split one.
    for (int index = 0; index < 300; ++index) japanese += "\xE6\x97\xA5";  // 日
    struct Case {
        const char* name;
        std::string text;
        int fontSize;
        HorizontalWrapMode wrap;
        int appliedSize;
        std::size_t keptCharacters;  // including the ellipsis; 0: all
        const char* warning;
    };
    const Case cases[] = {
        {"font size 10,000", "Huge", 10000, HorizontalWrapMode::Wrap, MaxFontSize, 0, "\"fontSize\" 10000 is out of range"},
        {"negative font size", "Tiny", -5, HorizontalWrapMode::Wrap, 1, 0, "\"fontSize\" -5 is out of range"},
        {"100,000-character title", std::string(100000, 'T'), 32, HorizontalWrapMode::Overflow, 32, MaxSingleLineCharacters,
         "longer than 256 characters on one line"},
        {"100,000 characters of wrapped text", std::string(100000, 'w'), 8, HorizontalWrapMode::Wrap, 8, MaxTextCharacters,
         "longer than 8192 characters"},
        {"multi-byte title cut between characters", japanese, 32, HorizontalWrapMode::Overflow, 32, MaxSingleLineCharacters,
         "longer than 256 characters"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Created anew for each row, so the warning count below cannot include an earlier row's
        // messages.
        LogCapture log;
        RectTransform& rect = AddRect(row.name, {0, 0}, {180, 40});
        auto& text = rect.GetNode().AddComponent<Text>();
        text.text = row.text;
        text.fontSize = row.fontSize;
        text.horizontalOverflow = row.wrap;
        // Two frames are drawn so that a warning repeated with each frame would be counted twice
        // and fail the check for exactly one.
        Frame();
        Frame();
        EXPECT_EQ(text.AppliedFontSize(), row.appliedSize);
        std::string shown;
        for (const auto& run : text.CurrentLayout().runs) shown += run.utf8;
        if (row.keptCharacters > 0) {
            // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
            // characters, whatever their length.
            const auto characters = std::count_if(shown.begin(), shown.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
            EXPECT_LE(static_cast<std::size_t>(characters), row.keptCharacters);
            // The lower bound catches a cut that throws away too much: with a limit of 256, more
            // than 128 characters have to remain.
            EXPECT_GT(static_cast<std::size_t>(characters), row.keptCharacters / 2);
            EXPECT_TRUE(shown.ends_with("\u2026")) << "cut with an ellipsis";
            // The ellipsis takes three bytes in UTF-8, just like the Japanese character, so a
            // cleanly cut title has a length divisible by 3. For the other rows the divisor 1
            // makes this check pass whatever the length.
            EXPECT_EQ(shown.size() % (row.text == japanese ? 3 : 1), 0u) << "no character cut in half";
        }
        EXPECT_TRUE(log.Contains(row.warning));
        int warnings = 0;
        // Row names double as node names, so searching for the name counts only warnings that tell
        // which object is meant.
        for (const auto& line : log.Texts(LogLevel::Warning)) warnings += line.find(row.name) != std::string::npos;
        EXPECT_EQ(warnings, 1) << "one warning, naming the object";
        // Removes the label before the next row, which would otherwise draw this one too and could
        // log its warnings again.
        world->DestroyImmediate(rect.GetNode());
    }
}

TEST_F(UiFixture, UnchangedTextIsShapedOnce) {
    RectTransform& rect = AddRect("Label", {0, 0}, {180, 40});
    auto& text = rect.GetNode().AddComponent<Text>();
    text.text = "Score 10";
    Frame();
    Frame();
    // The count runs over the component's whole life, so the expected values go 1, 1, 2: the
    // second frame and the colour change add nothing, the new text adds one.
    EXPECT_EQ(text.RebuildCount(), 1);
    text.color = Color{1, 0, 0, 1};
    Frame();
    EXPECT_EQ(text.RebuildCount(), 1) << "a colour change is a tint, not a new image";
    text.text = "Score 11";
    Frame();
    EXPECT_EQ(text.RebuildCount(), 2);
}

TEST_F(UiFixture, TextDrawsInsideItsRectangleByAlignment) {
    // Centred on the 200-pixel screen, a width of 180 spans x 10 to 190.
    RectTransform& rect = AddRect("Label", {0, 0}, {180, 80});
    auto& text = rect.GetNode().AddComponent<Text>();
    text.text = "IIII";
    text.fontSize = 30;
    const auto inkColumns = [&](const PixelImage& frame) {
        // Starting from the frame's width and -1 makes a frame without ink return a rightmost
        // column of -1, which the check on left.second catches before the edges are compared.
        int leftmost = frame.width;
        int rightmost = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.Pixel(x, y)[0] > 128) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        return std::pair(leftmost, rightmost);
    };
    text.alignment = TextAnchor::UpperLeft;
    const auto left = inkColumns(Frame());
    // Only the alignment changes between the two frames, so a layout kept from the first would
    // leave the ink at the left.
    text.alignment = TextAnchor::MiddleRight;
    const auto right = inkColumns(Frame());
    ASSERT_GE(left.second, 0);
    EXPECT_LT(left.first, 20) << "starts at the rectangle's left edge (x 10)";
    EXPECT_GT(right.second, 180) << "ends at the rectangle's right edge (x 190)";
    EXPECT_LE(right.second, 190);
}

}  // namespace

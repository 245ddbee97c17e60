/*
 * Checks small toolkit helpers by comparing given inputs with exact results. Log helpers are read
 * back through a LogCapture, colours, sheet counts and texture data through their return values,
 * and the error holder through its state and its event. The last test works differently: it builds
 * a world in which a fade routine writes through an alpha adapter into a canvas group, and steps
 * time to watch the value move. Each test makes its own objects, so none depends on another having
 * run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/render/texture.h"
#include "toolkit/rendering/color_extensions.h"
#include "toolkit/rendering/debug_extensions.h"
#include "toolkit/rendering/error_prone.h"
#include "toolkit/rendering/texture_utilities.h"

using namespace Orvo::CommonToolkit;
using Engine::Color;

namespace {

TEST(DebugExtensionsTest, LongMessagesSplitIntoMarkedParts) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> partLengths;
    };
    // A part holds at most 16303 characters including its "..." marks, and a message has to be
    // shorter than that to stay whole. At 16303 the first part takes 16300 characters plus the
    // mark, leaving 3 plus a mark, which is 6. At 32606 the parts carry 16300, 16297 and 9
    // characters, because the middle one is marked at both ends.
    const Case cases[] = {
        {0, {}},
        {16302, {16302}},
        {16303, {16303, 6}},
        {32606, {16303, 16303, 12}},
    };
    for (const Case& c : cases) {
        Engine::LogCapture log;
        DebugTools::DebugExtensions::LogLong(std::string(c.length, 'x'));
        const auto lines = log.Texts(Engine::LogLevel::Information);
        ASSERT_EQ(lines.size(), c.partLengths.size()) << c.length;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            EXPECT_EQ(lines[index].size(), c.partLengths[index]) << c.length << " part " << index;
            // The last part has no closing mark and the first has no opening one, so a message in
            // one piece is logged unmarked.
            if (index + 1 < lines.size()) {
                EXPECT_TRUE(lines[index].ends_with("...")) << c.length;
            }
            if (index > 0) {
                EXPECT_TRUE(lines[index].starts_with("...")) << c.length;
            }
        }
    }
    Engine::LogCapture log;
    DebugTools::DebugExtensions::LogLong(std::string(16303, 'x'));
    EXPECT_EQ(log.Texts(Engine::LogLevel::Information).back(), "...xxx");
}

TEST(DebugExtensionsTest, ConditionalLogsGoToTheirLevelOnlyWhenTrue) {
    Engine::LogCapture log;
    DebugTools::DebugExtensions::LogIf(false, "hidden");
    DebugTools::DebugExtensions::LogWarningIf(true, "careful");
    DebugTools::DebugExtensions::LogErrorIf(true, "broken");
    // The title gets a line of its own, and the joined items end with a line break; the separator
    // stands only between items.
    DebugTools::DebugExtensions::LogList("Songs", {"a", "b"}, "; ");
    EXPECT_FALSE(log.Contains("hidden"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "careful"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "broken"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "Songs\na; b\n"));
}

TEST(ColorExtensionsTest, LerpFromRangedValuesClampsAndHandlesEqualValues) {
    const Color start{1, 0, 0, 1};
    const Color end{0, 0, 1, 0};
    // Both ends of the range are 5, so the usual division would be by zero. The start colour is
    // returned, although 7 lies above the range.
    EXPECT_EQ(Rendering::ColorExtensions::LerpFromRangedValues(start, end, 5, 5, 7), start);
    EXPECT_EQ(Rendering::ColorExtensions::LerpFromRangedValues(start, end, 0, 10, -3), start);
    EXPECT_EQ(Rendering::ColorExtensions::LerpFromRangedValues(start, end, 0, 10, 30), end);
    // A range may run downwards: (7.5 - 10) / (0 - 10) = 0.25, so red falls to 0.75, blue rises to
    // 0.25 and alpha falls to 0.75.
    EXPECT_EQ(Rendering::ColorExtensions::LerpFromRangedValues(start, end, 10, 0, 7.5f), (Color{0.75f, 0, 0.25f, 0.75f}));
}

TEST(ColorExtensionsTest, HexCodesAndHdrSplits) {
    EXPECT_EQ(Rendering::ColorExtensions::ToHexCode(Rendering::ColorConstants::orange), "#FF8000FF");
    EXPECT_EQ(Rendering::ColorExtensions::ToHexCode({0, 0, 0, 0}), "#00000000");
    // No channel exceeds 1, so the exposure stays 0 and the channels are just scaled to bytes: 0.5
    // * 255 = 127.5 rounds to 128, and 0.25 * 255 = 63.75 rounds to 64.
    const auto plain = Rendering::ColorExtensions::DecomposeHdrColor({0.5f, 0.25f, 1, 1});
    EXPECT_EQ(plain.exposure, 0);
    EXPECT_EQ(plain.baseColor, (std::array<std::uint8_t, 4>{128, 64, 255, 255}));
    const Color bright{2, 1, 0.5f, 1};
    const auto hdr = Rendering::ColorExtensions::DecomposeHdrColor(bright);
    EXPECT_GT(hdr.exposure, 0);
    // Above 1 the colour is scaled so that its brightest channel lands on 191 rather than 255, and
    // the exposure carries the rest.
    EXPECT_EQ(hdr.baseColor[0], 191);
    const Color back = Rendering::ColorExtensions::RecomposeHdrColor(hdr.baseColor, hdr.exposure);
    // One byte step is worth about 2 / 191 = 0.0105 here, so the rounding to whole bytes stays
    // within the tolerance of 0.02.
    EXPECT_NEAR(back.r, 2, 0.02f);
    EXPECT_NEAR(back.g, 1, 0.02f);
    EXPECT_NEAR(back.b, 0.5f, 0.02f);
}

TEST(TextureUtilitiesTest, CellCountsOfASheet) {
    const Engine::Texture sheet(Engine::PixelImage(256, 128));
    EXPECT_EQ(Rendering::TextureUtilities::NumColumns(sheet, 64), 4);
    EXPECT_EQ(Rendering::TextureUtilities::NumRows(sheet, 64), 2);
    EXPECT_EQ(Rendering::TextureUtilities::TotalFrames(sheet, 64), 8);
    // A cell size of zero is answered with 0 instead of dividing. Other sizes go through plain
    // integer division, so -1 gives -256, and 100 gives 2 with the last 56 pixels left out.
    EXPECT_EQ(Rendering::TextureUtilities::NumColumns(sheet, 0), 0);
    EXPECT_EQ(Rendering::TextureUtilities::NumColumns(sheet, -1), -256);
    EXPECT_EQ(Rendering::TextureUtilities::NumColumns(sheet, 100), 2);
}

TEST(TextureDataTest, EqualityAndHashFollowTextureAndFlips) {
    auto texture = std::make_shared<Engine::Texture>(Engine::PixelImage(2, 2));
    const Rendering::TextureData a{texture, true, false};
    const Rendering::TextureData b{texture, true, false};
    // Shares the texture with the others and differs in one flip only, so the flips must take part
    // in both equality and hash.
    const Rendering::TextureData flipped{texture, false, false};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_NE(a, flipped);
    EXPECT_NE(a.Hash(), flipped.Hash());
    // A flipped axis is scaled by -1 and then moved by 1, so a coordinate running from 0 to 1 runs
    // from 1 to 0 and stays in range. The unflipped axis keeps 1 and 0.
    EXPECT_EQ(a.ScaleDirection(), glm::vec2(-1, 1));
    EXPECT_EQ(a.FlipOffset(), glm::vec2(1, 0));
    EXPECT_FALSE(Rendering::TextureData{});
}

TEST(ErrorProneTest, HoldsAndAnnouncesErrorsUntilRecovered) {
    ErrorHandling::BaseErrorProne component;
    int announced = 0;
    component.OnError().Subscribe([&](std::exception_ptr) { ++announced; });
    EXPECT_FALSE(component.HasErrored());
    component.SetException(std::make_exception_ptr(std::runtime_error("camera lost")));
    EXPECT_TRUE(component.HasErrored());
    EXPECT_EQ(announced, 1);
    bool failed = false;
    // The base class has no recovery of its own, so the second callback runs. The held error is
    // cleared by MarkRecovered() below.
    component.TryRecoverFromError([] {}, [&] { failed = true; });
    EXPECT_TRUE(failed);
    component.MarkRecovered();
    EXPECT_FALSE(component.HasErrored());
    EXPECT_EQ(component.Exception(), nullptr);
}

}  // namespace

#include "engine/render/canvas.h"
#include "engine/world.h"
#include "toolkit/rendering/canvas_group_alpha.h"
#include "toolkit/sequencing/fade_canvas_group_routine.h"

namespace {

// A fade drives a real canvas group through the alpha adapter, to the curve's end and no further.
TEST(CanvasGroupAlphaTest, FadeRoutineDrivesTheGroup) {
    Engine::World world;
    auto& node = world.CreateNode("Panel");
    auto& group = node.AddComponent<Engine::CanvasGroup>();
    auto& alpha = node.AddComponent<Rendering::CanvasGroupAlpha>();
    auto& fade = node.AddComponent<Sequencing::FadeCanvasGroupRoutine>();
    // The fade knows only the adapter, which passes the alpha on to the canvas group on the same
    // node.
    fade.targets.emplace_back(&alpha);
    fade.duration.SetAbsoluteValue(0.5f);
    alpha.SetAlpha(2.0f);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f) << "alpha is clamped to [0, 1]";
    fade.PlayForward();
    // 15 steps of 1/60 s make 0.25 s, half of the 0.5 s duration, so the alpha must lie strictly
    // between its ends.
    for (int i = 0; i < 15; ++i) world.Step(1.0 / 60);
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f);
    // Another 30 steps bring the total to 0.75 s, well past the end. The alpha must rest at the
    // curve's value for 1 and not run on.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(group.alpha, fade.curve.Get().Evaluate(1.0f));
}

}  // namespace

/*
 * Draws small user-interface scenes and compares single pixels of the finished frame with the
 * colours expected there. A test builds nodes through the fixture, calls Frame, reads pixels, and
 * often changes a property and draws again to see that the change takes effect. Pixel coordinates
 * have their origin at the bottom left of a 200 by 100 screen, while nodes are placed from its
 * centre. The remaining tests cover screenshots, texture files and the parsing of screenshot
 * requests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/raw_image.h"
#include "engine/render/render_loop.h"
#include "engine/render/texture.h"
#include "support/render_fixture.h"

using namespace Engine;
using RenderTest::ColorNear;
using RenderTest::PixelAt;
using RenderTest::UiFixture;

namespace {

// Opaque primaries keep the expected values simple. Black is also what a frame shows where nothing
// was drawn, so it stands for "empty" in the checks below.
const Color red{1, 0, 0, 1};
const Color blue{0, 0, 1, 1};
const Color black{0, 0, 0, 1};

// Screen centre is (100, 50); images are placed relative to it.
TEST_F(UiFixture, LaterSiblingsAndChildrenDrawOverEarlierOnes) {
    // First spans x 70 to 110 and Second 90 to 130, so they overlap from 90 to 110. The child sits
    // on First's centre at x 90, which puts part of it inside that overlap and lets one probe show
    // both orders.
    Image& first = AddImage("First", red, {-10, 0}, {40, 40});
    Image& second = AddImage("Second", blue, {10, 0}, {40, 40});
    AddImage("Child", Color{0, 1, 0, 1}, {0, 0}, {4, 4}, &first.GetNode());
    auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 50), blue)) << "overlap shows the later sibling";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 75, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 125, 50), blue));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 90, 50), blue)) << "a child of the first sibling stays under the second";
    // Moves Second behind First, and the child comes to the front along with its parent.
    second.GetNode().SetAsFirstSibling();
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 90, 50), Color{0, 1, 0, 1})) << "children draw over their parent";
}

// White over black turns the effective alpha straight into grey: 0.5 under the outer group, and
// 0.5 * 0.5 = 0.25 where both groups apply.
TEST_F(UiFixture, CanvasGroupsMultiplyAlphaDownTheirSubtree) {
    RectTransform& outer = AddRect("Outer", {0, 0}, {200, 100});
    auto& outerGroup = outer.GetNode().AddComponent<CanvasGroup>();
    outerGroup.alpha = 0.5f;
    AddImage("Half", Color::White(), {-50, 0}, {20, 20}, &outer.GetNode());
    RectTransform& inner = AddRect("Inner", {50, 0}, {40, 40}, &outer.GetNode());
    auto& innerGroup = inner.GetNode().AddComponent<CanvasGroup>();
    innerGroup.alpha = 0.5f;
    AddImage("Quarter", Color::White(), {0, 0}, {20, 20}, &inner.GetNode());
    auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50, 50), {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 150, 50), {0.25f, 0.25f, 0.25f, 1}));
    // Now only the inner group's own 0.5 counts.
    innerGroup.ignoreParentGroups = true;
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 150, 50), {0.5f, 0.5f, 0.5f, 1}));
    // Zero is the exception to ignoreParentGroups: the inner image vanishes too, although its
    // group still ignores its parents.
    outerGroup.alpha = 0;
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50, 50), black));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 150, 50), black)) << "a group at zero hides everything under it";
}

TEST_F(UiFixture, RadialFillCoversTheSweptAngleOnly) {
    struct Case {
        FillOrigin origin;
        bool clockwise;
        float amount;
        // Probes 30 px from the centre towards the upper right, lower right, lower left, upper left.
        bool filled[4];
    };
    // The sweep starts at the origin side and covers amount * 360 degrees. From the top clockwise
    // the probes lie at 45, 135, 225 and 315 degrees, so 0.7 (252 degrees) reaches the first three
    // and 0.25 only the first. From the left clockwise, 0.75 passes the top, the right and the
    // bottom, and misses the lower left.
    const Case cases[] = {
        {FillOrigin::Top, true, 0.25f, {true, false, false, false}},
        {FillOrigin::Top, true, 0.7f, {true, true, true, false}},
        {FillOrigin::Top, false, 0.25f, {false, false, false, true}},
        {FillOrigin::Bottom, true, 0.5f, {false, false, true, true}},
        {FillOrigin::Right, false, 0.25f, {true, false, false, false}},
        {FillOrigin::Left, true, 0.75f, {true, true, false, true}},
        {FillOrigin::Top, true, 0.0f, {false, false, false, false}},
    };
    Image& image = AddImage("Progress", Color::White(), {0, 0}, {96, 96});
    image.type = ImageType::Filled;
    image.fillMethod = FillMethod::Radial360;
    // In the same order as filled: 21 px from the centre (100, 50) on both axes. On the diagonals
    // they stay clear of the edges that quarter, half and three-quarter fills have along the axes.
    const int probes[4][2] = {{121, 71}, {121, 29}, {79, 29}, {79, 71}};
    for (const Case& c : cases) {
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.fillAmount = c.amount;
        const auto frame = Frame();
        for (int probe = 0; probe < 4; ++probe) {
            const Color seen = PixelAt(frame, probes[probe][0], probes[probe][1]);
            EXPECT_TRUE(ColorNear(seen, c.filled[probe] ? Color::White() : black))
                << "origin " << static_cast<int>(c.origin) << " clockwise " << c.clockwise << " amount " << c.amount << " probe " << probe;
        }
    }
}

// Probes each shape just inside and just outside its outline. The ring's diagonal probe is about
// 52 px from its centre, beyond the radius of 40 but still inside the 80 by 80 rectangle, so a
// shape drawn as a plain rectangle would fail.
TEST_F(UiFixture, RingsCirclesAndRoundedRectanglesHaveTheirShape) {
    Image& ring = AddImage("Ring", Color::White(), {-50, 0}, {80, 80});
    ring.shape = ImageShape::Ring;
    ring.ringThickness = 0.25f;  // outer radius 40, inner 30
    Image& rounded = AddImage("Rounded", Color::White(), {50, 0}, {80, 60});
    rounded.shape = ImageShape::RoundedRectangle;
    rounded.cornerRadius = 20;
    const auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50, 50), black)) << "ring centre is empty";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50 + 35, 50), Color::White())) << "within the band";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50, 50 - 35), Color::White()));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50 + 25, 50), black)) << "inside the inner radius";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50 + 37, 50 + 37), black)) << "outside the outer radius (diagonal)";
    // Rounded rectangle spans x 110..190, y 20..80.
    EXPECT_TRUE(ColorNear(PixelAt(frame, 150, 50), Color::White()));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 150, 78), Color::White())) << "straight edge is full";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 111, 50), Color::White()));
    // The corner's circle has its centre at (130, 60) and radius 20. This pixel is 19 and 18 px
    // away from it, about 26 in all, and so lies outside.
    EXPECT_TRUE(ColorNear(PixelAt(frame, 111, 78), black)) << "the corner is cut";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 188, 21), black));
}

// A shape tens of thousands of pixels across (the software renderer crashed on them) is drawn at the
// limit about its centre, with one warning naming the object.
TEST_F(UiFixture, HugeShapesAreClampedAboutTheirCentreWithOneWarning) {
    LogCapture log;
    Image& circle = AddImage("Moon", Color::White(), {0, 0}, {60000, 60000});
    circle.shape = ImageShape::Circle;
    // The pulse changes the circle's size from frame to frame, so clamping is tried on a shape
    // that is not constant.
    circle.materialProperties = {{"effect", "Pulse"}, {"floats", {{"_Amplitude", 0.5}}}};
    Image& ring = AddImage("Halo", Color{1, 0, 0, 1}, {0, 0}, {100000, 100000});
    // The ring is drawn after the circle, but its thin band lies about 2000 px from the centre
    // even when clamped. Its empty middle leaves the circle visible at the probe below.
    ring.shape = ImageShape::Ring;
    ring.ringThickness = 0.01f;
    PixelImage frame;
    // Several frames, because a warning given on each draw would show up only as a count above
    // one.
    for (int step = 0; step < 5; ++step) frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 50), Color::White())) << "the clamped circle still covers the screen";
    EXPECT_TRUE(log.Contains("Image on 'Moon': drawn"));
    EXPECT_TRUE(log.Contains("clamped to 4096"));
    int warnings = 0;
    for (const auto& line : log.Texts(LogLevel::Warning)) warnings += line.find("'Halo'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// The mask spans x 80 to 120 and y 30 to 70, the content x 40 to 160 and y 10 to 90. (119, 69) is
// the last pixel inside the mask's corner; the two black probes lie on the content but outside the
// mask.
TEST_F(UiFixture, RectMaskClipsItsSubtree) {
    RectTransform& mask = AddRect("Mask", {0, 0}, {40, 40});
    mask.GetNode().AddComponent<RectMask2D>();
    AddImage("Content", red, {0, 0}, {120, 80}, &mask.GetNode());
    const auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 119, 69), red));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 125, 50), black));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 75), black));
}

TEST_F(UiFixture, RawImageShowsItsUvRectFlippedAndFollowsStreamingUpdates) {
    // Left half red, right half blue.
    PixelImage pixels(4, 2, blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) std::copy_n(std::array<std::uint8_t, 4>{255, 0, 0, 255}.data(), 4, pixels.Pixel(x, y));
    auto texture = std::make_shared<Texture>(pixels, true);
    // Without blending between texels the probes see pure red or blue. Four texels over 100 px
    // make each 25 px wide, so x 60 falls in the first and x 140 in the last.
    texture->filter = TextureFilter::Point;
    RectTransform& rect = AddRect("Raw", {0, 0}, {100, 50});
    auto& raw = rect.GetNode().AddComponent<RawImage>();
    raw.SetTexture(texture);
    auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 60, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 140, 50), blue));
    raw.flipX = true;
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 60, 50), blue));
    // The flip is undone first, so that the next result comes from uvRect alone.
    raw.flipX = false;
    raw.uvRect = {0.5f, 0, 0.5f, 1};
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 60, 50), blue)) << "only the right half is shown";
    // Sampling runs from 0 down to -1 and wraps round: the probe at x 60 reads about -0.1, which
    // is 0.9 and thus the blue half.
    raw.uvRect = {0, 0, -1, 1};
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 60, 50), blue)) << "a negative width mirrors the whole texture";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 140, 50), red));
    raw.uvRect = {0, 0, 1, 1};
    // The component shares this texture and is not told about the change, so the new pixels have
    // to be picked up from the texture itself.
    texture->Update(PixelImage(4, 2, Color{0, 1, 0, 1}));
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 60, 50), Color{0, 1, 0, 1})) << "a streaming update shows on the next frame";
}

// Frames count from one here: a request for frame 3 leaves no file after two frames and is
// finished by the third. The folder is not created by the test, so saving has to make it.
TEST_F(UiFixture, ScreenshotsAreWrittenAtTheRequestedFrame) {
    AddImage("Marker", red, {0, 0}, {20, 20});
    const auto folder = std::filesystem::temp_directory_path() / ("kinetra-shots-" + std::to_string(::getpid()));
    const auto path = folder / "frame3.png";
    loop->RequestScreenshot({3, path});
    Frame();
    Frame();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(loop->HasPendingScreenshots());
    Frame();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(loop->HasPendingScreenshots());
    const auto loaded = PixelImage::Load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, screenWidth);
    EXPECT_TRUE(ColorNear(PixelAt(*loaded, 100, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(*loaded, 10, 10), black));
    std::filesystem::remove_all(folder);
}

// _Color multiplies the white image, and a _Blend of 1 shows _Color_B alone. The pulse swings the
// size between 1 and 1 + _Amplitude times the plain size, so with an amplitude of 1 the middle of
// the swing is 1.5.
TEST_F(UiFixture, MaterialPropertiesTintAndAnimateImages) {
    Image& tinted = AddImage("Tinted", Color::White(), {-50, 0}, {20, 20});
    tinted.materialProperties = nlohmann::json::parse(R"({ "colors": { "_Color": [1, 0, 0, 1] } })");
    Image& blended = AddImage("Blended", Color::White(), {0, 0}, {20, 20});
    blended.materialProperties =
        nlohmann::json::parse(R"({ "colors": { "_Color_A": [1, 0, 0, 1], "_Color_B": [0, 0, 1, 1] }, "floats": { "_Blend": 1 } })");
    Image& pulse = AddImage("Pulse", Color::White(), {50, 0}, {20, 20});
    pulse.materialProperties = nlohmann::json::parse(R"({ "effect": "Pulse", "floats": { "_Amplitude": 1, "_Speed": 0.25, "_StartTime": 0 } })");
    auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 50, 50), red));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 50), blue));
    // At the start the pulse is halfway up: 20 * 1.5 = 30 wide, so 13 px from the centre is covered.
    EXPECT_TRUE(ColorNear(PixelAt(frame, 163, 50), Color::White()));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 168, 50), black));
    // A quarter turn per second over minus one second gives minus a quarter turn. The frame drawn
    // next moves the clock on by a sixtieth, which hardly matters at the lowest point of the sine.
    pulse.MaterialInstance().SetFloat("_StartTime", static_cast<float>(world->Time().time) + 1.0f);
    frame = Frame();
    // One second before its start, sin(-pi / 2) = -1: back to the plain size.
    EXPECT_TRUE(ColorNear(PixelAt(frame, 163, 50), black));
    EXPECT_TRUE(ColorNear(PixelAt(frame, 158, 50), Color::White()));
}

// Writes its own files and reads them back. The JPEG is compared with a wider tolerance because
// its compression is lossy; the PNG has to keep its half alpha, and that alpha is what makes it
// not opaque.
TEST(TextureLoadTest, ReadsJpegAndPngAndReportsFailures) {
    const auto folder = std::filesystem::temp_directory_path() / ("kinetra-textures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    PixelImage pixels(16, 8, Color{1, 0, 0, 1});
    // The surface borrows the pixel memory without copying it, so pixels has to outlive it, and
    // SDL_FreeSurface leaves that memory alone. The pitch is 16 pixels of 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), 16, 8, 32, 16 * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SaveJPG(surface, (folder / "red.jpg").string().c_str(), 95), 0);
    SDL_FreeSurface(surface);
    PixelImage translucent(4, 4, Color{0, 1, 0, 0.5f});
    ASSERT_TRUE(translucent.SavePng(folder / "green.png"));
    const auto jpeg = Texture::Load(folder / "red.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->Width(), 16);
    EXPECT_TRUE(ColorNear(jpeg->Pixels().At(8, 4), Color{1, 0, 0, 1}, 0.05f));
    EXPECT_TRUE(jpeg->opaque);
    const auto png = Texture::Load(folder / "green.png");
    ASSERT_TRUE(png);
    EXPECT_FALSE(png->opaque);
    EXPECT_TRUE(ColorNear(png->Pixels().At(0, 0), Color{0, 1, 0, 0.5f}));
    // Capturing begins here so that the error found below can only come from the missing file. A
    // failed load gives a null result and a log line, not an exception.
    LogCapture log;
    EXPECT_FALSE(Texture::Load(folder / "missing.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing.png"));
    std::filesystem::remove_all(folder);
}

TEST(ScreenshotRequestTest, ParsesFrameColonPath) {
    const auto parsed = ParseScreenshotRequest("30:out/shot.png");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->frame, 30u);
    EXPECT_EQ(parsed->path, std::filesystem::path("out/shot.png"));
    // In order: nothing at all, no colon, no path, no frame, a frame that is not a number, a
    // negative one, and digits followed by a letter. The last two would slip through a parser that
    // wraps negatives or stops at the first non-digit.
    for (const char* bad : {"", "30", "30:", ":x.png", "x:y.png", "-1:y.png", "3a:y.png"}) EXPECT_FALSE(ParseScreenshotRequest(bad)) << bad;
}

}  // namespace

namespace {

// Screen centre is (100, 50). A gradient shades its own shape only, from one colour to the other.
TEST_F(UiFixture, GradientsRunFromTheirFirstColourToTheirSecond) {
    // The bar spans x 20 to 180, so the probes at 22 and 178 are within two percent of its ends
    // and come close to the pure colours.
    Image& bar = AddImage("Bar", Color::White(), {0, 20}, {160, 20});
    bar.gradientFrom = red;
    bar.gradientTo = blue;
    Image& ring = AddImage("Ring", Color::White(), {0, -20}, {40, 40});
    ring.shape = ImageShape::Ring;
    // The band is 0.3 * 20 = 6 px wide, from 14 to 20 px around (100, 30). The probes 18 px below
    // and above the centre fall inside it, slightly in from the gradient's ends, hence their wider
    // tolerance.
    ring.ringThickness = 0.3f;
    ring.gradientFrom = red;
    ring.gradientTo = blue;
    ring.gradientAngle = 90;  // bottom to top
    RectTransform& holder = AddRect("Line", {0, 0}, {200, 100});
    auto& line = holder.GetNode().AddComponent<LineRenderer>();
    // Relative to the holder's centre, so the line runs from x 10 to 190 at y 90. The middle point
    // is at half the length, where the colours mix equally.
    line.points = {{-90, 40}, {0, 40}, {90, 40}};
    line.width = 6;
    line.startColor = red;
    line.endColor = blue;
    auto frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 22, 70), red, 0.05f)) << "the bar's left end";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 178, 70), blue, 0.05f)) << "the bar's right end";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 70), {0.5f, 0, 0.5f, 1}, 0.05f)) << "half way";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 12), red, 0.1f)) << "the ring's bottom";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 48), blue, 0.1f)) << "the ring's top";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 30), black)) << "the ring's hole stays empty";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 12, 90), red, 0.05f)) << "the line's first point";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 188, 90), blue, 0.05f)) << "the line's last point";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 100, 90), {0.5f, 0, 0.5f, 1}, 0.05f)) << "by length along the line";
    // Two equal colours make no gradient of their own, so what the bar shows next comes from its
    // material. The material's colours are given in the opposite order, blue first, so a leftover
    // of the old gradient would be noticed.
    bar.gradientFrom = bar.gradientTo = Color::White();
    bar.MaterialInstance().effect = "LinearGradient";
    bar.MaterialInstance().SetColor("_Color_A", blue);
    bar.MaterialInstance().SetColor("_Color_B", red);
    // With both end colours white, line.color alone decides; the probe at x 188 was blue before
    // and has to turn red.
    line.startColor = line.endColor = Color::White();
    line.color = red;
    frame = Frame();
    EXPECT_TRUE(ColorNear(PixelAt(frame, 188, 90), red, 0.05f)) << "no gradient: the line's colour";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 22, 70), blue, 0.05f)) << "the material's gradient: _Color_A first";
    EXPECT_TRUE(ColorNear(PixelAt(frame, 178, 70), red, 0.05f));
}

}  // namespace

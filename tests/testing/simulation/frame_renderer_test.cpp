// What the renderer draws where: room, clothes, skin and bands at the joints they belong to, the
// painter's order, and the camera effects.
#include "testing/simulation/frame_renderer.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "testing/simulation/body_proportions.h"
#include "testing/simulation/figure_painter.h"
#include "testing/simulation/png_export.h"
#include "support/temporary_folder.h"

namespace Kinetra::Testing::Simulation {
namespace {

namespace Proportions = BodyProportions;

// Feet at the middle of a 640 by 480 picture, 30 rows above its bottom edge; a stature of 330
// pixels puts the top of the figure near row 120.
constexpr Placement placement{{320.0f, 450.0f}, 330.0f};

// The colour is `base` shaded by some brightness in [lowest, highest], within a few levels.
testing::AssertionResult IsShadeOf(const Rgb color, const Rgb base, const float lowest = 0.5f, const float highest = 1.02f) {
    // Base (200, 100, 50) against colour (100, 50, 25) gives 26250 / 52500, a brightness of 0.5
    // with nothing left over. A black base gives 0 / 0, which is NaN and fails the range check, so
    // the assertion fails instead of passing by accident.
    const float red = static_cast<float>(base.red);
    const float green = static_cast<float>(base.green);
    const float blue = static_cast<float>(base.blue);
    // Least-squares brightness of color against base.
    const float brightness = (static_cast<float>(color.red) * red + static_cast<float>(color.green) * green + static_cast<float>(color.blue) * blue)
        / (red * red + green * green + blue * blue);
    // What brightness alone can't explain, per channel. Colour (100, 60, 25) against base (200,
    // 100, 50) has brightness 0.519, and green is 8.1 levels off: more than the 6 allowed, so a
    // change of hue fails even when the brightness fits.
    const auto off = [brightness](const std::uint8_t channel, const float baseChannel) {
        return std::abs(static_cast<float>(channel) - brightness * baseChannel);
    };
    const float worst = std::max({off(color.red, red), off(color.green, green), off(color.blue, blue)});
    if (brightness >= lowest && brightness <= highest && worst <= 6.0f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << int{color.red} << ", " << int{color.green} << ", " << int{color.blue} << ") is not a shade of ("
                                       << int{base.red} << ", " << int{base.green} << ", " << int{base.blue} << "): brightness " << brightness
                                       << ", off by " << worst;
}

// Rounds down before the cast, which would otherwise pull -0.5 to column 0. There is no bounds
// check here, so callers pick points inside the picture.
Rgb At(const RgbaImage& image, const glm::vec2 point) {
    return image.ColorAt(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
}

glm::vec2 Between(const glm::vec2 from, const glm::vec2 to, const float fraction) { return from + (to - from) * fraction; }

// A new renderer and image for each call, so equal pictures from two calls show that the output
// depends on the arguments and not on what was drawn before.
RgbaImage Render(const std::vector<PersonAppearance>& people, const FrameEffects& effects = {}, const std::uint64_t frameKey = 0,
                 const int width = 640, const int height = 480) {
    FrameRenderer renderer;
    RgbaImage image;
    renderer.Render(people, effects, frameKey, image, width, height);
    return image;
}

PersonAppearance Person(const Pose& pose, const int index = 0) { return {pose, DefaultLook(index), DefaultBands(index)}; }

TEST(PaintRoom, PaintsTheWallSkirtingAndFloorInTheirColours) {
    RgbaImage room;
    room.Resize(640, 480);
    PaintRoom(room);
    const RoomColors colors;
    EXPECT_EQ(room.ColorAt(10, 0), colors.wall);
    EXPECT_TRUE(IsShadeOf(room.ColorAt(10, FloorTopRow(480) - SkirtingHeight - 1), colors.wall, 0.84f));
    // Together with the line above this pins the wall's brightness just over the skirting between
    // 0.84 and 0.87: it must pass with the lower limit and fail with the higher one.
    EXPECT_FALSE(IsShadeOf(room.ColorAt(10, FloorTopRow(480) - SkirtingHeight - 1), colors.wall, 0.87f));
    EXPECT_EQ(room.ColorAt(10, FloorTopRow(480) - 2), colors.skirting);
    for (int y = FloorTopRow(480); y < 480; y += 7) {
        for (int x = 0; x < 640; x += 13) {
            const Rgb color = room.ColorAt(x, y);
            // Checked on the red channel first, so red must lie between about 119 and 174;
            // IsShadeOf then holds the other channels to the same range. ASSERT stops at the first
            // bad sample instead of reporting thousands.
            const float brightness = static_cast<float>(color.red) / 150.0f;
            ASSERT_GE(brightness, 0.79f) << x << ", " << y;
            ASSERT_LE(brightness, 1.16f) << x << ", " << y;
            ASSERT_TRUE(IsShadeOf(color, colors.floor, 0.79f, 1.16f)) << x << ", " << y;
        }
    }
    EXPECT_EQ(room.Pixel(639, 479)[3], 255);
}

TEST(FrameRenderer, DressesEachPartOfTheFigureAtItsJoints) {
    const Pose pose = PoseFromAngles(placement);
    const Look look = DefaultLook(0);
    const RgbaImage image = Render({Person(pose)});
    // Two fifths of the way from the middle of the shoulders to the middle of the hips, which is
    // plain shirt with the arms in their default pose.
    const glm::vec2 chest = Between(0.5f * (pose[Joint::LeftShoulder] + pose[Joint::RightShoulder]),
                                    0.5f * (pose[Joint::LeftHip] + pose[Joint::RightHip]), 0.4f);
    EXPECT_TRUE(IsShadeOf(At(image, chest), look.shirt));
    for (const Limb arm : {Limb::LeftArm, Limb::RightArm}) {
        const LimbJoints joints = JointsOf(arm);
        SCOPED_TRACE(NameOf(arm));
        EXPECT_TRUE(IsShadeOf(At(image, Between(pose[joints.root], pose[joints.middle], 0.3f)), look.shirt)) << "short sleeve";
        // At 0.4 of the forearm the sample is past the sleeve but still short of the band near the
        // wrist.
        EXPECT_TRUE(IsShadeOf(At(image, Between(pose[joints.middle], pose[joints.end], 0.4f)), look.skin)) << "bare forearm";
    }
    for (const Limb leg : {Limb::LeftLeg, Limb::RightLeg}) {
        const LimbJoints joints = JointsOf(leg);
        SCOPED_TRACE(NameOf(leg));
        EXPECT_TRUE(IsShadeOf(At(image, Between(pose[joints.root], pose[joints.middle], 0.5f)), look.trousers));
        EXPECT_TRUE(IsShadeOf(At(image, Between(pose[joints.middle], pose[joints.end], 0.3f)), look.trousers));
        // The extra 0.01 statures puts the sample 3.3 pixels further below the ankle than
        // FootBelowAnkle alone. The lower limit of 0.3 leaves room for darker shading on the
        // shoes.
        const glm::vec2 foot = pose[joints.end] + placement.stature * glm::vec2{0.0f, Proportions::FootBelowAnkle + 0.01f};
        EXPECT_TRUE(IsShadeOf(At(image, foot), look.shoes, 0.3f));
    }
    // Hair above the face, skin on the cheek, a dark pupil in each eye.
    const glm::vec2 headCentre = placement.ToImage({0.0f, 0.932f});
    // Offsets scale with stature: -0.062 is about 20 pixels above the head's centre, and 0.03
    // below is about 10 pixels to its side.
    EXPECT_TRUE(IsShadeOf(At(image, headCentre + placement.stature * glm::vec2{0.0f, -0.062f}), look.hair, 0.4f));
    EXPECT_TRUE(IsShadeOf(At(image, headCentre + placement.stature * glm::vec2{0.03f, 0.02f}), look.skin));
    for (const float side : {-1.0f, 1.0f}) {
        const Rgb pupil = At(image, headCentre + placement.stature * glm::vec2{side * 0.02f, -0.007f});
        // The channels are promoted to int before adding, so the sum can't wrap at 255. Below 250
        // means an average under 84 per channel.
        EXPECT_LT(pupil.red + pupil.green + pupil.blue, 250) << side;
    }
    // Far from the figure the room shows unchanged (but for the blur's rounding).
    RgbaImage room;
    room.Resize(640, 480);
    PaintRoom(room);
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(image.Pixel(20, 5)[channel], room.Pixel(20, 5)[channel], 1);
}

TEST(FrameRenderer, DrawsEachBandAsAFlatRingAboveItsWristOrAnkle) {
    const Pose pose = PoseFromAngles(placement);
    const BandSet bands = DefaultBands(0);
    const RgbaImage image = Render({Person(pose)});
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        SCOPED_TRACE(NameOf(limb));
        const BandPlacement band = BandPlacementOf(pose, limb);
        const float offset = IsArm(limb) ? Proportions::WristBandOffset : Proportions::AnkleBandOffset;
        const glm::vec2 end = pose[JointsOf(limb).end];
        // The band's offset is measured to its nearer edge, so half its length is added to reach
        // the centre.
        EXPECT_NEAR(glm::length(band.centre - end), placement.stature * (offset + 0.5f * Proportions::BandLength), 1e-3f);
        const Rgb centre = At(image, band.centre);
        const Rgb expected = bands[limb]->color;
        EXPECT_NEAR(centre.red, expected.red, 3);
        EXPECT_NEAR(centre.green, expected.green, 3);
        EXPECT_NEAR(centre.blue, expected.blue, 3);
        // Flat: the same colour near the ring's side as at its centre.
        const glm::vec2 across{-band.alongLimb.y, band.alongLimb.x};
        // across is the limb's direction turned by a quarter. Stopping 2 pixels short of the
        // ring's edge keeps the sample off the blurred border.
        const Rgb side = At(image, band.centre + (0.5f * band.width - 2.0f) * across);
        EXPECT_NEAR(side.red, expected.red, 3);
        EXPECT_NEAR(side.green, expected.green, 3);
    }
    // The person's left wrist (player 1: Red) is on the image's right.
    EXPECT_GT(BandPlacementOf(pose, Limb::LeftArm).centre.x, pose[Joint::Nose].x);

    PersonAppearance bare = Person(pose);
    // An empty slot means no band on that limb, so the skin must show where the ring would have
    // been.
    bare.bands[Limb::RightArm].reset();
    const RgbaImage bareImage = Render({bare});
    EXPECT_TRUE(IsShadeOf(At(bareImage, BandPlacementOf(pose, Limb::RightArm).centre), DefaultLook(0).skin));
}

TEST(FrameRenderer, DrawsArmsOverTheTorsoAndNearerPeopleOverFartherOnes) {
    Pose pose = PoseFromAngles(placement);
    Reach(pose, Limb::LeftArm, placement.ToImage({-0.05f, 0.68f}));  // hand across the chest
    const RgbaImage image = Render({Person(pose)});
    // The middle of the forearm now lies over the shirt, so skin here shows that the arm was
    // painted after the torso.
    EXPECT_TRUE(IsShadeOf(At(image, Between(pose[Joint::LeftElbow], pose[Joint::LeftWrist], 0.5f)), DefaultLook(0).skin));

    // A small far person listed after a big near one is still drawn behind it.
    const Pose near = PoseFromAngles(placement);
    // Spans rows 180 to 380 around column 330, so it overlaps the near figure's chest. Painting in
    // list order would put it on top there.
    const Pose far = PoseFromAngles({{330.0f, 380.0f}, 200.0f});
    const RgbaImage crowd = Render({Person(near, 0), Person(far, 1)});
    const glm::vec2 chest = Between(near[Joint::LeftShoulder], near[Joint::RightHip], 0.5f);
    EXPECT_TRUE(IsShadeOf(At(crowd, chest), DefaultLook(0).shirt));
}

TEST(FrameRenderer, DrawsAnySizeAndPeoplePartlyOrWhollyOutsideThePicture) {
    // The bare room at this size is the baseline for the two comparisons below.
    const RgbaImage empty = Render({}, {}, 0, 320, 240);
    ASSERT_EQ(empty.width, 320);
    ASSERT_EQ(empty.height, 240);
    // Walking out to the left: half in, then gone.
    const RgbaImage halfIn = Render({Person(PoseFromAngles({{0.0f, 225.0f}, 160.0f}))}, {}, 0, 320, 240);
    EXPECT_NE(halfIn.pixels, empty.pixels);
    // The feet are 200 pixels left of the picture, more than the whole stature of 160, so no part
    // can reach in and every byte must match the empty room.
    const RgbaImage gone = Render({Person(PoseFromAngles({{-200.0f, 225.0f}, 160.0f}))}, {}, 0, 320, 240);
    EXPECT_EQ(gone.pixels, empty.pixels);
    const RgbaImage tiny = Render({Person(PoseFromAngles({{1.0f, 1.0f}, 2.0f}))}, {}, 0, 1, 1);
    EXPECT_EQ(tiny.pixels.size(), 4u);
}

// Root mean square difference over the colour channels of two images of the same, non-zero size.
// Alpha is skipped because it doesn't vary: counting it would scale a deviation of 4.0 down to
// about 3.46, outside the tolerance used below.
double ChannelDeviation(const RgbaImage& image, const RgbaImage& clean) {
    double sumOfSquares = 0.0;
    std::size_t count = 0;
    for (std::size_t index = 0; index < image.pixels.size(); ++index) {
        if (index % 4 == 3) continue;
        const double difference = static_cast<double>(image.pixels[index]) - static_cast<double>(clean.pixels[index]);
        sumOfSquares += difference * difference;
        ++count;
    }
    return std::sqrt(sumOfSquares / static_cast<double>(count));
}

TEST(FrameRenderer, AddsBrightnessAndNoiseKeyedByFrame) {
    const std::vector<PersonAppearance> people{Person(PoseFromAngles(placement))};
    const RgbaImage clean = Render(people);
    EXPECT_EQ(Render(people).pixels, clean.pixels);

    const RgbaImage dim = Render(people, {.brightness = 0.5f});
    // The first three indexes are the top left pixel's red, green and blue; the last is the green
    // of the first pixel in row 200. The tolerance allows for rounding: 201 halves to 100.5 and
    // may be stored as 100 or 101.
    for (const std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{640 * 200 * 4 + 1}}) {
        EXPECT_NEAR(dim.pixels[index], 0.5 * clean.pixels[index], 0.51) << index;
    }

    // Noise must repeat for the same seed and frame key and change when either does, so the checks
    // below vary one at a time.
    const FrameEffects noisy{.noise = 4.0f, .seed = 3};
    const RgbaImage first = Render(people, noisy, 10);
    EXPECT_EQ(Render(people, noisy, 10).pixels, first.pixels);
    EXPECT_NE(Render(people, noisy, 11).pixels, first.pixels);
    EXPECT_NE(Render(people, {.noise = 4.0f, .seed = 4}, 10).pixels, first.pixels);
    EXPECT_NEAR(ChannelDeviation(first, clean), 4.0, 0.4);
    for (std::size_t index = 3; index < first.pixels.size(); index += 4) ASSERT_EQ(first.pixels[index], 255);
}

TEST(SavePng, WritesAPngFileAndReportsOneItCannotWrite) {
    const RgbaImage image = Render({Person(PoseFromAngles(placement))}, {}, 0, 64, 48);
    const KinetraTesting::TemporaryFolder folder("simulation-png");
    const std::filesystem::path path = folder / "frame.png";
    ASSERT_TRUE(SavePng(image, path));
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    // The eight bytes are the PNG signature. An empty file yields an empty string here, so it
    // fails the comparison and does not throw.
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // On Linux /dev/full opens normally and fails on writing, so this passes only if SavePng
    // checks the write and not just the opening.
    EXPECT_FALSE(SavePng(image, "/dev/full")) << "a full disk is reported, never taken for a saved frame";
    // An image without pixels is refused too, even though the path itself was writable a moment
    // ago.
    EXPECT_FALSE(SavePng(RgbaImage{}, path));
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation

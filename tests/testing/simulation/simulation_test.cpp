// Playing a script: each frame's picture and its ground truth come from the same poses at the same time.
#include "testing/simulation/simulation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Kinetra::Testing::Simulation {
namespace {

// One person walks in from the left over two seconds while waving; a second stands still.
constexpr const char* walkIn = R"({
    "width": 320, "height": 240, "frameRate": 10, "noise": 2, "seed": 5,
    "people": [
        {"keyframes": [
            {"time": 0, "floor": [-120, 225], "stature": 160},
            {"time": 2, "floor": [100, 225], "angles": {"rightArm": [150, 170]}}
        ]},
        {"keyframes": [{"time": 0, "floor": [240, 225], "stature": 150}]}
    ]})";

Simulation WalkIn() { return Simulation(ParseScript(nlohmann::json::parse(walkIn), "walk-in.json")); }

TEST(Simulation, GivesEachFrameTheJointsOfTheTimelinesAtItsTime) {
    Simulation simulation = WalkIn();
    EXPECT_EQ(simulation.FrameCount(), 21);
    SimulatedFrame frame;
    simulation.RenderFrame(7, frame);
    EXPECT_EQ(frame.index, 7);
    EXPECT_DOUBLE_EQ(frame.time, 0.7);
    EXPECT_EQ(frame.image.width, 320);
    EXPECT_EQ(frame.image.height, 240);
    ASSERT_EQ(frame.people.size(), 2u);
    const Script& script = simulation.GetScript();
    for (std::size_t person = 0; person < 2; ++person) {
        const Pose expected = script.people[person].timeline.At(0.7);
        for (std::size_t joint = 0; joint < JointCount; ++joint) EXPECT_EQ(frame.people[person].joints[joint], expected.joints[joint]);
    }
    std::vector<Pose> poses;
    simulation.PosesAt(0.7, poses);
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_EQ(poses[0].joints, frame.people[0].joints);
}

TEST(Simulation, TellsWhoIsInThePictureAsPeopleWalkIn) {
    Simulation simulation = WalkIn();
    SimulatedFrame frame;
    simulation.RenderFrame(0, frame);
    EXPECT_FALSE(frame.people[0].inPicture);
    EXPECT_TRUE(frame.people[1].inPicture);
    simulation.RenderFrame(20, frame);
    EXPECT_TRUE(frame.people[0].inPicture);
    // Past the end the last pose holds.
    const JointPositions last = frame.people[0].joints;
    simulation.RenderFrame(35, frame);
    EXPECT_EQ(frame.people[0].joints, last);
}

TEST(Simulation, RendersTheSamePixelsForTheSameFrameWhateverCameBefore) {
    Simulation simulation = WalkIn();
    SimulatedFrame first;
    simulation.RenderFrame(12, first);
    SimulatedFrame frame;
    simulation.RenderFrame(3, frame);
    simulation.RenderFrame(12, frame);
    EXPECT_EQ(frame.image.pixels, first.image.pixels);
    simulation.RenderAt(1.2, frame);
    EXPECT_EQ(frame.index, 12);
    EXPECT_EQ(frame.image.pixels, first.image.pixels);
    Simulation other = WalkIn();
    other.RenderFrame(12, frame);
    EXPECT_EQ(frame.image.pixels, first.image.pixels);
    // The noise changes from frame to frame even where nothing moves.
    simulation.RenderFrame(13, frame);
    const std::vector<std::uint8_t> topRow(first.image.Pixel(0, 0), first.image.Pixel(0, 1));
    EXPECT_NE(std::vector<std::uint8_t>(frame.image.Pixel(0, 0), frame.image.Pixel(0, 1)), topRow);
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation

/*
 * Checks the two toggles, which share an on/off state: ObjectToggle shows one of two sets of
 * nodes, TextToggle writes one of two strings into the Text on its own node. Both tests of the
 * first display fill the toggle while its node is inactive, because the state is shown on
 * activation.
 */
#include "ui/widgets/toggles.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

TEST(ObjectToggle, ShowsOneSideOnCreationAndOnEveryChangeAndReportsOnlyChanges) {
    Testing::HandsFreeWorld scene;
    Engine::Node& on = scene.AddRect("On", {0, 0}, {10, 10});
    Engine::Node& off = scene.AddRect("Off", {0, 0}, {10, 10});
    Engine::Node& holder = scene.AddRect("Toggle", {0, 0}, {10, 10});
    holder.SetActive(false);
    auto& toggle = holder.AddComponent<ObjectToggle>();
    toggle.onObjects = {Engine::Live<Engine::Node>(&on)};
    toggle.offObjects = {Engine::Live<Engine::Node>(&off)};
    std::vector<bool> reported;
    // Listening starts before activation, so the empty list further down proves that showing the
    // first state is not reported as a change.
    toggle.onValueChanged.AddListener([&](bool value) { reported.push_back(value); });
    holder.SetActive(true);
    scene.Step();
    EXPECT_FALSE(on.ActiveSelf()) << "off at creation";
    EXPECT_TRUE(off.ActiveSelf());
    EXPECT_TRUE(reported.empty());

    toggle.Toggle();
    EXPECT_TRUE(on.ActiveSelf());
    EXPECT_FALSE(off.ActiveSelf());
    // The toggle is already on, so this call must report nothing; the final list therefore has two
    // entries for three calls.
    toggle.SetIsOn(true);
    toggle.SetIsOn(false);
    EXPECT_FALSE(on.ActiveSelf());
    EXPECT_TRUE(off.ActiveSelf());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST(ObjectToggle, AMissingObjectIsSkipped) {
    Testing::HandsFreeWorld scene;
    Engine::Node& on = scene.AddRect("On", {0, 0}, {10, 10});
    auto& toggle = scene.AddRect("Toggle", {0, 0}, {10, 10}).AddComponent<ObjectToggle>();
    // The empty entry comes first on purpose: a loop that stopped at it would never reach the real
    // node behind it.
    toggle.onObjects = {Engine::Live<Engine::Node>(), Engine::Live<Engine::Node>(&on)};
    scene.Step();
    toggle.SetIsOn(true);
    EXPECT_TRUE(on.ActiveSelf());
}

TEST(TextToggle, ShowsTheTextOfItsState) {
    Testing::HandsFreeWorld scene;
    Engine::Node& node = scene.AddRect("Label", {0, 0}, {200, 40});
    node.SetActive(false);
    auto& label = node.AddComponent<Engine::Text>();
    auto& toggle = node.AddComponent<TextToggle>();
    toggle.onText = "Full body";
    toggle.offText = "Arms only";
    node.SetActive(true);
    // Read without a Step, so the text has to be written during activation itself.
    EXPECT_EQ(label.text, "Arms only");
    toggle.Toggle();
    EXPECT_EQ(label.text, "Full body");
    EXPECT_TRUE(toggle.IsOn());
}

}  // namespace
}  // namespace Kinetra::UI::Utilities

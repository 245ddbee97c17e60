/*
 * Tests a group that keeps one of three buttons chosen and makes the chosen one non-interactable.
 * Each button's listener appends its place to presses, so that list shows which clicks were
 * reported and in what order. Requests made by enabling the group or by SetIndex take effect at
 * the end of the frame, so tests call scene.Step() before reading them, while a direct Press acts
 * at once.
 */
#include "ui/widgets/button_radio_group.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

// Three buttons under a group that starts at the second one.
class RadioGroup : public ::testing::Test {
protected:
    void Build(bool resetOnEnable) {
        holder = &scene.AddRect("Group", {960, 540}, {600, 100});
        // Enabling is what requests the starting press, so the holder stays inactive until index
        // and resetIndexOnEnable are set.
        holder->SetActive(false);
        for (int place = 0; place < 3; ++place) {
            auto& button = scene.AddElement<Engine::Button>("Button" + std::to_string(place), {0, 0}, {100, 100}, holder);
            button.onClick.AddListener([this, place] { presses.push_back(place); });
            buttons.push_back(&button);
        }
        group = &holder->AddComponent<ButtonRadioGroup>();
        group->index = 1;
        group->resetIndexOnEnable = resetOnEnable;
        holder->SetActive(true);
    }
    std::vector<bool> Pressable() const {
        std::vector<bool> states;
        for (const Engine::Button* button : buttons) states.push_back(button->interactable);
        return states;
    }

    Testing::HandsFreeWorld scene;
    Engine::Node* holder = nullptr;
    ButtonRadioGroup* group = nullptr;
    std::vector<Engine::Button*> buttons;
    std::vector<int> presses;
};

TEST_F(RadioGroup, EnablingPressesTheStartAtTheEndOfTheFrame) {
    Build(true);
    EXPECT_TRUE(presses.empty()) << "nothing pressed before the frame ends";
    scene.Step();
    EXPECT_EQ(presses, std::vector<int>{1});
    EXPECT_EQ(Pressable(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(group->Buttons().size(), 3u);
}

TEST_F(RadioGroup, APressSelectsItsButtonAndFreesTheOthers) {
    Build(true);
    scene.Step();
    buttons[2]->Press();
    EXPECT_EQ(group->Index(), 2);
    EXPECT_EQ(Pressable(), (std::vector<bool>{true, true, false}));
    // The chosen one cannot be pressed again by the pointer, but a simulated press still reports.
    buttons[2]->Press();
    // The three reports are 1 from enabling, 2 from the first press and 2 from this call; the
    // second Press on the disabled button added none.
    group->SimulateButtonPress(2);
    EXPECT_EQ(presses, (std::vector<int>{1, 2, 2}));
}

TEST_F(RadioGroup, SettingTheIndexPressesOnceAtTheEndOfTheFrame) {
    Build(true);
    scene.Step();
    group->SetIndex(0);
    group->SetIndex(2);
    // Still the old choice: a request does not move the index until the frame ends.
    EXPECT_EQ(group->Index(), 1);
    scene.Step();
    EXPECT_EQ(presses, (std::vector<int>{1, 2})) << "only the last request is pressed";
    EXPECT_EQ(group->Index(), 2);
}

TEST_F(RadioGroup, ReEnablingResetsOrKeepsTheChoice) {
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset on enable" : "keep on enable");
        // Build runs once per pass in the same scene, so without clearing, buttons[0] would still
        // be the previous pass's button.
        buttons.clear();
        presses.clear();
        Build(reset);
        scene.Step();
        buttons[0]->Press();
        holder->SetActive(false);
        holder->SetActive(true);
        scene.Step();
        // The start is 1 and button 0 was pressed before the toggle, so 1 means the choice was
        // reset and 0 that it was kept.
        EXPECT_EQ(group->Index(), reset ? 1 : 0);
        EXPECT_EQ(presses.back(), reset ? 1 : 0);
    }
}

TEST_F(RadioGroup, AnIndexWithoutAButtonWarnsAndChangesNothing) {
    Build(true);
    scene.Step();
    Engine::LogCapture log;
    // The valid places are 0 to 2, so 3 and -1 test both sides, with one warning expected for
    // each.
    group->SimulateButtonPress(3);
    group->SimulateButtonPress(-1);
    EXPECT_EQ(group->Index(), 1);
    EXPECT_EQ(log.Texts(Engine::LogLevel::Warning).size(), 2u);
}

}  // namespace
}  // namespace Kinetra::UI::Utilities

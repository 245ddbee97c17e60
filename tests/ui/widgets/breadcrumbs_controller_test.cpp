/*
 * Tests a dot row's controller on a real layout. Every test calls Build first, because row and
 * controller are null until then; it assembles the row, the template and the existing dots and
 * then activates the row. Names and States read the outcome back through controller->Dots(), so
 * both report in the controller's own order, from the leftmost dot on.
 */
#include "ui/widgets/breadcrumbs_controller.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/layout.h"
#include "engine/render/register.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

// Dots under a row; the hidden template sits beside them.
class PageDots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Engine::RegisterRenderComponents(); }
    void Build(int dots) {
        row = &scene.AddRect("Dots", {960, 100}, {400, 40});
        // The row stays inactive until its dots, the controller and the template are in place, so
        // the controller does not become active before it has something to count.
        row->SetActive(false);
        auto& layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
        layout.spacing = 10;
        Engine::Node& dotTemplate = scene.AddRect("DotTemplate", {0, 0}, {20, 20});
        dotTemplate.AddComponent<Engine::Toggle>();
        dotTemplate.SetActive(false);
        for (int index = 0; index < dots; ++index)
            scene.AddRect("Existing" + std::to_string(index), {0, 0}, {20, 20}, row).AddComponent<Engine::Toggle>();
        controller = &row->AddComponent<BreadcrumbsController>();
        controller->breadcrumbTemplate = Engine::Live<Engine::Node>(&dotTemplate);
        row->SetActive(true);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Engine::Toggle* dot : controller->Dots()) names.push_back(dot->GetNode().Name());
        return names;
    }
    std::vector<bool> States() const {
        std::vector<bool> states;
        for (const Engine::Toggle* dot : controller->Dots()) states.push_back(dot->isOn);
        return states;
    }

    Testing::HandsFreeWorld scene;
    Engine::Node* row = nullptr;
    BreadcrumbsController* controller = nullptr;
};

TEST_F(PageDots, CountsTheExistingDotsAndLowersFromTheStart) {
    Build(4);
    EXPECT_EQ(controller->Count(), 4);
    controller->SetCount(2);
    EXPECT_EQ(controller->Count(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Existing2", "Existing3"}));
    // Growing appends and numbers each new dot by its position: with two dots left, the added ones
    // are Dot2 and Dot3.
    controller->SetCount(4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Existing2", "Existing3", "Dot2", "Dot3"}));
    controller->SetCount(0);
    EXPECT_TRUE(Names().empty());
}

TEST_F(PageDots, TheActiveIndexCountsFromTheLeftAndStaysWithinTheDots) {
    Build(3);
    // Hierarchy order is not screen order: the last child is laid out first.
    row->GetComponent<Engine::HorizontalLayoutGroup>()->reverseArrangement = true;
    // Applies the reversed order at once, without stepping a frame, so Existing2 is already
    // leftmost when the first index is set.
    row->GetComponent<Engine::HorizontalLayoutGroup>()->Arrange();
    struct Case {
        const char* name;
        int index;
        std::vector<bool> states;
        int active;
    };
    const Case cases[] = {
        {"first", 0, {true, false, false}, 0},
        {"middle", 1, {false, true, false}, 1},
        {"past the end", 7, {false, false, true}, 2},
        {"before the start", -2, {true, false, false}, 0},
    };
    for (const Case& row_ : cases) {
        SCOPED_TRACE(row_.name);
        // The index is clamped rather than refused: with three dots, 7 lights the last one (2) and
        // -2 the first (0).
        controller->SetActiveIndex(row_.index);
        EXPECT_EQ(States(), row_.states);
        EXPECT_EQ(controller->ActiveIndex(), row_.active);
    }
    EXPECT_EQ(Names().front(), "Existing2") << "the leftmost dot";
}

TEST_F(PageDots, NoDotsIgnoresTheIndex) {
    Build(0);
    EXPECT_EQ(controller->Count(), 0);
    controller->SetActiveIndex(3);
    EXPECT_EQ(controller->ActiveIndex(), 0);
    controller->SetCount(2);
    // The 3 given to the empty row was not kept; given again with two dots it clamps to 1.
    controller->SetActiveIndex(3);
    EXPECT_EQ(States(), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace Kinetra::UI::Utilities

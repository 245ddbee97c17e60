/*
 * Drives the UI widgets with made-up input and checks what they report. Pointer tests inject
 * presses into Input, let EventSystem::Process hand them to the world's widgets, then read click
 * counts, toggle states and slider values. Two tests check Input itself: the back keys, and the
 * translation of SDL events into screen pointers. The layout tests build small trees of rects,
 * call ApplyLayoutGroups by hand and compare positions with sums done on paper. Input is global
 * state, so each simulated frame begins with Input::BeginFrame before anything is injected.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/event_system.h"
#include "engine/render/input.h"
#include "engine/render/layout.h"
#include "engine/render/selectable.h"
#include "support/render_fixture.h"

using namespace Engine;
using RenderTest::UiFixture;

namespace {

// Buttons and covers here are centred on the 200 x 100 screen, so {100, 50} hits whatever lies in
// the middle.
class PointerTest : public UiFixture {
protected:
    // Presses at `down` and releases at `up` within one frame.
    void Tap(glm::vec2 down, glm::vec2 up, int pointer = Input::MousePointerId) {
        // Starts a new input frame, so what was injected for the previous tap is not handled
        // again.
        Input::BeginFrame();
        Input::InjectPointer(pointer, PointerAction::Down, down);
        // A pointer that leaves the press position reports a move first, as a real drag would; a
        // tap in place has none.
        if (up != down) Input::InjectPointer(pointer, PointerAction::Move, up);
        Input::InjectPointer(pointer, PointerAction::Up, up);
        EventSystem::Process(*world);
    }
    Button& AddButton() {
        // 60 x 30 around the screen centre covers x 70..130 and y 35..65, so {180, 90} in the
        // tests is well outside.
        Image& image = AddImage("Button", Color::White(), {0, 0}, {60, 30});
        Button& button = image.GetNode().AddComponent<Button>();
        button.onClick.AddListener([this] { ++clicks; });
        return button;
    }
    int clicks = 0;
};

TEST_F(PointerTest, ButtonClicksOnlyWhenReleasedOverItAndInteractable) {
    Button& button = AddButton();
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 1);
    // Pressing inside is not enough: the release at {180, 90} misses the button, and the count
    // stays at 1.
    Tap({100, 50}, {180, 90});
    EXPECT_EQ(clicks, 1) << "released outside";
    Tap({180, 90}, {100, 50});
    EXPECT_EQ(clicks, 1) << "pressed outside";
    Tap({100, 50}, {100, 50}, 7);
    EXPECT_EQ(clicks, 2) << "a finger taps like the mouse";
    button.interactable = false;
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 2);
    // The button's own flag goes back on so that the group alone can be what blocks the next tap.
    button.interactable = true;
    canvas->GetNode().AddComponent<CanvasGroup>().interactable = false;
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 2) << "a group above turns interaction off";
    canvas->GetNode().GetComponent<CanvasGroup>()->interactable = true;
    // Press clicks from code without any pointer event, taking the count from 2 to 3.
    button.Press();
    EXPECT_EQ(clicks, 3);
}

TEST_F(PointerTest, TopMostRaycastTargetTakesThePress) {
    AddButton();
    // The cover fills the whole 200 x 100 screen, so it lies over the button wherever that is
    // tapped. Being half transparent does not let the press through.
    Image& cover = AddImage("Cover", Color{0, 0, 0, 0.5f}, {0, 0}, {200, 100});
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 0) << "the cover is drawn later and catches the press";
    cover.raycastTarget = false;
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 1);
    // Made a target again, so the next tap can get through only because of the group's
    // blocksRaycasts.
    cover.raycastTarget = true;
    cover.GetNode().AddComponent<CanvasGroup>().blocksRaycasts = false;
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, ClickOnAChildGraphicReachesTheButtonAbove) {
    Button& button = AddButton();
    // The 10 x 10 icon sits over the button's centre and takes the hit itself. The click counts
    // only if it is passed up to the Button on the parent node.
    AddImage("Icon", Color::White(), {0, 0}, {10, 10}, &button.GetNode());
    Tap({100, 50}, {100, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, ToggleFlipsAndReports) {
    Image& image = AddImage("Toggle", Color::White(), {0, 0}, {30, 30});
    Toggle& toggle = image.GetNode().AddComponent<Toggle>();
    std::vector<bool> reported;
    toggle.onValueChanged.AddListener([&](bool value) { reported.push_back(value); });
    Tap({100, 50}, {100, 50});
    Tap({100, 50}, {100, 50});
    // Two taps have left the toggle off again. This turns it on without calling listeners, so the
    // list still holds just the two taps while isOn is true.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle.isOn);
}

TEST_F(PointerTest, SliderFollowsThePointerAndClamps) {
    Image& track = AddImage("Slider", Color::White(), {0, 0}, {100, 20});  // x 50..150
    Slider& slider = track.GetNode().AddComponent<Slider>();
    // The fill starts with both x anchors at 0 and stretches over the full height. The slider
    // shows its value by moving anchorMax.x, so a value of 0.25 fills a quarter of the track.
    RectTransform& fill = AddRect("Fill", {0, 0}, {0, 0}, &track.GetNode(), {0, 0}, {0, 1});
    slider.fillRect = &fill;
    std::vector<float> reported;
    slider.onValueChanged.AddListener([&](float value) { reported.push_back(value); });
    Input::BeginFrame();
    // The track starts at x 50 and is 100 wide: (75 - 50) / 100 = 0.25.
    Input::InjectPointer(Input::MousePointerId, PointerAction::Down, {75, 50});
    EventSystem::Process(*world);
    EXPECT_NEAR(slider.value, 0.25f, 1e-4f);
    EXPECT_NEAR(fill.anchorMax.x, 0.25f, 1e-4f);
    Input::BeginFrame();
    // The pointer is still held from the frame before, so this is a drag. (400 - 50) / 100 = 3.5
    // is far past the end and is held at 1.
    Input::InjectPointer(Input::MousePointerId, PointerAction::Move, {400, 50});
    EventSystem::Process(*world);
    EXPECT_FLOAT_EQ(slider.value, 1.0f) << "dragging past the end clamps";
    // The drag has to end before the settings change, or the tap below would start with the
    // pointer still down.
    Input::BeginFrame();
    Input::InjectPointer(Input::MousePointerId, PointerAction::Up, {400, 50});
    EventSystem::Process(*world);
    slider.wholeNumbers = true;
    slider.maxValue = 10;
    slider.direction = SliderDirection::RightToLeft;
    // x 126 is 0.76 along the track from the left, so 0.24 from the right; times 10 gives 2.4,
    // which rounds to 2.
    Tap({126, 50}, {126, 50});
    EXPECT_FLOAT_EQ(slider.value, 2.0f) << "76% from the left is 24% from the right, rounded";
    // The reports are 0.25, 1 and 2. Releasing the pointer and writing the settings add none.
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(UiFixture, EscapeAndBackKeysCountAsBack) {
    int backs = 0;
    const auto token = Input::OnBack().Subscribe([&] { ++backs; });
    // SDLK_AC_BACK is the key SDL sends for the Android back button; it must act just like Escape.
    for (KeyCode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Input::BeginFrame();
        Input::InjectKey(key, true);
        EXPECT_TRUE(Input::BackPressed());
        EventSystem::Process(*world);
        // The release gets a frame of its own, to show that BackPressed holds for the frame of the
        // press and not for the release.
        Input::BeginFrame();
        Input::InjectKey(key, false);
        EXPECT_FALSE(Input::BackPressed());
        EXPECT_TRUE(Input::GetKeyUp(key));
    }
    // The callback refers to a local counter while Input outlives the test, so it must be removed
    // before the test returns.
    Input::OnBack().Unsubscribe(token);
    EXPECT_EQ(backs, 2);
}

TEST_F(UiFixture, SdlEventsBecomeScreenPointersKeysAndQuit) {
    // The screen is 200 x 100; SDL counts y down from the top, the UI up from the bottom.
    Input::BeginFrame();
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window: 0.25 * 200 = 50 across, and 0.1 * 100
    // = 10 down from the top, which is 90 up from the bottom.
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.1f;
    Input::ProcessSdlEvent(finger);
    SDL_Event synthesized{};
    synthesized.type = SDL_MOUSEBUTTONDOWN;
    // SDL also sends a mouse event for a touch and marks it with this id. Taking both would make
    // one finger press twice.
    synthesized.button.which = SDL_TOUCH_MOUSEID;
    synthesized.button.button = SDL_BUTTON_LEFT;
    Input::ProcessSdlEvent(synthesized);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Input::ProcessSdlEvent(key);
    key.key.repeat = 1;
    Input::ProcessSdlEvent(key);
    ASSERT_EQ(Input::PointerEvents().size(), 1u) << "mouse events made up from touches are dropped";
    EXPECT_EQ(Input::PointerEvents()[0].pointerId, 3);
    EXPECT_EQ(Input::PointerEvents()[0].action, PointerAction::Down);
    EXPECT_EQ(Input::PointerEvents()[0].position, glm::vec2(50, 90));
    EXPECT_TRUE(Input::BackPressed());
    EXPECT_FALSE(loop->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Input::ProcessSdlEvent(quit);
    EXPECT_TRUE(loop->QuitRequested());
}

class LayoutTest : public UiFixture {
protected:
    // Corner 1 is the top left; the conversion to vec2 drops z.
    glm::vec2 TopLeft(const RectTransform& rect) {
        const auto corners = rect.GetWorldCorners();
        return glm::vec2(corners[1]);
    }
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    RectTransform& panel = AddRect("Panel", {0, 0}, {100, 100}, nullptr, {0, 0}, {0, 0}, {0, 0});
    auto& group = panel.GetNode().AddComponent<VerticalLayoutGroup>();
    group.padding = {5, 5, 10, 0};  // left, right, top, bottom
    group.spacing = 4;
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    RectTransform& a = AddRect("A", {0, 0}, {20, 20}, &panel.GetNode());
    RectTransform& b = AddRect("B", {0, 0}, {20, 30}, &panel.GetNode());
    RectTransform& hidden = AddRect("Hidden", {0, 0}, {20, 30}, &panel.GetNode());
    // An inactive child takes neither a slot nor spacing. Counted in, it would push C down by 30 +
    // 4.
    hidden.GetNode().SetActive(false);
    RectTransform& c = AddRect("C", {0, 0}, {20, 10}, &panel.GetNode());
    ApplyLayoutGroups(panel.GetNode());
    // Panel spans y 0..100: the first child's top is at 100 - 10.
    EXPECT_EQ(TopLeft(a), glm::vec2(5, 90));
    // Each top is the previous top less that child's height and the spacing: 90 - 20 - 4 = 66,
    // then 66 - 30 - 4 = 32.
    EXPECT_EQ(TopLeft(b), glm::vec2(5, 66));
    EXPECT_EQ(TopLeft(c), glm::vec2(5, 32));
    // 100 wide less 5 of padding on either side.
    EXPECT_FLOAT_EQ(b.Size().x, 90) << "width controlled and expanded";
    EXPECT_FLOAT_EQ(b.Size().y, 30) << "height left alone";
    // Axis 1 is the vertical one. The sum is top padding, A, spacing, B, spacing, C, or 78 in all.
    EXPECT_FLOAT_EQ(group.PreferredSize(1), 10 + 20 + 4 + 30 + 4 + 10);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareWidthAndAligns) {
    RectTransform& panel = AddRect("Panel", {0, 0}, {100, 40}, nullptr, {0, 0}, {0, 0}, {0, 0});
    auto& group = panel.GetNode().AddComponent<HorizontalLayoutGroup>();
    group.spacing = 10;
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    group.childControlHeight = true;
    group.childForceExpandHeight = true;
    RectTransform& a = AddRect("A", {0, 0}, {20, 20}, &panel.GetNode());
    auto& element = a.GetNode().AddComponent<LayoutElement>();
    // Takes precedence over the rect's own width of 20 when the group asks what the child prefers.
    element.preferredWidth = 30;
    RectTransform& b = AddRect("B", {0, 0}, {20, 20}, &panel.GetNode());
    b.GetNode().AddComponent<LayoutElement>().preferredWidth = 20;
    ApplyLayoutGroups(panel.GetNode());
    // 90 usable: preferred 30 and 20, the spare 40 split evenly.
    EXPECT_FLOAT_EQ(a.Size().x, 50);
    EXPECT_FLOAT_EQ(b.Size().x, 40);
    EXPECT_FLOAT_EQ(b.Size().y, 40);
    // A ends at 50 and the spacing adds 10, so B starts at 60. Both fill the height, which puts
    // the top at 40.
    EXPECT_EQ(TopLeft(b), glm::vec2(60, 40));
    group.childForceExpandWidth = false;
    group.childAlignment = TextAnchor::MiddleRight;
    ApplyLayoutGroups(panel.GetNode());
    // Without expansion the row is 30 + 10 + 20 = 60 wide. Aligned right it starts at 40, and B
    // follows at 40 + 30 + 10 = 80.
    EXPECT_FLOAT_EQ(a.Size().x, 30);
    EXPECT_EQ(TopLeft(b), glm::vec2(80, 40)) << "right-aligned: 100 - 20";
}

TEST_F(LayoutTest, GridFillsRowsAndFitterSizesToContent) {
    RectTransform& panel = AddRect("Grid", {0, 0}, {100, 10}, nullptr, {0, 0}, {0, 0}, {0, 1});
    auto& grid = panel.GetNode().AddComponent<GridLayoutGroup>();
    grid.cellSize = {20, 10};
    grid.spacing = {5, 2};
    grid.constraint = GridConstraint::FixedColumnCount;
    grid.constraintCount = 3;
    // Replaces the panel's starting height of 10 with the height the grid prefers.
    auto& fitter = panel.GetNode().AddComponent<ContentSizeFitter>();
    fitter.verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    // The cells start at 1 x 1 to show that the grid imposes its cell size.
    for (int index = 0; index < 7; ++index) cells.push_back(&AddRect("Cell", {0, 0}, {1, 1}, &panel.GetNode()));
    ApplyLayoutGroups(panel.GetNode());
    // Seven cells in three columns make rows of 3, 3 and 1, with two gaps between them.
    EXPECT_FLOAT_EQ(panel.Size().y, 3 * 10 + 2 * 2) << "three rows";
    // Pivot at the top: the grid hangs down from y 0.
    EXPECT_EQ(TopLeft(*cells[0]), glm::vec2(0, 0));
    // A column is 20 + 5 wide, so the third starts at 50. A row is 10 + 2 high, so the next ones
    // start at -12 and -24.
    EXPECT_EQ(TopLeft(*cells[2]), glm::vec2(50, 0));
    EXPECT_EQ(TopLeft(*cells[3]), glm::vec2(0, -12));
    EXPECT_EQ(TopLeft(*cells[6]), glm::vec2(0, -24));
    EXPECT_EQ(cells[6]->Size(), glm::vec2(20, 10));
    grid.constraint = GridConstraint::Flexible;
    EXPECT_EQ(grid.ColumnCount(7), 4) << "(100 + 5) / 25 columns fit";
    // (19 + 5) / 25 is below 1 and would round down to no columns at all.
    panel.sizeDelta.x = 19;
    EXPECT_EQ(grid.ColumnCount(7), 1) << "never fewer than one column";
}

}  // namespace

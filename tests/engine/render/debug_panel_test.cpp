// The debug panel over a headless display: it lists the registered options, a click on a toggle
// flips it, typing into a number field reaches the field and not the game (Escape there does not go
// back), values a number option does not take are refused, and closed or not allowed it does nothing.
#include <cmath>
#include <limits>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/debug_option_registry.h"
#include "engine/render/debug_panel.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"

namespace Engine {
namespace {

class DebugPanelTest : public testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        DebugOption toggle;
        toggle.name = "ShowThing";
        toggle.category = "Debug";
        toggle.kind = DebugOption::Kind::Toggle;
        toggle.readToggle = [this] { return thing; };
        toggle.writeToggle = [this](bool value) { thing = value; };
        DebugOption number;
        number.name = "Tolerance";
        number.category = "Color Adjustments";
        number.kind = DebugOption::Kind::Number;
        number.readNumber = [this] { return tolerance; };
        number.writeNumber = [this](float value) { tolerance = value; };
        DebugOption button;
        button.name = "DoIt";
        button.category = "Debug";
        button.press = [this] { ++presses; };
        DebugOptionRegistry::Register("test", {toggle, number, button});
    }
    void TearDown() override {
        DebugOptionRegistry::Unregister("test");
        Input::Reset();
    }

    // Events go in as SDL events, which the frame's input hook reads, as a real window's would.
    void Step() { world.Step(1.0 / 60.0); }
    static void PushMouse(Uint32 type, glm::vec2 screen) {
        SDL_Event event{};
        event.type = type;
        const int x = static_cast<int>(screen.x);
        const int y = static_cast<int>(480.0f - screen.y);
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }
    static void PushKey(SDL_Keycode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    // A press and a release on an option (its left end: a number's text field), a frame each.
    void Click(const std::string& option) {
        const auto rect = panel.ItemRect(option);
        ASSERT_TRUE(rect) << option << " not shown";
        const glm::vec2 at{rect->x + 10.0f, rect->Center().y};
        PushMouse(SDL_MOUSEMOTION, at);
        Step();
        PushMouse(SDL_MOUSEBUTTONDOWN, at);
        Step();
        PushMouse(SDL_MOUSEBUTTONUP, at);
        Step();
    }
    void Press(SDL_Keycode key) {
        PushKey(key, true);
        Step();
        PushKey(key, false);
        Step();
    }

    World world;
    std::unique_ptr<Display> display = Display::Open({.headless = true, .width = 640, .height = 480, .title = "test"});
    RenderLoop loop{world, *display};
    DebugPanel panel{loop};
    bool thing = false;
    float tolerance = 2.0f;
    int presses = 0;
};

TEST_F(DebugPanelTest, ClicksOnTheListedOptionsReachThem) {
    ASSERT_TRUE(panel.Open());
    Step();
    Click("ShowThing");
    EXPECT_TRUE(thing);
    Click("DoIt");
    EXPECT_EQ(presses, 1);
    // The click went to the panel, not to what lies under it.
    EXPECT_TRUE(panel.TookPointer());
}

TEST_F(DebugPanelTest, KeysTypedIntoAFieldNeverReachTheGame) {
    int backs = 0;
    ScopedSubscription<> back(Input::OnBack(), [&] { ++backs; });
    ASSERT_TRUE(panel.Open());
    Step();
    Click("Tolerance");
    ASSERT_TRUE(panel.TookKeys());
    Press(SDLK_ESCAPE);
    EXPECT_EQ(backs, 0);
    // Closed, Escape goes back again.
    panel.Close();
    Press(SDLK_ESCAPE);
    EXPECT_EQ(backs, 1);
}

TEST_F(DebugPanelTest, TheGraveKeyTogglesOnlyWhereThePanelIsAllowed) {
    Press(SDLK_BACKQUOTE);
    EXPECT_TRUE(panel.IsOpen());
    Press(SDLK_BACKQUOTE);
    EXPECT_FALSE(panel.IsOpen());
    // Closed, nothing of it is drawn or measured.
    Step();
    EXPECT_FALSE(panel.ItemRect("ShowThing"));
    panel.SetAllowed(false);
    EXPECT_FALSE(panel.Open());
    Press(SDLK_BACKQUOTE);
    EXPECT_FALSE(panel.IsOpen());
}

TEST(DebugOptionRegistry, NumbersTakeOnlyFiniteValuesInTheirRange) {
    float value = 2.0f;
    DebugOption number;
    number.name = "Red";
    number.category = "Color Adjustments";
    number.kind = DebugOption::Kind::Number;
    number.readNumber = [&] { return value; };
    number.writeNumber = [&](float next) { value = next; };
    DebugOptionRegistry::Register("numbers", {number});
    for (const float refused : {-0.05f, 10.05f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(DebugOptionRegistry::SetNumber("Red", refused));
        EXPECT_EQ(value, 2.0f);
    }
    EXPECT_TRUE(DebugOptionRegistry::SetNumber("Red", 3.0f));
    EXPECT_EQ(value, 3.0f);
    EXPECT_FALSE(DebugOptionRegistry::SetToggle("Red", true));
    EXPECT_FALSE(DebugOptionRegistry::Press("NoSuchOption"));
    DebugOptionRegistry::Unregister("numbers");
}

}  // namespace
}  // namespace Engine

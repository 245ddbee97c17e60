#include "ui/widgets/dev_aids.h"

#include <gtest/gtest.h>

#include "core/application_information.h"
#include "engine/node.h"
#include "engine/render/debug_panel.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"

namespace Kinetra::Utility {
namespace {

// The real panel of a headless game: the configuration decides whether it may open, and closes it in
// a build that is not the development one.
TEST(DebugConsoleConfiguration, AllowsThePanelOnlyForTheDevelopmentIdentifier) {
    struct Case {
        const char* name;
        bool developmentBuild;  // the configured identifier is this build's
        bool opens;
    };
    const Case cases[] = {
        {"this build is the development build", true, true},
        {"another identifier", false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Engine::World world;
        auto display = Engine::Display::Open({.headless = true, .width = 640, .height = 360, .title = "test"});
        Engine::RenderLoop loop(world, *display);
        Engine::DebugPanel panel(loop);
        ASSERT_TRUE(panel.Open());
        auto& configuration = world.CreateNode("Debug").AddComponent<DebugConsoleConfiguration>();
        configuration.developmentIdentifier = row.developmentBuild ? std::string(Core::ApplicationInformation::Identifier()) : "org.example.other";
        world.Step(1.0 / 60.0);
        configuration.SetEnabled(false);
        configuration.SetEnabled(true);
        EXPECT_EQ(panel.IsOpen(), row.opens);
        EXPECT_EQ(panel.Open(), row.opens);
    }
    // Each environment is told apart by its identifier; the shipped configuration names the development one.
    const bool devBuild = Core::ApplicationInformation::Environment() == Core::ApplicationEnv::Dev;
    Engine::World world;
    const auto& shipped = world.CreateNode("Shipped").AddComponent<DebugConsoleConfiguration>();
    EXPECT_EQ(shipped.AllowsPanelFor(Core::ApplicationInformation::Identifier()), devBuild);
}

}  // namespace
}  // namespace Kinetra::Utility

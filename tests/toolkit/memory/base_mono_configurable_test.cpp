// Configurables apply the record set in the scene at the end of their first frame.
#include <gtest/gtest.h>

#include "engine/reflection.h"
#include "engine/world.h"
#include "toolkit/memory/base_mono_configurable.h"

namespace {

// Records each configuration it receives, so a test can check both the value and how often it was
// applied.
struct Panel : Orvo::CommonToolkit::Configuration::BaseMonoConfigurable<int> {
    std::vector<int> applied;
    bool otherStarted = false;
    void Configure(const int& configData) override {
        BaseMonoConfigurable::Configure(configData);
        applied.push_back(configData);
    }
};

// Changes the panel's record from its own start, which shows whether the panel reads the record
// too early.
struct LateStarter : Engine::Component {
    Panel* panel = nullptr;
    void OnStart() override { panel->config = 42; }
};

TEST(ConfigurableTest, ConfiguresOnStartAtTheEndOfTheFirstFrameOnlyWhenAsked) {
    for (const bool configureOnStart : {true, false}) {
        Engine::World world;
        Engine::Node& node = world.CreateNode("Panel");
        // The node stays inactive while it is set up, so nothing starts before the fields have
        // their values.
        node.SetActive(false);
        auto& panel = node.AddComponent<Panel>();
        panel.configureOnStart = configureOnStart;
        panel.config = 5;
        node.AddComponent<LateStarter>().panel = &panel;
        node.SetActive(true);
        world.Step(0.016);
        // A second frame would reveal a record applied more than once.
        world.Step(0.016);
        EXPECT_EQ(panel.applied, configureOnStart ? std::vector<int>{42} : std::vector<int>{})
            << "the record is read after every component has started";
    }
}

}  // namespace

// The lifecycle relay, wired from a scene file.
#include <gtest/gtest.h>

#include "engine/scene_file.h"
#include "engine/world.h"
#include "toolkit/memory/lifecycle_handler.h"
#include "toolkit/memory/memory_components.h"

using Engine::Node;
using Engine::World;

namespace {

// A function-local static is created on first use and outlives each world, so notes written while
// a world is torn down still have somewhere to go. The test has to clear it before it starts.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

struct Note : Engine::Component {
    void Write(std::string text) { Journal().push_back(std::move(text)); }
    template <typename Builder> static void Reflect(Builder& type) { type.Method("Write", &Note::Write); }
};

TEST(LifecycleHandlerTest, RelaysMomentsAndTellsOwnSwitchesFromParents) {
    Orvo::CommonToolkit::MemoryManagement::RegisterMemoryComponents();
    Engine::ComponentRegistry::Instance().Register<Note>("LifecycleNote");
    Journal().clear();
    World world;
    std::string calls;
    // Gives each event one call to Write that passes the event's own name, e.g. "onStart" writes
    // "onStart". The journal then reads as the order in which the events fired.
    for (const char* event : {"onCreate", "onEnable", "onEnableSelf", "onStart", "onDisable", "onDisableSelf", "onDestroy"}) {
        if (!calls.empty()) calls += ",";
        calls += std::string("\"") + event + R"(": [{"target": {"ref": "note"}, "method": "Write", "argument": ")" + event + "\"}]";
    }
    const auto document = nlohmann::json::parse(R"({"objects": [
      { "name": "Note", "id": "note", "components": [ { "type": "LifecycleNote" } ] },
      { "name": "Parent", "children": [ { "name": "Relay", "components": [ { "type": "LifecycleHandler", "fields": {)" +
                                                calls + R"(} } ] } ] } ]})");
    auto roots = Engine::BuildNodes(world, document, "lifecycle.json");
    Node& parent = *roots[1];
    // Both references are taken before the loop below moves the owning pointers out of roots,
    // which empties its entries.
    Node& relay = parent.Child(0);
    for (auto& root : roots) world.AttachRoot(world.ActiveScene(), std::move(root));
    world.Step(0.016);
    // Switching the parent off journals onDisable without onDisableSelf, while switching it on
    // gives both enable events. The relay's own switch gives both disable events, and as it is
    // then already off, destroying it adds onDestroy alone.
    parent.SetActive(false);
    parent.SetActive(true);
    relay.SetActive(false);
    world.DestroyImmediate(parent);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"onCreate", "onEnable", "onEnableSelf", "onStart", "onDisable",
                                                   "onEnable", "onEnableSelf", "onDisable", "onDisableSelf", "onDestroy"}));
}

}  // namespace

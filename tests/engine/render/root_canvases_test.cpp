// The root-canvas list is cached between hierarchy changes: every change that makes a canvas a root
// or not, visible or not, must reach it, and sorting orders are read afresh on each call.
#include "engine/render/root_canvases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/world.h"

namespace {

using Engine::Canvas;

// Asks RootCanvases afresh on each call and copies out the node names in the order given, so a
// test compares both membership and drawing order.
std::vector<std::string> Names(Engine::World& world) {
    std::vector<std::string> names;
    for (const Canvas* canvas : Engine::RootCanvases(world)) names.push_back(canvas->GetNode().Name());
    return names;
}

TEST(RootCanvases, FollowEveryChangeOfTheHierarchyAndOfSortingOrder) {
    Engine::World world;
    Canvas& first = world.CreateNode("First").AddComponent<Canvas>();
    Canvas& second = world.CreateNode("Second").AddComponent<Canvas>();
    Engine::Node& third = world.CreateNode("Third");
    // Besides checking the start, this first read gives the cache something to go stale. Third has
    // no canvas yet.
    ASSERT_EQ(Names(world), (std::vector<std::string>{"First", "Second"}));

    // The steps build on each other and cannot be reordered: each expected list assumes the
    // changes before it. Third, for example, stays under Second from the fourth step on, so "back
    // on" brings back two names and not three.
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> expected;
    } steps[] = {
        {"a canvas added later joins", [&] { third.AddComponent<Canvas>(); }, {"First", "Second", "Third"}},
        {"a higher sorting order draws later", [&] { first.sortingOrder = 5; }, {"Second", "Third", "First"}},
        {"equal orders keep hierarchy order", [&] { first.sortingOrder = 0; }, {"First", "Second", "Third"}},
        {"a canvas under another is no root", [&] { third.SetParent(&second.GetNode()); }, {"First", "Second"}},
        {"a disabled canvas is left out", [&] { first.SetEnabled(false); }, {"Second"}},
        {"an inactive node is left out", [&] { second.GetNode().SetActive(false); }, {}},
        {"back on", [&] {
             first.SetEnabled(true);
             second.GetNode().SetActive(true);
         }, {"First", "Second"}},
        {"moved out again it is a root", [&] { third.SetParent(nullptr); }, {"First", "Second", "Third"}},
        {"destroyed it is gone", [&] { world.DestroyImmediate(second.GetNode()); }, {"First", "Third"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(Names(world), step.expected);
    }
}

TEST(RootCanvases, ANewWorldIsNeverServedTheLastWorldsList) {
    {
        Engine::World world;
        world.CreateNode("Old").AddComponent<Canvas>();
        // Reading the list here matters: only then is there something cached that could outlive
        // this world.
        ASSERT_EQ(Names(world).size(), 1u);
    }
    // The first world is gone by now, and this one may be placed at the same address, so a cache
    // that knows its world by address alone would answer with "Old".
    Engine::World world;
    // Asked before any canvas is added, because adding one could itself refresh the list and hide
    // the mistake.
    EXPECT_TRUE(Names(world).empty());
    world.CreateNode("New").AddComponent<Canvas>();
    EXPECT_EQ(Names(world), (std::vector<std::string>{"New"}));
}

}  // namespace

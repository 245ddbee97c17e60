// Binders: direct binds, providers followed under binding ids, bindings set in the scene.
#include <gtest/gtest.h>

#include "engine/scene_file.h"
#include "engine/world.h"
#include "memory_test_components.h"

using namespace MemoryTest;
using Engine::Node;
using Engine::World;

namespace {

// Gives each test its own world with one binder in it. Providers are created on nodes of their
// own, and the binder's list of shown values records what was bound and in which order.
class BinderTest : public testing::Test {
protected:
    void SetUp() override { RegisterMemoryTestComponents(); }

    IntProvider& Provider(const char* name, int value) {
        auto& provider = world.CreateNode(name).AddComponent<IntProvider>();
        provider.value = value;
        return provider;
    }
    World world;
    // Declared after the world because its initializer creates a node there; members are
    // initialized in order of declaration.
    NumberBinder& binder = world.CreateNode("Binder").AddComponent<NumberBinder>();
};

// Binds pointers so that a null object can be tried, which a binder of plain integers cannot
// express.
struct PointerBinder : Binding::BaseMonoBinder<const int*> {
    const int* GetBoundObject(const std::optional<std::string>&) const override { return nullptr; }
};

TEST_F(BinderTest, BindingNothingFailsAndRaisesNothing) {
    auto& pointers = world.CreateNode("Pointers").AddComponent<PointerBinder>();
    int raised = 0;
    pointers.AddBoundObjectUpdatedHandler([&](const int* const&) { ++raised; });
    // The cast selects the overload for a bound object, since a bare nullptr has no pointer type
    // of its own.
    EXPECT_FALSE(pointers.Bind(static_cast<const int*>(nullptr), std::nullopt, false));
    EXPECT_EQ(raised, 0);
    const int value = 3;
    EXPECT_TRUE(pointers.Bind(&value, std::string("slot"), false));
    EXPECT_EQ(raised, 1);
}

TEST_F(BinderTest, ABoundProviderIsFollowedUntilReplacedOrReleased) {
    IntProvider& first = Provider("First", 1);
    IntProvider& second = Provider("Second", 2);
    std::vector<int> raised;
    binder.AddBoundObjectUpdatedHandler([&](const int& value) { raised.push_back(value); });

    EXPECT_TRUE(binder.Bind(first, std::string("slot"), false));
    first.Set(10);
    // Reusing the id "slot" drops the first provider, so its change to 11 raises nothing while the
    // second one's change to 20 does.
    EXPECT_TRUE(binder.Bind(second, std::string("slot"), false));
    first.Set(11);
    second.Set(20);
    binder.Release(std::string("slot"));
    second.Set(21);
    EXPECT_EQ(raised, (std::vector<int>{1, 10, 2, 20})) << "only the provider recorded under the id is followed";

    // Binding reads the current value, which is 11 from the change made while nobody followed this
    // provider. After that 12 is followed, 99 replaces the provider, and 13 is not shown.
    binder.Bind(first, std::nullopt, false);
    first.Set(12);
    binder.Bind(99, std::nullopt, false);
    first.Set(13);
    EXPECT_EQ(binder.shown, (std::vector<int>{1, 10, 2, 20, 11, 12, 99}))
        << "binding another object to the default stops following its provider";
}

TEST_F(BinderTest, UpdatesRebindWithTheValueReadFromTheProvider) {
    IntProvider& provider = Provider("P", 5);
    binder.Bind(provider, std::string("a"), false);
    binder.Bind(provider, std::string("b"), false);
    // Forgets the values shown by the two binds, so only the update below is counted.
    binder.shown.clear();
    provider.value = 8;
    // Raises the update with -1 while the provider holds 8, so the result shows which of the two
    // is used. Two subscriptions times two ids give four entries of 8.
    provider.ValueUpdated(-1);
    EXPECT_EQ(binder.shown, (std::vector<int>{8, 8, 8, 8}))
        << "both subscriptions rebind both ids that follow it, with the provider's own value";
}

TEST_F(BinderTest, SceneSourcesAreBoundBeforeTheFirstFrameAndADestroyedBinderIsLeftAlone) {
    // The followed entry refers to the provider by its id "score", not by the node's name "Score".
    // The fixed entry holds a plain value and needs no provider.
    const auto document = nlohmann::json::parse(R"({"objects": [
      { "name": "Score", "id": "score", "components": [ { "type": "IntProvider", "fields": { "value": 4 } } ] },
      { "name": "View", "components": [ { "type": "NumberBinder", "fields": { "sources": { "entries": [
          { "key": "fixed", "source": 6 },
          { "key": "followed", "source": { "provider": { "monoProvider": { "ref": "score" } } } } ] } } } ] } ]})");
    auto roots = Engine::BuildNodes(world, document, "binder.json");
    auto* provider = roots[0]->GetComponent<IntProvider>();
    auto* view = roots[1]->GetComponent<NumberBinder>();
    // Pointers and this reference are taken now because the loop below moves the nodes out of the
    // list and into the world.
    Node& viewNode = *roots[1];
    for (auto& root : roots) world.AttachRoot(world.ActiveScene(), std::move(root));
    world.Step(0.016);
    EXPECT_EQ(view->shown, (std::vector<int>{6, 4}));
    provider->Set(9);
    EXPECT_EQ(view->shown.back(), 9);

    world.DestroyImmediate(viewNode);
    provider->Set(10);
    // The destroyed binder must have removed its handler; otherwise the change to 10 would call
    // into an object that no longer exists.
    EXPECT_EQ(provider->OnValueUpdated.HandlerCount(), 0u);
}

}  // namespace

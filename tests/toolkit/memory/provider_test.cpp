// Providers, provider references and source references.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/scene_file.h"
#include "engine/world.h"
#include "memory_test_components.h"

using namespace MemoryTest;
using Engine::Node;
using Engine::Scene;
using Engine::World;

namespace {

class ProviderTest : public testing::Test {
protected:
    void SetUp() override { RegisterMemoryTestComponents(); }

    // Switches the node off while adding, so that the id and the value are set before the provider
    // wakes, then restores the node's own switch. A node that was inactive stays inactive.
    IntProvider& AddProvider(Node& node, const std::string& id, int value) {
        const bool wasActive = node.ActiveSelf();
        node.SetActive(false);
        auto& provider = node.AddComponent<IntProvider>();
        provider.id.name = id;
        provider.value = value;
        node.SetActive(wasActive);
        return provider;
    }
    World world;
};

TEST_F(ProviderTest, FindProviderTakesTheLastMatchInSceneOrderThenThePersistentScene) {
    struct Placement {
        int scene;  // 0: first loaded scene, 1: second loaded scene, 2: persistent scene
        bool nested;  // under the previous placement's root
        bool active;
        int value;
    };
    struct Case {
        const char* what;
        std::vector<Placement> placements;
        int expected;
    };
    // Placements are listed in creation order, which differs from scene order on purpose. In the
    // first case the second scene's provider is created first and still wins with 2, so the
    // scene's position counts and not the age of the provider.
    const Case cases[] = {
        {"a later scene wins", {{1, false, true, 2}, {0, false, true, 1}}, 2},
        {"the persistent scene comes last", {{2, false, true, 3}, {1, false, true, 2}}, 3},
        {"a child comes after its root", {{0, false, true, 4}, {0, true, true, 5}}, 5},
        {"inactive providers count", {{0, false, true, 1}, {1, false, false, 9}}, 9},
    };
    for (const Case& testCase : cases) {
        // A world for each case, so that providers from an earlier case cannot match "Shared".
        World caseWorld;
        Scene* scenes[] = {&caseWorld.ActiveScene(), &caseWorld.CreateScene("Second"), &caseWorld.PersistentScene()};
        Node* root = nullptr;
        for (const Placement& placement : testCase.placements) {
            // The root is kept between placements, because a nested one hangs under the last root
            // that was created.
            if (!placement.nested) root = &caseWorld.CreateNode("Root", *scenes[placement.scene]);
            Node& holder = placement.nested ? caseWorld.CreateNode("Child", root) : *root;
            AddProvider(holder, "Shared", placement.value);
            // A second provider on the same node with another id. Its -1 would show up if the
            // search ignored ids or looked only at the last provider of a node.
            AddProvider(holder, "Other", -1);
            holder.SetActive(placement.active);
        }
        ProviderReference<int> reference("Shared");
        ASSERT_TRUE(reference.HasValue()) << testCase.what;
        EXPECT_EQ(reference.Get(), testCase.expected) << testCase.what;
    }
}

TEST_F(ProviderTest, ReferencePrefersLiveLinkThenCacheAndSearchesAgainWhenTheyAreGone) {
    IntProvider& linked = AddProvider(world.CreateNode("Linked"), "Linked", 1);
    IntProvider& byId = AddProvider(world.CreateNode("ById"), "Score", 2);
    ProviderReference<int> reference("Score");
    // The linked provider has a different id from the one the reference asks for, so a result of 1
    // can only come through the link.
    reference.monoProvider = &linked;
    EXPECT_EQ(reference.Get(), 1);
    world.DestroyImmediate(linked.GetNode());
    EXPECT_EQ(reference.Get(), 2) << "a destroyed link counts as absent";

    // The replacement has the same id and comes later in the scene, so a new search would pick it.
    // Still getting the older provider shows that no search took place.
    IntProvider& replacement = AddProvider(world.CreateNode("Replacement"), "Score", 3);
    EXPECT_EQ(reference.Provider(), &byId) << "the found provider is cached";
    world.DestroyImmediate(byId.GetNode());
    EXPECT_EQ(reference.Provider(), &replacement) << "a destroyed cached provider is searched for again";

    ProviderReference<int> unmatched("Nobody");
    EXPECT_FALSE(unmatched.HasValue());
    EXPECT_FALSE(ProviderReference<int>().HasValue()) << "an empty id finds nothing";
}

TEST_F(ProviderTest, SourceReferenceFallsBackToItsValueAndCanBeMadeFixed) {
    SourceReference<int> unresolved(42);
    unresolved.provider.id = "Missing";
    EXPECT_EQ(unresolved.Get(), 42);

    // The failed lookup above must not be remembered, or this provider would stay unseen.
    AddProvider(world.CreateNode("P"), "Missing", 5);
    EXPECT_EQ(unresolved.Get(), 5) << "an id that matches later resolves then";
    unresolved.SetAbsoluteValue(8);
    EXPECT_EQ(unresolved.Get(), 8) << "an absolute value ignores the provider from then on";
    EXPECT_EQ(unresolved.Provider(), nullptr);

    // This provider has an empty id, which a search does not match, so the value 6 has to come
    // from the pointer given to the constructor.
    IntProvider& direct = AddProvider(world.CreateNode("Q"), "", 6);
    SourceReference<int> constructed(&direct, 1);
    EXPECT_EQ(constructed.Get(), 6);
}

TEST_F(ProviderTest, ValueUpdatedRunsCodeHandlersThenSceneCalls) {
    // The scene call has no "argument", so Receive gets the raised value itself.
    const auto document = nlohmann::json::parse(R"({"objects": [
      { "name": "Source", "components": [ { "type": "IntProvider", "fields": {
          "onValueUpdated": [ { "target": { "ref": "sink" }, "method": "Receive" } ] } } ] },
      { "name": "Sink", "id": "sink", "components": [ { "type": "Consumer" } ] } ]})");
    auto roots = Engine::BuildNodes(world, document, "provider.json");
    auto* provider = roots[0]->GetComponent<IntProvider>();
    auto* consumer = roots[1]->GetComponent<Consumer>();
    for (auto& root : roots) world.AttachRoot(world.ActiveScene(), std::move(root));

    std::vector<std::string> order;
    // Records what the consumer holds at the moment the handler runs. A 0 there means the scene's
    // call has not run yet; the other order would give "code 4 sink 4".
    provider->AddValueUpdatedHandler([&](IProvider<int>& from, const int& value) {
        EXPECT_EQ(&from, provider);
        order.push_back("code " + std::to_string(value) + " sink " + std::to_string(consumer->received));
    });
    provider->Set(4);
    EXPECT_EQ(consumer->received, 4);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "code 4 sink 0") << "code handlers run before the scene's calls";
}

TEST_F(ProviderTest, HandlersMayBeAddedAndRemovedFromOtherThreadsWhileValuesAreRaised) {
    IntProvider& provider = AddProvider(world.CreateNode("P"), "P", 0);
    // Atomic because the permanent handler runs on the raising thread and, at the end, on the
    // test's own thread.
    std::atomic<int> calls{0};
    const auto permanent = provider.AddValueUpdatedHandler([&](IProvider<int>&, const int&) { calls.fetch_add(1); });
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    // Four workers make 500 add and remove pairs each, 2000 in all, while the raiser walks the
    // same handler list.
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back([&] {
            for (int round = 0; round < 500; ++round) {
                const auto token = provider.AddValueUpdatedHandler([](IProvider<int>&, const int&) {});
                provider.RemoveValueUpdatedHandler(token);
            }
        });
    std::thread raiser([&] {
        int raised = 0;
        // Ends when the workers are done or after 2000 raises, whichever comes first, so the
        // raiser's run is bounded even if the workers are slow.
        while (!done.load()) {
            provider.ValueUpdated(++raised);
            if (raised >= 2000) break;
        }
    });
    for (auto& worker : workers) worker.join();
    // Set only after every worker has joined, so raising can overlap their whole run. The counts
    // below are read after the raiser has joined too, when nothing else touches the provider.
    done = true;
    raiser.join();
    EXPECT_EQ(provider.OnValueUpdated.HandlerCount(), 1u) << "every temporary handler is gone";
    const int before = calls.load();
    // The permanent handler must have survived all the changes around it and must run exactly once
    // for one raise.
    provider.ValueUpdated(1);
    EXPECT_EQ(calls.load(), before + 1);
    provider.RemoveValueUpdatedHandler(permanent);
}

}  // namespace

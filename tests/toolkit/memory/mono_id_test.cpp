// Ids built from the hierarchy, the component cache and component references.
#include <gtest/gtest.h>

#include "engine/scene_file.h"
#include "engine/world.h"
#include "memory_test_components.h"
#include "toolkit/memory/component_cache.h"

using namespace MemoryTest;
using Engine::Node;
using Engine::World;

namespace {

// The component cache is static and would carry entries from one test to the next, so it is
// cleared on both sides. TearDown runs before the world member is destroyed, so components that go
// down with the world meet an already empty cache.
class IdentityTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterMemoryTestComponents();
        ComponentCache::Clear();
    }
    void TearDown() override { ComponentCache::Clear(); }
    World world;
};

TEST_F(IdentityTest, MonoIdPrefixesAsManyAncestorsAsAskedAndNoMoreThanThereAre) {
    struct Case {
        const char* name;
        int parentNameCount;
        const char* expected;
    };
    // An empty name falls back to the node's name, and ancestors are put in front, nearest last.
    // With a count of 2, "Score" on Label becomes "Canvas.Panel.Score"; a count of 9 gives the
    // same, because the walk ends at the root.
    const Case cases[] = {
        {"Score", 0, "Score"},
        {"", 0, "Label"},
        {"Score", 1, "Panel.Score"},
        {"Score", 2, "Canvas.Panel.Score"},
        {"", 2, "Canvas.Panel.Label"},
        {"Score", 9, "Canvas.Panel.Score"},
    };
    Node& canvas = world.CreateNode("Canvas");
    Node& panel = world.CreateNode("Panel", &canvas);
    Node& label = world.CreateNode("Label", &panel);
    auto& owner = label.AddComponent<Identified>();
    for (const Case& testCase : cases) {
        // A new MonoId for each case, since an id keeps its built string and later changes to its
        // fields would not show.
        MonoId id;
        id.name = testCase.name;
        id.parentNameCount = testCase.parentNameCount;
        id.AssociatedComponent = &owner;
        EXPECT_EQ(id.Id(), testCase.expected) << testCase.name << " / " << testCase.parentNameCount;
    }
    // Without an associated component there is no hierarchy to walk, so the count of 3 adds
    // nothing and the name stands alone.
    MonoId ownerless;
    ownerless.name = "Plain";
    ownerless.parentNameCount = 3;
    EXPECT_EQ(ownerless.Id(), "Plain");
}

TEST_F(IdentityTest, BuiltIdIsCachedAndOnlyMonoIdSetIdRebuildsIt) {
    Node& panel = world.CreateNode("Panel");
    auto& owner = world.CreateNode("Score", &panel).AddComponent<Identified>();
    // Has to be set before the first Id() call, which builds the string and keeps it. The name is
    // left empty, so the node's name "Score" is used.
    owner.id.parentNameCount = 1;
    EXPECT_EQ(owner.Id(), "Panel.Score");
    panel.SetName("Renamed");
    EXPECT_EQ(owner.Id(), "Panel.Score") << "the id is built once";
    owner.SetId("Other");
    EXPECT_EQ(owner.Id(), "Panel.Score") << "the component's setter stores the name only";
    EXPECT_EQ(owner.id.name, "Other");
    // The rebuild reads the hierarchy again, so it picks up the panel's new name as well as the
    // new id name: "Renamed" and "Other" give "Renamed.Other".
    owner.id.SetId("Other");
    EXPECT_EQ(owner.Id(), "Renamed.Other") << "MonoId's setter rebuilds at once";
}

TEST_F(IdentityTest, CachedComponentsAreFoundByTypeAndIdWhileLive) {
    auto& first = world.CreateNode("A").AddComponent<Identified>();
    Identified* found = nullptr;
    // The id of this component would be "A", from its node, so the miss comes from the cache flag
    // and not from a wrong id.
    EXPECT_FALSE(ComponentCache::TryGetComponent(typeid(Identified), "A", found)) << "cache is off by default";

    // Adds the component while its node is inactive, so that the flag and the name are in place
    // before it wakes. Activating the node then enters it in the cache under "Shared".
    const auto cached = [&](const char* nodeName) -> Identified& {
        Node& node = world.CreateNode(nodeName);
        node.SetActive(false);
        auto& component = node.AddComponent<Identified>();
        component.cache = true;
        component.id.name = "Shared";
        node.SetActive(true);
        return component;
    };
    Identified& older = cached("B");
    Identified& newer = cached("C");
    ASSERT_TRUE(ComponentCache::TryGetComponent(typeid(Identified), "Shared", found));
    EXPECT_EQ(found, &newer) << "a later component with the same id replaces the earlier";

    // The entry under "Shared" now belongs to the newer component. Teardown must therefore remove
    // an entry only if it still points to the component going away; erasing by id alone would lose
    // the newer one.
    world.DestroyImmediate(older.GetNode());
    ASSERT_TRUE(ComponentCache::TryGetComponent(typeid(Identified), "Shared", found))
        << "tearing down the replaced component leaves the newer entry";
    EXPECT_EQ(found, &newer);

    world.DestroyImmediate(newer.GetNode());
    EXPECT_FALSE(ComponentCache::TryGetComponent(typeid(Identified), "Shared", found));
    EXPECT_FALSE(ComponentCache::TryGetComponent(typeid(Identified), "", found));
    EXPECT_FALSE(ComponentCache::TryGetComponent(typeid(IntProvider), "Shared", found)) << "unknown type";
    (void)first;
}

TEST_F(IdentityTest, ParentAndGlobalLookupsKeepEmptyResultsUntilAskedToSearchAgain) {
    Node& root = world.CreateNode("Root");
    auto& child = world.CreateNode("Child", &root).AddComponent<Consumer>();
    Identified* found = nullptr;
    // The last argument asks for a new search. This one finds nothing, and that empty result is
    // stored for the child.
    EXPECT_FALSE(ComponentCache::TryGetParentComponent(typeid(Identified), &child, found, true));
    auto& parentTarget = root.AddComponent<Identified>();
    EXPECT_FALSE(ComponentCache::TryGetParentComponent(typeid(Identified), &child, found, false))
        << "a cached miss is not searched again";
    // Adding a component to the parent does not refresh the stored miss, so callers have to ask
    // for the search when the hierarchy may have changed.
    EXPECT_TRUE(ComponentCache::TryGetParentComponent(typeid(Identified), &child, found, true));
    EXPECT_EQ(found, &parentTarget);
    EXPECT_FALSE(ComponentCache::TryGetParentComponent<Identified>(typeid(Identified), nullptr, found, true));

    // An Identified already sits on the root, yet the lookup fails: the global search goes through
    // providers of the type, not through the components themselves.
    EXPECT_FALSE(ComponentCache::TryGetGlobalComponent(typeid(Identified), found, true));
    Node& holder = world.CreateNode("Holder");
    holder.SetActive(false);
    auto& provider = holder.AddComponent<IdentifiedProvider>();
    provider.provided = &parentTarget;
    EXPECT_FALSE(ComponentCache::TryGetGlobalComponent(typeid(Identified), found, false));
    EXPECT_TRUE(ComponentCache::TryGetGlobalComponent(typeid(Identified), found, true))
        << "inactive providers take part in the search";
    EXPECT_EQ(found, &parentTarget);

    // Clearing drops the parent and global results too, stored misses included, and not just the
    // entries by id.
    ComponentCache::Clear();
    EXPECT_TRUE(ComponentCache::ParentLookup().empty());
    EXPECT_TRUE(ComponentCache::GlobalLookup().empty());
}

TEST_F(IdentityTest, ComponentReferenceTriesLinkThenIdThenParentsThenGlobal) {
    Node& root = world.CreateNode("Root");
    auto& consumer = world.CreateNode("Child", &root).AddComponent<Consumer>();
    EXPECT_EQ(consumer.target.Get(), nullptr);

    Node& cachedNode = world.CreateNode("Cached");
    cachedNode.SetActive(false);
    auto& byId = cachedNode.AddComponent<Identified>();
    byId.cache = true;
    byId.id.name = "Wanted";
    cachedNode.SetActive(true);
    auto& inParent = root.AddComponent<Identified>();

    // The parent now holds a match as well, so getting byId shows which step is tried first.
    consumer.target.id = "Wanted";
    EXPECT_EQ(consumer.target.Get(), &byId) << "the cache by id comes before the parents";
    // The resolved link would be returned before anything else, so both it and the id have to go
    // to reach the parent step. Clearing the cache also drops any parent miss kept from the first
    // Get() above.
    consumer.target.component.Reset();
    consumer.target.id.clear();
    ComponentCache::Clear();
    EXPECT_EQ(consumer.target.Get(), &inParent);
    EXPECT_EQ(consumer.target.Get(), &inParent) << "and stays resolved";

    // The id is still empty here, so once the link is dead the parents are the next step that can
    // match.
    consumer.target.component = &byId;
    world.DestroyImmediate(byId.GetNode());
    EXPECT_EQ(consumer.target.Get(), &inParent) << "a destroyed link resolves again";
}

TEST_F(IdentityTest, IdsAndReferencesLoadFromSceneFiles) {
    // The provider is named "Points" with one parent name, which makes its id "Canvas.Points". The
    // reader's "score" is a bare string that loads as the id to look for, while "bonus" links the
    // provider directly and also carries a fixed value of 3.
    const auto document = nlohmann::json::parse(R"({"objects": [
      { "name": "Canvas", "id": "canvas", "components": [ { "type": "Identified" } ], "children": [
        { "name": "Score", "id": "score",
          "components": [ { "type": "IntProvider", "fields": { "id": { "name": "Points", "parentNameCount": 1 }, "cache": true, "value": 12 } } ] },
        { "name": "Reader",
          "components": [ { "type": "Consumer", "fields": {
              "score": "Canvas.Points",
              "target": { "component": { "ref": "canvas" } },
              "bonus": { "value": 3, "provider": { "monoProvider": { "ref": "score" } } } } } ] } ] }
    ]})");
    auto roots = Engine::BuildNodes(world, document, "identity.json");
    Node& canvas = *roots.front();
    world.AttachRoot(world.ActiveScene(), std::move(roots.front()));
    auto* provider = canvas.Find("Score")->GetComponent<IntProvider>();
    auto* consumer = canvas.Find("Reader")->GetComponent<Consumer>();
    ASSERT_TRUE(provider && consumer);
    EXPECT_EQ(provider->Id(), "Canvas.Points");
    IntProvider* cached = nullptr;
    EXPECT_TRUE(ComponentCache::TryGetComponent(typeid(IntProvider), "Canvas.Points", cached));
    EXPECT_EQ(consumer->score.Get(), 12) << "resolved by id";
    EXPECT_EQ(consumer->bonus.Get(), 12) << "the linked provider wins over the fixed value";
    // Value() returns the fixed value even while a provider is linked, whereas Get() above prefers
    // the provider's 12.
    EXPECT_EQ(consumer->bonus.Value(), 3);
    EXPECT_EQ(consumer->target.Get(), canvas.GetComponent<Identified>()) << "a linked component reference";
}

}  // namespace

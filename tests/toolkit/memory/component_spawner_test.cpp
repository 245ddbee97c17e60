// The component spawner's pool.
#include <gtest/gtest.h>

#include "engine/reflection.h"
#include "engine/world.h"
#include "toolkit/memory/component_spawner.h"

using Engine::Node;
using Engine::World;

namespace {

// The component being pooled. Its label is reflected so that a copy of the template carries the
// value over.
struct Entry : Engine::Component {
    int label = 0;
    template <typename Builder> static void Reflect(Builder& type) { type.Field("label", &Entry::label); }
};

// Names a concrete type for the generic spawner, so it can be registered and added to a node.
struct EntrySpawner : Kinetra::Utility::ComponentSpawner<Entry> {};

// Builds a list whose children are a template entry and a header without an entry, with the
// spawner on the list itself.
class SpawnerTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::ComponentRegistry::Instance().Register<Entry>("SpawnerEntry");
        Engine::ComponentRegistry::Instance().Register<EntrySpawner>("EntrySpawner");
        // Kept inactive until the template is assigned, so the spawner does not wake up with half
        // its set-up.
        list.SetActive(false);
        spawner = &list.AddComponent<EntrySpawner>();
        Node& templateNode = world.CreateNode("Template", &list);
        templateNode.AddComponent<Entry>().label = 7;
        // A child without an Entry, which the pool must leave alone.
        world.CreateNode("Header", &list);
        spawner->spawnTemplate = templateNode.GetComponent<Entry>();
        list.SetActive(true);
    }
    std::vector<std::string> ChildNames() const {
        std::vector<std::string> names;
        // A trailing "-" marks an inactive child, so one comparison covers order and state.
        for (Node* child : list.Children()) names.push_back(child->Name() + (child->ActiveSelf() ? "" : "-"));
        return names;
    }
    World world;
    // Created from the world, so it has to be declared after it.
    Node& list = world.CreateNode("List");
    EntrySpawner* spawner = nullptr;
};

TEST_F(SpawnerTest, OnCreationEveryChildEntryIsReturnedToThePool) {
    // The template was created before the header but now stands last and inactive: pooling an
    // entry moves it to the end.
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Header", "Template-"}));
    EXPECT_EQ(spawner->deadPool.size(), 1u);
}

TEST_F(SpawnerTest, SpawnReusesReturnedEntriesAndPlacesThemWhenAsked) {
    Entry* first = spawner->Spawn(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NodeName(), "Template") << "the pooled template itself comes back first";
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Header", "Template"})) << "-1 leaves the order alone";

    // The pool is empty by now, so a new copy is made and placed at index 0, before the header.
    Entry* second = spawner->Spawn(0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->label, 7) << "a copy of the template";
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Template", "Header", "Template"}));

    spawner->Return(*second);
    spawner->Return(*second);
    // If the second return pooled it again, two later spawns would hand out the same entry.
    EXPECT_EQ(spawner->deadPool.size(), 1u) << "returning twice pools one copy";
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Header", "Template", "Template-"}));
    EXPECT_EQ(spawner->Spawn(-1), second);
    EXPECT_TRUE(second->GetNode().ActiveSelf());
}

TEST_F(SpawnerTest, DestroyedPoolEntriesAreSkippedAndNoTemplateIsReported) {
    Entry* pooled = spawner->Spawn(-1);
    spawner->Return(*pooled);
    // The pool still refers to this entry, so the next spawn meets a reference to something
    // destroyed.
    world.DestroyImmediate(pooled->GetNode());
    Entry* fresh = spawner->Spawn(-1);
    EXPECT_EQ(fresh, nullptr) << "the template was the pooled entry and is gone, so there is nothing to copy";

    // Has to exist before the spawn below, whose message it collects.
    Engine::LogCapture log;
    spawner->spawnTemplate.Reset();
    EXPECT_EQ(spawner->Spawn(-1), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no template"));
}

}  // namespace

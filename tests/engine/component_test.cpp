/*
 * Checks when components are created, enabled, started, updated and torn down, and how nodes
 * handle activity, lookup and reparenting. Recorder components write each of these moments as
 * label:Moment into a journal shared by the process, and the tests compare it with the exact
 * sequence they expect. Activation and creation act at once, while starts, updates and destruction
 * happen inside World::Step, so tests often clear the journal between the two.
 */
#include <gtest/gtest.h>

#include "engine/world.h"
#include "test_components.h"

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Recorder;

namespace {

class LifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        EngineTest::RegisterTestComponents();
        // The journal outlives a single test; entries left by an earlier one would break the exact
        // comparisons.
        Journal().clear();
    }
    Recorder& AddRecorder(Node& node, const std::string& label) {
        auto& recorder = node.AddComponent<Recorder>();
        // On an active node Create and Enable have already been written as recorder: by now. On an
        // inactive node they are still to come and will carry the new label.
        recorder.label = label;  // set after OnCreate; later moments use it
        return recorder;
    }
    World world;
};

TEST_F(LifecycleTest, MomentsRunInOrderAcrossCreationFramesAndTeardown) {
    Node& node = world.CreateNode("A");
    AddRecorder(node, "a");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"recorder:Create", "recorder:Enable"}))
        << "adding to an active node creates and enables at once";
    Journal().clear();

    world.Step(0.016);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate"}));
    Journal().clear();

    node.SetActive(false);
    world.Step(0.016);
    // The step before this one adds nothing to the journal, so Disable is followed directly by
    // Enable, and Start does not come back.
    node.SetActive(true);
    world.Step(0.016);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:Disable", "a:Enable", "a:Update", "a:LateUpdate"}))
        << "start runs once; an inactive node gets no updates";
    Journal().clear();

    world.Destroy(node);
    EXPECT_TRUE(node.IsAlive()) << "destruction waits for the end of the frame";
    world.Step(0.016);
    // The node still takes part in the frame that removes it: it gets both updates first, and then
    // Disable comes before Teardown.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:Update", "a:LateUpdate", "a:Disable", "a:Teardown"}));
}

TEST_F(LifecycleTest, ComponentsCreatedDuringAFrameStartOnTheNextFrame) {
    struct Spawner : Component {
        bool spawned = false;
        void OnUpdate() override {
            // Without this guard a further child would appear in every frame, and the second step
            // would add Create and Enable entries to the journal.
            if (spawned) return;
            spawned = true;
            auto& child = GetWorld().CreateNode("Spawned", &GetNode()).AddComponent<Recorder>();
            child.label = "spawned";
        }
    };
    world.CreateNode("Root").AddComponent<Spawner>();
    world.Step(0.016);
    // The child is created and enabled within the spawner's update, but it gets no Start or update
    // in that frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"recorder:Create", "recorder:Enable"}));
    Journal().clear();
    world.Step(0.016);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"spawned:Start", "spawned:Update", "spawned:LateUpdate"}));
}

TEST_F(LifecycleTest, StartRunsAfterEveryComponentOfTheBatchWasCreated) {
    Node& first = world.CreateNode("First");
    Node& second = world.CreateNode("Second");
    AddRecorder(first, "first");
    AddRecorder(second, "second");
    Journal().clear();
    world.Step(0.016);
    ASSERT_GE(Journal().size(), 2u);
    EXPECT_EQ(Journal()[0], "first:Start");
    // If each component were started and updated in turn, the second entry would be first:Update.
    EXPECT_EQ(Journal()[1], "second:Start");
}

TEST_F(LifecycleTest, InactiveNodesAreNotCreatedUntilActivated) {
    Node& parent = world.CreateNode("Parent");
    parent.SetActive(false);
    Node& child = world.CreateNode("Child", &parent);
    child.AddComponent<Recorder>();
    EXPECT_TRUE(Journal().empty());
    // Activating the parent reaches down to the child, whose recorder is created at this point and
    // not when it was added.
    parent.SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"recorder:Create", "recorder:Enable"}));
    EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
    Node& node = world.CreateNode("Node");
    // Made inactive before the recorder is added, so that both the label and the disabled flag are
    // in place before creation. That is why the journal says r:Create.
    node.SetActive(false);
    auto& recorder = AddRecorder(node, "r");
    recorder.SetEnabled(false);
    node.SetActive(true);
    world.Step(0.016);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r:Create"}));
    Journal().clear();
    // Start was held back while the component was disabled, so the next journal shows Enable and
    // then the first Start.
    recorder.SetEnabled(true);
    world.Step(0.016);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r:Enable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(LifecycleTest, LiveHandlesEmptyOnlyAfterTheTargetIsDestroyed) {
    Node& node = world.CreateNode("Node");
    auto& recorder = node.AddComponent<Recorder>();
    Live<Node> nodeHandle(node);
    Live<Recorder> componentHandle(recorder);
    // The delay is counted in stepped time: after 0.5 s the node is still there, and after 0.5 +
    // 0.6 = 1.1 s the delay of 1 s has passed.
    world.Destroy(node, 1.0);
    world.Step(0.5);
    EXPECT_TRUE(nodeHandle) << "a delayed destruction waits for its delay";
    world.Step(0.6);
    EXPECT_FALSE(nodeHandle);
    EXPECT_FALSE(componentHandle) << "components go with their node";
    EXPECT_TRUE(componentHandle == nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheNode) {
    Node& node = world.CreateNode("Node");
    auto& recorder = AddRecorder(node, "r");
    world.Destroy(recorder);
    // Lookup hides the component from the moment Destroy is called, although its Teardown waits
    // for the step below.
    EXPECT_EQ(node.GetComponent<Recorder>(), nullptr) << "a component being destroyed is no longer found";
    world.Step(0.016);
    EXPECT_EQ(Journal().back(), "r:Teardown");
    EXPECT_TRUE(node.IsAlive());
    EXPECT_TRUE(node.Components().empty());
}

TEST_F(LifecycleTest, HierarchyQueriesFollowHierarchyOrder) {
    Node& root = world.CreateNode("Root");
    Node& a = world.CreateNode("A", &root);
    Node& b = world.CreateNode("B", &root);
    Node& a1 = world.CreateNode("A1", &a);
    // The recorders are added in another order than the tree has, so the results below can only
    // come from walking the tree: Root, A, A1, B.
    AddRecorder(b, "b");
    AddRecorder(a1, "a1");
    AddRecorder(root, "root");
    // A itself has no recorder, but switching it off also makes A1 inactive, so the plain query
    // leaves out a1.
    a.SetActive(false);

    auto labels = [](const std::vector<Recorder*>& found) {
        std::vector<std::string> result;
        for (auto* recorder : found) result.push_back(recorder->label);
        return result;
    };
    EXPECT_EQ(labels(root.GetComponentsInChildren<Recorder>()), (std::vector<std::string>{"root", "b"}));
    EXPECT_EQ(labels(root.GetComponentsInChildren<Recorder>(IncludeInactive::Yes)),
              (std::vector<std::string>{"root", "a1", "b"}));
    EXPECT_EQ(a1.GetComponentInParent<Recorder>()->label, "a1") << "the node itself comes first";
    // The search starts at A, which has no recorder, and goes on to Root.
    EXPECT_EQ(a1.Parent()->GetComponentInParent<Recorder>()->label, "root");
    EXPECT_EQ(root.Find("A/A1"), &a1);
    EXPECT_EQ(root.Find("A/Missing"), nullptr);
    EXPECT_EQ(a1.Path(), "Root/A/A1");

    b.SetSiblingIndex(0);
    EXPECT_EQ(root.Child(0).Name(), "B");
    // Moving B to the front pushes A from index 0 to 1.
    EXPECT_EQ(a.SiblingIndex(), 1);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldTransformAndUpdatesActivity) {
    Node& parent = world.CreateNode("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    Node& child = world.CreateNode("Child");
    child.SetLocalPosition({4, 2, 0});
    // The world position (4, 2, 0) is kept, so the local one is recomputed: (4 - 10) / 2 = -3 and
    // 2 / 2 = 1. The local scale becomes 1 / 2 = 0.5 for the same reason.
    child.SetParent(&parent);
    EXPECT_NEAR(child.Position().x, 4, 1e-5);
    EXPECT_NEAR(child.LocalPosition().x, -3, 1e-5);
    EXPECT_NEAR(child.LocalPosition().y, 1, 1e-5);
    EXPECT_NEAR(child.LossyScale().x, 1, 1e-5) << "world scale is kept too";
    EXPECT_NEAR(child.LocalScale().x, 0.5, 1e-5);

    AddRecorder(child, "child");
    Journal().clear();
    Node& hidden = world.CreateNode("Hidden");
    hidden.SetActive(false);
    // Moving under an inactive parent disables the child at once, without a step.
    child.SetParent(&hidden);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"child:Disable"}));
    // The child now sits below hidden, so this would make the tree a ring; it has to be refused.
    EXPECT_THROW(hidden.SetParent(&child), std::invalid_argument);
}

}  // namespace

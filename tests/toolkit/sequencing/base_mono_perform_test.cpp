// Actions and routines performed by scene components, and the two concrete actions.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/scene_file.h"
#include "engine/world.h"
#include "toolkit/sequencing/enable_node_action.h"
#include "toolkit/sequencing/fade_canvas_group_routine.h"
#include "toolkit/sequencing/routine_runner.h"
#include "toolkit/sequencing/sequencing_components.h"

using namespace Orvo::CommonToolkit::Sequencing;
using Engine::Node;
using Engine::Routine;
using Engine::World;

namespace {

// Shared by the components and the event listeners, so that its order shows how their calls
// interleave. It is global and therefore has to be cleared before each test.
std::vector<std::string> journal;

struct CountingAction : BaseMonoAction {
    void PerformImpl(bool immediate) override {
        // The status is recorded while the work runs, which shows that it was already changed
        // before PerformImpl was called.
        journal.push_back(std::string("impl ") + (immediate ? "immediate" : "normal") + " status " +
                          std::to_string(static_cast<int>(status)));
    }
};

struct TwoFrameRoutine : BaseMonoRoutine {
    Routine PerformRoutineImpl(bool immediate) override {
        journal.push_back("impl start");
        // An immediate run skips both waits, so the body never suspends and goes straight from
        // start to end. A normal run needs two later frames.
        if (!immediate) {
            co_await Engine::Wait::NextFrame();
            co_await Engine::Wait::NextFrame();
        }
        journal.push_back("impl end");
    }
};

// Keeps the alpha in a plain field, so the fade's writes through the AlphaTarget interface can be
// read back directly.
struct RecordingAlpha : AlphaTarget {
    float alpha = 1.0f;
    float Alpha() const override { return alpha; }
    void SetAlpha(float value) override { alpha = value; }
};

class PerformTest : public testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        RegisterSequencingComponents();
        // The scene file below names this type as a string, and the loader can create it only once
        // it is registered under that same name.
        Engine::ComponentRegistry::Instance().Register<RecordingAlpha>("RecordingAlpha");
    }
    // Adds the component to a new node and hooks both events to the journal. The node's name
    // matters too: the log messages contain it.
    template <typename T>
    T& Add(const char* name) {
        T& component = world.CreateNode(name).AddComponent<T>();
        component.onActionStart.AddListener([](bool immediate) { journal.push_back(immediate ? "start immediate" : "start"); });
        component.onActionFinished.AddListener([](bool immediate) { journal.push_back(immediate ? "finish immediate" : "finish"); });
        return component;
    }
    World world;
};

TEST_F(PerformTest, AnActionRunsBetweenItsStartAndFinishEventsAndLogsWhenAsked) {
    auto& action = Add<CountingAction>("Door");
    action.log = true;
    Engine::LogCapture log;
    action.PerformImmediate();
    EXPECT_EQ(journal, (std::vector<std::string>{"start immediate", "impl immediate status 1", "finish immediate"}));
    EXPECT_EQ(action.status, ActionStatus::Finished);
    EXPECT_EQ(log.Texts(Engine::LogLevel::Information), (std::vector<std::string>{"Performing Door", "Finished Performing Door"}));

    journal.clear();
    action.log = false;
    // No world step follows. An action has nothing to wait for, so its routine has run through to
    // the finish event by the time this call returns.
    action.StartPerformRoutine(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "impl normal status 1", "finish"})) << "on its first step";
}

TEST_F(PerformTest, ARoutineFinishesWhenItsWorkHasEndedAndOutlivesItsDisabledNode) {
    auto& routine = Add<TwoFrameRoutine>("Intro");
    routine.Perform();
    EXPECT_EQ(routine.status, ActionStatus::Running);
    routine.GetNode().SetActive(false);
    // Two frames cover the two waits, and the others leave room for the finish event to follow.
    for (int frame = 0; frame < 4; ++frame) world.Step(0.016);
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "impl start", "impl end", "finish"}));
    EXPECT_EQ(routine.status, ActionStatus::Finished);
}

TEST_F(PerformTest, ARoutineWhoseComponentIsDestroyedEndsQuietly) {
    auto& routine = Add<TwoFrameRoutine>("Intro");
    routine.Perform();
    // From here on the routine reference dangles, so the test may look only at the journal. The
    // coroutine body still writes "impl end", but no "finish" appears because that event belonged
    // to the component.
    world.DestroyImmediate(routine.GetNode());
    for (int frame = 0; frame < 4; ++frame) world.Step(0.016);
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "impl start", "impl end"}))
        << "the work runs on the runner, but nothing touches the destroyed component";
}

TEST_F(PerformTest, EnableNodeActionAndFadeWorkFromASceneFile) {
    const auto document = nlohmann::json::parse(R"({"objects": [
      { "name": "Hidden", "id": "hidden", "active": false },
      { "name": "Group", "id": "group", "active": false, "components": [ { "type": "RecordingAlpha" } ] },
      { "name": "Show", "components": [ { "type": "EnableNodeAction", "fields": { "targets": [ { "ref": "hidden" } ] } } ] },
      { "name": "Fade", "components": [ { "type": "FadeCanvasGroupRoutine", "fields": {
          "duration": 0.5, "targets": [ { "ref": "group" } ], "curve": [ {"time": 0, "value": 1}, {"time": 1, "value": 0} ] } } ] } ]})");
    auto roots = Engine::BuildNodes(world, document, "perform.json");
    // The nodes and components are looked up before the loop below moves each root into the world,
    // since the entries of roots are not to be used after that. The indices follow the order of
    // "objects" in the document.
    Node& hidden = *roots[0];
    Node& group = *roots[1];
    auto* show = roots[2]->GetComponent<EnableNodeAction>();
    auto* fade = roots[3]->GetComponent<FadeCanvasGroupRoutine>();
    for (auto& root : roots) world.AttachRoot(world.ActiveScene(), std::move(root));

    show->Perform();
    // The target was saved as inactive and is reached through its "id", so this covers the
    // resolved reference as well as the action.
    EXPECT_TRUE(hidden.ActiveSelf());

    // The curve falls from 1 to 0, so playing forward fades out: the alpha is 1 at the start and 0
    // at the end.
    fade->PlayForward();
    EXPECT_TRUE(group.ActiveSelf()) << "the fade shows its targets first";
    auto* alpha = group.GetComponent<RecordingAlpha>();
    EXPECT_FLOAT_EQ(alpha->alpha, 1.0f);
    // Ten steps of 0.1 make one second, twice the fade's duration of 0.5.
    for (int frame = 0; frame < 10; ++frame) world.Step(0.1);
    EXPECT_FLOAT_EQ(alpha->alpha, 0.0f);
    // Percent gives the value taken from the curve, not the elapsed share: the fade is complete,
    // yet the result is 0.
    EXPECT_FLOAT_EQ(fade->Percent(), 0.0f);
}

}  // namespace

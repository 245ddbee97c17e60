/*
 * Checks the world's frame loop and its scene loading. The scene tests write small JSON files into
 * a temporary assets folder, ask for a load, step the world once and then look at the scenes and
 * at the journal of moments. The other tests cover work posted from threads, the order of the
 * phases within one Step, and scaled against unscaled time. Nothing moves forward between calls to
 * Step, so each test decides exactly when a frame happens.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/paths.h"
#include "engine/log.h"
#include "engine/world.h"
#include "test_components.h"

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Recorder;

namespace {

class SceneLoadTest : public testing::Test {
protected:
    void SetUp() override {
        EngineTest::RegisterTestComponents();
        Journal().clear();
        previousAssets = Paths::AssetsPath();
        // The process id keeps test runs going on at the same time out of each other's folders.
        folder = std::filesystem::temp_directory_path() / ("kinetra-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "scenes");
        Write("One", R"({"objects": [{"name": "OneRoot", "components": [{"type": "Recorder", "fields": {"label": "one"}}]}]})");
        Write("Two", R"({"objects": [{"name": "TwoRoot", "components": [{"type": "Recorder", "fields": {"label": "two"}}]}]})");
        // "Missing" is not a registered component type, so this file parses as JSON but cannot be
        // built.
        Write("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Missing"}]}]})");
        Paths::SetAssetsPath(folder);
    }
    void TearDown() override {
        // The global path goes back first, so it does not point at a folder that is being deleted.
        Paths::SetAssetsPath(previousAssets);
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "scenes" / (name + ".json")) << text;
    }
    std::filesystem::path folder;
    std::filesystem::path previousAssets;
    World world;
};

TEST_F(SceneLoadTest, SingleModeLoadReplacesScenesOnALaterFrameAndKeepsPersistentObjects) {
    Node& kept = world.CreateNode("Kept");
    kept.AddComponent<Recorder>().label = "kept";
    // Moves the node to the persistent scene, out of reach of the scene switches below.
    world.DontDestroyOnLoad(kept);

    auto first = world.LoadSceneAsync("One");
    EXPECT_FALSE(first->isDone);
    EXPECT_EQ(world.ActiveScene().Name(), "Untitled") << "the switch happens on a later frame";
    world.Step(0.016);
    // The result is filled in by the step; the handle returned earlier shows it.
    ASSERT_TRUE(first->isDone);
    EXPECT_EQ(world.ActiveScene().Name(), "One");

    world.LoadSceneAsync("Two");
    world.Step(0.016);
    // Loading Two replaced One instead of joining it.
    ASSERT_EQ(world.LoadedScenes().size(), 1u);
    EXPECT_EQ(world.ActiveScene().RootNodes().front()->Name(), "TwoRoot");
    EXPECT_TRUE(kept.IsAlive());
    EXPECT_EQ(world.PersistentScene().RootNodes().front(), &kept);
    const auto& journal = Journal();
    // Both halves matter: the recorder in One was torn down with its scene, while the kept one was
    // not.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "one:Teardown"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "kept:Teardown"), journal.end());
    // The persistent scene comes last, so the loaded scenes are searched before it.
    EXPECT_EQ(world.SearchOrder().back(), &world.PersistentScene());
}

TEST_F(SceneLoadTest, ABrokenSceneIsReportedAndTheCurrentSceneStays) {
    LogCapture captured;
    // Gives the failed loads below a current scene that they must leave alone.
    world.LoadSceneAsync("One");
    world.Step(0.016);
    auto broken = world.LoadSceneAsync("Broken");
    world.Step(0.016);
    EXPECT_TRUE(broken->failed);
    EXPECT_NE(broken->error.find("Broken.json: object 'X': component Missing"), std::string::npos) << broken->error;
    EXPECT_EQ(world.ActiveScene().Name(), "One");
    EXPECT_TRUE(captured.Contains(LogLevel::Error, "Scene Broken was not loaded"));
    // No such file was written, so this fails without ever reaching the parser.
    auto missing = world.LoadSceneAsync("Nowhere");
    world.Step(0.016);
    EXPECT_TRUE(missing->failed);
}

TEST(WorldTest, PostedWorkFromManyThreadsRunsOnTheNextFramesAndNothingIsLost) {
    World world;
    std::atomic<int> posted{0};
    int ran = 0;  // only touched on the main thread
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&] {
            for (int item = 0; item < 250; ++item) {
                // Posted work runs inside Step on the main thread, which is why a plain int is
                // enough for ran.
                world.Post([&] { ++ran; });
                // Counted after the post, so once posted reads 1000 every item is already in the
                // queue.
                ++posted;
            }
        });
    while (posted < 1000) world.Step(0.001);
    for (auto& thread : threads) thread.join();
    // The last items may have been queued after the loop's final step took its work, so one more
    // step is needed to run them.
    world.Step(0.001);
    EXPECT_EQ(ran, 1000);
}

TEST(WorldTest, FramePhasesRunInTheDocumentedOrder) {
    World world;
    std::vector<std::string> order;
    // Holds a pointer because the component is created before the list can be handed over; it must
    // be set before the first Step.
    struct Probe : Component {
        std::vector<std::string>* order = nullptr;
        void OnUpdate() override { order->push_back("update"); }
        void OnLateUpdate() override { order->push_back("late"); }
    };
    auto& probe = world.CreateNode("Probe").AddComponent<Probe>();
    probe.order = &order;
    world.AddHook(FramePhase::Input, [&] { order.push_back("input"); });
    world.AddHook(FramePhase::Async, [&] { order.push_back("async"); });
    world.AddHook(FramePhase::Render, [&] { order.push_back("render"); });
    world.AddHook(FramePhase::EndOfFrame, [&] { order.push_back("end"); });
    // Added after the hooks, yet it runs right after the input phase: the place in the frame
    // decides, not the order of registration.
    world.Post([&] { order.push_back("posted"); });
    auto routine = [](std::vector<std::string>& log) -> Routine {
        while (true) {
            // Waits before it logs, so starting the routine adds nothing and its first line falls
            // inside the step.
            co_await Wait::NextFrame();
            log.push_back("routine");
        }
    };
    probe.StartRoutine(routine(order));
    world.Step(0.016);
    // Routines resume between the update and late update of components.
    EXPECT_EQ(order, (std::vector<std::string>{"input", "posted", "async", "update", "routine", "late", "render", "end"}));
}

TEST(WorldTest, FrameTimeFollowsTheTimeScale) {
    World world;
    world.SetTimeScale(0.5f);
    // Each step passes 0.2 s of real time and 0.2 * 0.5 = 0.1 s of scaled time, so two steps give
    // 0.4 and 0.2.
    world.Step(0.2);
    world.Step(0.2);
    EXPECT_EQ(world.Time().frameCount, 2u);
    EXPECT_NEAR(world.Time().time, 0.2, 1e-6);
    EXPECT_NEAR(world.Time().unscaledTime, 0.4, 1e-6);
    EXPECT_NEAR(world.Time().deltaTime, 0.1f, 1e-6);
    EXPECT_NEAR(world.Time().unscaledDeltaTime, 0.2f, 1e-6);
}

}  // namespace

// The pose provider with a scripted estimator: loading, the tracking routine, skipping late frames,
// the read-back path and the hand-over between the worker and the main thread.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <utility>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/pose/model_errors.h"
#include "engine/scene_file.h"
#include "pose_test_support.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/bodytracking/skeletal_point_manager.h"

namespace {

using namespace PoseTesting;
using Kinetra::Core::BodyTracking::BodyPointType;
using Kinetra::Core::BodyTracking::PoseModelSkeletalPointProvider;
using Kinetra::Core::BodyTracking::SharedSkeletonArray;
using Kinetra::Core::BodyTracking::SkeletalPointManager;

// Predictions run on a worker thread while the provider publishes from the main thread, so the
// handlers can fill these vectors without a lock. All three events append to one list, order,
// which lets a test compare their sequence and not just their counts.
class PoseProviderTest : public testing::Test {
protected:
    void SetUp() override {
        // This pointer is static and would carry the array of one test into the next, so it is
        // cleared both here and in TearDown.
        SkeletalPointManager::LastestSkeletalPoints = nullptr;
        // A span does not own its bytes, so the handler keeps only their number; the skeleton
        // array is shared and can be kept whole.
        calibration = {SkeletalPointManager::OnCalibrationDataUpdated,
                       [this](const SharedSkeletonArray& points, std::span<const std::uint8_t> pixels, int width, int height) {
                           calibrations.push_back({points, pixels.size(), width, height});
                           order.push_back("calibration");
                       }};
        tracked = {SkeletalPointManager::OnTrackedPointsUpdated, [this](const SharedSkeletonArray& points) {
                       trackedArrays.push_back(points);
                       order.push_back("tracked");
                   }};
    }
    void TearDown() override {
        {
            // A test that ends early may leave a prediction held back. Destroying the node waits
            // for the running prediction, so the hold has to be lifted first or the teardown would
            // never return.
            const std::lock_guard lock(script->mutex);
            script->holdBack = false;
        }
        script->changed.notify_all();
        // The provider goes while the script, the textures and the recording vectors it refers to
        // still exist. Tests that destroy the node themselves set the pointer to null so that this
        // is skipped.
        if (node) world.DestroyImmediate(*node);
        SkeletalPointManager::LastestSkeletalPoints = nullptr;
    }

    // Without a factory the provider gets an estimator that shares script with the test, which can
    // then steer it and read its counters after handing it over. The factory and the image source
    // are set after AddComponent, so they have to be in place before the first world step.
    PoseModelSkeletalPointProvider& AddProvider(PoseModelSkeletalPointProvider::EstimatorFactory factory = {}) {
        node = &world.CreateNode("Tracking", world.PersistentScene());
        provider = &node->AddComponent<PoseModelSkeletalPointProvider>();
        provider->estimatorFactory = factory ? std::move(factory) : [this] { return std::make_unique<ScriptedEstimator>(script); };
        provider->SetFrameProvider(&textures);
        values = provider->AddValueUpdatedHandler([this](auto&, const SharedSkeletonArray& points) {
            valueArrays.push_back(points);
            order.push_back("value");
        });
        return *provider;
    }
    PoseModelSkeletalPointProvider& AddLoadedProvider() {
        AddProvider();
        // EXPECT is used because ASSERT returns void and cannot stand in a method that returns a
        // reference. No start request is raised: stepping the world is enough to reach the
        // tracking state.
        EXPECT_TRUE(StepUntil(world, [this] { return provider->IsTracking(); }));
        return *provider;
    }
    void HoldBack() {
        const std::lock_guard lock(script->mutex);
        script->holdBack = true;
    }
    void Step(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) world.Step(1.0 / 60.0);
    }
    // One frame in which the routine starts a prediction; then waits until the worker finished it.
    void PredictOnce() {
        // The count is read before the step because the worker may finish while the step is still
        // running. Afterwards both conditions are needed: the estimator can be done a moment
        // before the provider has taken over the result. A result that arrives after the step is
        // published by a later one, so the tests step again before they look.
        const int finished = script->Finished();
        Step();
        ASSERT_TRUE(WaitFor([&] { return script->Finished() > finished && !provider->IsPredicting(); }));
    }

    struct Calibration {
        SharedSkeletonArray points;
        std::size_t bytes;
        int width, height;
    };

    // Declared before world and therefore destroyed after it, so messages logged while the world
    // is torn down are still captured.
    Engine::LogCapture log;
    Engine::World world;
    // Used by the test and by the estimator on the worker thread; its mutex guards the shared
    // settings, and changed wakes a prediction that is held back.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    ManualFrameProvider textures;
    Engine::Node* node = nullptr;
    PoseModelSkeletalPointProvider* provider = nullptr;
    Engine::EventToken values = 0;
    Engine::ScopedSubscription<const SharedSkeletonArray&, std::span<const std::uint8_t>, int, int> calibration;
    Engine::ScopedSubscription<const SharedSkeletonArray&> tracked;
    std::vector<Calibration> calibrations;
    std::vector<SharedSkeletonArray> trackedArrays;
    std::vector<SharedSkeletonArray> valueArrays;
    std::vector<std::string> order;
};

TEST_F(PoseProviderTest, StartRequestBeforeTheModelLoadedStartsTrackingOnceItHas) {
    std::promise<void> loadMayFinish;
    // A shared_future can be copied, unlike a plain future, so the lambda that captures it stays
    // copyable too.
    std::shared_future<void> gate = loadMayFinish.get_future().share();
    AddProvider([this, gate] {
        gate.wait();
        return std::make_unique<ScriptedEstimator>(script);
    });
    // These steps return although the factory is still waiting at the gate, so loading has to run
    // off the main thread. On the main thread it would block here for good, as the gate is opened
    // further down.
    Step(3);
    SkeletalPointManager::OnStartTrackingRequest.Raise();
    EXPECT_FALSE(provider->IsInitialized());
    EXPECT_FALSE(provider->IsTracking());
    // The early request is remembered instead of being refused, and it is used up once tracking
    // starts.
    EXPECT_TRUE(provider->IsAwaitingStart());

    loadMayFinish.set_value();
    ASSERT_TRUE(StepUntil(world, [this] { return provider->IsTracking(); }));
    EXPECT_TRUE(provider->IsInitialized());
    EXPECT_FALSE(provider->IsAwaitingStart());
}

TEST_F(PoseProviderTest, AModelThatCannotLoadLeavesTrackingOffAndSaysWhy) {
    // The lambda only throws, so its return type has to be written out to fit the factory.
    AddProvider([]() -> std::unique_ptr<Kinetra::Core::BodyTracking::IPoseEstimator> {
        throw Engine::Pose::ModelFileError("Pose model file missing: /nowhere/movenet-multipose.json (run scripts/setup.d/fetch-pose-model.sh)");
    });
    // Loading fails on another thread at no fixed frame, so the log message is the sign that it is
    // over. After that an image and a start request are supplied, which leaves the model as the
    // only thing lacking.
    ASSERT_TRUE(StepUntil(world, [this] { return log.Contains("/nowhere/movenet-multipose.json"); }));
    textures.Show(32, 32);
    SkeletalPointManager::OnStartTrackingRequest.Raise();
    Step(5);
    EXPECT_FALSE(provider->IsInitialized());
    EXPECT_FALSE(provider->IsTracking());
    EXPECT_TRUE(provider->IsAwaitingStart());
    EXPECT_TRUE(trackedArrays.empty());
    EXPECT_TRUE(calibrations.empty());
}

TEST_F(PoseProviderTest, PublishesOnTheMainThreadProviderEventFirstThenPixelsThenRawUpdate) {
    AddLoadedProvider();
    // Handlers run with the provider's lock released: another thread can take it meanwhile (and a
    // handler calling back into the provider cannot deadlock).
    int lockFreeHandlers = 0;
    std::vector<std::thread> probes;  // joined at the end: a probe blocked by a held lock ends once it is released
    Engine::ScopedSubscription<const SharedSkeletonArray&> probe(
        SkeletalPointManager::OnTrackedPointsUpdated, [this, &lockFreeHandlers, &probes](const SharedSkeletonArray&) {
            // The promise is shared with the probe thread because the handler may give up waiting
            // and return first; a local promise would be gone when the probe finally sets it.
            auto taken = std::make_shared<std::promise<void>>();
            std::future<void> tookLock = taken->get_future();
            probes.emplace_back([this, taken] {
                provider->PreviousPoints();
                taken->set_value();
            });
            // The time limit turns a lock that is still held into a missing count instead of a
            // test that hangs.
            if (tookLock.wait_for(std::chrono::seconds(2)) == std::future_status::ready) ++lockFreeHandlers;
            provider->Get();
        });
    script->Push({PoseAt(0.3f)});
    textures.Show(48, 48);
    // The prediction is held until its frame has ended: one finishing within the frame would be
    // published by the late pick-up, which is not what this case is about.
    HoldBack();
    // This step starts the prediction and also requests the read-back, which is delivered in the
    // following step.
    Step();
    ASSERT_TRUE(WaitFor([this] { return script->Calls() == 1; }));
    {
        const std::lock_guard lock(script->mutex);
        script->holdBack = false;
    }
    script->changed.notify_all();
    ASSERT_TRUE(WaitFor([this] { return script->Finished() == 1 && !provider->IsPredicting(); }));
    EXPECT_TRUE(order.empty());  // nothing is raised from the worker

    // The read-back completes: the finished prediction goes out first, so the players are assigned
    // to the skeletons that then come with the pixels; the raw update repeats it.
    Step();
    // Joined before the next ASSERT, which may leave the test: destroying a thread that is still
    // joinable ends the whole process.
    for (auto& thread : probes) thread.join();
    // The first pair comes from the finished prediction, the second from the read-back. The
    // tracked event is thus raised twice, which is why two handler runs are expected below.
    ASSERT_EQ(order, (std::vector<std::string>{"value", "tracked", "calibration", "tracked"}));
    const SharedSkeletonArray published = provider->Get();
    ASSERT_TRUE(published);
    ASSERT_EQ(published->size(), 1u);
    EXPECT_FLOAT_EQ(published->at(0).GetPoint(BodyPointType::Head).x, 0.3f);
    // Comparing shared pointers compares addresses: the pixels have to come with the very array
    // that was published, not with an equal copy.
    EXPECT_EQ(calibrations.at(0).points, published);
    EXPECT_EQ(calibrations.at(0).bytes, 48u * 48u * 4u);
    EXPECT_EQ(SkeletalPointManager::LastestSkeletalPoints, published);
    for (const auto& array : trackedArrays) EXPECT_EQ(array, published);

    EXPECT_EQ(lockFreeHandlers, 2);

    Step(3);  // nothing new: nothing more is published
    EXPECT_EQ(order.size(), 4u);
}

// Runs its action once, in the late update of the next frame.
class LateAction final : public Engine::Component {
public:
    std::function<void()> action;
    void OnLateUpdate() override {
        // The action is taken out before it runs, so it cannot run a second time in a later frame.
        if (auto run = std::exchange(action, nullptr)) run();
    }
};

TEST_F(PoseProviderTest, APredictionFinishingAfterTheRoutineIsPublishedInTheSameFrame) {
    AddLoadedProvider();
    HoldBack();
    textures.Show(32, 32);
    Step();
    ASSERT_TRUE(WaitFor([this] { return script->Calls() == 1; }));
    std::uint64_t publishedIn = 0;
    Engine::ScopedSubscription<const SharedSkeletonArray&> frameOf(
        SkeletalPointManager::OnTrackedPointsUpdated, [&](const SharedSkeletonArray&) { publishedIn = world.Time().frameCount; });

    // The routine of the next frame finds the model still busy; it finishes during late update.
    auto& late = node->AddComponent<LateAction>();
    // Waiting inside the late update makes the prediction finish after the routine has had its
    // turn in this frame but before the frame is over. Only the provider's late pick-up can still
    // publish it now. A failed ASSERT here leaves the lambda, not the test.
    late.action = [this] {
        script->Release();
        ASSERT_TRUE(WaitFor([this] { return !provider->IsPredicting(); }));
    };
    Step();
    EXPECT_EQ(publishedIn, world.Time().frameCount) << "drawn in the frame it finished, not the next";
    EXPECT_EQ(valueArrays.size(), 1u);
    Step();
    // The routine of the next frame has to see that the result was already picked up.
    EXPECT_EQ(valueArrays.size(), 1u) << "published once";
}

TEST_F(PoseProviderTest, FramesArrivingDuringAPredictionAreSkippedNotQueued) {
    AddLoadedProvider();
    HoldBack();
    textures.Show(64, 48);
    Step();
    ASSERT_TRUE(WaitFor([this] { return script->Calls() == 1; }));
    textures.Show(32, 24);
    Step();
    textures.Show(40, 30);
    // The model is still held, so these steps must neither call it again nor store the 32 and 40
    // wide images for later.
    Step(2);
    EXPECT_EQ(script->Calls(), 1);
    EXPECT_TRUE(provider->IsPredicting());

    script->Release();
    ASSERT_TRUE(WaitFor([this] { return !provider->IsPredicting(); }));
    Step();
    ASSERT_TRUE(WaitFor([this] { return script->Calls() == 2; }));
    script->Release();
    ASSERT_TRUE(WaitFor([this] { return !provider->IsPredicting(); }));
    // Extra steps give a queued image the chance to show up. The 32 wide one was replaced while
    // the model was busy, so the widths stay {64, 40}.
    Step(3);
    // The newest image went next; the one in between was never predicted.
    EXPECT_EQ(script->Widths(), (std::vector<int>{64, 40}));
}

TEST_F(PoseProviderTest, KeepsPeopleInPlaceAndSmoothsButSynchronousPredictionsLeaveTheLiveStateAlone) {
    AddLoadedProvider();
    // The strongest setting still moves a point halfway to its new place; it does not freeze it.
    provider->smoothing = 1.0f;
    script->Push({PoseAt(0.2f), PoseAt(0.8f)});
    textures.Show(64, 64);
    PredictOnce();
    Step();
    const SharedSkeletonArray first = provider->Get();
    ASSERT_TRUE(first);

    // A test image in between: converted as it is, not matched or smoothed against the live frame.
    script->Push({PoseAt(0.6f)});
    // At 64 x 32 the image is padded above and below in the square model input. A y of 0.5 is the
    // centre of that square and stays 0.5 when the padding is removed.
    Engine::CameraFrame testImage;
    testImage.width = 64;
    testImage.height = 32;
    testImage.pixels.assign(64 * 32 * 4, 200);
    const SharedSkeletonArray synchronous = provider->PredictSynchronous(testImage);
    ASSERT_TRUE(synchronous);
    ASSERT_EQ(synchronous->size(), 1u);
    EXPECT_FLOAT_EQ(synchronous->at(0).GetPoint(BodyPointType::Head).x, 0.6f);
    EXPECT_NEAR(synchronous->at(0).GetPoint(BodyPointType::Head).y, 0.5f, 1e-6f);
    // The same array object is still current, so the synchronous call did not replace the live
    // result.
    EXPECT_EQ(provider->Get(), first);

    // The model swaps the two people; they keep their places and move halfway.
    script->Push({PoseAt(0.9f), PoseAt(0.4f)});
    textures.Show(64, 64);
    PredictOnce();
    Step();
    const SharedSkeletonArray second = provider->Get();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 2u);
    // The person at 0.2 is matched with 0.4 and lands on 0.3; the one at 0.8 is matched with 0.9
    // and lands on 0.85. Had the test image become the live state, the first value would be 0.5,
    // halfway between 0.6 and 0.4.
    EXPECT_NEAR(second->at(0).GetPoint(BodyPointType::LeftKnee).x, 0.3f, 1e-6f);
    EXPECT_NEAR(second->at(1).GetPoint(BodyPointType::LeftKnee).x, 0.85f, 1e-6f);
    EXPECT_EQ(provider->PreviousPoints(), first);
}

TEST_F(PoseProviderTest, AfterAStopTheReadBackInFlightIsBroadcastOnceAndThePredictionWaitsForTheNextStart) {
    AddLoadedProvider();
    HoldBack();
    script->Push({PoseAt(0.5f)});
    textures.Show(32, 32);
    Step();  // prediction and read-back in flight
    ASSERT_TRUE(provider->IsAwaitingReadback());
    ASSERT_TRUE(WaitFor([this] { return script->Calls() == 1; }));
    // Tracking stops while both are in flight. The prediction is then finished before the world
    // steps, so its points are at hand when the pixels are delivered.
    SkeletalPointManager::OnStopTrackingRequest.Raise();
    script->Release();
    ASSERT_TRUE(WaitFor([this] { return !provider->IsPredicting(); }));

    Step(4);
    EXPECT_FALSE(provider->IsTracking());
    EXPECT_FALSE(provider->IsAwaitingReadback());
    ASSERT_EQ(calibrations.size(), 1u);
    // There is no "value" entry: the read-back broadcasts the new points, but the provider's own
    // event waits for tracking to run again.
    EXPECT_EQ(order, (std::vector<std::string>{"calibration", "tracked"}));
    EXPECT_TRUE(valueArrays.empty());

    SkeletalPointManager::OnStartTrackingRequest.Raise();  // the first routine step publishes it
    // No world step lies between the request and this check, so the routine has to reach its first
    // publication within Raise itself. It hands out the same array that went with the pixels.
    ASSERT_EQ(valueArrays.size(), 1u);
    EXPECT_EQ(valueArrays[0], calibrations[0].points);
}

TEST_F(PoseProviderTest, StopAndStartInOneFrameKeepsOneRoutine) {
    AddLoadedProvider();
    // A second routine left running by the restart would raise this count. The two steps that
    // follow give a stopped routine time to drop out of it.
    const std::size_t running = world.Routines().RunningCount();
    provider->StopTracking();
    provider->StartTracking();
    Step(2);
    EXPECT_TRUE(provider->IsTracking());
    EXPECT_EQ(world.Routines().RunningCount(), running);
}

TEST_F(PoseProviderTest, EachReadBackReportsItsOwnFrameSize) {
    AddLoadedProvider();
    script->Push({PoseAt(0.5f)});
    script->Push({PoseAt(0.5f)});
    textures.Show(64, 48);
    PredictOnce();
    // Publishes the first result and delivers its read-back before the next image is shown. The
    // sizes differ in both directions, 12288 bytes and then 2400, so a size taken from the wrong
    // frame would show.
    Step();
    textures.Show(30, 20);
    PredictOnce();
    Step();
    ASSERT_EQ(calibrations.size(), 2u);
    EXPECT_EQ(calibrations[0].width, 64);
    EXPECT_EQ(calibrations[0].height, 48);
    EXPECT_EQ(calibrations[0].bytes, 64u * 48u * 4u);
    EXPECT_EQ(calibrations[1].width, 30);
    EXPECT_EQ(calibrations[1].height, 20);
    EXPECT_EQ(calibrations[1].bytes, 30u * 20u * 4u);
}

TEST_F(PoseProviderTest, AFailedReadBackIsNotBroadcastAndTheNextOneIsRequested) {
    AddLoadedProvider();
    script->Push({PoseAt(0.5f)});
    textures.Show(32, 32);
    PredictOnce();
    Step();
    // One complete cycle first, so that the failed one can be measured against a known count.
    ASSERT_EQ(calibrations.size(), 1u);

    textures.ShowMalformed(32, 32);
    Step();
    // The malformed image is accepted as a request; the error only appears on delivery in the next
    // step. That delivery has to clear the waiting flag as well, or the good image further down
    // would never be requested.
    EXPECT_TRUE(provider->IsAwaitingReadback());
    ASSERT_TRUE(WaitFor([this] { return !provider->IsPredicting(); }));  // its prediction fails too
    Step();
    EXPECT_FALSE(provider->IsAwaitingReadback());
    EXPECT_EQ(calibrations.size(), 1u);
    EXPECT_TRUE(log.Contains("read-back failed"));

    textures.Show(32, 32);
    PredictOnce();
    Step();
    EXPECT_EQ(calibrations.size(), 2u);
}

TEST_F(PoseProviderTest, TeardownWithAReadBackInFlightDropsItsCompletion) {
    AddLoadedProvider();
    script->Push({PoseAt(0.5f)});
    textures.Show(32, 32);
    PredictOnce();
    Step();
    // Showing an image of the same size again still counts as a new camera image, so the next step
    // requests another read-back.
    textures.Show(32, 32);
    Step();  // a second read-back is in flight
    ASSERT_TRUE(provider->IsAwaitingReadback());
    const std::size_t before = calibrations.size();
    // The request is still pending in the world when its provider goes away. The steps that follow
    // would deliver it, and its callback must not reach the destroyed component.
    world.DestroyImmediate(*node);
    node = nullptr;
    Step(3);
    EXPECT_EQ(calibrations.size(), before);
}

TEST_F(PoseProviderTest, TeardownWaitsForTheRunningPrediction) {
    AddLoadedProvider();
    HoldBack();
    textures.Show(32, 32);
    Step();
    ASSERT_TRUE(WaitFor([this] { return script->Calls() == 1; }));
    // DestroyImmediate blocks the main thread until the prediction ends, so the release has to
    // come from another thread. The pause makes it likely that the teardown is already waiting;
    // the result does not depend on it.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        script->Release();
    });
    world.DestroyImmediate(*node);
    node = nullptr;
    releaser.join();
    // The script is shared and outlives the estimator, so it can still tell that the prediction
    // ran to its end instead of being abandoned.
    EXPECT_EQ(script->Finished(), 1);
}

TEST_F(PoseProviderTest, EachCameraImageIsPredictedOnceHoweverManyFramesShowIt) {
    AddLoadedProvider();
    textures.Show(40, 20);
    PredictOnce();
    // The same image stays on show for three more frames, and neither a prediction nor a read-back
    // may be repeated for it.
    Step(3);
    EXPECT_EQ(script->Calls(), 1);
    EXPECT_EQ(calibrations.size(), 1u);
    EXPECT_EQ(calibrations.at(0).width, 40);

    textures.Show(20, 40);
    PredictOnce();
    Step();
    EXPECT_EQ(script->Widths(), (std::vector<int>{40, 20}));
}

TEST_F(PoseProviderTest, NoPeopleGivesAnEmptyArray) {
    AddLoadedProvider();
    script->Push({});
    textures.Show(32, 32);
    PredictOnce();
    Step();
    // An empty array is a result of its own, different from null, which means nothing has been
    // predicted. It is published like any other, so the handler hears it once.
    ASSERT_TRUE(provider->Get());
    EXPECT_TRUE(provider->Get()->empty());
    ASSERT_EQ(valueArrays.size(), 1u);
}

}  // namespace

namespace {

TEST(PoseProviderSceneFile, ReadsItsSettingsFromTheScene) {
    // The component type has to be registered before BuildNodes can turn its name in the JSON into
    // an object.
    Kinetra::Core::BodyTracking::RegisterPoseComponents();
    Engine::World world;
    const auto document = nlohmann::json::parse(R"({"objects": [{"name": "Tracking", "components": [
        {"type": "PoseModelSkeletalPointProvider",
         "fields": {"smoothing": 0.5, "modelThreads": 3, "frameProvider": "WebcamFrames"}}]}]})");
    auto roots = Engine::BuildNodes(world, document, "tracking.json");
    ASSERT_EQ(roots.size(), 1u);
    auto* provider = roots[0]->GetComponent<PoseModelSkeletalPointProvider>();
    ASSERT_NE(provider, nullptr);
    EXPECT_FLOAT_EQ(provider->smoothing, 0.5f);
    EXPECT_EQ(provider->modelThreads, 3);
    // Only the id is compared. The scene contains no object called WebcamFrames, and the world is
    // never stepped, so the reference is checked as it was read.
    EXPECT_EQ(provider->frameProvider.id, "WebcamFrames");
}

}  // namespace

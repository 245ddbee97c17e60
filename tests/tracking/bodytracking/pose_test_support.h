// Helpers for the pose provider tests: a scripted estimator that tests can hold back, a camera frame
// source fed by hand, frames, and a world stepped until something happens.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/camera/camera_frame.h"
#include "engine/world.h"
#include "toolkit/memory/provider.h"
#include "tracking/bodytracking/pose_estimator.h"

namespace PoseTesting {

using Engine::Pose::DetectedPose;

inline DetectedPose PoseAt(float x, float y = 0.5f, float score = 0.9f) {
    DetectedPose pose;
    for (auto& keypoint : pose.keypoints) keypoint = {x, y, score};
    pose.score = score;
    return pose;
}

// What the scripted estimator does; shared between the test and the estimator the provider owns.
struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<DetectedPose>> results;  // one per prediction; empty: nobody
    bool holdBack = false;                          // predictions wait for a release
    int releases = 0;
    int calls = 0;
    int finished = 0;
    std::vector<int> inputWidths;  // source image width of each prediction's input

    void Push(std::vector<DetectedPose> people) {
        const std::lock_guard lock(mutex);
        results.push_back(std::move(people));
    }
    void Release() {
        {
            const std::lock_guard lock(mutex);
            ++releases;
        }
        changed.notify_all();
    }
    int Calls() {
        const std::lock_guard lock(mutex);
        return calls;
    }
    int Finished() {
        const std::lock_guard lock(mutex);
        return finished;
    }
    std::vector<int> Widths() {
        const std::lock_guard lock(mutex);
        return inputWidths;
    }
};

class ScriptedEstimator final : public Kinetra::Core::BodyTracking::IPoseEstimator {
public:
    explicit ScriptedEstimator(std::shared_ptr<Script> scriptIn) : script(std::move(scriptIn)) {}
    int InputSize() const override { return 64; }
    Engine::Pose::InputNormalisation Normalisation() const override { return {}; }
    std::vector<DetectedPose> Predict(const Engine::Pose::ImageFeature& input) override {
        std::unique_lock lock(script->mutex);
        ++script->calls;
        script->inputWidths.push_back(input.Width());
        script->changed.notify_all();
        script->changed.wait(lock, [this] { return !script->holdBack || script->releases > 0; });
        if (script->holdBack) --script->releases;
        std::vector<DetectedPose> people;
        if (!script->results.empty()) {
            people = std::move(script->results.front());
            script->results.pop_front();
        }
        ++script->finished;
        return people;
    }

private:
    std::shared_ptr<Script> script;
};

// A camera frame source fed by hand: what the pose provider reads instead of the players' camera.
class ManualFrameProvider final : public Orvo::CommonToolkit::MemoryManagement::IProvider<Engine::SharedCameraFrame> {
public:
    Engine::EventToken AddValueUpdatedHandler(ValueUpdatedHandler) override { return 0; }
    void RemoveValueUpdatedHandler(Engine::EventToken) override {}
    Engine::SharedCameraFrame Get() const override { return frame; }

    Engine::SharedCameraFrame frame;
    std::uint64_t sequence = 0;

    // A new camera image of one colour.
    Engine::SharedCameraFrame Show(int width, int height, std::uint8_t level = 128) {
        auto shown = std::make_shared<Engine::CameraFrame>();
        shown->width = width;
        shown->height = height;
        shown->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, level);
        shown->sequence = ++sequence;
        frame = shown;
        return frame;
    }
    // An image whose pixels do not match its size.
    void ShowMalformed(int width, int height) {
        auto shown = std::make_shared<Engine::CameraFrame>();
        shown->width = width;
        shown->height = height;
        shown->pixels.assign(16, 0);
        shown->sequence = ++sequence;
        frame = shown;
    }
};

// How long a worker may take before a test gives up: generous, since sanitizer builds load the model
// many times slower; a passing test never waits for it.
inline constexpr auto WorkerPatience = std::chrono::seconds(120);

// Steps the world (sleeping a little between frames) until the condition holds.
inline bool StepUntil(Engine::World& world, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + WorkerPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        world.Step(1.0 / 60.0);
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits without stepping (the worker runs on its own).
inline bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + WorkerPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace PoseTesting

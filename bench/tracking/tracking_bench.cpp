/*
 * Times the work around the pose model on fixed synthetic input: preparing the camera image,
 * filling the model input, and turning detected poses into tracked skeletons. The two image
 * benchmarks share one generated 640 x 480 picture, while the tracking one starts from hand-made
 * poses. The model itself is never run, so no model file is needed.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tracking/bodytracking/color_preprocessor.h"
#include "engine/pose/image_feature.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"

namespace {

using Kinetra::Core::BodyTracking::PoseSkeletonConversion;
using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::Colors::ColorPreprocessor;

// Fills four bytes per pixel, 1,228,800 for 640 x 480, from a generator with a fixed seed, so
// every run sees the same picture. The unsigned arithmetic wraps by design.
Engine::CameraFrame CameraImage(int width, int height) {
    Engine::CameraFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint32_t state = 12345;
    for (auto& byte : frame.pixels) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly; the lowest
        // one merely alternates.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return frame;
}

// The read-back copy made on the main thread for each predicted camera image.
void BM_ColorPreprocess(benchmark::State& state) {
    const auto filter = static_cast<ColorPreprocessor::Filter>(state.range(0));
    const Engine::CameraFrame frame = CameraImage(640, 480);
    std::vector<std::uint8_t> output(frame.pixels.size());
    for (auto _ : state) {
        ColorPreprocessor::PreprocessColors(frame, output, filter);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetLabel(filter == ColorPreprocessor::Filter::Identity ? "identity 640x480" : "white balance 640x480");
    // Throughput counts the input bytes only, not input plus output.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.pixels.size()));
}
BENCHMARK(BM_ColorPreprocess)->Arg(static_cast<int>(ColorPreprocessor::Filter::Identity))
    ->Arg(static_cast<int>(ColorPreprocessor::Filter::WhiteBalance))->Unit(benchmark::kMicrosecond);

// The model input built on the main thread before each prediction.
void BM_ImageFeature(benchmark::State& state) {
    const Engine::CameraFrame frame = CameraImage(640, 480);
    // The feature is built once and refilled, so only Assign is measured.
    Engine::Pose::ImageFeature feature(256, {});
    for (auto _ : state) {
        feature.Assign(frame.pixels, frame.width, frame.height);
        benchmark::DoNotOptimize(feature.Input().data());
    }
    state.SetLabel("640x480 into 256x256");
}
BENCHMARK(BM_ImageFeature)->Unit(benchmark::kMicrosecond);

// Letterbox undo, matching and smoothing of six people (the worker's share after the model).
void BM_ConvertAndTrack(benchmark::State& state) {
    std::vector<Engine::Pose::DetectedPose> poses(6);
    // All keypoints of a person share one point, and the people stand 0.15 apart in x, from 0.1
    // for the first to 0.85 for the sixth, so no two coincide.
    for (std::size_t person = 0; person < poses.size(); ++person)
        for (auto& keypoint : poses[person].keypoints) keypoint = {0.1f + 0.15f * static_cast<float>(person), 0.5f, 0.8f};
    const SkeletonArray previous = PoseSkeletonConversion::ConvertPoses(poses, 640, 480);
    for (auto _ : state) {
        // previous is never replaced by the result, so every iteration matches the same two sets.
        // The conversion of the new poses is timed along with the tracking.
        SkeletonArray tracked = PoseSkeletonConversion::Track(&previous, PoseSkeletonConversion::ConvertPoses(poses, 640, 480), 0.5f);
        benchmark::DoNotOptimize(tracked.data());
    }
}
BENCHMARK(BM_ConvertAndTrack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// kinetra-pose IMAGE|VIDEO [--json] [--overlay OUT.png] [--threads N]
//
// Runs the pose model on a picture or on every frame of a video and prints the skeletons the game's
// pose provider would publish (x and y normalised to the image, hands extended, people kept in place
// from frame to frame). --json prints one document per image or frame:
//   {"width": W, "height": H, "people": [{"score": S, "points": {"Head": [x, y, c], ...}}]}
// --overlay draws the skeletons over the image (a video: over its last frame) into a PNG.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/image_file.h"
#include "engine/camera/video_reader.h"
#include "engine/log.h"
#include "engine/pose/image_feature.h"
#include "pose_overlay.h"
#include "tracking/bodytracking/pose_estimator.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"
#include "tracking/bodytracking/pose_skeleton_json.h"

namespace {

using namespace Kinetra::Core::BodyTracking;

struct Options {
    std::filesystem::path input;
    bool json = false;
    std::optional<std::filesystem::path> overlay;
    int threads = 1;
};

constexpr std::string_view Usage = "usage: kinetra-pose IMAGE|VIDEO [--json] [--overlay OUT.png] [--threads N]\n";

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--json") options.json = true;
        else if (argument == "--overlay" && index + 1 < argc) options.overlay = argv[++index];
        else if (argument == "--threads" && index + 1 < argc) {
            const std::string_view value = argv[++index];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.threads);
            if (error != std::errc() || end != value.data() + value.size() || options.threads < 1 || options.threads > 4) {
                std::cerr << "--threads takes a number from 1 to 4\n";
                return std::nullopt;
            }
        } else if (!argument.starts_with("--") && options.input.empty()) options.input = argument;
        else {
            std::cerr << "unknown or incomplete option: " << argument << '\n';
            return std::nullopt;
        }
    }
    if (options.input.empty()) return std::nullopt;
    return options;
}

bool IsStillImage(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp" || extension == ".webp";
}

class Run {
public:
    Run(const Options& runOptions, IPoseEstimator& poseEstimator)
        : options(runOptions), estimator(poseEstimator),
          feature(poseEstimator.InputSize(), poseEstimator.Normalisation(), Engine::Pose::AspectMode::AspectFit) {}

    void Process(const Engine::CameraFrame& frame, int frameIndex) {
        feature.Assign(frame.pixels, frame.width, frame.height);
        const std::vector<Engine::Pose::DetectedPose> poses = estimator.Predict(feature);
        std::vector<int> order;
        SkeletonArray skeletons = PoseSkeletonConversion::Track(previous ? &*previous : nullptr,
                                                                PoseSkeletonConversion::ConvertPoses(poses, frame.width, frame.height),
                                                                0.0f, &order);
        std::vector<float> scores;
        for (const int index : order) scores.push_back(poses[static_cast<std::size_t>(index)].score);
        if (options.json) std::cout << SkeletonsToJson(skeletons, scores, frame.width, frame.height).dump() << '\n';
        else PrintText(skeletons, scores, frame, frameIndex);
        previous = skeletons;
    }

    bool WriteOverlay(const Engine::CameraFrame& frame) const {
        Engine::PixelImage image;
        image.width = frame.width;
        image.height = frame.height;
        image.rgba = frame.pixels;
        Kinetra::Tools::DrawSkeletons(image, previous ? *previous : SkeletonArray{});
        return image.SavePng(*options.overlay);
    }

private:
    static void PrintText(const SkeletonArray& skeletons, const std::vector<float>& scores, const Engine::CameraFrame& frame,
                          int frameIndex) {
        std::printf("%s%d x %d: %zu %s\n", frameIndex >= 0 ? ("frame " + std::to_string(frameIndex) + ", ").c_str() : "", frame.width,
                    frame.height, skeletons.size(), skeletons.size() == 1 ? "person" : "people");
        for (std::size_t person = 0; person < skeletons.size(); ++person) {
            std::printf("  person %zu (score %.3f)\n", person, static_cast<double>(scores[person]));
            for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index) {
                const auto type = static_cast<BodyPointType>(index);
                const glm::vec3& point = skeletons[person].GetPoint(type);
                std::printf("    %-14s x %.4f  y %.4f  c %.3f\n", std::string(BodyPointName(type)).c_str(), static_cast<double>(point.x),
                            static_cast<double>(point.y), static_cast<double>(point.z));
            }
        }
    }

    const Options& options;
    IPoseEstimator& estimator;
    Engine::Pose::ImageFeature feature;
    std::optional<SkeletonArray> previous;
};

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    // Asking for the usage is not a mistake: it goes to stdout with success.
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::cout << Usage;
            return 0;
        }
    }
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
    std::unique_ptr<PoseModelEstimator> estimator;
    try {
        estimator = std::make_unique<PoseModelEstimator>(std::filesystem::path(), options->threads);
    } catch (const std::exception& error) {
        std::cerr << "kinetra-pose: " << error.what() << '\n';
        return 3;
    }
    Run run(*options, *estimator);
    try {
        if (IsStillImage(options->input)) {
            const Engine::SharedCameraFrame image = Engine::DecodeImageFile(options->input);
            run.Process(*image, -1);
            if (options->overlay && !run.WriteOverlay(*image)) return 1;
            return 0;
        }
        Engine::VideoReader reader(options->input.string());
        Engine::CameraFrame frame;
        int frameIndex = 0;
        while (reader.ReadFrame(frame) == Engine::VideoReader::ReadResult::Frame) run.Process(frame, frameIndex++);
        if (frameIndex == 0) {
            std::cerr << "kinetra-pose: " << options->input.string() << " holds no frames\n";
            return 1;
        }
        if (options->overlay && !run.WriteOverlay(frame)) return 1;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kinetra-pose: " << error.what() << '\n';
        return 1;
    }
}
